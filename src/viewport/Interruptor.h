#pragma once

#include <QAbstractButton>

namespace quelva {

// An on/off switch: a pill with a sliding knob, checkable. It shows no text, so it is made with
// the name a screen reader says for it; it shows when it has the keyboard focus.
class Interruptor : public QAbstractButton {
    Q_OBJECT

public:
    explicit Interruptor(const QString& nombre, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quelva
