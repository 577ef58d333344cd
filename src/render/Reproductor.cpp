/*
 * Replays tables of drawing rows onto a canvas, one page at a time. A page goes out as header,
 * body and footer; for each table the column positions are looked up once, then every row is drawn
 * according to the kind its Tipo column names. Coordinates go to the canvas as stored, and only
 * font sizes are multiplied by a factor. That factor comes from fitting a picture canvas to the
 * printer's paper, which should happen before pages are replayed on it. Pen and font settings stay
 * on the canvas from one row to the next.
 */
#include "render/Reproductor.h"

#include "runtime/Conversiones.h"
#include "runtime/Error.h"

#include <utility>

namespace qor {

namespace {

// Where the columns the replay reads sit in one table, and whether each can
// be read where the table keeps it: hosts may give their own tables, whose
// columns can be of any type.
struct Columnas {
    int tipo, dato, font, size, x1, y1, x2, y2, drawStyle, drawWidth, radio, angulo;
    uint32_t texto = 0, numero = 0, entero = 0; // bit per column position below 32

    // Throws ErrCampo if a listed column is missing, even one that no row of the table would use.
    explicit Columnas(const Recordset& t)
    {
        const auto pos = [&](const QString& nombre) {
            const int p = t.FieldIndex(nombre);
            if (p < 0)
                Lanzar(ErrCampo);
            // A 32-bit mask has no bit for later positions, and shifting that far is undefined.
            // Those columns stay unmarked and are read through QVariant.
            if (p < 32) {
                const TipoCampo tc = t.FieldType(p);
                const uint32_t bit = uint32_t(1) << p;
                if (tc == TipoCampo::Texto)
                    texto |= bit;
                // An integer column sets its bit here and in `numero` too, so it can serve as a
                // coordinate or as a style. A Doble sets only `numero`, so reading it as an
                // integer goes through CLng rather than a plain cast.
                if (tc == TipoCampo::Entero16 || tc == TipoCampo::Entero32)
                    entero |= bit;
                if (tc == TipoCampo::Entero16 || tc == TipoCampo::Entero32 || tc == TipoCampo::Doble
                    || tc == TipoCampo::Decimal)
                    numero |= bit;
            }
            return p;
        };
        // The position fields have no initial value, so a new one needs its entry here or it is
        // read uninitialised.
        static const std::pair<int Columnas::*, QString> kCampos[] = {
            {&Columnas::tipo, QStringLiteral("Tipo")},
            {&Columnas::dato, QStringLiteral("DATO")},
            {&Columnas::font, QStringLiteral("Font")},
            {&Columnas::size, QStringLiteral("Size")},
            {&Columnas::x1, QStringLiteral("X1")},
            {&Columnas::y1, QStringLiteral("Y1")},
            {&Columnas::x2, QStringLiteral("X2")},
            {&Columnas::y2, QStringLiteral("Y2")},
            {&Columnas::drawStyle, QStringLiteral("DrawStyle")},
            {&Columnas::drawWidth, QStringLiteral("DrawWidth")},
            {&Columnas::radio, QStringLiteral("Radio")},
            {&Columnas::angulo, QStringLiteral("Angulo")},
        };
        for (const auto& [miembro, nombre] : kCampos)
            this->*miembro = pos(nombre);
    }

    static bool Tiene(uint32_t bits, int campo) { return campo < 32 && ((bits >> campo) & 1u); }
};

// A host's table may not know its count (-1): then only the cursor tells.
bool Vacia(Recordset& t)
{
    const int n = t.RecordCount();
    return n == 0 || (n < 0 && t.Bof() && t.Eof());
}

// A column a row kind leaves empty reads as zero.
double Numero(const FilaRef& t, const Columnas& c, int campo)
{
    if (Columnas::Tiene(c.numero, campo))
        return t.Numero(campo);
    const QVariant v = t.Value(campo);
    return v.isNull() ? 0.0 : CDbl(v);
}

int32_t Entero(const FilaRef& t, const Columnas& c, int campo)
{
    if (Columnas::Tiene(c.entero, campo))
        return int32_t(t.Numero(campo));
    const QVariant v = t.Value(campo);
    return v.isNull() ? 0 : CLng(v);
}

QString Texto(const FilaRef& t, const Columnas& c, int campo)
{
    if (Columnas::Tiene(c.texto, campo))
        return t.Texto(campo).toString();
    const QVariant v = t.Value(campo);
    return v.isNull() ? QString() : CStr(v);
}

// The text where the table keeps it, or converted into `copia`.
QStringView Vista(const FilaRef& t, const Columnas& c, int campo, QString& copia)
{
    if (Columnas::Tiene(c.texto, campo))
        return t.Texto(campo);
    // The returned view points into `copia`, which the caller must keep alive and unchanged while
    // using the view.
    copia = Texto(t, c, campo);
    return copia;
}

// Throws ErrObjeto when the document has no fonts or the row's key matches none. The ink colour is
// not set here: the text takes the one the canvas already has.
void DibujarTexto(const VistaDocumento& doc, const FilaRef& t, const Columnas& c, Lienzo& lienzo, double factor,
                  int16_t pagina, bool sustituir)
{
    const double x = Numero(t, c, c.x1);
    const double y = Numero(t, c, c.y1);
    lienzo.setCurrentX(x);
    lienzo.setCurrentY(y);

    if (!doc.fuentes)
        Lanzar(ErrObjeto);
    QString copia;
    const cFont* fuente = doc.fuentes->PorClave(Vista(t, c, c.font, copia));
    if (!fuente)
        Lanzar(ErrObjeto);
    lienzo.setFontName(fuente->Nombre);
    lienzo.setFontBold(fuente->FontBold);
    lienzo.setFontItalic(fuente->FontItalic);
    // Points do not follow the canvas's coordinate system, so the size is scaled by hand: 12
    // points at a factor of 0.5 become 6.
    lienzo.setFontSize(Numero(t, c, c.size) * factor);

    const int32_t angulo = Entero(t, c, c.angulo);
    // Body texts go to the canvas where the table keeps them.
    if (!sustituir && angulo == 0) {
        QString copiaDato;
        lienzo.Print(Vista(t, c, c.dato, copiaDato));
        return;
    }
    QString texto = Texto(t, c, c.dato);
    if (sustituir) {
        // The closing brace keeps this from matching inside "{Pags}". On page 2 of 5,
        // "{Pag}/{Pags}" becomes "2/5".
        texto.replace(QStringLiteral("{Pag}"), QString::number(pagina));
        texto.replace(QStringLiteral("{Pags}"), QString::number(doc.paginas));
    }
    // The angle is in tenths of a degree, so 900 is a quarter turn. Print starts at the current
    // position set above, while PrintRotado is given the corner itself.
    if (angulo == 0)
        lienzo.Print(texto);
    else
        lienzo.PrintRotado(texto, x, y, angulo);
}

void DibujarLinea(const FilaRef& t, const Columnas& c, Lienzo& lienzo)
{
    const double x1 = Numero(t, c, c.x1);
    const double y1 = Numero(t, c, c.y1);
    const double x2 = Numero(t, c, c.x2);
    const double y2 = Numero(t, c, c.y2);
    const int32_t estilo = Entero(t, c, c.drawStyle);
    // Styles above vbInsideSolid carry the style of both strokes as an excess: vbInsideSolid +
    // vbDash draws two dashed lines.
    if (estilo > vbInsideSolid) {
        // A double rule: two strokes 24 twips apart, as wide as the canvas already draws.
        lienzo.setDrawStyle(estilo - vbInsideSolid);
        lienzo.Line(x1, y1 - 12, x2, y2 - 12);
        lienzo.Line(x1, y1 + 12, x2, y2 + 12);
    } else {
        // This width stays on the canvas, so later circles and double rules are drawn with it.
        lienzo.setDrawWidth(Entero(t, c, c.drawWidth));
        lienzo.setDrawStyle(estilo);
        lienzo.Line(x1, y1, x2, y2);
    }
}

} // namespace

void ReproducirObjetos(const VistaDocumento& doc, Recordset* tabla, Lienzo& lienzo, double factor, int16_t pagina,
                       bool sustituir)
{
    if (!tabla || Vacia(*tabla))
        return;
    // Looked up only after the empty check, so an empty table may lack the columns without raising
    // an error.
    const Columnas c(*tabla);
    // Kinds repeat row after row: the last one's name and what it was.
    enum class Clase { Otra, Texto, Linea, Circulo, Imagen };
    QString ultimoTipo;
    Clase clase = Clase::Otra;
    bool hayTipo = false;
    QString copia;
    for (tabla->MoveFirst(); !tabla->Eof(); tabla->MoveNext()) {
        const FilaRef fila = tabla->FilaActual();
        const QStringView tipo = Vista(fila, c, c.tipo, copia);
        if (!hayTipo || tipo != ultimoTipo) {
            hayTipo = true;
            // Kept as a copy because the view may point into the row or into `copia`, both of
            // which change with the next row.
            ultimoTipo = tipo.toString();
            clase = tipo.compare(u"TEXTO", Qt::CaseInsensitive) == 0 ? Clase::Texto
                : tipo.compare(u"LINE", Qt::CaseInsensitive) == 0    ? Clase::Linea
                : tipo.compare(u"CIRCLE", Qt::CaseInsensitive) == 0  ? Clase::Circulo
                : tipo.compare(u"IMAGEN", Qt::CaseInsensitive) == 0  ? Clase::Imagen
                                                                     : Clase::Otra;
        }
        switch (clase) {
        case Clase::Texto:
            DibujarTexto(doc, fila, c, lienzo, factor, pagina, sustituir);
            break;
        case Clase::Linea:
            DibujarLinea(fila, c, lienzo);
            break;
        case Clase::Circulo:
            // For a circle, X2 and Y2 hold the start and end angles in radians; equal angles, such
            // as 0 and 0, give the full circle.
            lienzo.Circle(Numero(fila, c, c.x1), Numero(fila, c, c.y1), Numero(fila, c, c.radio), Numero(fila, c, c.x2),
                          Numero(fila, c, c.y2));
            break;
        case Clase::Imagen:
            // The image lookup is optional, and a picture it does not find is skipped. Here X2 and
            // Y2 are the width and height, not the opposite corner.
            if (doc.imagen) {
                if (const auto img = doc.imagen(Texto(fila, c, c.dato)))
                    lienzo.PaintPicture(*img, Numero(fila, c, c.x1), Numero(fila, c, c.y1), Numero(fila, c, c.x2),
                                        Numero(fila, c, c.y2));
            }
            break;
        case Clase::Otra:
            break;
        }
    }
}

// Header and footer are replayed whole on every page with the page numbers filled in; the body is
// limited to its page and printed as stored. On a printer, `factor` is neither used nor changed;
// on other canvases a 0 is turned into 1 for the caller too.
void ReproducirPagina(const VistaDocumento& doc, Recordset* encabezado, Recordset* cuerpo, Recordset* pie,
                      Lienzo& lienzo, int16_t pagina, double& factor)
{
    double f = 1;
    if (!lienzo.EsImpresora()) {
        lienzo.Cls();
        if (factor == 0)
            factor = 1;
        f = factor;
    }
    ReproducirObjetos(doc, encabezado, lienzo, f, pagina, true);
    if (cuerpo) {
        // Removes the previous page's filter first, so that the count below is not taken on that
        // page's rows. The new filter stays on the table after the return.
        cuerpo->ClearFilter();
        if (cuerpo->RecordCount() != 0)
            cuerpo->setFilter(QStringLiteral("Pagina = %1").arg(pagina));
    }
    ReproducirObjetos(doc, cuerpo, lienzo, f, pagina, false);
    ReproducirObjetos(doc, pie, lienzo, f, pagina, true);
}

// Shrinks one side of the picture to the paper's proportions and returns picture size over paper
// size. With paper of 12240 × 15840 and a picture of 6120 × 9900, the ratios are 0.5 and 0.625;
// the smaller wins, and the height becomes 7920.
double AjustarLienzo(Lienzo& picture, Lienzo& printer)
{
    const double w = RedondearPar(printer.Width());
    const double h = RedondearPar(printer.Height());
    picture.setScaleMode(vbTwips);
    const double ry = picture.ScaleHeight() / h;
    const double rx = picture.ScaleWidth() / w;
    double factor;
    const int32_t modo = picture.ContainerScaleMode();
    // The new side is computed in twips, so the container works in twips while it is set and then
    // gets its own mode back.
    picture.setContainerScaleMode(vbTwips);
    if (ry < rx) {
        factor = ry;
        picture.setWidth(w * ry);
    } else {
        factor = rx;
        picture.setHeight(h * rx);
    }
    picture.setContainerScaleMode(modo);
    // Must follow the resize, since the scale is worked out from the drawable area of that moment.
    // From here on the picture takes the paper's own twips.
    picture.Scale(0, 0, w, h);
    picture.setFontName(printer.FontName());
    picture.setFontSize(printer.FontSize() * factor);
    picture.setForeColor(printer.ForeColor());
    picture.Cls();
    return factor;
}

// Fills each "{field}" with the current row's value and trims the result, even when the table is
// empty. A null field leaves its placeholder in the text. Fields are replaced in column order, so
// a value that itself contains a later column's placeholder has that replaced as well.
QString ReemplazarCampos(const QString& texto, Recordset* tabla)
{
    if (!tabla)
        Lanzar(ErrObjeto);
    QString r = texto;
    if (!Vacia(*tabla) && r.contains(u'{')) {
        for (int i = 0; i < tabla->FieldCount(); ++i) {
            const QVariant v = tabla->Value(i);
            if (v.isNull())
                continue;
            r.replace(u'{' + tabla->FieldName(i) + u'}', CStr(v));
        }
    }
    // Only spaces are trimmed, as the runtime's Trim does.
    qsizetype a = 0;
    qsizetype b = r.size();
    while (a < b && r[a] == u' ')
        ++a;
    while (b > a && r[b - 1] == u' ')
        --b;
    return r.mid(a, b - a);
}

} // namespace qor
