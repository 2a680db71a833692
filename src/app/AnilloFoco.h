#pragma once

#include <QObject>

class QWidget;

namespace quelva {

// The control with the keyboard focus in the active window shows a ring in the accent colour
// where its own painting shows nothing: a slider, spin box or combo box (Fusion marks one only
// after the Tab key, not when it was pressed), and a button whose own style sheet replaced the
// native look, focus frame included (the sidebar's symbol and flat buttons). Installed once on
// the application.
class AnilloFoco : public QObject {
    Q_OBJECT
public:
    explicit AnilloFoco(QObject* parent = nullptr);

    // Whether `control`, focused in the active window, gets the ring.
    static bool llevaAnillo(const QWidget& control);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool pintando_ = false;  // a control paints itself under its ring
};

}  // namespace quelva
