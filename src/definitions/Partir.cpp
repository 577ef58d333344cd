#include "definitions/Partir.h"

namespace qor {

QStringList Partir(const QString& texto, int limite)
{
    QStringList partes;
    if (texto.isEmpty())
        return partes;
    qsizetype inicio = 0;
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
    const QStringList valores = Partir(definicion, limite);
    const QStringList nombres = Partir(orden);
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (i >= nombres.size())
            Lanzar(ErrSubindice);
        aplicar(nombres[i].trimmed().toUpper(), valores[i].trimmed());
    }
}

} // namespace qor
