// The report header and footer blocks: composed once from the document's
// settings, its header or footer lines and the company data, and recorded in
// the header table, which every page replays.
#include "document/cDocumento.h"

#include "definitions/cTipos.h"
#include "render/Reproductor.h"
#include "runtime/AjustesHost.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"

#include <QDateTime>

namespace qor {

namespace {

// Layout in twips (millimetres × 56.7).
constexpr double kMedioMm = 28.35;
constexpr double kUnMm = 56.7;
constexpr double kDosMm = 113.4;
constexpr double kTresMm = 170.1;
constexpr double kCuatroMm = 226.8;
constexpr double kCincoMm = 283.5;
constexpr double kAltoLogo02 = 850.5;
constexpr double kAnchoNumeracion = 2835;
constexpr double kAnchoNit = 5670;
constexpr double kAnchoLogo02 = 6237;
constexpr double kAnchoEmpresa = 6804;
constexpr float kEsquinaMarco = 10; // percent

// Only blanks count, as in the definition files; tabs stay.
QString SinBlancosIzq(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString SinBlancos(const QString& s)
{
    qsizetype f = s.size();
    while (f > 0 && s[f - 1] == u' ')
        --f;
    return SinBlancosIzq(s.left(f));
}

// A surrogate pair is one character: a line never ends between its halves.
qsizetype LargoCaracter(const QString& s, qsizetype pos)
{
    return pos + 1 < s.size() && s[pos].isHighSurrogate() && s[pos + 1].isLowSurrogate() ? 2 : 1;
}

// "Impreso el dia ..." with today's date in a medium form and, if asked, the time.
QString TextoFecha(bool conHora)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    QString t = QStringLiteral("Impreso el dia ") + FormatearFecha(ahora, QStringLiteral("dd-mmm-yyyy"));
    if (conHora)
        t += QStringLiteral(" a las ") + FormatearFecha(ahora, QStringLiteral("hh:nn:ss"));
    return t;
}

// A company value of the current row; a missing table, field or row, or a
// null value, stops the composition.
QString ValorEmpresa(const QString& campo)
{
    const auto& rs = Ajustes().RsVariablesPrg;
    if (!rs)
        Lanzar(ErrObjeto);
    const QVariant v = rs->Value(campo);
    if (v.isNull())
        Lanzar(ErrUsoNull); // a company field without a value cannot become a text
    return CStr(v);
}

// Both blocks start at the top of the page, measuring in 10-point text.
std::shared_ptr<Lienzo> EmpezarBloque(cDocumento& d)
{
    auto l = d.Lienzo();
    if (!l)
        Lanzar(ErrObjeto);
    d.NewPosY = static_cast<float>(kDosMm);
    l->setFontSize(10);
    l->setFontBold(false);
    return l;
}

// The page-header frame: the page width between the margins, from 2 mm down
// to the top margin, corners rounded by 10 %.
void MarcoEncabezado(cDocumento& d, Lienzo& lienzo)
{
    auto rs = d.RsEP;
    d.Marco(static_cast<float>(lienzo.Width() - d.MIzq - d.MDer), static_cast<float>(d.MSup - kDosMm), kEsquinaMarco,
            d.MIzq, static_cast<float>(kDosMm), 1, 0, 0, 1, 0, &rs, true);
}

// Header style 1 closes the block with two rules half a millimetre apart.
void ReglaDoble(cDocumento& d, Lienzo& lienzo)
{
    if (d.EstiloEncabezado != 1)
        return;
    auto rs = d.RsEP;
    const float fin = static_cast<float>(lienzo.Width() - d.MIzq - d.MDer);
    d.ImprimirLinea(d.MIzq, d.NewPosY, fin, d.NewPosY, 1, 0, 0, 1, 0, &rs, true);
    const float y2 = static_cast<float>(d.NewPosY + kMedioMm);
    d.ImprimirLinea(d.MIzq, y2, fin, y2, 1, 0, 0, 1, 0, &rs, true);
}

// The body starts a millimetre below the block, or below custom lines that
// reached further down; the canvas goes back to the body's font size.
void Terminar(cDocumento& d, Lienzo& lienzo, float maximo)
{
    const float abajo = static_cast<float>(d.NewPosY + kUnMm);
    d.NewPosY = abajo < maximo ? maximo : abajo;
    lienzo.setFontSize(d.FuenteSize);
    lienzo.setFontBold(false);
}

} // namespace

void cDocumento::ImprimirTextoAjustado(float PosX, float PosY, const QString& Texto, qor::Lienzo& lienzo, int32_t Alin,
                                       float Ancho, bool Multilinea, int32_t Corte, QString& Font, int16_t Size,
                                       std::shared_ptr<Recordset>* RsObj, const QString& Variable, bool Configuracion)
{
    // An omitted RsObj is the body table: ImprimirTexto resolves it.
    if (Font.size() < 2)
        Font = QStringLiteral("F1");
    if (!Fonts)
        Lanzar(ErrObjeto);
    const auto fuente = Fonts->Item(Font);
    if (!fuente)
        Lanzar(ErrObjeto);
    lienzo.setFontName(fuente->Nombre);
    lienzo.setFontBold(fuente->FontBold);
    lienzo.setFontItalic(fuente->FontItalic);
    if (Size > 0)
        lienzo.setFontSize(Size);

    float x = PosX;
    float y = PosY;
    const qsizetype n = Texto.size();
    const double lh = lienzo.TextHeight(QStringLiteral("A"));
    qsizetype p = 0; // characters consumed so far

    bool ultima = false;
    while (!ultima) {
        QString linea;
        if (Ancho > 0) {
            // Take characters while the next one still fits; always at least
            // one, so every line consumes text and the loop ends.
            double w = 0;
            for (;;) {
                const qsizetype largo = p < n ? LargoCaracter(Texto, p) : 1;
                linea = SinBlancosIzq(linea + Texto.mid(p, largo));
                p += largo;
                w = lienzo.TextWidth(linea);
                const double nw = p < n ? lienzo.TextWidth(Texto.mid(p, LargoCaracter(Texto, p))) : 0;
                if (p >= n || w >= Ancho - nw)
                    break;
            }
            ultima = p >= n;
            if (!Multilinea) {
                // A single line either shows the whole text, running past the
                // box, or only the part that fits.
                if (Corte == NoCortar)
                    linea = Texto;
                ultima = true;
            }
            switch (Alin) {
            case Izq:
                x = PosX;
                break;
            case Der:
                x = static_cast<float>(PosX + Ancho - w);
                break;
            case Cen:
                x = static_cast<float>(PosX + (Ancho - w) / 2);
                break;
            default:
                break;
            }
        } else {
            linea = Texto;
            ultima = true;
        }

        lienzo.setCurrentX(x);
        setCurrentY(y);
        ImprimirTexto(QVariant(SinBlancos(linea)), x, y, Font,
                      Size > 0 ? static_cast<float>(Size) : static_cast<float>(lienzo.FontSize()), RsObj, Variable,
                      Configuracion, 0);
        if (Multilinea)
            y = static_cast<float>(y + lh);
    }
}

void cDocumento::LineasPersonalizadas(const std::shared_ptr<EncPie>& lineas, bool encabezado, qor::Lienzo& lienzo,
                                      float& maximo)
{
    if (!lineas)
        Lanzar(ErrObjeto);
    auto rs = RsEP;
    maximo = NewPosY;
    const int32_t cuenta = lineas->Count();
    for (int32_t i = 1; i <= cuenta; ++i) {
        const auto item = lineas->LineaTexto(i);
        if (!item)
            Lanzar(ErrObjeto);
        if (item->Texto.isEmpty())
            continue;
        const float W = item->Ancho != 0 ? item->Ancho : static_cast<float>(lienzo.Width() - MIzq - MDer);
        const float Y = item->Posy != 0 ? item->Posy : NewPosY;
        const float X = MIzq + item->PosX;
        const QString clave = SinBlancos(item->Texto).toUpper();

        if (encabezado && (clave == u"@LOGO" || clave == u"@LOGO02")) {
            if (!Ajustes().LogoOk)
                continue;
            const bool segundo = clave == u"@LOGO02";
            float alto = item->Alto;
            float ancho = item->Ancho;
            if (segundo) {
                if (ancho == 0)
                    ancho = static_cast<float>(kAnchoLogo02);
                if (alto == 0)
                    alto = static_cast<float>(kAltoLogo02);
            } else {
                if (alto == 0)
                    alto = static_cast<float>(MSup - kCuatroMm);
                if (ancho == 0)
                    ancho = alto;
            }
            const float lx = item->PosX != 0 ? MIzq + item->PosX : static_cast<float>(MIzq + kUnMm);
            const float ly = item->Posy != 0 ? item->Posy : static_cast<float>(kTresMm);
            // The logo's top replaces the running maximum: the lines beside it decide
            // how far down the block reaches.
            maximo = ly;
            ImprimirImagen(segundo ? QStringLiteral("Logo02") : QStringLiteral("Logo"), lx, ly, alto, ancho, 0, 1, 0,
                           &rs, true);
        } else if (clave == u"@LINEA") {
            ImprimirLinea(MIzq, Y, MIzq + W, Y, 1, 0, 0, 1, 0, &rs, true);
        } else if (encabezado && clave == u"@MARCO") {
            MarcoEncabezado(*this, lienzo);
        } else {
            const QString texto = ReemplazarCampos(item->Texto, RsRpt().get());
            QString fuente = item->Font;
            ImprimirTextoAjustado(X, Y, texto, lienzo, item->Alin, W, true, PorLetra, fuente, item->Size, &rs,
                                  QString(), true);
            if (NewPosY > maximo)
                maximo = NewPosY;
            NewPosY = maximo;
        }
    }
    NewPosY = maximo;
}

void cDocumento::ConfigurarEncabezado()
{
    const auto l = EmpezarBloque(*this);
    auto& lienzo = *l;
    auto rs = RsEP;
    float logoAncho = 0;
    float logoAlto = 0;
    float maximo = 0;

    if (VerEncab) {
        const QString fecha = TextoFecha(HoraImpresion);
        // Measured in the canvas's current font, before F1 is set.
        const double anchoFecha = lienzo.TextWidth(fecha);
        const float x = static_cast<float>(lienzo.Width() - MIzq - anchoFecha - kCincoMm);
        QString f1 = QStringLiteral("F1");
        if (FechaImpresion)
            ImprimirTextoAjustado(x, static_cast<float>(kTresMm), fecha, lienzo, Izq,
                                  static_cast<float>(anchoFecha + kUnMm), false, NoCortar, f1, 10, &rs, QString(),
                                  true);
        if (Numeracion) {
            // The page count is unknown while printing directly.
            QString pag = QStringLiteral("Pag. {Pag} ");
            if (TipoOUT != DirectoImpresora)
                pag += QStringLiteral(" de {Pags}");
            ImprimirTextoAjustado(x, static_cast<float>(MSup - kCincoMm), pag, lienzo, Der,
                                  static_cast<float>(kAnchoNumeracion), false, NoCortar, f1, 10, &rs,
                                  QStringLiteral("NUMERACION"), true);
        }
        if (Ajustes().LogoOk)
            logoAncho = logoAlto = static_cast<float>(MSup - kCuatroMm);

        if (EstiloEncabezado == 0) {
            LineasPersonalizadas(EncP, true, lienzo, maximo);
        } else {
            // Without a logo it is still recorded, 0 × 0.
            ImprimirImagen(QStringLiteral("Logo"), static_cast<float>(MIzq + kUnMm), static_cast<float>(kTresMm),
                           logoAlto, logoAncho, 0, 1, 0, &rs, true);
            MarcoEncabezado(*this, lienzo);
            const float colX = static_cast<float>(logoAncho + MIzq + kDosMm);
            QString f4 = QStringLiteral("F4");
            ImprimirTextoAjustado(colX, static_cast<float>(kTresMm), ValorEmpresa(QStringLiteral("Establecimiento")),
                                  lienzo, Izq, static_cast<float>(kAnchoEmpresa), false, NoCortar, f4, 15, &rs,
                                  QString(), true);
            double h = lienzo.TextHeight(QStringLiteral("A"));
            ImprimirTextoAjustado(colX, static_cast<float>(kDosMm + h), ValorEmpresa(QStringLiteral("Empresa")), lienzo,
                                  Izq, static_cast<float>(kAnchoEmpresa), false, NoCortar, f4, 12, &rs, QString(),
                                  true);
            h = lienzo.TextHeight(QStringLiteral("A"));
            ImprimirTextoAjustado(colX, static_cast<float>(kTresMm + 2 * h), ValorEmpresa(QStringLiteral("Nit")),
                                  lienzo, Izq, static_cast<float>(kAnchoNit), false, NoCortar, f4, 12, &rs, QString(),
                                  true);
            h = lienzo.TextHeight(QStringLiteral("A"));
            ImprimirTextoAjustado(colX, static_cast<float>(kTresMm + 2 * h), Titulo, lienzo, Cen,
                                  static_cast<float>(lienzo.Width() - MIzq - MDer - logoAncho), false, NoCortar, f4, 16,
                                  &rs, QString(), true);
        }
        NewPosY = static_cast<float>(NewPosY + kDosMm);
        ReglaDoble(*this, lienzo);
    }
    Terminar(*this, lienzo, maximo);
}

void cDocumento::ConfigurarPieRpt()
{
    const auto l = EmpezarBloque(*this);
    auto& lienzo = *l;
    auto rs = RsEP;
    float maximo = 0;

    if (EstiloFirmas == 0) {
        LineasPersonalizadas(PieR, false, lienzo, maximo);
    } else {
        MarcoEncabezado(*this, lienzo);
        const float colX = static_cast<float>(MIzq + kDosMm);
        QString f4 = QStringLiteral("F4");
        ImprimirTextoAjustado(colX, static_cast<float>(kTresMm), ValorEmpresa(QStringLiteral("Empresa")), lienzo, Izq,
                              static_cast<float>(kAnchoEmpresa), false, NoCortar, f4, 15, &rs, QString(), true);
        double h = lienzo.TextHeight(QStringLiteral("A"));
        ImprimirTextoAjustado(colX, static_cast<float>(kTresMm + h), ValorEmpresa(QStringLiteral("Nit")), lienzo, Izq,
                              static_cast<float>(kAnchoNit), false, NoCortar, f4, 12, &rs, QString(), true);
        h = lienzo.TextHeight(QStringLiteral("A"));
        ImprimirTextoAjustado(colX, static_cast<float>(kTresMm + 2 * h), Titulo, lienzo, Cen,
                              static_cast<float>(lienzo.Width() - MIzq - MDer), false, NoCortar, f4, 16, &rs, QString(),
                              true);
    }

    NewPosY = static_cast<float>(NewPosY + kDosMm);
    // The header's style decides the rule, not the signature style.
    ReglaDoble(*this, lienzo);
    Terminar(*this, lienzo, maximo);
}

} // namespace qor
