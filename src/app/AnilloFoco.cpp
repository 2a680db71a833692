#include "app/AnilloFoco.h"

#include "app/RuedaSoloConFoco.h"
#include "platform/PaintedItems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPaintEvent>

namespace quelva {

namespace {

// Just inside the control's edge: a parent's layout may leave no room around it.
void pintarAnillo(QWidget& control)
{
    QPainter p(&control);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(platform::focusRingColor(control), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(control.rect()).adjusted(1, 1, -1, -1), 4, 4);
}

}  // namespace

AnilloFoco::AnilloFoco(QObject* parent) : QObject(parent) {}

bool AnilloFoco::llevaAnillo(const QWidget& control)
{
    if (esControlDeValor(&control))
        return true;
    return qobject_cast<const QAbstractButton*>(&control) && !control.styleSheet().isEmpty();
}

bool AnilloFoco::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::Paint || pintando_ || !objeto->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(objeto);
    if (!w->hasFocus() || !w->isActiveWindow() || !llevaAnillo(*w))
        return false;
    // Drawn over the control's own painting.
    pintando_ = true;
    // The re-sent event comes back through this filter; with pintando_ set it returns false at
    // once, so the control paints normally instead of recursing.
    QApplication::sendEvent(w, evento);
    pintando_ = false;
    pintarAnillo(*w);
    return true;
}

}  // namespace quelva
