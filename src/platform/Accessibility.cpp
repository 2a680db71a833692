/*
 * Answers a request for the value interface with itself and the Value text with the subclass's
 * valueText; everything else goes to QAccessibleWidget.
 */
#include "platform/Accessibility.h"

namespace platform {

void* AccessibleSlider::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleSlider::text(QAccessible::Text t) const
{
    return t == QAccessible::Value ? valueText() : QAccessibleWidget::text(t);
}

}  // namespace platform
