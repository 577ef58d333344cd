#!/usr/bin/python3
# Reference point: the same texts over the same pages with ReportLab.
# Usage: reportlab_textos.py OUT.pdf PAGES TEXTS_PER_PAGE
import sys

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

salida, paginas, por_pagina = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pdfmetrics.registerFont(TTFont("LiberationSans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"))
c = canvas.Canvas(salida, pagesize=A4)
alto = A4[1]
n = 0
for p in range(paginas):
    c.setFont("LiberationSans", 9)
    for i in range(por_pagina):
        # twips / 20 = points, y from the top
        x = (1134 + (i % 2) * 5000) / 20.0
        y = alto - (1134 + (i // 2) * 560) / 20.0
        c.drawString(x, y, "Texto %06d" % n)
        n += 1
    c.showPage()
c.save()
