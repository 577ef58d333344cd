/*
 * Draws the preview's pictures with QPainter. IconoDe and CursorDe both go through Pintar, which
 * hands Dibujar a transparent square pixmap; shapes are laid out as fractions of its side, so one
 * drawing serves every size. Because pixmaps are built, a QGuiApplication must exist before either
 * is called.
 */
#include "viewer/Iconos.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace qor {

namespace {

const QColor kTinta(40, 52, 72);
const QColor kAcento(33, 110, 200);

// A magnifier with a plus, a minus or nothing inside.
void Lupa(QPainter& p, double lado, int signo)
{
    const double r = lado * 0.30;
    const QPointF centro(lado * 0.40, lado * 0.40);
    p.setPen(QPen(kTinta, lado / 12.0));
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(centro, r, r);
    p.setPen(QPen(kTinta, lado / 7.0, Qt::SolidLine, Qt::RoundCap));
    // The handle starts 0.72 r along both axes, about 1.02 r from the centre, so it meets the rim
    // instead of crossing the lens.
    p.drawLine(centro + QPointF(r * 0.72, r * 0.72), QPointF(lado * 0.90, lado * 0.90));
    if (signo == 0)
        return;
    p.setPen(QPen(kAcento, lado / 11.0, Qt::SolidLine, Qt::RoundCap));
    const double s = r * 0.55;
    p.drawLine(centro - QPointF(s, 0), centro + QPointF(s, 0));
    if (signo > 0)
        p.drawLine(centro - QPointF(0, s), centro + QPointF(0, s));
}

void Triangulo(QPainter& p, double x, double lado, bool izquierda)
{
    // `x` is the left edge whichever way the triangle points. It is `a` wide and twice that high:
    // about 9 by 18 at side 32.
    const double a = lado * 0.28, m = lado / 2;
    QPolygonF t;
    if (izquierda)
        t << QPointF(x, m) << QPointF(x + a, m - a) << QPointF(x + a, m + a);
    else
        t << QPointF(x + a, m) << QPointF(x, m - a) << QPointF(x, m + a);
    p.setPen(Qt::NoPen);
    p.setBrush(kTinta);
    p.drawPolygon(t);
}

void Barra(QPainter& p, double x, double lado)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kTinta);
    // Spans 0.22 to 0.78 of the side, the same height as the triangle.
    p.drawRect(QRectF(x, lado * 0.22, lado * 0.09, lado * 0.56));
}

void Dibujar(QPainter& p, Dibujo d, double l)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (d) {
    case Dibujo::Imprimir: {
        p.setPen(QPen(kTinta, l / 16.0));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(l * 0.28, l * 0.08, l * 0.44, l * 0.30)); // paper in
        // Painting order matters: the body hides the lower edge of the first sheet (0.38 against
        // 0.36), and the second sheet is then drawn over the body.
        p.setBrush(QColor(200, 206, 216));
        p.drawRoundedRect(QRectF(l * 0.10, l * 0.36, l * 0.80, l * 0.36), l * 0.06, l * 0.06);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(l * 0.28, l * 0.60, l * 0.44, l * 0.32)); // paper out
        p.setPen(QPen(kAcento, l / 20.0));
        p.drawLine(QPointF(l * 0.34, l * 0.72), QPointF(l * 0.66, l * 0.72));
        p.drawLine(QPointF(l * 0.34, l * 0.82), QPointF(l * 0.60, l * 0.82));
        break;
    }
    case Dibujo::Flecha: {
        QPolygonF f;
        f << QPointF(0.25, 0.10) << QPointF(0.25, 0.80) << QPointF(0.42, 0.64) << QPointF(0.55, 0.90)
          << QPointF(0.66, 0.85) << QPointF(0.53, 0.59) << QPointF(0.76, 0.59);
        for (QPointF& q : f)
            q *= l;
        p.setPen(QPen(kTinta, l / 16.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPolygon(f);
        break;
    }
    case Dibujo::Acercar:
        Lupa(p, l, 1);
        break;
    case Dibujo::Alejar:
        Lupa(p, l, -1);
        break;
    case Dibujo::Primera:
        Barra(p, l * 0.20, l);
        Triangulo(p, l * 0.32, l, true);
        break;
    case Dibujo::Anterior:
        Triangulo(p, l * 0.34, l, true);
        break;
    case Dibujo::Siguiente:
        Triangulo(p, l * 0.38, l, false);
        break;
    case Dibujo::Ultima:
        // Mirrors Primera about the middle: the pair covers 0.40 to 0.80 here and 0.20 to 0.60
        // there, with a gap of 0.03 in both.
        Triangulo(p, l * 0.40, l, false);
        Barra(p, l * 0.71, l);
        break;
    case Dibujo::Panel: {
        p.setPen(QPen(kTinta, l / 14.0));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(l * 0.12, l * 0.18, l * 0.76, l * 0.64));
        p.setBrush(kAcento);
        p.drawRect(QRectF(l * 0.12, l * 0.18, l * 0.26, l * 0.64));
        break;
    }
    }
}

QPixmap Pintar(Dibujo d, int lado)
{
    QPixmap px(lado, lado);
    // A new pixmap starts with undefined contents, so it must be cleared before painting.
    px.fill(Qt::transparent);
    QPainter p(&px);
    Dibujar(p, d, lado);
    return px;
}

} // namespace

QIcon IconoDe(Dibujo dibujo)
{
    QIcon icono;
    for (const int lado : {16, 24, 32, 48})
        icono.addPixmap(Pintar(dibujo, lado));
    return icono;
}

// Only the two magnifiers get a drawn cursor. Lupa centres the lens at 0.40 of the side, 12.8 at
// side 32, hence the 13; a change to either number must move the hot spot too.
QCursor CursorDe(Dibujo dibujo)
{
    if (dibujo != Dibujo::Acercar && dibujo != Dibujo::Alejar)
        return QCursor(Qt::ArrowCursor);
    // The hot spot is the middle of the lens.
    return QCursor(Pintar(dibujo, 32), 13, 13);
}

} // namespace qor
