#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quelva {

// Inside a scrolling pane, a slider, spin box or combo box takes the mouse wheel only when the
// user plainly aimed at it: it took the keyboard focus from the keyboard (Tab, a shortcut), or the
// pointer has stayed on it since it was last pressed. Otherwise the wheel scrolls the pane: a
// control dragged a while ago, left with the focus, must not take over a later pass of the wheel
// over a long column. Such a control shows that it has the focus. Installed once on the
// application.
class RuedaSoloConFoco : public QObject {
    Q_OBJECT
public:
    explicit RuedaSoloConFoco(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void recibeFoco(QWidget* control, Qt::FocusReason razon);

    QPointer<QWidget> porTeclado_;  // focused from the keyboard
    QPointer<QWidget> porPuntero_;  // pressed, and the pointer has not left it since
    QPointer<QWidget> saliente_;    // the control that last lost the focus
    bool pintando_ = false;          // a control paints itself under its focus ring
};

}  // namespace quelva
