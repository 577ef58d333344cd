/*
 * Loads a CSV file into an in-memory table whose fields are all text. The separator is guessed
 * from the first line, Registros cuts the whole text into records, the first record names the
 * fields and the rest become rows. A missing file, an open quote, a bad heading or a row with too
 * many values throws an Error.
 */
#include "TablaCsv.h"

#include "runtime/ArchivoPerfil.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QStringList>

namespace qor {

namespace {

// Splits the whole text into records; quoted fields may hold separators,
// doubled quotes and line breaks.
QList<QStringList> Registros(const QString& texto, QChar sep, const QString& ruta)
{
    QList<QStringList> filas;
    QStringList fila;
    QString campo;
    // comillas is true inside a quoted field. hayAlgo tells a record with an empty field, such as
    // a line holding just "", from a blank line, which is skipped.
    bool comillas = false, hayAlgo = false;
    int linea = 1;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (comillas) {
            if (c == u'"') {
                if (i + 1 < texto.size() && texto[i + 1] == u'"') {
                    campo += u'"';
                    ++i;
                } else {
                    comillas = false;
                }
            } else {
                if (c == u'\n')
                    ++linea;
                campo += c;
            }
            continue;
        }
        // A quote opens a quoted field only at its start; in 5"x it is kept as an ordinary
        // character.
        if (c == u'"' && campo.isEmpty()) {
            comillas = true;
            hayAlgo = true;
        } else if (c == sep) {
            fila.append(campo);
            campo.clear();
            hayAlgo = true;
        } else if (c == u'\n' || c == u'\r') {
            // A CR followed by LF is one line break, so it must not end a second record or count
            // twice.
            if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n')
                ++i;
            if (hayAlgo || !campo.isEmpty()) {
                fila.append(campo);
                filas.append(fila);
            }
            fila.clear();
            campo.clear();
            hayAlgo = false;
            ++linea;
        } else {
            campo += c;
            hayAlgo = true;
        }
    }
    if (comillas)
        throw Error(ErrTipos, QStringLiteral("Comillas sin cerrar en %1, línea %2").arg(ruta).arg(linea));
    // The last record may lack its line break and would otherwise be lost.
    if (hayAlgo || !campo.isEmpty()) {
        fila.append(campo);
        filas.append(fila);
    }
    return filas;
}

} // namespace

std::shared_ptr<Recordset> LeerTablaCsv(const QString& ruta)
{
    const auto bytes = LeerArchivo(ruta);
    if (!bytes)
        throw Error(ErrArchivo, QStringLiteral("No se encontró el archivo %1").arg(ruta));
    const QString texto = DecodificarTexto(*bytes);
    const qsizetype finPrimera = texto.indexOf(u'\n');
    const QString primera = texto.left(finPrimera < 0 ? texto.size() : finPrimera);
    // A tie, as in a file with a single column, gives the comma.
    const QChar sep = primera.count(u';') > primera.count(u',') ? QChar(u';') : QChar(u',');

    const QList<QStringList> filas = Registros(texto, sep, ruta);
    if (filas.isEmpty())
        throw Error(ErrTipos, QStringLiteral("El archivo %1 no tiene fila de encabezado").arg(ruta));

    auto rs = std::make_shared<Recordset>();
    const QStringList& nombres = filas.front();
    for (const QString& n : nombres) {
        const QString nombre = n.trimmed();
        if (nombre.isEmpty() || rs->FieldIndex(nombre) >= 0)
            throw Error(ErrTipos,
                        QStringLiteral("Encabezado no válido en %1: campo vacío o repetido \"%2\"").arg(ruta, nombre));
        rs->AppendField(nombre, TipoCampo::Texto, 0);
    }
    rs->Open();
    for (qsizetype i = 1; i < filas.size(); ++i) {
        const QStringList& valores = filas[i];
        // A shorter row is accepted and its last fields are left unset. The number in the message
        // counts records with the heading as 1, without blank lines.
        if (valores.size() > nombres.size())
            throw Error(ErrSubindice,
                        QStringLiteral("La fila %1 de %2 tiene %3 valores y el encabezado %4 campos")
                            .arg(i + 1)
                            .arg(ruta)
                            .arg(valores.size())
                            .arg(nombres.size()));
        rs->AddNew();
        for (qsizetype j = 0; j < valores.size(); ++j)
            rs->setValue(static_cast<int>(j), valores[j]);
        rs->Update();
    }
    if (rs->RecordCount() > 0)
        rs->MoveFirst();
    return rs;
}

} // namespace qor
