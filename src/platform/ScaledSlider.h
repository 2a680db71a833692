#pragma once

#include <QSlider>
#include <QString>

namespace platform {

// A slider whose whole steps stand for values of another scale (millimetres for metres, quarters
// of a point): step n is origin + n / stepsPerUnit. The window shows that value beside it as
// text(); a screen reader is given the same value, not the step: the accessible value, its bounds
// and its text are in the shown scale, and its increment is that of the shown decimals, since a
// reader writes the value with as many decimals as the increment has.
class ScaledSlider : public QSlider {
    Q_OBJECT
public:
    struct Scale {
        double origin = 0;
        double stepsPerUnit = 1;
        int decimals = 0;  // as the value is shown
        QString unit;      // after the number, as in "0.020 m"
    };

    ScaledSlider(const Scale& scale, QWidget* parent = nullptr);

    const Scale& scale() const { return scale_; }
    double valueAt(int step) const { return scale_.origin + step / scale_.stepsPerUnit; }
    double scaledValue() const { return valueAt(value()); }
    // Moves to the step nearest `value`, within the range.
    void setScaledValue(double value);
    // The value as the window shows it.
    QString text() const;

private:
    Scale scale_;
};

}  // namespace platform
