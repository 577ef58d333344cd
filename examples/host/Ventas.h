#pragma once

// The sales report of the example host, as a business application draws it:
// its company table, a few hundred invoices, and one run of the report on a
// document. Shared by the host and the screenshot program.
#include "control/QorPrinterCOM.h"
#include "definitions/ItemsCampo.h"
#include "definitions/Secciones.h"
#include "definitions/cReporte.h"
#include "document/Reproduccion.h"
#include "document/cDocumento.h"
#include "render/Impresoras.h"
#include "render/LienzoImagen.h"
#include "render/LienzoImpresora.h"
#include "runtime/Conversiones.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <utility>

namespace ejemplo {

using namespace qor;


// The company table a host keeps in its own database; one company here.
inline std::shared_ptr<Recordset> Empresas()
{
    const QStringList campos {
        "Nit", "Empresa", "Establecimiento", "RepLegal", "Regimen", "Direccion", "Ciudad", "Pais", "Tel1", "Tel2",
        "Fax", "Email"};
    const QStringList valores {"900.123.456-7",
                               "Distribuciones Andinas S.A.S.",
                               "Sede Principal",
                               "María Fernanda Rojas",
                               "Responsable de IVA",
                               "Calle 45 # 12-30",
                               "Bogotá",
                               "Colombia",
                               "601 345 6789",
                               "601 345 6790",
                               "601 345 6791",
                               "contacto@andinas.example"};
    auto rs = std::make_shared<Recordset>();
    for (const auto& c : campos)
        rs->AppendField(c, TipoCampo::Texto, 100);
    rs->Open();
    rs->AddNew();
    for (int i = 0; i < campos.size(); ++i)
        rs->setValue(i, valores[i]);
    rs->Update();
    return rs;
}

// The invoices of the month, ordered by salesman as the definition's query asks.
inline std::shared_ptr<Recordset> Facturas(int cuantas)
{
    static const char* const vendedores[] = {"Ana Gómez", "Bruno Díaz", "Carla Ríos", "Diego Peña"};
    static const char* const clientes[] = {"Almacenes La 14",       "Ferretería Central", "Papelería El Sol",
                                           "Supermercado Olímpica", "Droguería Alemana",  "Tienda Don Pepe"};
    auto rs = std::make_shared<Recordset>();
    rs->AppendField(QStringLiteral("vendedor"), TipoCampo::Texto, 40);
    rs->AppendField(QStringLiteral("numero"), TipoCampo::Entero32);
    rs->AppendField(QStringLiteral("fecha"), TipoCampo::Fecha);
    rs->AppendField(QStringLiteral("cliente"), TipoCampo::Texto, 60);
    rs->AppendField(QStringLiteral("subtotal"), TipoCampo::Doble);
    rs->AppendField(QStringLiteral("iva"), TipoCampo::Doble);
    rs->AppendField(QStringLiteral("total"), TipoCampo::Doble);
    rs->Open();
    for (int i = 0; i < cuantas; ++i) {
        const int v = i * 4 / cuantas;
        const double subtotal = 150000 + (i * 7919 % 50) * 23500.5;
        rs->AddNew();
        rs->setValue(0, QString::fromUtf8(vendedores[v]));
        rs->setValue(1, 10001 + i);
        rs->setValue(2, QDateTime(QDate(2026, 11, 1 + i % 30), QTime(0, 0)));
        rs->setValue(3, QString::fromUtf8(clientes[(i * 5) % 6]));
        rs->setValue(4, subtotal);
        rs->setValue(5, subtotal * 0.19);
        rs->setValue(6, subtotal * 1.19);
        rs->Update();
    }
    rs->MoveFirst();
    return rs;
}

inline QString Formatear(const QVariant& v, const cCampo& campo)
{
    if (v.typeId() == QMetaType::QDateTime)
        return FormatearFecha(v.toDateTime(), campo.Formato);
    if (campo.Formato.contains(u'#'))
        return LocaleNumeros().toString(v.toDouble(), 'f', 2);
    return CStr(v);
}

// One report run on the document of `rpt`, for the given output target.
class Corrida {
public:
    Corrida(cReporte& rpt, std::shared_ptr<Recordset> datos)
        : rpt_(rpt)
        , datos_(std::move(datos))
    {
        seccion_ = rpt_.Secciones()->Item(1);
    }

    void Dibujar(const std::shared_ptr<Lienzo>& impresora, TipoDestino destino)
    {
        doc_ = rpt_.cDocumento();
        doc_->PrepararSalida(impresora, destino, datos_->RecordCount());
        doc_->CargarImagen(logo_, QStringLiteral("Logo"));
        doc_->setRsRpt(datos_); // composes the report header
        // The body starts below the header block, whose height is the top margin.
        inicio_ = std::max(doc_->CurrentY(), doc_->MSup + 113.4f);
        doc_->setCurrentY(inicio_);
        limite_ = float(impresora->Height() - doc_->MInf - 700);

        QString grupo;
        double subtotal[3] = {0, 0, 0};
        int registro = 0;
        for (datos_->MoveFirst(); !datos_->Eof(); datos_->MoveNext()) {
            const QString vendedor = datos_->Value(QStringLiteral("vendedor")).toString();
            if (vendedor != grupo) {
                if (!grupo.isEmpty())
                    Subtotales(subtotal);
                grupo = vendedor;
                Espacio(3 * 280);
                doc_->ImprimirTexto(vendedor, doc_->MIzq, doc_->CurrentY() + 60, QStringLiteral("F2"), 11);
                int16_t pagina = -1;
                doc_->AddOutline(vendedor, vendedor, QStringLiteral("0"), pagina);
                Titulos();
            }
            Espacio(260);
            Fila();
            for (int i = 0; i < 3; ++i)
                subtotal[i] += datos_->Value(4 + i).toDouble();
            bool cancelado = false;
            doc_->StatusCarga(++registro, cancelado);
            if (cancelado)
                break; // the user closed the preview
            if (AlRegistro)
                AlRegistro(registro);
        }
        Subtotales(subtotal);
        Pie();
        bool cancelado = false;
        doc_->StatusCarga(registro, cancelado, true);
    }

    void setLogo(const QImage& logo) { logo_ = logo; }
    // Called after each record, for a host that watches the run.
    std::function<void(int registro)> AlRegistro;

private:
    // A new page when the next `alto` twips do not fit.
    void Espacio(float alto)
    {
        if (doc_->CurrentY() + alto <= limite_)
            return;
        Pie();
        int16_t numero = 0;
        doc_->AddPage(numero);
        doc_->setCurrentY(inicio_);
        Titulos();
    }

    // The column titles under a double rule, as the section's fields name them.
    void Titulos()
    {
        const float y = doc_->CurrentY() + 80;
        const auto campos = seccion_->Campos();
        for (int i = 1; i <= campos->Count(); ++i) {
            const auto c = campos->Item(i);
            Celda(c->Titulo, *c, y, QStringLiteral("F2"));
        }
        const float ancho = rpt_.cDocumento()->Lienzo()->Width() - doc_->MDer;
        doc_->ImprimirLinea(doc_->MIzq, doc_->CurrentY() + 60, ancho, doc_->CurrentY() + 60, 1, 7);
        doc_->setCurrentY(doc_->CurrentY() + 100);
    }

    void Fila()
    {
        const float y = doc_->CurrentY() + 20;
        const auto campos = seccion_->Campos();
        for (int i = 1; i <= campos->Count(); ++i) {
            const auto c = campos->Item(i);
            Celda(Formatear(datos_->Value(c->Nombre), *c), *c, y, c->Font);
        }
    }

    void Subtotales(double (&valores)[3])
    {
        Espacio(400);
        const float y = doc_->CurrentY() + 60;
        const auto st = seccion_->SubTotales();
        for (int i = 1; i <= st->Count() && i <= 3; ++i) {
            const auto c = st->Item(i);
            Celda(LocaleNumeros().toString(valores[i - 1], 'f', 2), *c, y, c->Font, 8);
            valores[i - 1] = 0;
        }
        doc_->ImprimirTexto(QStringLiteral("Total vendedor"), doc_->MIzq + 60, y, QStringLiteral("F2"), 9);
        float esquina = 20; // percent of the frame's height
        doc_->Marco(doc_->Lienzo()->Width() - doc_->MIzq - doc_->MDer + 160, 320, esquina, doc_->MIzq - 80, y - 50);
        doc_->setCurrentY(y + 340);
    }

    // A text placed in its column: left, right or centred in the field's width.
    void Celda(const QString& texto, const cCampo& c, float y, const QString& fuente, int16_t tamano = 0)
    {
        const int16_t size = tamano > 0 ? tamano : c.Size;
        const auto lienzo = doc_->Lienzo();
        const auto f = doc_->Fonts->Item(fuente);
        lienzo->setFontName(f->Nombre);
        lienzo->setFontBold(f->FontBold);
        lienzo->setFontSize(size);
        const float ancho = float(lienzo->TextWidth(texto));
        float x = doc_->MIzq + c.PosX;
        if (c.Alin == Der)
            x += c.Ancho - ancho;
        else if (c.Alin == Cen)
            x += (c.Ancho - ancho) / 2;
        doc_->ImprimirTexto(texto, x, y, fuente, size);
    }

    // The page footer, drawn by the host on every page as its definition says.
    void Pie()
    {
        const float y = limite_ + 300;
        const float derecha = doc_->Lienzo()->Width() - doc_->MDer;
        const float guardada = doc_->CurrentY();
        doc_->ImprimirLinea(doc_->MIzq, y, derecha, y);
        doc_->ImprimirTexto(QStringLiteral("Calle 45 # 12-30 - Tel. 601 345 6789 - contacto@andinas.example"),
                            doc_->MIzq, y + 60, QStringLiteral("F3"), 8);
        doc_->setCurrentY(guardada);
    }

    cReporte& rpt_;
    std::shared_ptr<Recordset> datos_;
    std::shared_ptr<cSeccion> seccion_;
    std::shared_ptr<cDocumento> doc_;
    QImage logo_;
    float inicio_ = 0;
    float limite_ = 0;
};

// The control as the example's company sets it up.
inline void PrepararControl(QorPrinterCOM& control, const QString& carpetaRpt, const QString& salida)
{
    QDir().mkpath(salida);
    control.setModoDepuracion(true); // a demo wants to see every error
    control.setRutaProg(salida);
    control.setFolderRpt(carpetaRpt);
    control.setRsVariablesPrg(Empresas());
    control.setIndexEmpresa(0);
    control.setFechaSesion(QDateTime(QDate(2026, 12, 22), QTime(0, 0)));
    control.setLogoOk(true);
}

} // namespace ejemplo
