#pragma once

#include <QMainWindow>
#include <QObject>

#include <memory>

namespace quelva {

class ContentView;
class AtajosDeMenu;
class AnilloFoco;
class RuedaSoloConFoco;
class VueltaAHerramienta;

// The application object: the one main window with its menu commands.
class QUELVAApp : public QObject {
    Q_OBJECT
public:
    explicit QUELVAApp(QObject* parent = nullptr);
    ~QUELVAApp() override;

    QMainWindow* ventanaPrincipal() const { return ventana_.get(); }
    ContentView* contentView() const { return contentView_; }

    // Opens the road map of the bundle with the default application; does
    // nothing when the resource is missing.
    static void abrirRoadMap();

    // "Salir": asks about unsaved changes, then closes every window.
    void salir();

protected:
    // Closing the main window is "Salir": the same question, and the tool and report windows go too.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void construirMenus();
    // Closes every window without asking again: the question was answered.
    void cerrarTodas();

    std::unique_ptr<QMainWindow> ventana_;
    ContentView* contentView_ = nullptr;  // owned by the window
    bool cerrandoTodas_ = false;
    bool cerradasTodas_ = false;  // set once every window was told to close
    RuedaSoloConFoco* rueda_ = nullptr;  // children; installed on the application
    AnilloFoco* anillo_ = nullptr;
    AtajosDeMenu* atajos_ = nullptr;
    VueltaAHerramienta* vuelta_ = nullptr;
};

}  // namespace quelva
