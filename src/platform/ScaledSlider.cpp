#include "platform/ScaledSlider.h"

#include "platform/NumberFormat.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

class AccessibleScaledSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleScaledSlider(ScaledSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? slider()->text() : QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return slider()->scaledValue(); }
    void setCurrentValue(const QVariant& value) override { slider()->setScaledValue(value.toDouble()); }
    QVariant maximumValue() const override { return slider()->valueAt(slider()->maximum()); }
    QVariant minimumValue() const override { return slider()->valueAt(slider()->minimum()); }
    QVariant minimumStepSize() const override { return std::pow(10.0, -slider()->scale().decimals); }

private:
    ScaledSlider* slider() const { return static_cast<ScaledSlider*>(widget()); }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* slider = qobject_cast<ScaledSlider*>(object))
        return new AccessibleScaledSlider(slider);
    return nullptr;
}

}  // namespace

ScaledSlider::ScaledSlider(const Scale& scale, QWidget* parent) : QSlider(Qt::Horizontal, parent), scale_(scale)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void ScaledSlider::setScaledValue(double value)
{
    const double step = std::round((value - scale_.origin) * scale_.stepsPerUnit);
    setValue(int(std::clamp(step, double(minimum()), double(maximum()))));
}

QString ScaledSlider::text() const
{
    return QString::fromStdString(fixedText(scaledValue(), scale_.decimals)) + scale_.unit;
}

}  // namespace platform
