#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quelva {

// A slider (not a scroll bar), spin box (date and time fields included) or combo box.
bool esControlDeValor(const QWidget* w);

// Anywhere in the application (a sidebar pane, a dialog, a tool window), a slider, spin box, combo
// box or date field takes the mouse wheel only when the user plainly aimed at it: it took the
// keyboard focus from the keyboard (Tab, a shortcut), or the pointer has stayed on it since it was
// last pressed. Otherwise the wheel goes on to what is under the control (the pane it scrolls
// through) or nowhere: a control dragged a while ago, or focused when its dialog opened, must not
// take over a passing wheel. Installed once on the application.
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
};

}  // namespace quelva
