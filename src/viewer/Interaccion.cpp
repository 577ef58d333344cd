/*
 * Puts the program's questions to the user in a QMessageBox. InstalarInteraccionVentanas registers
 * the handler; Preguntar then translates the question's buttons and icon to Qt's, waits for the
 * box to close and translates the pressed button back to a Respuesta.
 */
#include "viewer/Interaccion.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace qor {

namespace {

QMessageBox::StandardButtons BotonesDe(Botones b)
{
    switch (b) {
    case Botones::Aceptar:
        return QMessageBox::Ok;
    case Botones::AceptarCancelar:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Botones::AbortarReintentarIgnorar:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case Botones::SiNoCancelar:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Botones::SiNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Botones::ReintentarCancelar:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumerators; the box still gets one button to close it
    // with.
    return QMessageBox::Ok;
}

QMessageBox::Icon IconoDe(Icono i)
{
    switch (i) {
    case Icono::Ninguno:
        return QMessageBox::NoIcon;
    case Icono::Critico:
        return QMessageBox::Critical;
    case Icono::Pregunta:
        return QMessageBox::Question;
    case Icono::Exclamacion:
        return QMessageBox::Warning;
    case Icono::Informacion:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Respuesta InteraccionVentanas::Preguntar(const Pregunta& pregunta)
{
    QMessageBox caja(IconoDe(pregunta.Icono), pregunta.Titulo, pregunta.Texto, BotonesDe(pregunta.Botones),
                     QApplication::activeWindow());
    // Runs a nested event loop, so timers and other events are still handled while the caller
    // waits here.
    caja.exec();
    // With no clicked button, standardButton gives NoButton, which falls to the default case.
    switch (caja.standardButton(caja.clickedButton())) {
    case QMessageBox::Ok:
        return Respuesta::Aceptar;
    case QMessageBox::Cancel:
        return Respuesta::Cancelar;
    case QMessageBox::Abort:
        return Respuesta::Abortar;
    case QMessageBox::Retry:
        return Respuesta::Reintentar;
    case QMessageBox::Ignore:
        return Respuesta::Ignorar;
    case QMessageBox::Yes:
        return Respuesta::Si;
    case QMessageBox::No:
        return Respuesta::No;
    default:
        break;
    }
    // Closed without a button (the window's close box).
    return RespuestaSegura(pregunta.Botones);
}

bool InstalarInteraccionVentanas()
{
    // A repeated call succeeds without installing a second handler, and does so before the thread
    // is considered.
    if (dynamic_cast<InteraccionVentanas*>(InteraccionInstalada().get()))
        return true;
    // Widgets live on the application's thread only.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A different handler already in place is kept, not replaced. `app` is also null under a plain
    // QCoreApplication, where widgets cannot be created.
    if (InteraccionInstalada() || !app || app->thread() != QThread::currentThread())
        return false;
    InstalarInteraccion(std::make_shared<InteraccionVentanas>());
    return true;
}

} // namespace qor
