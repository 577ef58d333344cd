#!/usr/bin/python3
# Reference point: examples/reports/ventas_ciudad.ini laid out with ReportLab's
# canvas from the same SQLite rows, placed where qorreport places them.
# Usage: reportlab_ventas.py DB OUT.pdf
import datetime
import os
import sqlite3
import subprocess
import sys

try:
    from reportlab.lib.pagesizes import A4
    from reportlab.pdfbase import pdfmetrics
    from reportlab.pdfbase.ttfonts import TTFont
    from reportlab.pdfgen import canvas
except ImportError as e:
    # The benchmark reads the exit code and skips instead of failing.
    sys.stderr.write("reportlab no está instalado (python3-reportlab): %s\n" % e)
    sys.exit(3)

ANCHO, ALTO = A4
mm = 56.7 / 20  # qorreport's millimetre: 56.7 twips
IZQ, DER, SUP, INF = 12 * mm, 12 * mm, 35 * mm, 12 * mm
TAM = 8
ALTO_LINEA = 1.15 * TAM  # what qorreport measures for an 8-point row
ESP_FILA = 2.0  # 40 twips between rows
ESP_TITULOS = 3.0  # 60 twips between the titles and their rule
ALTO_GRUPO = 27.0  # qorreport's block for the 10-point city heading
ASCENSO = 0.905  # Liberation Sans: qorreport places texts by their top

# name, title, right aligned, width mm, format, x mm, bold
CAMPOS = [
    ("id", "Línea", True, 12, "n0", 0, False),
    ("fecha", "Fecha", False, 20, "fecha", 16, False),
    ("cliente", "Cliente", False, 45, None, 38, False),
    ("producto", "Producto", False, 34, None, 84, False),
    ("cantidad", "Cant.", True, 20, "n0", 118, False),
    ("precio", "Precio", True, 20, "n2", 138, False),
    ("total", "Total", True, 28, "n2", 158, True),
]
# The summed fields and where their totals go: (format, x mm, width mm).
SUMAS = [("n0", 118, 20), ("n2", 158, 28)]
MESES = ["ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"]


def fuente(nombre, estilo):
    for carpeta in ("/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/liberation"):
        ruta = os.path.join(carpeta, "LiberationSans-%s.ttf" % estilo)
        if os.path.exists(ruta):
            break
    else:
        ruta = subprocess.run(["fc-match", "-f", "%{file}", "Liberation Sans:style=" + estilo],
                              capture_output=True, text=True, check=True).stdout
    pdfmetrics.registerFont(TTFont(nombre, ruta))


def formatear(v, formato):
    # Every amount in the demo data is a whole number of quarters, so binary
    # rounding gives the digits qorreport writes.
    if formato == "n0":
        return "{:,.0f}".format(v)
    if formato == "n2":
        return "{:,.2f}".format(v)
    if formato == "fecha":
        return "%s/%s/%s" % (v[8:10], v[5:7], v[0:4])
    return str(v)


def primera_linea(c, texto, ancho, fnt):
    """The first line of a text cut at word boundaries; "…" if more follows."""
    cabe = lambda t: c.stringWidth(t, fnt, TAM) <= ancho
    if cabe(texto):
        return texto
    lineas, actual = [], ""
    for palabra in texto.split():
        prueba = palabra if not actual else actual + " " + palabra
        if cabe(prueba):
            actual = prueba
            continue
        if actual:
            lineas.append(actual)
        while not cabe(palabra) and len(palabra) > 1:
            n = len(palabra) - 1
            while n > 1 and not cabe(palabra[:n]):
                n -= 1
            lineas.append(palabra[:n])
            palabra = palabra[n:]
        actual = palabra
    if actual:
        lineas.append(actual)
    if len(lineas) <= 1:
        return lineas[0] if lineas else ""
    ultima = lineas[0]
    while ultima and not cabe(ultima + "…"):
        ultima = ultima[:-1]
    return ultima + "…"


class LienzoNumerado(canvas.Canvas):
    """Keeps every page until the end so each can say "de N"."""

    def __init__(self, *args, **kwargs):
        canvas.Canvas.__init__(self, *args, **kwargs)
        self._guardadas = []

    def showPage(self):
        self._guardadas.append(dict(self.__dict__))
        self._startPage()

    def save(self):
        total = len(self._guardadas)
        for estado in self._guardadas:
            self.__dict__.update(estado)
            self.setFont("LS", 10)
            self.drawString(407.57, ALTO - (85.05 + ASCENSO * 10), "Pag. %d  de %d" % (self._pageNumber, total))
            canvas.Canvas.showPage(self)
        canvas.Canvas.save(self)
        return total


class Informe:
    def __init__(self, c, empresa, impreso):
        self.c = c
        self.empresa = empresa
        self.impreso = impreso
        self.limite = ALTO - INF
        self.y = 0.0  # from the top, as qorreport counts

    def texto(self, t, x, top, fnt, tam, derecha=False):
        yb = ALTO - (top + ASCENSO * tam)
        self.c.setFont(fnt, tam)
        if derecha:
            self.c.drawRightString(x, yb, t)
        else:
            self.c.drawString(x, yb, t)

    def raya(self, top, x1=IZQ, x2=ANCHO - DER):
        self.c.line(x1, ALTO - top, x2, ALTO - top)

    # Header style 1 as qorreport draws it: frame, company block, title, the
    # two rules and the page number; the positions below come from its output.
    def encabezado(self):
        c = self.c
        c.setLineWidth(0.06)
        c.roundRect(IZQ, ALTO - SUP, ANCHO - IZQ - DER, SUP - 2 * mm, 3.3 * mm, stroke=1, fill=0)
        est, nombre, nit = self.empresa
        self.texto(est, 14 * mm, 3 * mm, "LS", 15)
        self.texto(self.impreso, ANCHO - DER - 5 * mm, 3 * mm, "LS", 10, derecha=True)
        self.texto(nombre, 14 * mm, 22.918, "LS", 12)
        self.texto(nit, 14 * mm, 36.103, "LS", 12)
        titulo = "Ventas por ciudad"
        centro = 14 * mm + (ANCHO - IZQ - DER) / 2
        self.texto(titulo, centro - c.stringWidth(titulo, "LS", 16) / 2, 36.103, "LS", 16)
        self.raya(60.17, IZQ, 526.71)
        self.raya(61.59, IZQ, 526.71)
        # column titles and their rule
        for _, titulo, der, ancho, _, x, negrita in CAMPOS:
            fnt = "LSB" if negrita else "LS"
            self.texto(titulo, IZQ + (x + ancho if der else x) * mm, SUP, fnt, TAM, der)
        regla = SUP + ALTO_LINEA + ESP_TITULOS
        self.raya(regla)
        self.y = regla + ESP_TITULOS

    def espacio(self, alto):
        if self.y + alto > self.limite:
            self.c.showPage()
            self.encabezado()

    def grupo(self, ciudad):
        self.espacio(2 * ALTO_GRUPO + ALTO_LINEA + ESP_FILA)
        self.texto(ciudad, IZQ, self.y + ESP_FILA, "LS", TAM + 2)
        self.y += ALTO_GRUPO + ESP_FILA

    def fila(self, fila):
        self.espacio(ALTO_LINEA + ESP_FILA)
        for i, (_, _, der, ancho, formato, x, negrita) in enumerate(CAMPOS):
            v = fila[i]
            fnt = "LSB" if negrita else "LS"
            if formato is None:
                t = primera_linea(self.c, v, ancho * mm, fnt)
            else:
                t = formatear(v, formato)
            self.texto(t, IZQ + (x + ancho if der else x) * mm, self.y, fnt, TAM, der)
        self.y += ALTO_LINEA + ESP_FILA

    def sumas(self, titulo, valores):
        self.espacio(ALTO_LINEA + ESP_FILA)
        y = self.y + ESP_FILA / 2
        self.raya(y - ESP_FILA / 4)
        for (formato, x, ancho), v in zip(SUMAS, valores):
            self.texto(formatear(v, formato), IZQ + (x + ancho) * mm, y, "LSB", TAM, derecha=True)
        self.texto(titulo, IZQ, y, "LSB", TAM)
        self.y = y + ALTO_LINEA + ESP_FILA


def main():
    base, salida = sys.argv[1], sys.argv[2]
    fuente("LS", "Regular")
    fuente("LSB", "Bold")
    db = sqlite3.connect(base)
    empresa = db.execute("SELECT Establecimiento, Empresa, Nit FROM Empresas LIMIT 1").fetchone()
    ahora = datetime.datetime.now()
    impreso = "Impreso el dia %02d-%s-%d a las %s" % (ahora.day, MESES[ahora.month - 1], ahora.year,
                                                    ahora.strftime("%H:%M:%S"))
    c = LienzoNumerado(salida, pagesize=A4, initialFontName="LS", initialFontSize=TAM)
    inf = Informe(c, empresa, impreso)
    inf.encabezado()
    filas = db.execute("SELECT id, fecha, cliente, producto, cantidad, precio, total, ciudad "
                       "FROM VentasDetalle ORDER BY ciudad, fecha, id")
    ciudad = None
    grupo = [0, 0.0]
    general = [0, 0.0]
    for fila in filas:
        if fila[7] != ciudad:
            if ciudad is not None:
                inf.sumas("Total ciudad", grupo)
                grupo = [0, 0.0]
            inf.grupo(fila[7])
            ciudad = fila[7]
        inf.fila(fila)
        grupo[0] += fila[4]
        grupo[1] += fila[6]
        general[0] += fila[4]
        general[1] += fila[6]
    if ciudad is not None:
        inf.sumas("Total ciudad", grupo)
    inf.sumas("Total general", general)
    c.showPage()
    paginas = c.save()
    print("%s: %d páginas" % (salida, paginas))


if __name__ == "__main__":
    main()
