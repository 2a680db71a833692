// A File command run from a tool window shows its dialogs on the main window; when the last of
// them closes, the tool window the user was in is in front and active again.

#include "app/QUELVAApp.h"

#include "main_window/ContentView.h"
#include "support/Activar.h"
#include "support/CajaEnVentana.h"
#include "support/Esperar.h"
#include "support/VentanasHerramientas.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quelva;

namespace {

// What the user does with each dialog the command shows, in turn.
using Respuesta = std::function<void(QWidget& dialogo)>;

void cancelar(QWidget& dialogo)
{
    QTest::keyClick(&dialogo, Qt::Key_Escape);
}

QWidget* dialogoEnPantalla()
{
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() ? w : nullptr;
}

// Runs `caso` until `ventana` holds the keyboard at its end; false when another window of this
// program keeps it (until the hang guard). The suites share a display and a window of another
// one may take the keyboard at any moment: when no window of this program has it, the case runs
// again.
bool terminaActiva(QWidget& ventana, const std::function<void()>& caso)
{
    const QDeadlineTimer guarda(testsupport::kLimiteCuelgue);
    while (!guarda.hasExpired()) {
        caso();
        while (!QTest::qWaitForWindowActive(&ventana, 1000) && QApplication::activeWindow() && !guarda.hasExpired()) {
        }
        if (QApplication::activeWindow() == &ventana)
            return true;
    }
    return false;
}

}  // namespace

TEST(VueltaAHerramienta, TheToolWindowComesBackInFrontWhenTheMainWindowsDialogCloses)
{
    QUELVAApp app;
    QMainWindow& principal = *app.ventanaPrincipal();
    ContentView& v = *app.contentView();
    testsupport::agregarCaja(v, "IfcWall/Muro", {0, 0, 0}, {2, 1, 3});
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal, testsupport::kLimiteCuelgue));
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());

    const struct {
        const char* nombre;
        QKeySequence teclas;
        std::vector<Respuesta> respuestas;
    } comandos[] = {
        {"abrir IFC, cancelado", QKeySequence(Qt::CTRL | Qt::Key_O), {cancelar}},
        {"guardar proyecto sin archivo, cancelado", QKeySequence(Qt::CTRL | Qt::Key_S), {cancelar}},
        {"abrir proyecto, cancelado", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), {cancelar}},
        {"exportar paquete, cancelado", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), {cancelar}},
        // The panel, then the alert that tells how the export went, once the archive is written.
        {"exportar paquete y cerrar el aviso",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         {[&](QWidget& dialogo) {
              auto* panel = qobject_cast<QFileDialog*>(&dialogo);
              ASSERT_NE(panel, nullptr);
              panel->selectFile(carpeta.filePath(QStringLiteral("paquete.quelvapkg")));
              static_cast<QDialog*>(panel)->accept();  // "Guardar"
          },
          cancelar}},
    };
    for (const auto& w : testsupport::ventanasHerramientas()) {
        QWidget* ventana = w.abrir(v);
        ASSERT_NE(ventana, nullptr) << w.nombre;
        ACTIVAR_VENTANA_O_SALTAR(*ventana);
        for (const auto& c : comandos) {
            SCOPED_TRACE(std::string(w.nombre) + " / " + c.nombre);
            EXPECT_TRUE(terminaActiva(*ventana, [&] {
                ASSERT_TRUE(testsupport::activarVentana(*ventana));
                QTest::keySequence(ventana, c.teclas);
                for (const Respuesta& responder : c.respuestas) {
                    QWidget* dialogo = nullptr;
                    ESPERAR_QUE((dialogo = dialogoEnPantalla()) != nullptr);
                    EXPECT_EQ(dialogo->parentWidget() ? dialogo->parentWidget()->window() : nullptr, &principal);
                    QPointer<QWidget> respondido(dialogo);
                    responder(*dialogo);
                    // Gone, not only hidden: the command opens no second panel while one is alive.
                    ESPERAR_QUE(!respondido);
                }
            }));
            EXPECT_EQ(dialogoEnPantalla(), nullptr);
        }
        ventana->close();
    }
}

TEST(VueltaAHerramienta, ADialogAskedForFromTheMainWindowLeavesItInFront)
{
    QUELVAApp app;
    QMainWindow& principal = *app.ventanaPrincipal();
    ContentView& v = *app.contentView();
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal, testsupport::kLimiteCuelgue));
    v.abrirVentanaTimeLiner();
    QWidget* timeline = v.timeline.timeLinerWindows.back().data();
    ACTIVAR_VENTANA_O_SALTAR(*timeline);

    // The user goes back to the main window and asks there.
    EXPECT_TRUE(terminaActiva(principal, [&] {
        ASSERT_TRUE(testsupport::activarVentana(principal));
        QTest::mouseClick(&principal, Qt::LeftButton, {}, QPoint(principal.width() / 2, principal.height() - 5));
        QTest::keySequence(&principal, QKeySequence(Qt::CTRL | Qt::Key_O));
        QWidget* dialogo = nullptr;
        ESPERAR_QUE((dialogo = dialogoEnPantalla()) != nullptr);
        QPointer<QWidget> cerrado(dialogo);
        cancelar(*dialogo);
        ESPERAR_QUE(!cerrado);
    }));
    // Nothing brings the timeline forward afterwards.
    testsupport::entregarEventos();
    EXPECT_EQ(QApplication::activeWindow(), &principal);
}
