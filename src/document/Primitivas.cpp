// The drawing primitives: each either records rows in the page store or,
// when printing directly, draws on the printer at once; then NewPosY lies
// just below what it drew.
#include "document/cDocumento.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"

namespace qor {

namespace {

// Quarter turns as the frames have always used them: 90, 180 and 270 degrees
// converted with pi = 3.14159265358979 and held as singles.
constexpr float kNoventa = 1.5707964f;
constexpr float kCiento80 = 3.1415927f;
constexpr float kDoscientos70 = 4.712389f;

// Throws when there is no font store or the key is unknown, so a caller that gets a reference back
// can use it without a test. The font stays owned by the store.
const cFont& FuenteDe(const std::shared_ptr<Fuentes>& fuentes, const QString& clave)
{
    if (!fuentes)
        Lanzar(ErrObjeto);
    const cFont* f = fuentes->PorClave(clave);
    if (!f)
        Lanzar(ErrObjeto);
    return *f;
}

// Styles 7 to 12 are double lines of styles 1 to 6; anything above would
// make every replay of its page fail, so it is refused when drawn.
void ComprobarEstilo(uint8_t estilo)
{
    // Styles 0 to 12 pass.
    if (estilo > 2 * vbInsideSolid)
        Lanzar(ErrArgumentoInvalido, QStringLiteral("DrawStyle %1 no es válido").arg(estilo));
}

// The size comes from the caller, not from the font entry, since one font key serves texts of
// several sizes.
void PonerFuente(Lienzo& l, const cFont& f, float size)
{
    l.setFontName(f.Nombre);
    l.setFontSize(size);
    l.setFontBold(f.FontBold);
    l.setFontItalic(f.FontItalic);
}

} // namespace

// Makes sure there is a current page before something is recorded. Existing pages are reused by
// taking the last one, the page new rows are numbered with; only an empty document gets a new
// page, which also raises the new-page handler.
void cDocumento::AsegurarPagina()
{
    auto& p = *Paginas();
    if (p.PaginaActual())
        return;
    if (p.Count() > 0)
        p.setPaginaActual(p.Item(p.Count()));
    else
        p.Add();
}

// Chosen for a modifiable variant: its address goes along so that, when a page number is printed
// directly, the finished text is written back into the caller's variable.
void cDocumento::ImprimirTexto(QVariant& DATO, float PosX, float Posy, const QString& Font, float Size,
                               std::shared_ptr<Recordset>* RsObj, const QVariant& Variable,
                               const QVariant& Configuracion, int16_t Angulo)
{
    ImprimirTextoDe(DATO, &DATO, PosX, Posy, Font, Size, RsObj, Variable, Configuracion, Angulo);
}

// Chosen for constants and temporaries: the null pointer means there is nowhere to write the
// numbered text back.
void cDocumento::ImprimirTexto(const QVariant& DATO, float PosX, float Posy, const QString& Font, float Size,
                               std::shared_ptr<Recordset>* RsObj, const QVariant& Variable,
                               const QVariant& Configuracion, int16_t Angulo)
{
    ImprimirTextoDe(DATO, nullptr, PosX, Posy, Font, Size, RsObj, Variable, Configuracion, Angulo);
}

void cDocumento::ImprimirTextoDe(const QVariant& DATO, QVariant* numerado, float PosX, float Posy, const QString& Font,
                                 float Size, std::shared_ptr<Recordset>* RsObj, const QVariant& Variable,
                                 const QVariant& Configuracion, int16_t Angulo)
{
    // Looked up first, so an unknown font fails before a page is created, a row recorded or
    // anything printed.
    const cFont& fuente = FuenteDe(Fonts, Font);
    const QString variable = Variable.isNull() ? QString() : CStr(Variable);
    if (ImprimeDirecto(CBool(Configuracion))) {
        const auto& p = Impresora();
        p->setFontName(fuente.Nombre);
        p->setFontSize(Size);
        p->setFontBold(fuente.FontBold);
        p->setFontItalic(fuente.FontItalic);
        p->setCurrentX(PosX);
        p->setCurrentY(Posy);
        // The variable name is matched without regard to case. Other names have no effect on
        // direct printing; when recording, the name goes into the row with the text unchanged,
        // placeholders included.
        if (variable.toUpper() == u"NUMERACION") {
            // The page count is unknown while printing: "Pag. 3", not "Pag. 3 de {Pags}".
            QString t = CStr(DATO);
            // Pages()->Count() is the page being printed, because pages are added one at a time as
            // printing goes on.
            t.replace(QStringLiteral("{Pag}"), QString::number(Paginas()->Count()));
            t.remove(QStringLiteral("de {Pags}"));
            if (numerado)
                *numerado = t;
            p->Print(t);
        } else if (DATO.typeId() == QMetaType::QString) {
            // Text is the common case and is printed straight from the variant's storage, without
            // a conversion.
            p->Print(*static_cast<const QString*>(DATO.constData()));
        } else {
            // A null value prints as an empty string, so the position still moves on below.
            p->Print(DATO.isNull() ? QString() : CStr(DATO));
        }
        // Measures a fixed letter instead of the text, so an empty string advances one line like
        // any other.
        NewPosY = Posy + static_cast<float>(p->TextHeight(QStringLiteral("A")));
        return;
    }

    AsegurarPagina();
    Paginas()->AddDato(DATO, PosX, Posy, Font, Size, QString(), RsObj, variable, Angulo);
    // Reached when the output is the printer but this call was recorded instead; the line height
    // is then taken from the printer rather than the measuring canvas.
    if (TipoOUT == DirectoImpresora) {
        NewPosY = Posy + static_cast<float>(Impresora()->TextHeight(QStringLiteral("A")));
        return;
    }
    const auto& m = Medida();
    // Text height depends on the font, so the canvas must receive it before measuring.
    PonerFuente(*m, fuente, Size);
    NewPosY = Posy + static_cast<float>(m->TextHeight(QStringLiteral("A")));
}

void cDocumento::ImprimirLinea(float X1, float Y1, float X2, float Y2, uint8_t DrawWidth, uint8_t DrawStyle,
                               int32_t Color, uint8_t FillStyle, uint8_t FillColor, std::shared_ptr<Recordset>* RsObj,
                               bool Configuracion)
{
    Q_UNUSED(Color);
    Q_UNUSED(FillStyle);
    Q_UNUSED(FillColor);
    // Comes before both branches, so a refused style neither draws nor adds a page.
    ComprobarEstilo(DrawStyle);
    if (ImprimeDirecto(Configuracion)) {
        const auto& p = Impresora();
        p->setDrawWidth(DrawWidth);
        if (DrawStyle <= vbInsideSolid) {
            p->setDrawStyle(DrawStyle);
            p->Line(X1, Y1, X2, Y2);
        } else {
            // A double line is the base style drawn twice, 12 units to either side in Y. Style 8
            // at Y = 1000 becomes style 2 at 988 and 1012.
            p->setDrawStyle(DrawStyle - vbInsideSolid);
            p->Line(X1, Y1 - 12, X2, Y2 - 12);
            p->Line(X1, Y1 + 12, X2, Y2 + 12);
        }
    } else {
        AsegurarPagina();
        // Recorded lines carry no colour: the canvas's drawing colour applies.
        Paginas()->AddLinea(X1, Y1, X2, Y2, DrawWidth, DrawStyle, 0, 1, 0, RsObj);
    }
    // Y grows downwards, so the larger value is the lower end whichever way the line was given.
    // Line width and the double-line offset are not added.
    NewPosY = Y2 > Y1 ? Y2 : Y1;
}

void cDocumento::ImprimirImagen(const QString& Key, float X1, float Y1, float Alto, float Ancho, int32_t Color,
                                float Grosor, uint8_t DrawStyle, std::shared_ptr<Recordset>* RsObj, bool Configuracion)
{
    Q_UNUSED(Color);
    Q_UNUSED(Grosor);
    Q_UNUSED(DrawStyle);
    if (ImprimeDirecto(Configuracion)) {
        // Direct printing needs the picture now, so an unregistered key is an error. The recording
        // branch stores just the key and does not check it.
        const auto imagen = Imagenes()->Item(Key);
        if (!imagen)
            Lanzar(ErrObjeto);
        // The parameters arrive with height first, while PaintPicture takes width first.
        Impresora()->PaintPicture(imagen->StdImagen, X1, Y1, Ancho, Alto);
    } else {
        AsegurarPagina();
        Paginas()->AddImagen(X1, Y1, Alto, Ancho, Key, RsObj);
    }
    // Callers that go on below a picture add its height themselves.
    NewPosY = Y1 < 0 ? 0 : Y1;
}

// Draws a frame as four straight edges plus, when the corners are rounded, four quarter circles.
// PorcEsquina is both input and output: a percentage is left in the caller's variable as a
// fraction.
void cDocumento::Marco(float Ancho, float Alto, float& PorcEsquina, float PosX, float Posy, uint8_t DrawWidth,
                       uint8_t DrawStyle, int32_t Color, uint8_t FillStyle, uint8_t FillColor,
                       std::shared_ptr<Recordset>* RsObj, bool Configuracion)
{
    Q_UNUSED(Color);
    Q_UNUSED(FillStyle);
    Q_UNUSED(FillColor);
    // Written as a negated test so that NaN is refused as well. Nothing changes on this exit,
    // neither NewPosY nor PorcEsquina.
    if (!(Ancho > 0) || !(Alto > 0))
        return;
    ComprobarEstilo(DrawStyle);
    // From 1 upwards the value is a percentage: 25 becomes 0.25, and 1 means one per cent. A
    // second call with the same variable finds 0.25 and leaves it alone.
    if (PorcEsquina >= 1)
        PorcEsquina = PorcEsquina / 100;
    // The shorter side sets the radius, so both directions curve equally. A 2000 by 1000 frame at
    // 0.25 has r = 250; placed at (100, 100) it gives xl = 350, xr = 1850, yt = 350 and yb = 850.
    const float r = (Alto < Ancho ? Alto : Ancho) * PorcEsquina;
    const float xl = PosX + r;
    const float xr = PosX + Ancho - r;
    const float yt = Posy + r;
    const float yb = Posy + Alto - r;

    struct Tramo {
        float x1, y1, x2, y2;
    };
    // Top, bottom, left and right, each shortened by r at both ends to meet the arcs.
    const Tramo bordes[] = {
        {xl, Posy, xr, Posy},
        {xl, Posy + Alto, xr, Posy + Alto},
        {PosX, yt, PosX, yb},
        {PosX + Ancho, yt, PosX + Ancho, yb},
    };
    struct Arco {
        float x, y, ini, fin;
    };
    // Angles run counter-clockwise, so the top left corner spans 90 to 180 degrees. The bottom
    // right one ends at 0, which stands for the full turn.
    const Arco esquinas[] = {
        {xl, yt, kNoventa, kCiento80},
        {xl, yb, kCiento80, kDoscientos70},
        {xr, yb, kDoscientos70, 0},
        {xr, yt, 0, kNoventa},
    };

    if (ImprimeDirecto(Configuracion)) {
        auto p = Impresora();
        p->setDrawWidth(DrawWidth);
        p->setDrawStyle(DrawStyle); // frames take the style as it is, never as a double line
        for (const auto& b : bordes)
            p->Line(b.x1, b.y1, b.x2, b.y2);
        // With a zero radius the edges already meet, leaving square corners with no arcs.
        if (r > 0)
            for (const auto& a : esquinas)
                p->Circle(a.x, a.y, r, a.ini, a.fin);
    } else {
        auto& pag = *Paginas();
        for (const auto& b : bordes)
            pag.AddLinea(b.x1, b.y1, b.x2, b.y2, DrawWidth, DrawStyle, 0, 1, 0, RsObj);
        if (r > 0)
            for (const auto& a : esquinas)
                pag.AddCirculo(a.x, a.y, r, a.ini, a.fin, DrawWidth, DrawStyle, 0, 1, 0, RsObj);
    }
    NewPosY = Posy + Alto;
}

// Works on a copy, so the fraction Marco writes back is dropped and constants can be passed.
void cDocumento::Marco(float Ancho, float Alto, const float& PorcEsquina, float PosX, float Posy, uint8_t DrawWidth,
                       uint8_t DrawStyle, int32_t Color, uint8_t FillStyle, uint8_t FillColor,
                       std::shared_ptr<Recordset>* RsObj, bool Configuracion)
{
    float copia = PorcEsquina;
    Marco(Ancho, Alto, copia, PosX, Posy, DrawWidth, DrawStyle, Color, FillStyle, FillColor, RsObj, Configuracion);
}

void cDocumento::CargarImagen(const QVariant& Image, const QString& Name, bool GrayScale, bool Zipped,
                              bool UseClipboard)
{
    Q_UNUSED(GrayScale);
    Q_UNUSED(Zipped);
    Q_UNUSED(UseClipboard);
    // Nothing is converted: a path or raw bytes in the variant is a type error.
    if (Image.typeId() != QMetaType::QImage)
        Lanzar(ErrTipos);
    // The result is ignored, so a name already in use keeps its first picture without notice.
    Imagenes()->Add(Image.value<QImage>(), Name);
}

void cDocumento::WImage(float Top, float Left, float Height, float Width, const QString& ImageName, double Rotation)
{
    Q_UNUSED(Top);
    Q_UNUSED(Left);
    Q_UNUSED(Height);
    Q_UNUSED(Width);
    Q_UNUSED(ImageName);
    Q_UNUSED(Rotation);
}

void cDocumento::AddOutline(const QString& Name, const QString& Text, const QString& Parent, int16_t& Page, float Posy,
                            float PosX, int16_t PercentZoom)
{
    Q_UNUSED(PercentZoom);
    // -1 asks for the last page, and the number found is written back to the caller: with 5 pages,
    // Page becomes 5.
    if (Page == -1)
        Page = NumeroPagina(Paginas()->Count());
    // Posy comes before PosX in this method's parameters, but Add takes PosX first.
    Marcadores()->Add(Name, Text, Parent, Page, PosX, Posy);
}

void cDocumento::AddOutline(const QString& Name, const QString& Text, const QString& Parent)
{
    // The longer overload needs a variable it can write to; the page number it resolves is dropped
    // here.
    int16_t pagina = -1;
    AddOutline(Name, Text, Parent, pagina);
}

} // namespace qor
