#include "app/VueltaAHerramienta.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace quelva {

VueltaAHerramienta::VueltaAHerramienta(QMainWindow& principal, QObject* parent)
    : QObject(parent), principal_(principal)
{
}

bool VueltaAHerramienta::esHerramienta(const QWidget* ventana) const
{
    return ventana != &principal_ && ventana->windowType() == Qt::Window;
}

bool VueltaAHerramienta::hojaDePrincipal(const QWidget* ventana) const
{
    return ventana->isWindow() && ventana->isModal() && ventana->parentWidget()
           && ventana->parentWidget()->window() == &principal_;
}

// One of the main window's sheets or alerts is still up (or the next one of a chain already is).
bool VueltaAHerramienta::principalRetenida() const
{
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && hojaDePrincipal(w))
            return true;
    return false;
}

bool VueltaAHerramienta::eventFilter(QObject* objeto, QEvent* evento)
{
    if (!objeto->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(objeto);
    switch (evento->type()) {
    case QEvent::WindowActivate:
        if (esHerramienta(w))
            herramienta_ = w;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        // Working in the main window itself: its dialogs stay with it.
        if (w->window() == &principal_)
            herramienta_ = nullptr;
        else if (esHerramienta(w->window()))
            herramienta_ = w->window();
        break;
    case QEvent::Hide:
        if (herramienta_ && hojaDePrincipal(w)) {
            // After the dialog's own closing, and any next dialog it opens at once, is done.
            QTimer::singleShot(0, this, [this, herramienta = herramienta_] {
                if (!herramienta || !herramienta->isVisible() || herramienta->isMinimized() || principalRetenida())
                    return;
                herramienta->raise();
                herramienta->activateWindow();
            });
        }
        break;
    default:
        break;
    }
    return false;
}

}  // namespace quelva
