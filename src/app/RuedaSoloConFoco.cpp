#include "app/RuedaSoloConFoco.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace quelva {

bool esControlDeValor(const QWidget* w)
{
    return (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w))
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
}

namespace {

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
        // A press in a popup's own list (a combo box's) is still part of using its control; one
        // on a control in a popup aims at it.
        if (QWidget* control = controlBajo(w); control || !enVentanaEmergente(w))
            porPuntero_ = control;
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
    // Passed on as if the control were not there: to the pane it scrolls through, or to whatever
    // else under it takes the wheel, or to nothing. A window's wheel goes up the parents while
    // the event comes back ignored.
    evento->ignore();
    return true;
}

}  // namespace quelva
