/*
 * Draws a checkable on/off switch: a rounded track in the palette's highlight colour when checked
 * and a faint grey when not, a white knob at the right end when checked and the left when not, and
 * an outer ring while it has the keyboard focus.
 */
#include "viewport/Interruptor.h"

#include <QPainter>

namespace quelva {

Interruptor::Interruptor(const QString& nombre, QWidget* parent) : QAbstractButton(parent)
{
    setAccessibleName(nombre);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    // The size stays fixed at 38 by 22, which the inset arithmetic in paintEvent assumes.
    setFixedSize(sizeHint());
}

QSize Interruptor::sizeHint() const { return {38, 22}; }

void Interruptor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor acento = palette().color(QPalette::Highlight);
    // The ring around the pill, which is itself in the accent colour when on.
    if (hasFocus()) {
        p.setPen(QPen(acento.lighter(150), 1.5));
        p.setBrush(Qt::NoBrush);
        const QRectF anillo = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        p.drawRoundedRect(anillo, anillo.height() / 2, anillo.height() / 2);
    }
    const QRectF pista = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? acento : QColor(0, 0, 0, 45));
    p.drawRoundedRect(pista, pista.height() / 2, pista.height() / 2);
    // With the 22-pixel height the track is 17 high, so the knob is 13 across with 2 pixels of
    // track around it; its left edge sits at 20.5 when checked and 4.5 when not.
    const double diametro = pista.height() - 4;
    const double x = isChecked() ? pista.right() - 2 - diametro : pista.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, pista.top() + 2, diametro, diametro));
}

}  // namespace quelva
