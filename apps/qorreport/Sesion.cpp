/*
 * Puts the session's date and company row, read from the command line, into the host settings, and
 * provides the error stream the commands share.
 */
#include "Sesion.h"

#include "runtime/AjustesHost.h"

#include <QDate>
#include <QDateTime>

namespace qor {

QTextStream& Errores()
{
    // One stream for the whole process, so that all messages pass through the same buffer and keep
    // their order.
    static QTextStream e(stderr);
    return e;
}

OpcionesSesion::OpcionesSesion()
    : fecha(QStringLiteral("date"), QStringLiteral("Fecha de sesión (AAAA-MM-DD)."), QStringLiteral("fecha"))
    , empresa(QStringLiteral("company"), QStringLiteral("Fila de la empresa, desde 0."), QStringLiteral("n"),
              QStringLiteral("0"))
{
}

bool AplicarSesion(const QCommandLineParser& p, const OpcionesSesion& o)
{
    AjustesHost& ajustes = Ajustes();
    if (p.isSet(o.fecha)) {
        const QDate d = QDate::fromString(p.value(o.fecha), Qt::ISODate);
        if (!d.isValid()) {
            Errores() << "Fecha no válida: " << p.value(o.fecha) << " (use AAAA-MM-DD)\n";
            return false;
        }
        ajustes.FechaSesion = QDateTime(d, QTime(0, 0));
    }
    bool ok = false;
    // Without --company this reads the option's default, 0. The upper limit is that of uint8_t:
    // 256 would otherwise be stored as 0.
    const int indice = p.value(o.empresa).toInt(&ok);
    if (!ok || indice < 0 || indice > 255) {
        Errores() << "Empresa no válida: " << p.value(o.empresa) << " (un número de 0 a 255)\n";
        return false;
    }
    ajustes.IndexEmpresa = static_cast<uint8_t>(indice);
    return true;
}

} // namespace qor
