#pragma once

#include "definitions/cReportes.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

namespace qor {

class Campos;
class Recordset;

// The control a host places on its form: it holds the thread's host
// settings, owns the report registry and primes reports for a run. Its face
// is a fixed-size placeholder of 750 × 690 twips.
class QorPrinterCOM : public QWidget {
public:
    // Turns LogoOk and debug mode off for the whole thread and starts an
    // empty registry. With a widgets application, errors are asked with
    // message boxes unless another service answers already, and previews
    // open the real window when there is a screen and no other window
    // factory is set.
    explicit QorPrinterCOM(QWidget* parent = nullptr);
    ~QorPrinterCOM() override;

    static constexpr int AnchoTwips = 750;
    static constexpr int AltoTwips = 690;

    // --- storage for the host -------------------------------------------------
    std::shared_ptr<qor::cReportes> cRpts; // the report registry
    std::shared_ptr<Recordset> rsRep;
    int32_t ySup = 0;
    int32_t yInf = 0;
    bool Cancelar = false;

    // Declared for hosts; nothing raises it.
    std::function<void(bool& Cancel)> AntesDeEnviarDato;

    // --- methods --------------------------------------------------------------
    // Starts a new, empty private field list.
    void NuevoRegistro();
    // Accepted and without effect.
    void AddCmp(const QString& DATO, float X, float Y, float Ancho, const QString& Font, float Size, uint8_t Alineacion,
                int16_t MaxLineas = 0);
    // A new, empty registry: every loaded definition is dropped.
    void Reset();

    // The report of KeyRpt primed for a run: a new document unless
    // Concatenar, the report's settings copied in and a page opened.
    // Guarded: with debug mode off any error gives no report. FolderTmp is
    // trimmed in place.
    std::shared_ptr<cReporte> NuevoRpt(const QString& KeyRpt, QString& FolderTmp, bool Concatenar = false);
    std::shared_ptr<cReporte> NuevoRpt(const QString& KeyRpt, const QString& FolderTmp = {}, bool Concatenar = false);

    // --- host settings (shared by every control of the thread) ------------------
    QString FolderRpt() const;
    // Keeps a trailing separator: "/" is appended unless "/" or "\" ends it.
    void setFolderRpt(const QString& v);
    std::shared_ptr<Recordset> RsVariablesPrg() const;
    // Stored as it is; the table's row does not move.
    void setRsVariablesPrg(std::shared_ptr<Recordset> v);
    uint8_t IndexEmpresa() const;
    // Also moves the company table to row v + 1 when it has that many rows.
    void setIndexEmpresa(uint8_t v);
    bool LogoOk() const;
    void setLogoOk(bool v);
    bool ModoDepuracion() const;
    void setModoDepuracion(bool v);
    QDateTime FechaSesion() const;
    void setFechaSesion(const QDateTime& v);

    // The folder service's program folder.
    QString RutaProg() const;
    // Sets the program folder and prepares its "PDF" and "Excel" folders;
    // a failing step is asked with the abort/retry/ignore box, whatever the
    // debug mode.
    void setRutaProg(const QString& v);

    // The fixed size in pixels at this widget's resolution.
    QSize TamanoFijo() const;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void AjustarTamano();

    std::shared_ptr<cReporte> actual_; // the report NuevoRpt last got from the registry
    std::shared_ptr<qor::Campos> campos_;
};

} // namespace qor
