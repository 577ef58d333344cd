/*
 * Builds report sections from a definition file or from a section text and files them by name. Add
 * and AddSeccion differ in the key source they create; Construir then reads the section's
 * settings, its column orders and finally its numbered field and subtotal lines through that
 * source. A section is filed only once it is complete, so an error while reading leaves the
 * collection as it was.
 */
#include "definitions/Secciones.h"

#include "definitions/OrigenClaves.h"
#include "definitions/Rellenar.h"
#include "runtime/ArchivoPerfil.h"
#include "runtime/Conversiones.h"
#include "runtime/Protegido.h"

namespace qor {

namespace {
const QString kOrdenAntiguo
    = QStringLiteral("IndexC; Titulo; Alin; Ancho; Formato   ; SubTotal; PosX; PosY; Fuente; Tamaño; Formula");
const QString kOrdenNuevo
    = QStringLiteral("NombreCampo; Titulo; Alin; Ancho; Formato   ; SubTotal; PosX; PosY; Fuente; Tamaño; Formula");
// ListaCampos::Add has no branch for "OrigenST", but the name must stay first: without it each
// value would be paired with the column before its own. The padding inside these orders is
// harmless, as ParearColumnas trims the names.
const QString kOrdenSubtotalNuevo
    = QStringLiteral("OrigenST   ; Titulo; Alin; Ancho; Formato             ; PosX; PosY; Fuente; Tamaño; Formula");

// Versions compare as text, code by code: "10.0" is below "3.5".
bool Antigua(const QString& version)
{
    return QString::compare(version, u"3.5", Qt::CaseSensitive) < 0;
}
} // namespace

// An empty version sorts below "3.5" and so gets the old order, as does the "1.X" that AddSeccion
// passes.
QString OrdenCamposPorDefecto(const QString& version)
{
    return Antigua(version) ? kOrdenAntiguo : kOrdenNuevo;
}

QString OrdenSubtotalesPorDefecto(const QString& version)
{
    return Antigua(version) ? kOrdenAntiguo : kOrdenSubtotalNuevo;
}

// The list is created on the first read and then kept, so later calls give the same object. The
// other three lists work the same way.
std::shared_ptr<qor::Campos> cSeccion::Campos()
{
    return Rellenar(campos_);
}

std::shared_ptr<qor::SubTotales> cSeccion::SubTotales()
{
    return Rellenar(subtotales_);
}

std::shared_ptr<qor::EncabezadoSec> cSeccion::EncabezadoSec()
{
    return Rellenar(encabezado_);
}

std::shared_ptr<qor::PieSec> cSeccion::PieSec()
{
    return Rellenar(pie_);
}

std::shared_ptr<cSeccion> Secciones::Add(const QString& NombreSeccion, const QString& VersionRpt)
{
    if (NombreSeccion.isEmpty())
        return nullptr;
    return ComoError([&] {
        CachePerfiles cache; // a host calling Add directly still parses the file once
        // Outside LeerIni's guard, so a file that may not be read is an error.
        CachePerfiles::Obtener(RutaIni);
        OrigenPerfil origen(RutaIni, NombreSeccion);
        auto s = Construir(origen, VersionRpt, true);
        secciones_.Add(s, NombreSeccion);
        return s;
    });
}

std::shared_ptr<cSeccion> Secciones::AddSeccion(const QString& StrSeccion)
{
    if (StrSeccion.isEmpty())
        return nullptr;
    // The text carries no name: file it as the next numbered section, or
    // without a key when a host already used that name.
    return ComoError([&] {
        // With two sections filed, the new one is named "Seccion3". Errors are marked with this
        // name too, even when the section ends up without a key.
        const QString nombre = QStringLiteral("Seccion%1").arg(Count() + 1);
        OrigenTexto origen(RutaIni, nombre, StrSeccion);
        auto s = Construir(origen, QStringLiteral("1.X"), false);
        secciones_.Add(s, secciones_.Existe(nombre) ? QString() : nombre);
        return s;
    });
}

std::shared_ptr<cSeccion> Secciones::Construir(const OrigenClaves& o, const QString& version, bool rutaArchivo)
{
    auto s = std::make_shared<cSeccion>();
    s->Estilo = o.Byte(QStringLiteral("Estilo"), 0);
    s->AnchoG = o.Milimetros(QStringLiteral("Ancho"), 0);
    s->AltoG = o.Milimetros(QStringLiteral("Alto"), 0);
    s->Columnas = o.Byte(QStringLiteral("Columnas"), 0);
    s->Filas = o.Byte(QStringLiteral("Filas"), 0);
    s->Bordes = o.Byte(QStringLiteral("Bordes"), 0);
    s->Encabezado = o.Byte(QStringLiteral("Encab"), 0);
    s->Etiquetas = o.Byte(QStringLiteral("Etiqetas"), 3);
    s->IdxCantCU = o.Byte(QStringLiteral("IdxCampoCant"), 4);
    s->FuenteName = o.Texto(QStringLiteral("Fuente"), QStringLiteral("Arial"));
    // The key "Tamaño" is read twice: here as a single with default 0, and below into Size as a
    // 16-bit integer with default FontSizePred. Without the key, FuenteSize is 0 while Size holds
    // the list's default.
    s->FuenteSize = o.Single(QStringLiteral("Tamaño"), 0);
    s->NomCG = o.Texto(QStringLiteral("AgruparPor"));
    s->PosicionX = o.Milimetros(QStringLiteral("PosicionX"), 0);
    s->PosicionY = o.Milimetros(QStringLiteral("PosicionY"), 0);
    s->StOculto = o.Booleano(QStringLiteral("StOculto"), false);
    s->StEstilo = o.Byte(QStringLiteral("StEstilo"), 0);
    s->StEtiquetas = o.Booleano(QStringLiteral("StEtiquetas"), false);
    s->StAlto = o.Milimetros(QStringLiteral("StAlto"), 0);
    s->StPosX = o.Milimetros(QStringLiteral("StPosX"), 0);
    s->StPosY = o.Milimetros(QStringLiteral("StPosY"), 0);
    s->EspRows = o.Milimetros(QStringLiteral("EspFilas"), 0);
    s->EspCols = o.Milimetros(QStringLiteral("EspCols"), 0);
    s->ImprimirResolucion = o.Booleano(QStringLiteral("ImprimirResolucion"), false);
    s->Multilinea = o.Booleano(QStringLiteral("Multilinea"), true);
    s->MaxLineas = o.Byte(QStringLiteral("MaxLineas"), 1);
    s->SaltoPagina = o.Booleano(QStringLiteral("SaltoPagina"), false);
    s->IdxMarcador = o.Entero16(QStringLiteral("IdxMarcador"), -1);
    s->RepetirTP = o.Booleano(QStringLiteral("RepetirTP"), false);
    s->Font = o.Texto(QStringLiteral("Font"), FontPred).trimmed();
    s->Size = o.Entero16(QStringLiteral("Tamaño"), FontSizePred);

    const QString ordenC = o.Texto(QStringLiteral("OrdenC"), OrdenCamposPorDefecto(version)).toUpper();
    // A section text has no subtotal order of its own: its subtotal lines are read with the field
    // order.
    const QString ordenS
        = rutaArchivo ? o.Texto(QStringLiteral("OrdenS"), OrdenSubtotalesPorDefecto(version)).toUpper() : ordenC;

    // The defaults must be in place before the first line is added, because ListaCampos::Add
    // copies them into each item as it is built.
    auto campos = s->Campos();
    auto subtotales = s->SubTotales();
    campos->FontPred = FontPred;
    subtotales->FontPred = FontPred;
    campos->FontSizePred = FontSizePred;
    subtotales->FontSizePred = FontSizePred;

    // Held in whole twips, so the running sum loses its fraction at each field: two widths of
    // 100.4 give 100 and then 200, from 200.4.
    int32_t ancho = 0;
    for (;;) {
        // The number comes from the items already filed, so it moves on only after a line is
        // found. With Campo1 and Campo3 but no Campo2, Campo2 is asked for again on each pass and
        // Campo3 is not reached.
        const QString claveCampo = QStringLiteral("Campo%1").arg(campos->Count() + 1);
        const QString campo = o.Texto(claveCampo);
        if (!campo.isEmpty()) {
            o.EnClave(claveCampo, [&] {
                auto c = campos->Add(campo, claveCampo, ordenC, QString());
                ancho = CLng(static_cast<double>(ancho) + static_cast<double>(c->Ancho));
            });
        }
        const QString claveSub = QStringLiteral("SubTotal%1").arg(subtotales->Count() + 1);
        const QString sub = o.Texto(claveSub);
        if (!sub.isEmpty())
            o.EnClave(claveSub, [&] { subtotales->Add(sub, claveSub, ordenS); });
        // A file is read until a pass finds neither line, so subtotals may outnumber fields. A
        // text stops at the first missing field, after that pass has still tried its subtotal:
        // with two fields, SubTotal3 is read and SubTotal4 is not.
        if (rutaArchivo ? (campo.isEmpty() && sub.isEmpty()) : campo.isEmpty())
            break;
    }
    // The sum of the field widths; the section's own "Ancho" key went into AnchoG.
    s->Ancho = static_cast<float>(ancho);
    return s;
}

std::shared_ptr<cSeccion> Secciones::Item(const QVariant& vntIndexKey) const
{
    return Protegido(std::shared_ptr<cSeccion>(), [&] { return secciones_.Item(vntIndexKey); });
}

} // namespace qor
