// A picture of the whole screen (the X display in DISPLAY), for the
// screenshot script: captura_pantalla OUT.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: captura_pantalla SALIDA.png\n");
        return 2;
    }
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "no se pudo guardar %s\n", argv[1]);
        return 1;
    }
    return 0;
}
