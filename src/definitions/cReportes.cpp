/*
 * Loads report definitions into cReporte objects and keeps them by key. Add sets the folder, looks
 * the key up and, when it is new, loads the file with CargarRpt before registering the result;
 * Cargar fills a report the caller passes in and leaves the registry alone. Both loaders run
 * through Poblar, handing it a factory that opens a section and a callback that reads the body
 * sections. Poblar takes the general section first, because later steps need its font and section
 * count.
 */
#include "definitions/cReportes.h"

#include "definitions/OrigenClaves.h"
#include "definitions/Rellenar.h"
#include "hostlib/LectorSecciones.h"
#include "hostlib/ServicioCarpetas.h"
#include "runtime/AjustesHost.h"
#include "runtime/ArchivoPerfil.h"
#include "runtime/Conversiones.h"

#include <functional>

namespace qor {

namespace {

// Column orders for definitions without an "OrdenC" key. They are upper-cased where they are used,
// as is the order read from a definition, so letter case makes no difference.
const QString kOrdenEncabezado = QStringLiteral("Texto; Alin; Ancho; Formato; PosX; PosY; Fuente; Tamaño");
const QString kOrdenSubTotal
    = QStringLiteral("IndexC; Titulo; Alin; Ancho; Formato   ; SubTotal; PosX; PosY; Fuente; Tamaño; Formula");
const QString kFuentePorDefecto = QStringLiteral("F1; Arial; Normal; TrueType");

using FabricaOrigen = std::function<std::unique_ptr<OrigenClaves>(const QString& seccion)>;

bool TerminaEnSeparador(const QString& s)
{
    return s.endsWith(u'/') || s.endsWith(u'\\');
}

// Reads a numbered-key list: prefix + (items so far + 1) until a key gives
// the empty text; a gap ends the list.
template <class Lista, class Agregar>
void LeerLista(const OrigenClaves& origen, const QString& prefijo, Lista& lista, Agregar agregar)
{
    for (;;) {
        // The number comes from the list's count, so agregar has to grow the list for the loop to
        // move on. With "Fila" and an empty list it asks for Fila1, then Fila2; if Fila3 is empty,
        // Fila4 is not reached. A list that already holds two items starts at Fila3.
        const QString clave = prefijo + QString::number(lista.Count() + 1);
        const QString valor = origen.Texto(clave);
        if (valor.isEmpty())
            return;
        origen.EnClave(clave, [&] { agregar(valor, clave); });
    }
}

// The steps both loaders share; `texto` is the route through whole section
// texts, which reads "AlternarEmpresa" but not "Version" and "CopyRight".
void Poblar(cReporte& r, const FabricaOrigen& abrir, bool texto, const QString& rutaIni,
            const std::function<void(Secciones&)>& leerSecciones)
{
    // This slot is not refilled on reading, so a report whose data source was emptied fails here,
    // before any of its fields has changed.
    auto origenDatos = r.OrigenDatos();
    if (!origenDatos)
        Lanzar(ErrObjeto);

    {
        const auto g = abrir(texto ? QStringLiteral("GENERAL") : QStringLiteral("General"));
        // On the text route both fields keep whatever the report held before.
        if (!texto) {
            r.Version = g->Texto(QStringLiteral("Version"), QStringLiteral("1.X"));
            r.ImprimirCopyRight = g->Booleano(QStringLiteral("CopyRight"), false);
        }
        origenDatos->QUERY = g->Texto(QStringLiteral("OrigenDatos"));
        origenDatos->TipoOrigen = g->Texto(QStringLiteral("TipoOrigen"), QStringLiteral("VIEW"));
        origenDatos->CampoQuery = g->Texto(QStringLiteral("CampoQuery"));
        origenDatos->CampoCurrent = g->Texto(QStringLiteral("CampoCurrent"));
        origenDatos->CampoLlave = g->Texto(QStringLiteral("CampoLlave"));
        origenDatos->IdxLlave = g->Byte(QStringLiteral("IdxLlave"), 255);
        origenDatos->Ordenar = g->Texto(QStringLiteral("OrdenarPor"));
        origenDatos->Parametros = g->Texto(QStringLiteral("Parametros"));
        r.FuenteName = g->Texto(QStringLiteral("Fuente"), QStringLiteral("Arial"));
        r.FuenteSize = g->Single(QStringLiteral("Tamaño"), 12);
        r.Font = g->Texto(QStringLiteral("Font"), QStringLiteral("F1"));
        r.EstiloEncabezado = g->Byte(QStringLiteral("EstiloEncabezado"), 0);
        r.SeccionEnc = g->Byte(QStringLiteral("SeccionEnc"), 0);
        r.TipoInforme = g->Byte(QStringLiteral("TipoInforme"), 1);
        if (texto)
            r.AlternarEmpresa = g->Byte(QStringLiteral("AlternarEmpresa"), 0);
        r.Titulo = g->Texto(QStringLiteral("Titulo"));
        r.SubTitulo = g->Texto(QStringLiteral("SubTitulo"));
        // The date is written into the subtitle at load time. A report kept in the registry
        // therefore goes on showing the session date of its first load.
        r.SubTitulo.replace(QStringLiteral("{FechaProg}"),
                            FormatearFecha(Ajustes().FechaSesion, QStringLiteral("dd/mmmm/yyyy")));

        r.MargenIzq = g->Milimetros(QStringLiteral("Izq"), 0);
        r.MargenDer = g->Milimetros(QStringLiteral("Der"), 0);
        r.MargenSup = g->Milimetros(QStringLiteral("Sup"), 5000);
        r.MargenInf = g->Milimetros(QStringLiteral("Inf"), 5000);
        r.Papel = g->Entero16(QStringLiteral("Papel"), 1);
        r.AltoP = g->Milimetros(QStringLiteral("AltoPapel"), 0);
        r.AnchoP = g->Milimetros(QStringLiteral("AnchoPapel"), 0);
        r.Orientacion = g->Texto(QStringLiteral("Orientacion"), QStringLiteral("Vertical"));
        r.Numeracion = g->Booleano(QStringLiteral("Numeracion"), true);
        r.FechaImpresion = g->Booleano(QStringLiteral("FechaImpresion"), false);
        r.HoraImpresion = g->Booleano(QStringLiteral("HoraImpresion"), false);
        r.CantSecciones = g->Byte(QStringLiteral("NumeroDeSecciones"), 1);
        r.Filtro = g->Texto(QStringLiteral("Filtro"));
        r.VerEncab = g->Booleano(QStringLiteral("VerEncab"), false);
        r.VerPie = g->Booleano(QStringLiteral("VerPie"), false);
        r.EstiloFirmas = g->Byte(QStringLiteral("EstiloFirmas"), 0);
    }

    {
        // A table without fonts gets the built-in "F1"; a missing first key
        // gets "F1" and then the fonts from the second key on.
        const auto f = abrir(QStringLiteral("Fuentes"));
        auto fuentes = r.Fuentes();
        for (;;) {
            QString clave = QStringLiteral("Fuente%1").arg(fuentes->Count() + 1);
            QString valor = f->Texto(clave);
            // The default applies only while the list is empty, so the loop always gets past
            // Fuente1; from the second font on, an empty value ends it.
            if (valor.isEmpty() && fuentes->Count() == 0)
                valor = kFuentePorDefecto;
            if (valor.isEmpty())
                break;
            // Add receives clave itself, a modifiable string; the copy keeps the key as it was
            // read for EnClave.
            const QString leida = clave;
            f->EnClave(leida, [&] { fuentes->Add(valor, clave); });
        }
    }

    // One order, taken from the page header's section, serves all four line lists below.
    QString ordenC
        = abrir(QStringLiteral("Encabezado"))->Texto(QStringLiteral("OrdenC"), kOrdenEncabezado.toUpper()).toUpper();
    const auto lineas = [&](const QString& seccion, const QString& prefijo, EncPie& lista) {
        const auto o = abrir(seccion);
        LeerLista(*o, prefijo, lista, [&](const QString& v, const QString& k) { lista.Add(v, k, ordenC); });
    };
    lineas(QStringLiteral("Encabezado"), QStringLiteral("Fila"), *r.EncabezadoPag());
    lineas(QStringLiteral("Pie"), QStringLiteral("Fila"), *r.PiePag());
    lineas(QStringLiteral("Objetos"), QStringLiteral("Linea"), *r.EncabezadoRpt());
    lineas(QStringLiteral("Objetos"), QStringLiteral("Linea"), *r.PieRpt());

    {
        auto st = r.SubTotal();
        // Font and size come from the general section, so this block has to stay after it.
        st->FontPred = r.Font;
        st->FontSizePred = r.FuenteSize;
        const auto o = abrir(QStringLiteral("SubTotalGeneral"));
        const QString ordenS = o->Texto(QStringLiteral("OrdenC"), kOrdenSubTotal.toUpper()).toUpper();
        LeerLista(*o, QStringLiteral("SubTotal"), *st,
                  [&](const QString& v, const QString& k) { st->Add(v, k, ordenS); });
    }

    auto secciones = r.Secciones();
    secciones->FontPred = r.Font;
    // Secciones::Add reads from RutaIni, so the path must be in place before leerSecciones runs.
    secciones->RutaIni = rutaIni;
    leerSecciones(*secciones);
}

} // namespace

QString UnirRuta(const QString& carpeta, const QString& nombre)
{
    // Without this case an empty folder would turn "x.ini" into "/x.ini", a path from the root.
    if (carpeta.isEmpty())
        return nombre;
    return TerminaEnSeparador(carpeta) ? carpeta + nombre : carpeta + u'/' + nombre;
}

// The slot stands apart from the registry: Add neither reads nor fills it.
std::shared_ptr<qor::cReporte> cReportes::cReporte()
{
    return Rellenar(slot_);
}

std::shared_ptr<qor::cReporte> cReportes::Add(const QString& Key)
{
    // An empty folder selects FolderRpt from the host settings.
    QString carpeta;
    return Add(Key, carpeta);
}

std::shared_ptr<qor::cReporte> cReportes::Add(const QString& Key, QString& FolderRep)
{
    return ComoError([&] {
        FolderRep = FolderRep.trimmed();
        // RutaRpt changes even when the report turns out to be loaded already. Reports are told
        // apart by key alone: after Add("A", "x"), a call Add("A", "y") returns the report read
        // from x, while RutaRpt already points to y.
        if (!FolderRep.isEmpty())
            RutaRpt = UnirRuta(hostlib::ServicioCarpetas::Instancia().CarpetaPrograma(), FolderRep);
        else
            RutaRpt = Ajustes().FolderRpt;

        std::shared_ptr<qor::cReporte> existente;
        if (ExisteObj(existente, Key))
            return existente;

        auto reporte = std::make_shared<qor::cReporte>();
        // Registered only once loaded; the other way round, a failed load would leave a
        // half-filled report for the next request to find.
        CargarRpt(Key, *reporte);
        reportes_.Add(reporte, Key);
        return reporte;
    });
}

bool cReportes::ExisteObj(std::shared_ptr<qor::cReporte>& ObjRpt, const QString& Key)
{
    if (!reportes_.Existe(Key))
        return false;
    auto r = reportes_.Item(Key);
    // Dropping the empty entry frees the key, so Add can load and register a report under it.
    // ObjRpt is left untouched whenever the answer is false.
    if (!r) {
        reportes_.Remove(Key);
        return false;
    }
    ObjRpt = std::move(r);
    return true;
}

QString cReportes::RutaArchivo(const QString& clave) const
{
    // The result follows the current RutaRpt, so the same key can give another path after the next
    // Add.
    return UnirRuta(RutaRpt, clave + QStringLiteral(".ini"));
}

// Lists are appended to, not cleared: an ObjCfg that already holds lines or fonts keeps them, and
// reading goes on from the next number. A load that fails midway leaves the fields set so far.
void cReportes::CargarRpt(const QString& m_NomArchivo, qor::cReporte& ObjCfg, const QVariant&)
{
    ComoError([&] {
        CachePerfiles cache; // one parse of the file for the whole load
        const QString ruta = RutaArchivo(m_NomArchivo);
        // Read here, outside LeerIni's guard: a reference that may not be read
        // ends the load instead of turning every key into the empty text.
        CachePerfiles::Obtener(ruta);
        Poblar(
            ObjCfg, [&](const QString& s) { return std::make_unique<OrigenPerfil>(ruta, s); }, false, ruta,
            [&](Secciones& secciones) {
                // CantSecciones was read by Poblar just before, and 0 reads no section. Since Add
                // falls back to defaults for a missing section, a count of 3 with only Seccion1 in
                // the file still asks for Seccion2 and Seccion3.
                for (int i = 1; i <= ObjCfg.CantSecciones; ++i)
                    if (!secciones.Add(QStringLiteral("Seccion%1").arg(secciones.Count() + 1), ObjCfg.Version))
                        break;
            });
    });
}

// StrRpt is used as the path as it stands; neither RutaRpt nor the ".ini" ending is applied.
void cReportes::Cargar(const QString& StrRpt, qor::cReporte& ObjCfg)
{
    ComoError([&] {
        CachePerfiles cache;
        const auto& lector = hostlib::LectorSecciones::Instancia();
        Poblar(
            ObjCfg,
            [&](const QString& s) {
                // The section's text is fetched each time it is opened, and the keys are then
                // looked up in that text.
                return std::make_unique<OrigenTexto>(StrRpt, s, lector.LeerSeccion(StrRpt, s, QString()));
            },
            true, StrRpt,
            [&](Secciones& secciones) {
                for (int i = 1; i <= ObjCfg.CantSecciones; ++i) {
                    const QString texto
                        = lector.LeerSeccion(StrRpt, QStringLiteral("Seccion%1").arg(secciones.Count() + 1), QString());
                    // Unlike the key-by-key route, the first section without text ends the list
                    // here, even if CantSecciones promises more.
                    if (texto.isEmpty() || !secciones.AddSeccion(texto))
                        break;
                }
            });
    });
}

} // namespace qor
