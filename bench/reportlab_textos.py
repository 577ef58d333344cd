#!/usr/bin/python3
# Reference point: the same texts over the same pages with ReportLab, in
# 10 pt Liberation Sans embedded.
# Usage: reportlab_textos.py OUT.pdf PAGES TEXTS_PER_PAGE [--esperar]
# With --esperar it prints "listo" once loaded, starts on a line from stdin
# and prints "hecho" when the file is saved, so the caller times the work alone.
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

salida, paginas, por_pagina = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
esperar = "--esperar" in sys.argv[4:]
if esperar:
    print("listo", flush=True)
    sys.stdin.readline()

TAMANO = 10
ASCENSO = 0.905 * TAMANO  # Liberation Sans: the others place the top of the text
pdfmetrics.registerFont(TTFont("LiberationSans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"))
c = canvas.Canvas(salida, pagesize=A4)
alto = A4[1]
n = 0
for p in range(paginas):
    c.setFont("LiberationSans", TAMANO)
    for i in range(por_pagina):
        # twips / 20 = points, y from the top
        x = (1134 + (i % 2) * 5000) / 20.0
        y = alto - (1134 + (i // 2) * 560) / 20.0 - ASCENSO
        c.drawString(x, y, "Row %d value %d" % (n, 7 * n))
        n += 1
    c.showPage()
c.save()
if esperar:
    print("hecho", flush=True)
