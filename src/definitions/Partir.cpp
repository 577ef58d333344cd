/*
 * Splits definition lines at ";" and pairs the values with column names by position.
 * ParearColumnas keeps the prepared names of the last order seen on each thread and calls back for
 * one value after another.
 */
#include "definitions/Partir.h"

namespace qor {

QStringList Partir(const QString& texto, int limite)
{
    QStringList partes;
    if (texto.isEmpty())
        return partes;
    qsizetype inicio = 0;
    // Stops one part short of the limit, so the rest becomes the last part: "a;b;c;d" with a limit
    // of 3 gives "a", "b" and "c;d".
    while (limite <= 0 || partes.size() < limite - 1) {
        const qsizetype p = texto.indexOf(u';', inicio);
        if (p < 0)
            break;
        partes.append(texto.mid(inicio, p - inicio));
        inicio = p + 1;
    }
    partes.append(texto.mid(inicio));
    return partes;
}

} // namespace qor

#include "runtime/Error.h"

namespace qor {

void ParearColumnas(const QString& definicion, const QString& orden, int limite,
                    const std::function<void(const QString& columna, const QString& valor)>& aplicar)
{
    // Every line of a list comes with the same order: prepare its names once.
    thread_local QString ordenVisto;
    thread_local QStringList nombres;
    thread_local bool preparado = false;
    if (!preparado || orden != ordenVisto) {
        QStringList partes = Partir(orden);
        for (auto& n : partes)
            n = n.trimmed().toUpper();
        nombres = std::move(partes);
        ordenVisto = orden;
        preparado = true;
    }
    const QStringList copia = nombres; // `aplicar` may load another list
    const QStringList valores = Partir(definicion, limite);
    for (qsizetype i = 0; i < valores.size(); ++i) {
        // A closing ";" counts as one more, empty value, so "x;y;" needs three names. Names left
        // without a value are not passed on.
        if (i >= copia.size())
            Lanzar(ErrSubindice);
        aplicar(copia[i], valores[i].trimmed());
    }
}

} // namespace qor
