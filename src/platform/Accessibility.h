#pragma once

// Accessible objects of the widgets this program paints itself.

#include <QAccessibleWidget>

namespace platform {

// Installs `factory` the first time any widget asks. A widget whose accessible object is its own
// asks before anything asks for that object: an object made first, by Qt's default, is kept.
template <QAccessible::InterfaceFactory factory>
void installAccessibleFactory()
{
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

// A control a screen reader finds as a slider: its value, bounds and increment (the value
// interface, from the subclass) and the value's text as the window shows it.
class AccessibleSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSlider(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;

protected:
    virtual QString valueText() const = 0;
};

}  // namespace platform
