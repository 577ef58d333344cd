#pragma once

#include "AplicacionPrueba.h"
#include "LecturaPdf.h"
#include "pdf/CaraFuente.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QRawFont>
#include <memory>

namespace qor::prueba {

// QRawFont and QFontMetricsF need the application: one for the program.
inline const auto* const gQtPdf = ::testing::AddGlobalTestEnvironment(new AplicacionDe<QGuiApplication>);

// The file fontconfig gives for a family, as Qt finds it.
inline QString ArchivoDeFuente(const QString& familia)
{
    return Ejecutar(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), familia}).trimmed();
}

// Liberation Sans as Qt resolves it (scripts/install-deps installs it).
inline const std::shared_ptr<pdf::CaraFuente>& LiberationSans()
{
    static const auto cara
        = pdf::CaraFuente::DesdeQRawFont(QRawFont::fromFont(QFont(QStringLiteral("Liberation Sans"))));
    return cara;
}

// A face with ligatures (fonts-dejavu-core).
inline const std::shared_ptr<pdf::CaraFuente>& DejaVuSans()
{
    static const auto cara = pdf::CaraFuente::DesdeQRawFont(QRawFont::fromFont(QFont(QStringLiteral("DejaVu Sans"))));
    return cara;
}

// An OpenType face with CFF outlines (fonts-urw-base35), or null without it.
inline std::shared_ptr<pdf::CaraFuente> NimbusSansCff()
{
    const QString ruta = QStringLiteral("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
    return QFile::exists(ruta) ? pdf::CaraFuente::DesdeArchivo(ruta) : nullptr;
}

} // namespace qor::prueba
