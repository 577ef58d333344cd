#pragma once

#include "document/Marcadores.h"
#include "runtime/Recordset.h"

#include <QString>
#include <Qt>
#include <cstdint>
#include <memory>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace qor {

// The preview's two side-panel trees: text search results and bookmarks.
// Every node carries its key (QString, "Root" for the root) under RolClave
// in column 0; nodes other than the root also carry a 1-based position under
// RolPosicion: the result row, or the bookmark's place in its collection.
inline constexpr int RolClave = Qt::UserRole;
inline constexpr int RolPosicion = Qt::UserRole + 1;

// --- search --------------------------------------------------------------------

// The body rows whose Dato contains `texto` (leading and trailing blanks
// removed), without regard to case and taken literally: quotes, % and * match
// themselves. Every page is searched, whatever page filter the body table
// carries; that filter is left as it is. The result is a clone of the body
// table with its own filter, rows in body order.
// Nothing (nullptr) when the text is blank or no row matches: the caller then
// keeps its previous result table (and, for a blank text, may fill the tree
// again from it).
std::shared_ptr<Recordset> BuscarTexto(const std::shared_ptr<Recordset>& cuerpo, const QString& texto);

// Replaces the tree's nodes: the root "Root" reading "<n> Resultados" and,
// expanded below it, one node per result row in order, keyed "R-1", "R-2", ...
// with the row's Dato as text. Leaves the result table at its end.
void LlenarResultados(QTreeWidget& arbol, Recordset& resultados);

// A click on a node of the result tree: nothing for the root (or a node of
// another tree); otherwise the result table moves to the node's row and the
// page held in its Pagina field is returned.
std::optional<int32_t> PaginaDeResultado(QTreeWidget& arbol, QTreeWidgetItem& nodo, Recordset& resultados);

// --- bookmarks -----------------------------------------------------------------

// Replaces the tree's nodes: the root "Root" reading "Hay <n> Marcadores" and,
// in collection order, one node per bookmark keyed by its Name with its
// Descripcion as text, under the node whose key is its Parent (without regard
// to case), or under the root when Parent is empty or "0". A bookmark whose
// parent is not in the tree yet (named later, or by no bookmark) goes under
// the root too. One named like the root gets a node of its own but is nobody's
// parent: a Parent of "Root" means the root. The root is expanded.
void CargarMarcadores(QTreeWidget& arbol, Marcadores& marcadores);

// A click on a node of the bookmark tree: nothing for the root; otherwise the
// Page of the bookmark the node stands for, found by its collection position,
// so misplaced parents do not lead a click astray. Nothing either when another
// bookmark has since taken that position.
std::optional<int32_t> PaginaDeMarcador(QTreeWidgetItem& nodo, Marcadores& marcadores);

} // namespace qor
