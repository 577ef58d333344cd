#pragma once

#include "definitions/cReporte.h"
#include "runtime/Coleccion.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace qor {

// The registry of loaded reports: a report key is read from its definition
// file once and the same cReporte is handed out on every later request.
class cReportes {
public:
    QString RutaRpt; // folder of the definition files, set by every Add

    // A spare report slot for hosts; created when read empty.
    std::shared_ptr<qor::cReporte> cReporte();
    void setcReporte(std::shared_ptr<qor::cReporte> v) { slot_ = std::move(v); }

    // The report of `Key`, loaded with CargarRpt on first request.
    // `FolderRep` is trimmed in place; when not empty the definitions are
    // looked for in program folder + "/" + FolderRep, else in FolderRpt.
    // A failing load reaches the caller and adds nothing. Like both loaders,
    // lets nothing but an Error out.
    std::shared_ptr<qor::cReporte> Add(const QString& Key, QString& FolderRep);
    std::shared_ptr<qor::cReporte> Add(const QString& Key);

    // True and the report in `ObjRpt` when `Key` holds one; a key that holds
    // nothing is removed.
    bool ExisteObj(std::shared_ptr<qor::cReporte>& ObjRpt, const QString& Key);

    // Fills `ObjCfg` from the file of report key `m_NomArchivo` in RutaRpt,
    // key by key. The third argument is accepted and not used.
    void CargarRpt(const QString& m_NomArchivo, qor::cReporte& ObjCfg, const QVariant& CFG_ENCABEZADO = {});

    // Fills `ObjCfg` from whole section texts of the definition `StrRpt` (a
    // definition file's path) through the host library's section reader.
    void Cargar(const QString& StrRpt, qor::cReporte& ObjCfg);

    // The path of the definition file of a report key in RutaRpt.
    QString RutaArchivo(const QString& clave) const;

    std::shared_ptr<qor::cReporte> Item(const QVariant& vntIndexKey) const { return reportes_.Item(vntIndexKey); }
    int32_t Count() const { return reportes_.Count(); }
    void Remove(const QVariant& vntIndexKey) { reportes_.Remove(vntIndexKey); }
    auto begin() const { return reportes_.begin(); }
    auto end() const { return reportes_.end(); }

    // Hosts may store "nothing" under a key; ExisteObj then drops it.
    void AgregarVacio(const QString& clave) { reportes_.Add(nullptr, clave); }

private:
    Coleccion<qor::cReporte> reportes_;
    std::shared_ptr<qor::cReporte> slot_;
};

// folder + "/" + name, without a second separator when the folder already
// ends with "/" or "\"; an empty folder gives the name alone.
QString UnirRuta(const QString& carpeta, const QString& nombre);

} // namespace qor
