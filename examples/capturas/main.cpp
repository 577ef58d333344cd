// Screenshots of the preview window as a user sees it: during the load with
// its progress bar, at 100 % and 200 %, with search results, with the
// bookmark tree, and the print and export dialogs. Run by scripts/capturas
// under Xvfb; writes numbered PNG files of the whole screen.
//
//   capturas_vista REPORT_FOLDER LOGO.png OUTPUT_FOLDER
#include "../host/Ventas.h"
#include "runtime/Interaccion.h"
#include "viewer/frmExportarPDF.h"
#include "viewer/frmPrinter.h"
#include "viewer/frmVistaPrev.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

using namespace ejemplo;

namespace {

QString gSalida;

void Capturar(const QString& nombre)
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(40);
    }
    const QString ruta = QDir(gSalida).filePath(nombre + QStringLiteral(".png"));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(ruta))
        std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(ruta));
    else
        std::printf("%s\n", qPrintable(ruta));
}

// Captures the next modal dialog once it is on screen, then closes it.
void CapturarDialogo(const QString& nombre)
{
    auto* reloj = new QTimer;
    reloj->setInterval(50);
    QObject::connect(reloj, &QTimer::timeout, [reloj, nombre] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            reloj->stop();
            reloj->deleteLater();
            Capturar(nombre);
            d->reject();
        }
    });
    reloj->start();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "uso: capturas_vista CARPETA_INFORMES LOGO.png CARPETA_SALIDA\n");
        return 2;
    }
    gSalida = QString::fromLocal8Bit(argv[3]);
    try {
        QorPrinterCOM control;
        PrepararControl(control, QString::fromLocal8Bit(argv[1]), gSalida);
        auto rpt = control.NuevoRpt(QStringLiteral("ventas_vendedor"));
        if (!rpt)
            Lanzar(ErrArchivo, QStringLiteral("No se pudo cargar ventas_vendedor"));
        Corrida corrida(*rpt, Facturas(320));
        corrida.setLogo(CargarImagenArchivo(QString::fromLocal8Bit(argv[2])));
        corrida.AlRegistro = [&](int registro) {
            // The size a window manager gives a maximised window.
            if (registro == 1)
                if (auto v = rpt->cDocumento()->Ventana())
                    if (auto* w = dynamic_cast<QWidget*>(v.get()))
                        w->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
            if (registro == 200)
                Capturar(QStringLiteral("1-carga"));
            QThread::usleep(300); // a load a user can watch
        };
        corrida.Dibujar(Printer(), VistaPrevia);
        auto ventana = std::dynamic_pointer_cast<frmVistaPrev>(rpt->cDocumento()->Ventana());
        if (!ventana) {
            std::fprintf(stderr, "la vista previa no se abrió: ¿hay pantalla?\n");
            return 1;
        }
        frmVistaPrev& v = *ventana;
        const auto& k = v.Controles();
        Capturar(QStringLiteral("2-zoom-100"));

        k.cboPercent->setCurrentIndex(0);
        Q_EMIT k.cboPercent->activated(0);
        Capturar(QStringLiteral("3-zoom-200"));
        k.cboPercent->setCurrentIndex(10);
        Q_EMIT k.cboPercent->activated(10);

        v.MostrarOpcion(0);
        k.TxtBusqueda->setText(QStringLiteral("Papelería"));
        k.CmdBuscar->click();
        if (QTreeWidgetItem* raiz = k.tvBusqueda->topLevelItem(0); raiz && raiz->childCount() > 3)
            Q_EMIT k.tvBusqueda->itemClicked(raiz->child(3), 0);
        Capturar(QStringLiteral("4-busqueda"));

        v.MostrarOpcion(1);
        k.tvMarcadores->expandAll();
        if (QTreeWidgetItem* raiz = k.tvMarcadores->topLevelItem(0); raiz && raiz->childCount() > 1)
            Q_EMIT k.tvMarcadores->itemClicked(raiz->child(1), 0);
        Capturar(QStringLiteral("5-marcadores"));

        CapturarDialogo(QStringLiteral("6-imprimir"));
        v.ImprimirSeleccion();
        v.MostrarOpcion(2);
        {
            // The note that no PDFCreator queue is installed goes to the
            // console, so that the dialog itself is what is captured.
            InteraccionLocal consola(std::make_shared<InteraccionConsola>());
            CapturarDialogo(QStringLiteral("7-exportar"));
            k.CmdOp[0]->click();
        }
        v.close();
        QCoreApplication::processEvents();
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Mensaje()));
        return 1;
    }
    return 0;
}
