/*
 * Exercises the services that answer a question put to the user: the console, the script and the
 * message boxes. A question carries text, title and a set of buttons, and PreguntaError builds one
 * from an Error. The installed service belongs to the current thread, so the tests that change it
 * put the earlier one back, and two of them start a second thread to see what it gets. The message
 * box tests need the QApplication from AplicacionWidgets and a timer that presses the button while
 * the question is open.
 */
#include "AplicacionWidgets.h"
#include "runtime/Error.h"
#include "runtime/Interaccion.h"
#include "viewer/Interaccion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <sstream>
#include <thread>

using namespace qor;

namespace {

TEST(Interaccion, ConsolaEscribeYTomaLaRespuestaSegura)
{
    // The answer taken without a user is the one that stops: Abort or Cancel where offered, No for
    // a yes/no question. Accept is given only when it is the sole button.
    const struct {
        Botones botones;
        Respuesta esperada;
    } casos[] = {
        {Botones::AbortarReintentarIgnorar, Respuesta::Abortar},
        {Botones::Aceptar, Respuesta::Aceptar},
        {Botones::AceptarCancelar, Respuesta::Cancelar},
        {Botones::SiNo, Respuesta::No},
        {Botones::SiNoCancelar, Respuesta::Cancelar},
        {Botones::ReintentarCancelar, Respuesta::Cancelar},
    };
    for (const auto& c : casos) {
        std::ostringstream salida;
        InteraccionConsola consola(salida);
        EXPECT_EQ(consola.Preguntar({QStringLiteral("Ocurrió algo"), QStringLiteral("Título"), c.botones}), c.esperada);
        EXPECT_EQ(salida.str(), "Título: Ocurrió algo\n");
    }
}

TEST(Interaccion, GuionRespondeEnOrdenRegistraYAlAgotarseTomaLaSegura)
{
    // Two answers for three questions: the third finds the script empty and gets Abort, the same
    // answer the console gives for these buttons. The callback and the record cover that third
    // question too.
    InteraccionGuion guion({Respuesta::Reintentar, Respuesta::Ignorar});
    int avisos = 0;
    guion.AlPreguntar = [&](const Pregunta&) { ++avisos; };
    const Pregunta p = PreguntaError(Error(ErrSubindice));
    EXPECT_EQ(guion.Preguntar(p), Respuesta::Reintentar);
    EXPECT_EQ(guion.Preguntar(p), Respuesta::Ignorar);
    EXPECT_EQ(guion.Preguntar(p), Respuesta::Abortar);
    EXPECT_EQ(avisos, 3);
    ASSERT_EQ(guion.Preguntas().size(), 3u);
    EXPECT_EQ(guion.Preguntas()[2].Texto, QStringLiteral("Ocurrió el error 9: El subíndice está fuera del intervalo"));
}

TEST(Interaccion, CajaDeErrorInesperado)
{
    // An Error built with its own text shows that text; the one built from ErrSubindice alone
    // above gets its description from the number.
    const Pregunta p = PreguntaError(Error(75, QStringLiteral("Error de acceso a la ruta o el archivo")));
    EXPECT_EQ(p.Texto, QStringLiteral("Ocurrió el error 75: Error de acceso a la ruta o el archivo"));
    EXPECT_EQ(p.Titulo, QStringLiteral("Error inesperado"));
    EXPECT_EQ(p.Botones, Botones::AbortarReintentarIgnorar);
}

TEST(Interaccion, ElServicioEsDeCadaHiloYSeRestaura)
{
    const auto previo = InteraccionInstalada();
    {
        auto guion = std::make_shared<InteraccionGuion>();
        InteraccionLocal local(guion);
        EXPECT_EQ(&InteraccionActual(), guion.get());
        EXPECT_EQ(PreguntarError(Error(ErrObjeto)), Respuesta::Abortar);
        EXPECT_EQ(guion->Preguntas().size(), 1u);

        bool otroInstalado = true;
        bool otroConsola = false;
        // The new thread has no installed service although this one does, yet InteraccionActual
        // still returns a console there. Both flags start with the opposite of the expected value,
        // so the thread must really write them, and join() comes before they are read.
        std::thread([&] {
            otroInstalado = InteraccionInstalada() != nullptr;
            otroConsola = dynamic_cast<InteraccionConsola*>(&InteraccionActual()) != nullptr;
        }).join();
        EXPECT_FALSE(otroInstalado);
        EXPECT_TRUE(otroConsola);
    }
    EXPECT_EQ(InteraccionInstalada(), previo);
}

// Finds the message box once it is up, reads it and presses `boton`.
struct Pulsador {
    QString texto, titulo;
    QMessageBox::StandardButtons botones;
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    bool visto = false;

    // Call this before asking the question: the press can only happen while the question keeps an
    // event loop running. The lambda holds `this`, so the object must outlive the timer's work,
    // and `boton` must be one of the box's buttons, as button() returns null for others.
    void Pulsar(QMessageBox::StandardButton boton)
    {
        auto* timer = new QTimer;
        int intentos = 0;
        QObject::connect(timer, &QTimer::timeout, [this, timer, boton, intentos]() mutable {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* caja = qobject_cast<QMessageBox*>(w);
                if (!caja || !caja->isVisible())
                    continue;
                visto = true;
                texto = caja->text();
                titulo = caja->windowTitle();
                botones = caja->standardButtons();
                icono = caja->icon();
                // The timer is executing this very slot, so it is released with deleteLater()
                // rather than deleted. The box is read before the click, because the click ends
                // it.
                timer->deleteLater();
                caja->button(boton)->click();
                return;
            }
            // At 10 ms a tick this gives up on tick 201, after about two seconds. Rejecting the
            // boxes lets the question return, and `visto` stays false so the test fails instead of
            // hanging.
            if (++intentos > 200) { // never wait for ever
                timer->deleteLater();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* caja = qobject_cast<QMessageBox*>(w))
                        caja->reject();
            }
        });
        timer->start(10);
    }
};

TEST(InteraccionVentanas, MuestraLaCajaConSusTextosYDevuelveElBotonPulsado)
{
    const struct {
        QMessageBox::StandardButton boton;
        Respuesta esperada;
    } casos[] = {
        {QMessageBox::Abort, Respuesta::Abortar},
        {QMessageBox::Retry, Respuesta::Reintentar},
        {QMessageBox::Ignore, Respuesta::Ignorar},
    };
    for (const auto& c : casos) {
        Pulsador pulsador;
        pulsador.Pulsar(c.boton);
        InteraccionVentanas ventanas;
        const Respuesta r = ventanas.Preguntar(PreguntaError(Error(ErrArchivo)));
        // Stops here if no box was seen, since the fields compared below would not have been
        // filled in.
        ASSERT_TRUE(pulsador.visto);
        EXPECT_EQ(r, c.esperada);
        EXPECT_EQ(pulsador.texto, QStringLiteral("Ocurrió el error 53: No se encontró el archivo"));
        EXPECT_EQ(pulsador.titulo, QStringLiteral("Error inesperado"));
        EXPECT_EQ(pulsador.botones, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        EXPECT_EQ(pulsador.icono, QMessageBox::Critical);
    }
}

TEST(InteraccionVentanas, SeInstalaSoloSiNadieMasResponde)
{
    // No fixture restores the service in this test, so the earlier one is kept here and installed
    // again at the end.
    const auto previo = InstalarInteraccion(nullptr);
    EXPECT_TRUE(InstalarInteraccionVentanas());
    EXPECT_NE(dynamic_cast<InteraccionVentanas*>(InteraccionInstalada().get()), nullptr);

    auto guion = std::make_shared<InteraccionGuion>();
    InstalarInteraccion(guion);
    EXPECT_FALSE(InstalarInteraccionVentanas());
    EXPECT_EQ(InteraccionInstalada(), guion);

    // This thread has nothing installed, so the refusal does not come from another service already
    // answering: the boxes are not installed outside the application's thread, where Qt does not
    // allow widgets. Starting from true shows that the thread set the result.
    bool enOtroHilo = true;
    std::thread([&] { enOtroHilo = InstalarInteraccionVentanas(); }).join();
    EXPECT_FALSE(enOtroHilo);

    InstalarInteraccion(previo);
}

} // namespace
