/*
 * Gives ScaledSlider its rounding and its shown text, and registers an accessibility interface
 * that reports the slider in its shown scale. Value, bounds and text all pass through
 * scaledValue(), valueAt() and text(), so a screen reader and the window agree.
 */
#include "platform/ScaledSlider.h"

#include "platform/Accessibility.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

class AccessibleScaledSlider : public AccessibleSlider {
public:
    explicit AccessibleScaledSlider(ScaledSlider* slider) : AccessibleSlider(slider) {}

    QString valueText() const override { return slider()->text(); }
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
    installAccessibleFactory<factory>();
}

void ScaledSlider::setScaledValue(double value)
{
    // Example: origin 0, stepsPerUnit 1000 and value 0.0204 give round(20.4) = 20, so step 20,
    // shown as 0.020 with three decimals. A result outside the slider's range is clamped before
    // the int conversion.
    const double step = std::round((value - scale_.origin) * scale_.stepsPerUnit);
    setValue(int(std::clamp(step, double(minimum()), double(maximum()))));
}

QString ScaledSlider::text() const
{
    return QString::fromStdString(fixedText(scaledValue(), scale_.decimals)) + scale_.unit;
}

}  // namespace platform
