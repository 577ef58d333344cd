#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QRawFont;

namespace qor::pdf {

// One glyph as shaped, in font units (y up).
struct GlifoUnidades {
    uint16_t id = 0;
    int32_t avance = 0; // as shaped: kerning included
    int32_t nominal = 0; // the advance in hmtx, the width the PDF gives the glyph
    int32_t dx = 0; // offset from the pen position
    int32_t dy = 0;
    int32_t inicio = 0; // the text the glyph stands for, in UTF-16 units of the string;
    int32_t largo = 0; // 0 for the later glyphs of a cluster
};

// One glyph placed in points from the start of the string's baseline (y up).
struct GlifoFormado {
    uint16_t id = 0;
    double x = 0;
    double y = 0;
    double avance = 0;
    int inicio = 0;
    int largo = 0;
};

struct TextoFormado {
    std::vector<GlifoFormado> glifos; // in visual order
    double avance = 0; // in points: where the next text would start
};

// What the PDF font descriptor tells of a face, in font units.
struct MetricasCara {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int ascenso = 0; // positive
    int descenso = 0; // negative, below the baseline
    int alturaMayusculas = 0;
    double anguloCursiva = 0;
    bool monoespaciada = false;
    bool cursiva = false;
    bool negrita = false;
};

// One font face: its tables, read once, and what measuring and drawing text
// with it needs. Glyphs and advances of characters and the kerning of glyph
// pairs are kept as they are first asked for, so that the advance of a string
// is what HarfBuzz gives for it; strings of complex scripts, combining marks
// or invisible format characters are shaped whole instead.
//
// A face keeps those caches without locks: use one from one thread at a time.
class CaraFuente {
public:
    // The bytes of one table by its tag ('head' = 0x68656164), empty when the
    // face has none: QRawFont::fontTable fits, so the face is exactly the one
    // Qt resolved.
    using Tablas = std::function<QByteArray(uint32_t etiqueta)>;

    // Errors: ErrArchivo (53) for a file that cannot be read, ErrArgumentoInvalido
    // (5) for bytes that are not a TrueType or OpenType face.
    static std::shared_ptr<CaraFuente> DesdeTablas(const Tablas& tablas);
    static std::shared_ptr<CaraFuente> DesdeArchivo(const QString& ruta, int indice = 0);
    static std::shared_ptr<CaraFuente> DesdeQRawFont(const QRawFont& fuente);

    ~CaraFuente();
    CaraFuente(const CaraFuente&) = delete;
    CaraFuente& operator=(const CaraFuente&) = delete;

    QString Familia() const { return familia_; }
    // Printable ASCII without PDF delimiters: fit for a BaseFont name.
    QByteArray NombrePostScript() const { return nombrePostScript_; }
    int UnidadesPorEm() const { return unidadesPorEm_; }
    int NumeroGlifos() const { return numeroGlifos_; }
    const MetricasCara& Metricas() const { return metricas_; }
    // Why the face cannot go into a PDF, in Spanish, or empty when it can:
    // its OS/2 fsType licence bits restrict embedding, or its outlines are of
    // a kind PDF has no font type for (CFF2).
    QString ImpedimentoIncrustar() const { return impedimento_; }
    bool PermiteIncrustar() const { return impedimento_.isEmpty(); }
    // fsType's no-subsetting bit: such a face is embedded whole.
    bool PermiteSubconjunto() const { return permiteSubconjunto_; }
    // Outlines in CFF rather than glyf: embedded as CIDFontType0.
    bool EsCff() const { return esCff_; }

    double Ascenso(double tamanoPt) const { return metricas_.ascenso * tamanoPt / unidadesPorEm_; }
    double Descenso(double tamanoPt) const { return -metricas_.descenso * tamanoPt / unidadesPorEm_; }
    double AlturaMayusculas(double tamanoPt) const { return metricas_.alturaMayusculas * tamanoPt / unidadesPorEm_; }

    // The glyphs of a text and their positions at a size; characters the
    // face lacks become glyph 0.
    TextoFormado Forma(QStringView texto, double tamanoPt) const;
    // The advance of a text at a size, in points: where a text drawn with
    // EscritorPdf::Texto ends.
    double Medir(QStringView texto, double tamanoPt) const;
    // The same in font units, into a vector the caller reuses; returns the
    // total advance.
    int64_t FormaEnUnidades(QStringView texto, std::vector<GlifoUnidades>& glifos) const;

    // A glyph's advance in hmtx, in font units.
    int32_t AvanceGlifo(uint16_t glifo) const;

    // The font program to embed with the given glyphs (glyph ids kept):
    // a TrueType file, or an OpenType one with CFF outlines for EsCff. The
    // whole face when it does not permit subsetting.
    QByteArray Programa(const std::vector<uint16_t>& glifos) const;

private:
    struct Motor;
    explicit CaraFuente(std::unique_ptr<Motor> motor);

    void LeerTablas();

    std::unique_ptr<Motor> m_;
    QString familia_;
    QByteArray nombrePostScript_;
    int unidadesPorEm_ = 1000;
    int numeroGlifos_ = 0;
    MetricasCara metricas_;
    QString impedimento_;
    bool permiteSubconjunto_ = true;
    bool esCff_ = false;
};

} // namespace qor::pdf
