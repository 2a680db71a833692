#include "app/RuedaSoloConFoco.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace quelva {

namespace {

bool esControlDeValor(const QWidget* w)
{
    return (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w))
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
}

// The value control a widget is part of: the widget itself or the one it belongs to (a spin box's
// line edit). A pane on the way means the widget is in the pane, not in a control.
QWidget* controlBajo(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (esControlDeValor(w))
            return w;
        if (qobject_cast<QAbstractScrollArea*>(w))
            return nullptr;
    }
    return nullptr;
}

// The nearest scrolling pane whose content holds the control.
QAbstractScrollArea* panelDe(QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* panel = qobject_cast<QAbstractScrollArea*>(w->parentWidget()); panel && panel->viewport() == w)
            return panel;
    return nullptr;
}

bool sobre(const QWidget& control, QPointF global)
{
    return control.isVisible() && control.rect().contains(control.mapFromGlobal(global).toPoint());
}

bool enVentanaEmergente(const QWidget* w)
{
    return w->window()->windowType() == Qt::Popup;
}

// A card rebuilt from the state puts a new control where the old one was and hands it the focus:
// for the user it is the same control.
bool mismoControl(const QWidget* viejo, const QWidget* nuevo)
{
    return viejo && nuevo && viejo->metaObject() == nuevo->metaObject() && !viejo->objectName().isEmpty()
           && viejo->objectName() == nuevo->objectName() && viejo->window() == nuevo->window();
}

// A ring in the accent colour just inside the control's edge. Fusion marks a focused slider or
// combo box only after the Tab key: one pressed with the pointer would show nothing.
void pintarFoco(QWidget& control)
{
    QPainter p(&control);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(control.palette().color(QPalette::Active, QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(control.rect()).adjusted(1, 1, -1, -1), 4, 4);
}

}  // namespace

RuedaSoloConFoco::RuedaSoloConFoco(QObject* parent) : QObject(parent) {}

void RuedaSoloConFoco::recibeFoco(QWidget* control, Qt::FocusReason razon)
{
    switch (razon) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        porTeclado_ = control;
        break;
    case Qt::MouseFocusReason:
        porTeclado_ = nullptr;
        break;
    case Qt::OtherFocusReason:
        if (mismoControl(saliente_, control)) {
            if (porTeclado_ == saliente_)
                porTeclado_ = control;
            if (porPuntero_ == saliente_)
                porPuntero_ = control;
        }
        break;
    default:  // the window or a popup gave it back: it is what it was
        break;
    }
}

bool RuedaSoloConFoco::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto->isWindowType()) {
        // Every move of the pointer reaches a window, a popup's included: one off the control
        // ends the aim.
        switch (evento->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            if (porPuntero_ && !sobre(*porPuntero_, static_cast<QMouseEvent*>(evento)->globalPosition()))
                porPuntero_ = nullptr;
            break;
        default:
            break;
        }
        return false;
    }
    if (!objeto->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(objeto);
    switch (evento->type()) {
    case QEvent::Paint:
        // What can take the wheel shows that it has the focus: drawn over its own painting.
        if (!pintando_ && w->hasFocus() && w->isActiveWindow() && esControlDeValor(w) && panelDe(w)) {
            pintando_ = true;
            QApplication::sendEvent(w, evento);
            pintando_ = false;
            pintarFoco(*w);
            return true;
        }
        return false;
    case QEvent::Polish:
        // Spin and combo boxes take focus from the wheel itself: they would always count as focused.
        if (esControlDeValor(w) && w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        return false;
    case QEvent::FocusOut:
        if (QWidget* control = controlBajo(w))
            saliente_ = control;
        return false;
    case QEvent::FocusIn:
        if (QWidget* control = controlBajo(w))
            recibeFoco(control, static_cast<QFocusEvent*>(evento)->reason());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press in a popup (a combo box's list) is still part of using its control.
        if (!enVentanaEmergente(w))
            porPuntero_ = controlBajo(w);
        return false;
    case QEvent::Leave:
        // Off the window too. Not when the control is being replaced (hidden) or covered by its
        // own popup: the pointer is still where it was.
        if (w == porPuntero_ && w->isVisible() && !QApplication::activePopupWidget())
            porPuntero_ = nullptr;
        return false;
    case QEvent::Wheel:
        break;
    default:
        return false;
    }

    QWidget* control = controlBajo(w);
    if (!control || control == porPuntero_ || (control == porTeclado_ && control->hasFocus()))
        return false;
    QAbstractScrollArea* panel = panelDe(control);
    if (!panel)
        return false;
    // The pane scrolls as if the control were not there.
    const auto* rueda = static_cast<QWheelEvent*>(evento);
    QWidget* vista = panel->viewport();
    QWheelEvent paraPanel(vista->mapFromGlobal(rueda->globalPosition()), rueda->globalPosition(), rueda->pixelDelta(),
                          rueda->angleDelta(), rueda->buttons(), rueda->modifiers(), rueda->phase(),
                          rueda->inverted(), rueda->source(), rueda->pointingDevice());
    paraPanel.setTimestamp(rueda->timestamp());
    QApplication::sendEvent(vista, &paraPanel);
    evento->accept();
    return true;
}

}  // namespace quelva
