/*
 * Turns a report definition held in memory into a tree of Qt JSON values. The entry point writes
 * the report's own settings, then its data source, fonts, header and footer lists, totals and
 * sections, and each section brings its own nested lists along. The keyed lists go through one
 * shared template, which pairs an element with the key its list holds for it, while sections are
 * walked in a loop of their own. Float measures pass through one rounding helper, so they read as
 * short decimals.
 */
#include "ModeloJson.h"

#include "definitions/cReporte.h"

#include <QJsonArray>
#include <charconv>

namespace qor {

namespace {

// A 32-bit float printed by its shortest form (1417.5, not 1417.5000000001).
double Corto(float f)
{
    // 64 characters are more than the shortest form of a float needs, so the result's error code
    // is not looked at.
    char buf[64];
    // A plain cast to double would expose the float's binary tail: 0.1f becomes
    // 0.10000000149011612. Here it is written as "0.1" and read back as the double nearest to 0.1.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    // to_chars writes no terminating zero, so r.ptr is the only mark of where the digits end.
    std::from_chars(buf, r.ptr, d); // not stod: that one follows the process locale
    return d;
}

// The key comes in as a parameter because the caller takes it from the list, not from the element.
QJsonObject Cmp(const cCmp& c, const QString& clave)
{
    // QJsonObject keeps its members sorted by key, so the order of these lines does not reach the
    // output. TipoVariable is stored as its number: renumbering the enum changes what the JSON
    // means.
    return {
        {QStringLiteral("Key"), clave},
        {QStringLiteral("Tipo"), c.Tipo},
        {QStringLiteral("Texto"), c.Texto},
        {QStringLiteral("Alin"), c.Alin},
        {QStringLiteral("PosX"), Corto(c.PosX)},
        {QStringLiteral("Posy"), Corto(c.Posy)},
        {QStringLiteral("Ancho"), Corto(c.Ancho)},
        {QStringLiteral("Alto"), Corto(c.Alto)},
        {QStringLiteral("Formato"), c.Formato},
        {QStringLiteral("Font"), c.Font},
        {QStringLiteral("Size"), c.Size},
        {QStringLiteral("TieneVariable"), c.TieneVariable},
        {QStringLiteral("NombreVariable"), c.NombreVariable},
        {QStringLiteral("TipoVariable"), static_cast<int>(c.TipoVariable)},
    };
}

QJsonObject Campo(const cCampo& c, const QString& clave)
{
    // Float members need Corto here. Integer and text members go in as they are.
    return {
        {QStringLiteral("Key"), clave},          {QStringLiteral("Nombre"), c.Nombre},
        {QStringLiteral("IndexC"), c.IndexC},    {QStringLiteral("Titulo"), c.Titulo},
        {QStringLiteral("Alin"), c.Alin},        {QStringLiteral("Ancho"), Corto(c.Ancho)},
        {QStringLiteral("Alto"), Corto(c.Alto)}, {QStringLiteral("Formato"), c.Formato},
        {QStringLiteral("SubTot"), c.SubTot},    {QStringLiteral("VrSubTot"), c.VrSubTot},
        {QStringLiteral("PosX"), Corto(c.PosX)}, {QStringLiteral("Posy"), Corto(c.Posy)},
        {QStringLiteral("Font"), c.Font},        {QStringLiteral("Size"), c.Size},
        {QStringLiteral("Formula"), c.Formula},  {QStringLiteral("Valor"), c.Valor},
    };
}

// Builds an array from a list that counts from 1, in list order. `item` gets the element and its
// key and returns the object to append.
template <class Lista, class F> QJsonArray Lista_(const Lista& lista, F item)
{
    QJsonArray a;
    for (int i = 1; i <= lista.Count(); ++i) {
        const auto p = lista.Item(i);
        // An empty slot is left out, not written as null, so array positions can shift: with slot
        // 2 of 3 empty, the third element lands at index 1. Its Key still identifies it.
        if (p)
            a.append(item(*p, lista.Clave(i)));
    }
    return a;
}

QJsonArray Cmps(const ListaCmp& l)
{
    return Lista_(l, Cmp);
}
// Order matters for subtotals: the layout code shows the k-th summed field in the k-th subtotal
// line.
QJsonArray Campos_(const ListaCampos& l)
{
    return Lista_(l, Campo);
}

QJsonObject Seccion(cSeccion& s, const QString& clave)
{
    // The four nested lists are dereferenced unchecked, so the section must supply them; one
    // without elements becomes an empty array.
    return {
        {QStringLiteral("Key"), clave},
        {QStringLiteral("Estilo"), s.Estilo},
        {QStringLiteral("AnchoG"), Corto(s.AnchoG)},
        {QStringLiteral("AltoG"), Corto(s.AltoG)},
        {QStringLiteral("Columnas"), s.Columnas},
        {QStringLiteral("Filas"), s.Filas},
        {QStringLiteral("Bordes"), s.Bordes},
        {QStringLiteral("Encabezado"), s.Encabezado},
        {QStringLiteral("Etiquetas"), s.Etiquetas},
        {QStringLiteral("IdxCantCU"), s.IdxCantCU},
        {QStringLiteral("FuenteName"), s.FuenteName},
        {QStringLiteral("FuenteSize"), Corto(s.FuenteSize)},
        {QStringLiteral("NomCG"), s.NomCG},
        {QStringLiteral("PosicionX"), Corto(s.PosicionX)},
        {QStringLiteral("PosicionY"), Corto(s.PosicionY)},
        {QStringLiteral("StOculto"), s.StOculto},
        {QStringLiteral("StEstilo"), s.StEstilo},
        {QStringLiteral("StEtiquetas"), s.StEtiquetas},
        {QStringLiteral("StAlto"), Corto(s.StAlto)},
        {QStringLiteral("StPosX"), Corto(s.StPosX)},
        {QStringLiteral("StPosY"), Corto(s.StPosY)},
        {QStringLiteral("EspRows"), Corto(s.EspRows)},
        {QStringLiteral("EspCols"), Corto(s.EspCols)},
        {QStringLiteral("ImprimirResolucion"), s.ImprimirResolucion},
        {QStringLiteral("Multilinea"), s.Multilinea},
        {QStringLiteral("MaxLineas"), s.MaxLineas},
        {QStringLiteral("SaltoPagina"), s.SaltoPagina},
        {QStringLiteral("IdxMarcador"), s.IdxMarcador},
        {QStringLiteral("RepetirTP"), s.RepetirTP},
        {QStringLiteral("Font"), s.Font},
        {QStringLiteral("Size"), s.Size},
        {QStringLiteral("Ancho"), Corto(s.Ancho)},
        {QStringLiteral("IdxCG"), s.IdxCG},
        {QStringLiteral("StdCG"), s.StdCG},
        {QStringLiteral("ValorCG"), s.ValorCG},
        {QStringLiteral("NumeroST"), s.NumeroST},
        {QStringLiteral("UltimoMarcador"), s.UltimoMarcador},
        {QStringLiteral("OrdenC"), s.OrdenC},
        {QStringLiteral("Campos"), Campos_(*s.Campos())},
        {QStringLiteral("SubTotales"), Campos_(*s.SubTotales())},
        {QStringLiteral("EncabezadoSec"), Cmps(*s.EncabezadoSec())},
        {QStringLiteral("PieSec"), Cmps(*s.PieSec())},
    };
}

} // namespace

QJsonObject ReporteAJson(cReporte& r)
{
    // CantSecciones is copied from its stored field and not counted from the list, so the length
    // of the Secciones array is what tells how many sections were written.
    QJsonObject o {
        {QStringLiteral("Version"), r.Version},
        {QStringLiteral("ImprimirCopyRight"), r.ImprimirCopyRight},
        {QStringLiteral("EstiloEncabezado"), r.EstiloEncabezado},
        {QStringLiteral("SeccionEnc"), r.SeccionEnc},
        {QStringLiteral("TipoInforme"), r.TipoInforme},
        {QStringLiteral("AlternarEmpresa"), r.AlternarEmpresa},
        {QStringLiteral("Titulo"), r.Titulo},
        {QStringLiteral("SubTitulo"), r.SubTitulo},
        {QStringLiteral("Papel"), r.Papel},
        {QStringLiteral("AnchoP"), Corto(r.AnchoP)},
        {QStringLiteral("AltoP"), Corto(r.AltoP)},
        {QStringLiteral("Orientacion"), r.Orientacion},
        {QStringLiteral("Numeracion"), r.Numeracion},
        {QStringLiteral("FechaImpresion"), r.FechaImpresion},
        {QStringLiteral("HoraImpresion"), r.HoraImpresion},
        {QStringLiteral("CantSecciones"), r.CantSecciones},
        {QStringLiteral("MargenIzq"), Corto(r.MargenIzq)},
        {QStringLiteral("MargenDer"), Corto(r.MargenDer)},
        {QStringLiteral("MargenSup"), Corto(r.MargenSup)},
        {QStringLiteral("MargenInf"), Corto(r.MargenInf)},
        {QStringLiteral("Filtro"), r.Filtro},
        {QStringLiteral("FuenteName"), r.FuenteName},
        {QStringLiteral("FuenteSize"), Corto(r.FuenteSize)},
        {QStringLiteral("VerEncab"), r.VerEncab},
        {QStringLiteral("VerPie"), r.VerPie},
        {QStringLiteral("NumeroST"), r.NumeroST},
        {QStringLiteral("EstiloST"), r.EstiloST},
        {QStringLiteral("EstiloFirmas"), r.EstiloFirmas},
        {QStringLiteral("Font"), r.Font},
    };
    if (const auto od = r.OrigenDatos()) {
        o.insert(QStringLiteral("OrigenDatos"),
                 QJsonObject {
                     {QStringLiteral("QUERY"), od->QUERY},
                     {QStringLiteral("TipoOrigen"), od->TipoOrigen},
                     {QStringLiteral("CampoQuery"), od->CampoQuery},
                     {QStringLiteral("CampoCurrent"), od->CampoCurrent},
                     {QStringLiteral("IdxCampoCurrent"), od->IdxCampoCurrent},
                     {QStringLiteral("CampoLlave"), od->CampoLlave},
                     {QStringLiteral("IdxLlave"), od->IdxLlave},
                     {QStringLiteral("Parametros"), od->Parametros},
                     {QStringLiteral("Ordenar"), od->Ordenar},
                 });
    } else {
        // An explicit null keeps the key present, so a reader finds OrigenDatos in every report
        // and can test its value.
        o.insert(QStringLiteral("OrigenDatos"), QJsonValue::Null);
    }
    QJsonArray fuentes;
    // Fonts are written without a Key and are told apart by ID. Null entries are skipped before
    // they are dereferenced.
    for (const auto& f : *r.Fuentes()) {
        if (!f)
            continue;
        fuentes.append(QJsonObject {
            {QStringLiteral("ID"), f->ID},
            {QStringLiteral("Nombre"), f->Nombre},
            {QStringLiteral("FontBold"), f->FontBold},
            {QStringLiteral("FontItalic"), f->FontItalic},
            {QStringLiteral("Tipo"), static_cast<int>(f->Tipo)},
            {QStringLiteral("Estilo"), f->Estilo()},
        });
    }
    o.insert(QStringLiteral("Fuentes"), fuentes);
    o.insert(QStringLiteral("EncabezadoPag"), Cmps(*r.EncabezadoPag()));
    o.insert(QStringLiteral("PiePag"), Cmps(*r.PiePag()));
    o.insert(QStringLiteral("EncabezadoRpt"), Cmps(*r.EncabezadoRpt()));
    o.insert(QStringLiteral("PieRpt"), Cmps(*r.PieRpt()));
    o.insert(QStringLiteral("SubTotal"), Campos_(*r.SubTotal()));
    // Array order carries meaning: the layout code takes the last section as the detail and those
    // before it as grouping levels, outermost first. With three sections, the first two group and
    // the third gives the rows.
    QJsonArray secciones;
    auto ss = r.Secciones();
    for (int i = 1; i <= ss->Count(); ++i)
        if (auto s = ss->Item(i))
            secciones.append(Seccion(*s, ss->Clave(i)));
    o.insert(QStringLiteral("Secciones"), secciones);
    return o;
}

} // namespace qor
