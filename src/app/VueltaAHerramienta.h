#pragma once

#include <QObject>
#include <QPointer>

class QMainWindow;
class QWidget;

namespace quelva {

// The main window's sheets and alerts belong to it, but the user may have asked for them from a
// tool window (a File command from the timeline, the take-off, a 2D plan or a report): when such
// a dialog closes, the tool window the user was working in comes back in front and active, not
// the main window underneath. Installed once on the application.
class VueltaAHerramienta : public QObject {
    Q_OBJECT
public:
    explicit VueltaAHerramienta(QMainWindow& principal, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool esHerramienta(const QWidget* ventana) const;
    bool hojaDePrincipal(const QWidget* ventana) const;
    bool principalRetenida() const;

    QMainWindow& principal_;
    QPointer<QWidget> herramienta_;  // the tool window in use; none while the user works in the main one
};

}  // namespace quelva
