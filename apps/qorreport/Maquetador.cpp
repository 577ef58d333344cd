#include "Maquetador.h"

#include "Formato.h"
#include "definitions/ItemsCampo.h"
#include "definitions/Secciones.h"
#include "definitions/cReporte.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <algorithm>
#include <vector>

namespace qor {

FilasDeTabla::FilasDeTabla(std::shared_ptr<Recordset> tabla)
    : tabla_(std::move(tabla))
{
    if (!tabla_)
        Lanzar(ErrObjeto);
}

bool FilasDeTabla::Siguiente()
{
    if (!empezada_) {
        empezada_ = true;
        if (tabla_->RecordCount() == 0)
            return false;
        tabla_->MoveFirst();
    } else if (!tabla_->Eof()) {
        tabla_->MoveNext();
    }
    return !tabla_->Eof();
}

QVariant FilasDeTabla::Valor(const QString& campo) const
{
    return tabla_->Value(campo);
}

int32_t FilasDeTabla::Total() const
{
    return std::max(0, tabla_->RecordCount());
}

namespace {

constexpr float kEspacioTitulos = 60; // between the titles and their rule
constexpr float kEspacioFila = 40; // between two rows

class Maquetador {
public:
    Maquetador(cReporte& r, FuenteFilas& f, const std::shared_ptr<Lienzo>& impresora, TipoDestino destino,
               const OpcionesMaquetado& o)
        : rpt_(r)
        , filas_(f)
        , impresora_(impresora)
        , destino_(destino)
        , o_(o)
    {
        doc_ = rpt_.cDocumento();
        if (!doc_ || !impresora_)
            Lanzar(ErrObjeto);
        seccion_ = rpt_.Secciones()->Item(1);
        if (!seccion_)
            Lanzar(ErrObjeto, QStringLiteral("El informe no tiene secciones"));
        for (int i = 1; i <= seccion_->Campos()->Count(); ++i) {
            auto c = seccion_->Campos()->Item(i);
            campos_.push_back(c);
            if (c->SubTot.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
                sumados_.push_back(c);
        }
        grupo_.assign(sumados_.size(), 0.0);
        general_.assign(sumados_.size(), 0.0);
    }

    int32_t Correr()
    {
        doc_->PrepararSalida(impresora_, destino_, filas_.Total());
        int32_t registro = 0;
        bool hay = filas_.Siguiente();
        if (hay)
            doc_->setRsRpt(filas_.Tabla()); // composes the report header from the first row
        inicio_ = std::max(doc_->CurrentY(), doc_->MSup);
        limite_ = static_cast<float>(doc_->Lienzo()->Height()) - doc_->MInf;
        // A body that cannot hold its titles and one row would give blank pages without end.
        if (limite_ - inicio_ < 3 * AltoFila())
            Lanzar(ErrArgumentoInvalido,
                   QStringLiteral("Los márgenes no dejan espacio para las filas: el cuerpo va de %1 a %2 twips en una "
                                  "página de %3")
                       .arg(inicio_)
                       .arg(limite_)
                       .arg(doc_->Lienzo()->Height()));
        doc_->setCurrentY(inicio_);
        if (Etiquetas())
            return CorrerEtiquetas(hay, registro);
        Titulos();
        bool primero = true;
        QString valorGrupo;
        for (; hay; hay = filas_.Siguiente()) {
            if (!seccion_->NomCG.trimmed().isEmpty()) {
                const QString v = Texto(filas_.Valor(seccion_->NomCG.trimmed()), QString());
                if (primero || v != valorGrupo) {
                    if (!primero)
                        CerrarGrupo();
                    AbrirGrupo(v, !primero && seccion_->SaltoPagina);
                    valorGrupo = v;
                }
            }
            primero = false;
            Fila();
            bool cancelado = false;
            doc_->StatusCarga(++registro, cancelado);
            if (o_.AlRegistro)
                o_.AlRegistro(registro);
            if (cancelado)
                return registro; // the user closed the preview
        }
        if (!primero && !seccion_->NomCG.trimmed().isEmpty())
            CerrarGrupo();
        TotalesGenerales();
        bool cancelado = false;
        doc_->StatusCarga(registro, cancelado, true);
        return registro;
    }

private:
    // A sheet of labels: a record a cell, Columnas x Filas cells a page.
    bool Etiquetas() const { return seccion_->Columnas > 1 || seccion_->Filas > 1; }

    int32_t CorrerEtiquetas(bool hay, int32_t registro)
    {
        const int columnas = std::max<int>(1, seccion_->Columnas), filas = std::max<int>(1, seccion_->Filas);
        const float ancho = seccion_->AnchoG, alto = seccion_->AltoG;
        if (ancho <= 0 || alto <= 0)
            Lanzar(ErrArgumentoInvalido,
                   QStringLiteral("Una hoja de etiquetas necesita el ancho y el alto de la etiqueta (Ancho, Alto)"));
        const float derecha = static_cast<float>(doc_->Lienzo()->Width()) - doc_->MDer;
        const float x0 = doc_->MIzq + seccion_->PosicionX, y0 = inicio_ + seccion_->PosicionY;
        if (x0 + columnas * ancho + (columnas - 1) * seccion_->EspCols > derecha + 1
            || y0 + filas * alto + (filas - 1) * seccion_->EspRows > limite_ + 1)
            Lanzar(ErrArgumentoInvalido,
                   QStringLiteral("Las %1 x %2 etiquetas no caben en la página").arg(columnas).arg(filas));
        const int porPagina = columnas * filas;
        for (int celda = 0; hay; hay = filas_.Siguiente(), ++celda) {
            if (celda == porPagina) {
                celda = 0;
                int16_t numero = 0;
                doc_->AddPage(numero);
            }
            const float x = x0 + (celda % columnas) * (ancho + seccion_->EspCols);
            const float y = y0 + (celda / columnas) * (alto + seccion_->EspRows);
            for (const auto& c : campos_) {
                PonerFuente(Fuente(*c), Tamano(*c));
                const QStringList lineas
                    = Lineas(Texto(filas_.Valor(c->Nombre), c->Formato), c->Ancho > 0 ? c->Ancho : ancho - c->PosX, 1);
                Celda(lineas.value(0), *c, y + c->Posy, Fuente(*c), Tamano(*c), x);
            }
            bool cancelado = false;
            doc_->StatusCarga(++registro, cancelado);
            if (o_.AlRegistro)
                o_.AlRegistro(registro);
            if (cancelado)
                return registro;
        }
        bool cancelado = false;
        doc_->StatusCarga(registro, cancelado, true);
        return registro;
    }

    QString Fuente(const cCampo& c) const { return c.Font.isEmpty() ? seccion_->Font : c.Font; }
    int16_t Tamano(const cCampo& c) const { return c.Size > 0 ? c.Size : seccion_->Size > 0 ? seccion_->Size : 10; }

    QString Texto(const QVariant& v, const QString& formato) const { return Formatear(v, formato, o_.locale); }

    // The font texts are measured in next.
    void PonerFuente(const QString& fuente, int16_t tamano)
    {
        auto lienzo = doc_->Lienzo();
        if (const auto f = doc_->Fonts ? doc_->Fonts->Item(fuente) : nullptr) {
            lienzo->setFontName(f->Nombre);
            lienzo->setFontBold(f->FontBold);
            lienzo->setFontItalic(f->FontItalic);
        }
        lienzo->setFontSize(tamano);
    }

    float AltoDe(const QString& fuente, int16_t tamano)
    {
        PonerFuente(fuente, tamano);
        return static_cast<float>(doc_->Lienzo()->TextHeight(QStringLiteral("Ág")));
    }

    // The fields' fonts do not change during a run: measured once.
    float AltoFila()
    {
        if (altoFila_ <= 0) {
            float alto = 0;
            for (const auto& c : campos_)
                alto = std::max(alto, AltoDe(Fuente(*c), Tamano(*c)));
            altoFila_ = alto + kEspacioFila;
        }
        return altoFila_;
    }

    // A text placed in its column: left, right or centred in the field's width.
    void Celda(const QString& texto, const cCampo& c, float y, const QString& fuente, int16_t tamano, float base = -1)
    {
        float x = (base < 0 ? doc_->MIzq : base) + c.PosX;
        if (c.Alin == Der || c.Alin == Cen) {
            PonerFuente(fuente, tamano);
            const float ancho = static_cast<float>(doc_->Lienzo()->TextWidth(texto));
            x += c.Alin == Der ? c.Ancho - ancho : (c.Ancho - ancho) / 2;
        }
        doc_->ImprimirTexto(texto, x, y, fuente, tamano);
    }

    // A new page when the next `alto` twips do not fit.
    void Espacio(float alto)
    {
        if (doc_->CurrentY() + alto <= limite_)
            return;
        NuevaPagina();
    }

    void NuevaPagina()
    {
        int16_t numero = 0;
        doc_->AddPage(numero);
        doc_->setCurrentY(inicio_);
        Titulos();
    }

    void Titulos()
    {
        if (campos_.empty())
            return;
        const float y = doc_->CurrentY();
        float alto = 0;
        for (const auto& c : campos_) {
            Celda(c->Titulo, *c, y, Fuente(*c), Tamano(*c));
            alto = std::max(alto, AltoDe(Fuente(*c), Tamano(*c)));
        }
        const float raya = y + alto + kEspacioTitulos;
        doc_->ImprimirLinea(doc_->MIzq, raya, static_cast<float>(doc_->Lienzo()->Width()) - doc_->MDer, raya);
        doc_->setCurrentY(raya + kEspacioTitulos);
    }

    // A text cut into the lines its width holds: at word boundaries, a word
    // longer than the width by characters; past the last line allowed the
    // text ends in "…". Never wider than its column, never over the next one.
    QStringList Lineas(const QString& texto, float ancho, int maximo)
    {
        auto lienzo = doc_->Lienzo();
        const auto cabe = [&](const QString& t) { return lienzo->TextWidth(t) <= ancho; };
        if (ancho <= 0 || cabe(texto))
            return {texto};
        QStringList lineas;
        QString actual;
        const QStringList palabras = texto.split(u' ', Qt::SkipEmptyParts);
        for (QString palabra : palabras) {
            const QString prueba = actual.isEmpty() ? palabra : actual + u' ' + palabra;
            if (cabe(prueba)) {
                actual = prueba;
                continue;
            }
            if (!actual.isEmpty())
                lineas << actual;
            while (!cabe(palabra) && palabra.size() > 1) {
                qsizetype n = palabra.size() - 1;
                while (n > 1 && !cabe(palabra.left(n)))
                    --n;
                lineas << palabra.left(n);
                palabra = palabra.mid(n);
            }
            actual = palabra;
        }
        if (!actual.isEmpty())
            lineas << actual;
        if (lineas.size() > maximo) {
            lineas = lineas.mid(0, maximo);
            QString& ultima = lineas.last();
            while (!ultima.isEmpty() && !cabe(ultima + u'…'))
                ultima.chop(1);
            ultima += u'…';
        }
        return lineas;
    }

    void Fila()
    {
        // Texts take the lines the section allows; numbers and dates are never cut.
        const int maximo = seccion_->Multilinea ? std::max<int>(1, seccion_->MaxLineas) : 1;
        std::vector<QStringList> celdas;
        int lineas = 1;
        for (const auto& c : campos_) {
            const QVariant v = filas_.Valor(c->Nombre);
            const QString texto = Texto(v, c->Formato);
            if (v.typeId() == QMetaType::QString && c->Formato.isEmpty()) {
                PonerFuente(Fuente(*c), Tamano(*c));
                celdas.push_back(Lineas(texto, c->Ancho, maximo));
            } else {
                celdas.push_back({texto});
            }
            lineas = std::max(lineas, static_cast<int>(celdas.back().size()));
        }
        const float altoLinea = AltoFila() - kEspacioFila;
        const float alto = lineas * altoLinea + kEspacioFila;
        Espacio(alto);
        const float y = doc_->CurrentY();
        for (std::size_t i = 0; i < campos_.size(); ++i)
            for (int l = 0; l < celdas[i].size(); ++l)
                Celda(celdas[i][l], *campos_[i], y + l * altoLinea, Fuente(*campos_[i]), Tamano(*campos_[i]));
        for (std::size_t k = 0; k < sumados_.size(); ++k) {
            const QVariant v = filas_.Valor(sumados_[k]->Nombre);
            const double d = v.isNull() ? 0.0 : v.toDouble();
            grupo_[k] += d;
            general_[k] += d;
        }
        doc_->setCurrentY(y + alto);
    }

    void AbrirGrupo(const QString& valor, bool saltoPagina)
    {
        if (saltoPagina)
            NuevaPagina();
        const QString fuente = seccion_->Font;
        const int16_t tamano = static_cast<int16_t>(Tamano(*campos_.front()) + 2);
        const float alto = AltoDe(fuente, tamano) + kEspacioFila;
        Espacio(2 * alto + AltoFila());
        doc_->ImprimirTexto(valor, doc_->MIzq, doc_->CurrentY() + kEspacioFila, fuente, tamano);
        int16_t pagina = -1;
        doc_->AddOutline(QStringLiteral("G%1").arg(++grupos_), valor, QStringLiteral("0"), pagina);
        doc_->setCurrentY(doc_->CurrentY() + alto + kEspacioFila);
    }

    // Sums under their own lines: the k-th subtotal line shows the k-th summed field.
    void Sumas(const std::shared_ptr<ListaCampos>& lineas, std::vector<double>& sumas)
    {
        if (!lineas || lineas->Count() == 0)
            return;
        float alto = 0;
        for (int i = 1; i <= lineas->Count(); ++i)
            alto = std::max(alto, AltoDe(Fuente(*lineas->Item(i)), Tamano(*lineas->Item(i))));
        Espacio(alto + kEspacioFila);
        const float y = doc_->CurrentY() + kEspacioFila / 2;
        const float derecha = static_cast<float>(doc_->Lienzo()->Width()) - doc_->MDer;
        doc_->ImprimirLinea(doc_->MIzq, y - kEspacioFila / 4, derecha, y - kEspacioFila / 4);
        for (int i = 1; i <= lineas->Count() && i <= static_cast<int>(sumas.size()); ++i) {
            const auto c = lineas->Item(i);
            Celda(Texto(sumas[i - 1], c->Formato), *c, y, Fuente(*c), Tamano(*c));
        }
        const auto primera = lineas->Item(1);
        if (!primera->Titulo.isEmpty() && sumados_.size() < campos_.size())
            doc_->ImprimirTexto(primera->Titulo, doc_->MIzq, y, Fuente(*primera), Tamano(*primera));
        doc_->setCurrentY(y + alto + kEspacioFila);
    }

    void CerrarGrupo()
    {
        if (!seccion_->StOculto)
            Sumas(seccion_->SubTotales(), grupo_);
        std::fill(grupo_.begin(), grupo_.end(), 0.0);
    }

    void TotalesGenerales() { Sumas(rpt_.SubTotal(), general_); }

    cReporte& rpt_;
    FuenteFilas& filas_;
    std::shared_ptr<Lienzo> impresora_;
    TipoDestino destino_;
    const OpcionesMaquetado& o_;
    std::shared_ptr<cDocumento> doc_;
    std::shared_ptr<cSeccion> seccion_;
    std::vector<std::shared_ptr<cCampo>> campos_;
    std::vector<std::shared_ptr<cCampo>> sumados_;
    std::vector<double> grupo_, general_;
    float inicio_ = 0, limite_ = 0;
    float altoFila_ = 0;
    int grupos_ = 0;
};

} // namespace

int32_t Maquetar(cReporte& reporte, FuenteFilas& filas, const std::shared_ptr<Lienzo>& impresora, TipoDestino destino,
                 const OpcionesMaquetado& opciones)
{
    Maquetador m(reporte, filas, impresora, destino, opciones);
    return m.Correr();
}

} // namespace qor
