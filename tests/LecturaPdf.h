#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qor::prueba {

// The standard output of a program (poppler's pdftotext, pdfinfo), or empty
// when it fails or takes longer than 30 s.
inline QString Ejecutar(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count pdfinfo reads; empty for a file that is not a whole PDF.
inline QString PaginasPdf(const QString& pdf)
{
    static const QRegularExpression paginas(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    return paginas.match(Ejecutar(QStringLiteral("pdfinfo"), {pdf})).captured(1);
}

// The text of one page (from 1).
inline QString TextoDePagina(const QString& pdf, int pagina)
{
    const QString n = QString::number(pagina);
    return Ejecutar(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

} // namespace qor::prueba
