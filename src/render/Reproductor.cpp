#include "render/Reproductor.h"

#include "runtime/Conversiones.h"
#include "runtime/Error.h"

namespace qor {

namespace {

// Where the columns the replay reads sit in one table.
struct Columnas {
    int tipo, dato, font, size, x1, y1, x2, y2, drawStyle, drawWidth, radio, angulo;

    explicit Columnas(const Recordset& t)
    {
        const auto pos = [&](const char16_t* nombre) {
            const int p = t.FieldIndex(QString::fromUtf16(nombre));
            if (p < 0)
                Lanzar(ErrCampo);
            return p;
        };
        tipo = pos(u"Tipo");
        dato = pos(u"DATO");
        font = pos(u"Font");
        size = pos(u"Size");
        x1 = pos(u"X1");
        y1 = pos(u"Y1");
        x2 = pos(u"X2");
        y2 = pos(u"Y2");
        drawStyle = pos(u"DrawStyle");
        drawWidth = pos(u"DrawWidth");
        radio = pos(u"Radio");
        angulo = pos(u"Angulo");
    }
};

// A host's table may not know its count (-1): then only the cursor tells.
bool Vacia(Recordset& t)
{
    const int n = t.RecordCount();
    return n == 0 || (n < 0 && t.Bof() && t.Eof());
}

// A column a row kind leaves empty reads as zero.
double Numero(const Recordset& t, int campo)
{
    const QVariant v = t.Value(campo);
    return v.isNull() ? 0.0 : CDbl(v);
}

int32_t Entero(const Recordset& t, int campo)
{
    const QVariant v = t.Value(campo);
    return v.isNull() ? 0 : CLng(v);
}

QString Texto(const Recordset& t, int campo)
{
    const QVariant v = t.Value(campo);
    return v.isNull() ? QString() : CStr(v);
}

void DibujarTexto(const VistaDocumento& doc, const Recordset& t, const Columnas& c, Lienzo& lienzo, double factor,
                  int16_t pagina, bool sustituir)
{
    const double x = Numero(t, c.x1);
    const double y = Numero(t, c.y1);
    lienzo.setCurrentX(x);
    lienzo.setCurrentY(y);

    if (!doc.fuentes)
        Lanzar(ErrObjeto);
    const auto fuente = doc.fuentes->Item(Texto(t, c.font));
    if (!fuente)
        Lanzar(ErrObjeto);
    lienzo.setFontName(fuente->Nombre);
    lienzo.setFontBold(fuente->FontBold);
    lienzo.setFontItalic(fuente->FontItalic);
    lienzo.setFontSize(Numero(t, c.size) * factor);

    QString texto = Texto(t, c.dato);
    if (sustituir) {
        texto.replace(QStringLiteral("{Pag}"), QString::number(pagina));
        texto.replace(QStringLiteral("{Pags}"), QString::number(doc.paginas));
    }

    const int32_t angulo = Entero(t, c.angulo);
    if (angulo == 0)
        lienzo.Print(texto);
    else
        lienzo.PrintRotado(texto, x, y, angulo);
}

void DibujarLinea(const Recordset& t, const Columnas& c, Lienzo& lienzo)
{
    const double x1 = Numero(t, c.x1);
    const double y1 = Numero(t, c.y1);
    const double x2 = Numero(t, c.x2);
    const double y2 = Numero(t, c.y2);
    const int32_t estilo = Entero(t, c.drawStyle);
    if (estilo > vbInsideSolid) {
        // A double rule: two strokes 24 twips apart, as wide as the canvas already draws.
        lienzo.setDrawStyle(estilo - vbInsideSolid);
        lienzo.Line(x1, y1 - 12, x2, y2 - 12);
        lienzo.Line(x1, y1 + 12, x2, y2 + 12);
    } else {
        lienzo.setDrawWidth(Entero(t, c.drawWidth));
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
    const Columnas c(*tabla);
    for (tabla->MoveFirst(); !tabla->Eof(); tabla->MoveNext()) {
        const QString tipo = Texto(*tabla, c.tipo);
        if (tipo.compare(u"TEXTO", Qt::CaseInsensitive) == 0) {
            DibujarTexto(doc, *tabla, c, lienzo, factor, pagina, sustituir);
        } else if (tipo.compare(u"LINE", Qt::CaseInsensitive) == 0) {
            DibujarLinea(*tabla, c, lienzo);
        } else if (tipo.compare(u"CIRCLE", Qt::CaseInsensitive) == 0) {
            lienzo.Circle(Numero(*tabla, c.x1), Numero(*tabla, c.y1), Numero(*tabla, c.radio), Numero(*tabla, c.x2),
                          Numero(*tabla, c.y2));
        } else if (tipo.compare(u"IMAGEN", Qt::CaseInsensitive) == 0) {
            if (doc.imagen) {
                if (const auto img = doc.imagen(Texto(*tabla, c.dato)))
                    lienzo.PaintPicture(*img, Numero(*tabla, c.x1), Numero(*tabla, c.y1), Numero(*tabla, c.x2),
                                        Numero(*tabla, c.y2));
            }
        }
    }
}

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
        cuerpo->ClearFilter();
        if (cuerpo->RecordCount() != 0)
            cuerpo->setFilter(QStringLiteral("Pagina = %1").arg(pagina));
    }
    ReproducirObjetos(doc, cuerpo, lienzo, f, pagina, false);
    ReproducirObjetos(doc, pie, lienzo, f, pagina, true);
}

double AjustarLienzo(Lienzo& picture, Lienzo& printer)
{
    const double w = RedondearPar(printer.Width());
    const double h = RedondearPar(printer.Height());
    picture.setScaleMode(vbTwips);
    const double ry = picture.ScaleHeight() / h;
    const double rx = picture.ScaleWidth() / w;
    double factor;
    const int32_t modo = picture.ContainerScaleMode();
    picture.setContainerScaleMode(vbTwips);
    if (ry < rx) {
        factor = ry;
        picture.setWidth(w * ry);
    } else {
        factor = rx;
        picture.setHeight(h * rx);
    }
    picture.setContainerScaleMode(modo);
    picture.Scale(0, 0, w, h);
    picture.setFontName(printer.FontName());
    picture.setFontSize(printer.FontSize() * factor);
    picture.setForeColor(printer.ForeColor());
    picture.Cls();
    return factor;
}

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
