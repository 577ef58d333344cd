#include "Maquetador.h"

#include "Formato.h"
#include "definitions/ItemsCampo.h"
#include "definitions/ItemsEncabezado.h"
#include "definitions/Secciones.h"
#include "definitions/cReporte.h"
#include "render/Reproductor.h"
#include "runtime/Error.h"
#include "runtime/Recordset.h"

#include <algorithm>
#include <unordered_map>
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

// One level of grouping: a section before the last one, or the last
// section's own `AgruparPor`.
struct Nivel {
    std::shared_ptr<cSeccion> s;
    QString campo; // empty: one group for the whole run
    bool banda = false; // its fields print as a band when the group opens
    QString valor;
    std::vector<double> sumas;
    QString marcador; // its bookmark's key, empty without one
};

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
        const int secciones = rpt_.Secciones()->Count();
        if (secciones == 0)
            Lanzar(ErrObjeto, QStringLiteral("El informe no tiene secciones"));
        detalle_ = rpt_.Secciones()->Item(secciones);
        for (int i = 1; i <= detalle_->Campos()->Count(); ++i) {
            auto c = detalle_->Campos()->Item(i);
            campos_.push_back(c);
            if (c->SubTot.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
                sumados_.push_back(c);
        }
        for (int i = 1; i < secciones; ++i) {
            const auto s = rpt_.Secciones()->Item(i);
            niveles_.push_back({s, s->NomCG.trimmed(), s->Campos()->Count() > 0, {}, {}, {}});
        }
        if (!detalle_->NomCG.trimmed().isEmpty())
            niveles_.push_back({detalle_, detalle_->NomCG.trimmed(), false, {}, {}, {}});
        for (auto& n : niveles_)
            n.sumas.assign(sumados_.size(), 0.0);
        general_.assign(sumados_.size(), 0.0);
    }

    int32_t Correr()
    {
        doc_->PrepararSalida(impresora_, destino_, filas_.Total());
        if (!o_.logo.isNull())
            doc_->CargarImagen(o_.logo, QStringLiteral("Logo"));
        int32_t registro = 0;
        bool hay = filas_.Siguiente();
        if (hay)
            doc_->setRsRpt(filas_.Tabla()); // composes the report header from the first row
        inicio_ = std::max(doc_->CurrentY(), doc_->MSup);
        limite_ = static_cast<float>(doc_->Lienzo()->Height()) - doc_->MInf;
        PiePagina();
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
        bool primero = true;
        std::vector<QString> valores(niveles_.size());
        for (; hay; hay = filas_.Siguiente()) {
            // The outermost level whose value changed closes with every level
            // inside it, and they open again with the new values.
            std::size_t cambio = niveles_.size();
            for (std::size_t i = 0; i < niveles_.size(); ++i) {
                valores[i] = niveles_[i].campo.isEmpty() ? QString() : Texto(filas_.Valor(niveles_[i].campo), {});
                if (cambio == niveles_.size() && (primero || valores[i] != niveles_[i].valor))
                    cambio = i;
            }
            if (!primero)
                for (std::size_t j = niveles_.size(); j > cambio; --j)
                    CerrarNivel(niveles_[j - 1]);
            // A group that starts a page takes the headings of the groups
            // opening around it along.
            for (std::size_t j = cambio; j < niveles_.size() && !cuerpoVacio_; ++j)
                if (niveles_[j].s->SaltoPagina)
                    NuevaPagina();
            for (std::size_t j = cambio; j < niveles_.size(); ++j)
                AbrirNivel(j, valores[j]);
            primero = false;
            Fila();
            bool cancelado = false;
            doc_->StatusCarga(++registro, cancelado);
            if (o_.AlRegistro)
                o_.AlRegistro(registro);
            if (cancelado)
                return registro; // the user closed the preview
        }
        if (!primero)
            for (std::size_t j = niveles_.size(); j > 0; --j)
                CerrarNivel(niveles_[j - 1]);
        TotalesGenerales();
        bool cancelado = false;
        doc_->StatusCarga(registro, cancelado, true);
        return registro;
    }

private:
    // A sheet of labels: a record a cell, Columnas x Filas cells a page.
    bool Etiquetas() const { return detalle_->Columnas > 1 || detalle_->Filas > 1; }

    int32_t CorrerEtiquetas(bool hay, int32_t registro)
    {
        const cSeccion& s = *detalle_;
        const int columnas = std::max<int>(1, s.Columnas), filas = std::max<int>(1, s.Filas);
        const float ancho = s.AnchoG, alto = s.AltoG;
        if (ancho <= 0 || alto <= 0)
            Lanzar(ErrArgumentoInvalido,
                   QStringLiteral("Una hoja de etiquetas necesita el ancho y el alto de la etiqueta (Ancho, Alto)"));
        const float x0 = doc_->MIzq + s.PosicionX, y0 = inicio_ + s.PosicionY;
        if (x0 + columnas * ancho + (columnas - 1) * s.EspCols > Derecha() + 1
            || y0 + filas * alto + (filas - 1) * s.EspRows > limite_ + 1)
            Lanzar(ErrArgumentoInvalido,
                   QStringLiteral("Las %1 x %2 etiquetas no caben en la página").arg(columnas).arg(filas));
        const int porPagina = columnas * filas;
        for (int celda = 0; hay; hay = filas_.Siguiente(), ++celda) {
            if (celda == porPagina) {
                celda = 0;
                int16_t numero = 0;
                doc_->AddPage(numero);
            }
            const float x = x0 + (celda % columnas) * (ancho + s.EspCols);
            const float y = y0 + (celda / columnas) * (alto + s.EspRows);
            for (const auto& c : campos_) {
                PonerFuente(Fuente(*c), Tamano(*c));
                const QStringList lineas
                    = Lineas(Texto(filas_.Valor(c->Nombre), c->Formato), c->Ancho > 0 ? c->Ancho : ancho - c->PosX, 1);
                Celda(lineas.value(0), *c, y + c->Posy, x);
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

    float Derecha() const { return static_cast<float>(doc_->Lienzo()->Width()) - doc_->MDer; }

    // A field without font or size takes its section's; the field lists of a
    // section are told their section by `s`, the detail otherwise.
    QString Fuente(const cCampo& c, const cSeccion* s = nullptr) const
    {
        return c.Font.isEmpty() ? (s ? s : detalle_.get())->Font : c.Font;
    }
    int16_t Tamano(const cCampo& c, const cSeccion* s = nullptr) const
    {
        const cSeccion& de = s ? *s : *detalle_;
        return c.Size > 0 ? c.Size : de.Size > 0 ? de.Size : 10;
    }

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
            altoFila_ = (alto > 0 ? alto : AltoDe(detalle_->Font, Tamano(cCampo()))) + kEspacioFila;
        }
        return altoFila_;
    }

    float AltoTitulos()
    {
        if (campos_.empty())
            return 0;
        return AltoFila() - kEspacioFila + 2 * kEspacioTitulos;
    }

    // A text placed at x within a width: left, right or centred.
    void Colocar(const QString& texto, float x, float ancho, int alin, float y, const QString& fuente, int16_t tamano,
                 std::shared_ptr<Recordset>* tabla = nullptr)
    {
        if (alin == Der || alin == Cen) {
            PonerFuente(fuente, tamano);
            const float w = static_cast<float>(doc_->Lienzo()->TextWidth(texto));
            x += alin == Der ? ancho - w : (ancho - w) / 2;
        }
        doc_->ImprimirTexto(texto, x, y, fuente, tamano, tabla, QString(), tabla != nullptr);
        cuerpoVacio_ = false;
    }

    // A field's text in its column, from the left margin or from `base`.
    void Celda(const QString& texto, const cCampo& c, float y, float base = -1, const cSeccion* s = nullptr)
    {
        Colocar(texto, (base < 0 ? doc_->MIzq : base) + c.PosX, c.Ancho, c.Alin, y, Fuente(c, s), Tamano(c, s));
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
        titulosPendientes_ = true;
        cuerpoVacio_ = true;
    }

    // Room for `alto` twips of body, after the column titles when they are
    // due: they head every page, or follow a band at its top.
    void AntesDelCuerpo(float alto)
    {
        Espacio(alto + (titulosPendientes_ ? AltoTitulos() : 0));
        if (titulosPendientes_)
            Titulos();
    }

    void Titulos()
    {
        titulosPendientes_ = false;
        if (campos_.empty())
            return;
        const float y = doc_->CurrentY();
        for (const auto& c : campos_)
            Celda(c->Titulo, *c, y);
        const float raya = y + AltoTitulos() - kEspacioTitulos;
        doc_->ImprimirLinea(doc_->MIzq, raya, Derecha(), raya);
        doc_->setCurrentY(raya + kEspacioTitulos);
    }

    // The page footer lines (`[Pie]`), recorded once into the footer table,
    // which every page repeats: a block right above the bottom margin, each
    // line at its PosY from the block's top (0: below the line before). The
    // body ends above it. "{Pag}" and "{Pags}" become the page numbers.
    void PiePagina()
    {
        const auto lineas = doc_->PieP;
        if (!doc_->VerPie || !lineas || lineas->Count() == 0)
            return;
        struct Linea {
            std::shared_ptr<cCmp> item;
            float y;
        };
        std::vector<Linea> bloque;
        float y = 0, fin = 0;
        for (int i = 1; i <= lineas->Count(); ++i) {
            const auto item = lineas->Item(i);
            if (!item || item->Texto.isEmpty())
                continue;
            const float arriba = item->Posy != 0 ? item->Posy : y;
            const bool raya = item->Texto.trimmed().compare(QLatin1String("@LINEA"), Qt::CaseInsensitive) == 0;
            y = arriba + (raya ? kEspacioFila : AltoDe(item->Font, TamanoPie(*item)));
            fin = std::max(fin, y);
            bloque.push_back({item, arriba});
        }
        if (bloque.empty())
            return;
        const float base = limite_ - fin;
        limite_ = base - kEspacioFila;
        auto tabla = doc_->RsPP;
        const auto datos = doc_->RsRpt();
        for (const auto& [item, arriba] : bloque) {
            const float ancho = item->Ancho != 0 ? item->Ancho : Derecha() - doc_->MIzq;
            const float x = doc_->MIzq + item->PosX;
            if (item->Texto.trimmed().compare(QLatin1String("@LINEA"), Qt::CaseInsensitive) == 0) {
                doc_->ImprimirLinea(x, base + arriba + kEspacioFila / 2, x + ancho, base + arriba + kEspacioFila / 2, 1,
                                    0, 0, 1, 0, &tabla, true);
                continue;
            }
            const QString texto = datos ? ReemplazarCampos(item->Texto, datos.get()) : item->Texto;
            Colocar(texto, x, ancho, item->Alin, base + arriba, item->Font, TamanoPie(*item), &tabla);
        }
        cuerpoVacio_ = true;
    }

    int16_t TamanoPie(const cCmp& item) const
    {
        return item.Size > 0 ? item.Size : static_cast<int16_t>(doc_->FuenteSize > 0 ? doc_->FuenteSize : 10);
    }

    // A text cut into the lines its width holds, in the font set last: at word
    // boundaries, a word longer than the width by characters; past the last
    // line allowed the text ends in "…". Never wider than its column, never
    // over the next one. Names repeat down a report: each text is cut once.
    QStringList Lineas(const QString& texto, float ancho, int maximo)
    {
        auto lienzo = doc_->Lienzo();
        QString clave = lienzo->FontName();
        clave += QChar(lienzo->FontBold() ? u'N' : u'n');
        clave += QChar(lienzo->FontItalic() ? u'C' : u'c');
        clave += QString::number(lienzo->FontSize()) + u'/' + QString::number(ancho) + u'/' + QString::number(maximo)
            + u'/' + texto;
        if (const auto it = cortes_.find(clave); it != cortes_.end())
            return it->second;
        // Enough for the names of a large report; a run of unique texts starts over.
        if (cortes_.size() >= 100000)
            cortes_.clear();
        return cortes_.emplace(std::move(clave), Cortar(texto, ancho, maximo)).first->second;
    }

    QStringList Cortar(const QString& texto, float ancho, int maximo)
    {
        auto lienzo = doc_->Lienzo();
        const auto cabe = [&](const QString& t) { return lienzo->TextWidth(t) <= ancho; };
        if (ancho <= 0 || cabe(texto))
            return {texto};
        // The longest start of `t` (at least one character) that fits with `fin` after it.
        const auto inicioQueCabe = [&](const QString& t, const QString& fin) {
            qsizetype bien = 1, mal = t.size() + 1;
            while (mal - bien > 1) {
                const qsizetype n = (bien + mal) / 2;
                (cabe(t.left(n) + fin) ? bien : mal) = n;
            }
            return bien;
        };
        QStringList lineas;
        QString actual;
        const QStringList palabras = texto.split(u' ', Qt::SkipEmptyParts);
        for (QString palabra : palabras) {
            const QString prueba = actual.isEmpty() ? palabra : actual + u' ' + palabra;
            if (cabe(prueba)) {
                actual = prueba;
                continue;
            }
            if (!actual.isEmpty()) {
                lineas << actual;
                if (lineas.size() > maximo)
                    break;
            }
            while (palabra.size() > 1 && !cabe(palabra)) {
                const qsizetype n = inicioQueCabe(palabra, QString());
                lineas << palabra.left(n);
                palabra = palabra.mid(n);
            }
            actual = palabra;
        }
        if (!actual.isEmpty() && lineas.size() <= maximo)
            lineas << actual;
        if (lineas.size() > maximo) {
            lineas = lineas.mid(0, maximo);
            QString& ultima = lineas.last();
            ultima = cabe(ultima + u'…') ? ultima : ultima.left(inicioQueCabe(ultima, QStringLiteral("…")));
            if (!cabe(ultima + u'…'))
                ultima.clear();
            ultima += u'…';
        }
        return lineas;
    }

    // A field's text in the lines its section allows; numbers and dates are never cut.
    QStringList TextoCampo(const cCampo& c, const cSeccion& s, const QString& antes = {})
    {
        const QVariant v = filas_.Valor(c.Nombre);
        const QString texto = antes + Texto(v, c.Formato);
        if (v.typeId() != QMetaType::QString || !c.Formato.isEmpty())
            return {texto};
        PonerFuente(Fuente(c, &s), Tamano(c, &s));
        return Lineas(texto, c.Ancho, s.Multilinea ? std::max<int>(1, s.MaxLineas) : 1);
    }

    void Fila()
    {
        std::vector<QStringList> celdas;
        int lineas = 1;
        for (const auto& c : campos_) {
            celdas.push_back(TextoCampo(*c, *detalle_));
            lineas = std::max(lineas, static_cast<int>(celdas.back().size()));
        }
        const float altoLinea = AltoFila() - kEspacioFila;
        const float alto = lineas * altoLinea + kEspacioFila;
        AntesDelCuerpo(alto);
        const float y = doc_->CurrentY();
        for (std::size_t i = 0; i < campos_.size(); ++i)
            for (int l = 0; l < celdas[i].size(); ++l)
                Celda(celdas[i][l], *campos_[i], y + l * altoLinea);
        for (std::size_t k = 0; k < sumados_.size(); ++k) {
            const QVariant v = filas_.Valor(sumados_[k]->Nombre);
            const double d = v.isNull() ? 0.0 : v.toDouble();
            for (auto& n : niveles_)
                n.sumas[k] += d;
            general_[k] += d;
        }
        doc_->setCurrentY(y + alto);
    }

    void AbrirNivel(std::size_t i, const QString& valor)
    {
        Nivel& n = niveles_[i];
        n.valor = valor;
        std::fill(n.sumas.begin(), n.sumas.end(), 0.0);
        if (n.banda)
            Banda(*n.s);
        else if (!n.campo.isEmpty())
            Encabezado(valor);
        if (n.campo.isEmpty())
            return;
        // Bookmarks nest as the groups do.
        QString padre = QStringLiteral("0");
        for (std::size_t j = i; j > 0; --j)
            if (!niveles_[j - 1].marcador.isEmpty()) {
                padre = niveles_[j - 1].marcador;
                break;
            }
        n.marcador = QStringLiteral("G%1").arg(++marcadores_);
        int16_t pagina = -1;
        doc_->AddOutline(n.marcador, valor, padre, pagina);
    }

    // A group's value as its heading, in the section's font, 2 points larger.
    void Encabezado(const QString& valor)
    {
        const QString fuente = detalle_->Font;
        const int16_t tamano
            = static_cast<int16_t>((campos_.empty() ? Tamano(cCampo()) : Tamano(*campos_.front())) + 2);
        const float alto = AltoDe(fuente, tamano) + kEspacioFila;
        AntesDelCuerpo(alto + kEspacioFila + AltoFila());
        const float y = doc_->CurrentY();
        doc_->ImprimirTexto(valor, doc_->MIzq, y + kEspacioFila, fuente, tamano);
        cuerpoVacio_ = false;
        doc_->setCurrentY(y + alto + kEspacioFila);
    }

    // A group section's fields when its group opens: each at its PosX and
    // PosY within the band, after its title; the band `Alto` high (or as its
    // fields need), framed when `Bordes`, at PosicionX / PosicionY.
    void Banda(cSeccion& s)
    {
        struct Pieza {
            std::shared_ptr<cCampo> c;
            QStringList lineas;
            float alto;
        };
        std::vector<Pieza> textos;
        float alto = 0;
        for (int i = 1; i <= s.Campos()->Count(); ++i) {
            const auto c = s.Campos()->Item(i);
            const QString titulo = c->Titulo.trimmed().isEmpty() ? QString() : c->Titulo.trimmed() + u' ';
            const QStringList lineas = TextoCampo(*c, s, titulo);
            const float linea = AltoDe(Fuente(*c, &s), Tamano(*c, &s));
            textos.push_back({c, lineas, linea});
            alto = std::max(alto, c->Posy + lineas.size() * linea);
        }
        if (s.AltoG > 0)
            alto = std::max(alto, s.AltoG);
        else
            alto += kEspacioFila;
        Espacio(s.PosicionY + alto + 2 * kEspacioTitulos + AltoTitulos() + AltoFila());
        const float x = doc_->MIzq + s.PosicionX, y = doc_->CurrentY() + s.PosicionY;
        if (s.Bordes != 0)
            doc_->Marco(s.AnchoG > 0 ? s.AnchoG : Derecha() - x, alto, 0.04f, x, y);
        for (const auto& t : textos)
            for (int l = 0; l < t.lineas.size(); ++l)
                Celda(t.lineas[l], *t.c, y + t.c->Posy + l * t.alto, x, &s);
        cuerpoVacio_ = false;
        doc_->setCurrentY(y + alto + 2 * kEspacioTitulos);
        titulosPendientes_ = true;
    }

    // Sums under their own lines: the k-th subtotal line shows the k-th summed field.
    void Sumas(const std::shared_ptr<ListaCampos>& lineas, const std::vector<double>& sumas)
    {
        if (!lineas || lineas->Count() == 0)
            return;
        float alto = 0;
        for (int i = 1; i <= lineas->Count(); ++i)
            alto = std::max(alto, AltoDe(Fuente(*lineas->Item(i)), Tamano(*lineas->Item(i))));
        AntesDelCuerpo(alto + kEspacioFila);
        const float y = doc_->CurrentY() + kEspacioFila / 2;
        doc_->ImprimirLinea(doc_->MIzq, y - kEspacioFila / 4, Derecha(), y - kEspacioFila / 4);
        for (int i = 1; i <= lineas->Count() && i <= static_cast<int>(sumas.size()); ++i) {
            const auto c = lineas->Item(i);
            Celda(Texto(sumas[i - 1], c->Formato), *c, y);
        }
        const auto primera = lineas->Item(1);
        if (!primera->Titulo.isEmpty() && sumados_.size() < campos_.size())
            doc_->ImprimirTexto(primera->Titulo, doc_->MIzq, y, Fuente(*primera), Tamano(*primera));
        doc_->setCurrentY(y + alto + kEspacioFila);
    }

    void CerrarNivel(const Nivel& n)
    {
        if (!n.s->StOculto)
            Sumas(n.s->SubTotales(), n.sumas);
    }

    void TotalesGenerales() { Sumas(rpt_.SubTotal(), general_); }

    cReporte& rpt_;
    FuenteFilas& filas_;
    std::shared_ptr<Lienzo> impresora_;
    TipoDestino destino_;
    const OpcionesMaquetado& o_;
    std::shared_ptr<cDocumento> doc_;
    std::shared_ptr<cSeccion> detalle_;
    std::vector<std::shared_ptr<cCampo>> campos_;
    std::vector<std::shared_ptr<cCampo>> sumados_;
    std::vector<Nivel> niveles_;
    std::vector<double> general_;
    float inicio_ = 0, limite_ = 0;
    float altoFila_ = 0;
    int marcadores_ = 0;
    bool titulosPendientes_ = true;
    bool cuerpoVacio_ = true;
    std::unordered_map<QString, QStringList> cortes_;
};

} // namespace

int32_t Maquetar(cReporte& reporte, FuenteFilas& filas, const std::shared_ptr<Lienzo>& impresora, TipoDestino destino,
                 const OpcionesMaquetado& opciones)
{
    Maquetador m(reporte, filas, impresora, destino, opciones);
    return m.Correr();
}

} // namespace qor
