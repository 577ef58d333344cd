#pragma once

#include <QCursor>
#include <QIcon>

namespace qor {

// The pictures of the preview's buttons and pointers, drawn here so that
// they read the same on every desktop theme.
enum class Dibujo {
    Imprimir,
    Flecha, // zoom mode off
    Acercar,
    Alejar,
    Primera,
    Anterior,
    Siguiente,
    Ultima,
    Panel, // shows or hides the side panel
};

QIcon IconoDe(Dibujo dibujo);
// The pointer over the page in a zoom mode.
QCursor CursorDe(Dibujo dibujo);

} // namespace qor
