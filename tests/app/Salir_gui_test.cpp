// Quitting with unsaved work asks first, whether by "Salir" (Ctrl+Q) or by closing the window;
// nothing changed, nothing is asked. Closing the main window quits as "Salir" does: the tool and
// report windows close with it and the event loop ends.

#include "app/QUELVAApp.h"

#include "app/AboutView.h"
#include "comments/ControladorComentarios.h"
#include "comparison/ResultadoTRELM.h"
#include "main_window/ContentView.h"
#include "project/GestorProyecto.h"
#include "support/CajaEnVentana.h"
#include "support/Esperar.h"
#include "support/VentanasHerramientas.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using quelva::ContentView;
using quelva::QUELVAApp;

namespace {

// Searches every menu of the menu bar for an action whose text is exactly "Salir". Callers trigger
// the result without checking it, so that text must stay as it is.
QAction* accionSalir(QMainWindow* ventana)
{
    for (QAction* m : ventana->menuBar()->actions())
        if (m->menu())
            for (QAction* a : m->menu()->actions())
                if (a->text() == "Salir")
                    return a;
    return nullptr;
}

// The three ways each case closes the main window. Each one must reach the same question about
// unsaved work.
enum class Cierre {
    salir,           // the "Salir" command (Ctrl+Q)
    cerrar,          // QWidget::close
    gestorVentanas,  // the close event the window manager sends to the window
};

// Returns what the close returned; "Salir" returns nothing and counts as refused.
bool cerrar(QMainWindow* ventana, Cierre como)
{
    // The "Salir" action gives nothing back to its caller. Reporting false makes it line up with a
    // close that the question has held off, which is what the cases with unsaved work expect.
    switch (como) {
    case Cierre::salir:
        accionSalir(ventana)->trigger();
        return false;
    case Cierre::cerrar:
        return ventana->close();
    // Sent to the window handle rather than the widget, which is the route a window manager's
    // close request takes. The event's accepted flag afterwards tells whether the window let
    // itself close.
    case Cierre::gestorVentanas: {
        QCloseEvent cierre;
        QCoreApplication::sendEvent(ventana->windowHandle(), &cierre);
        return cierre.isAccepted();
    }
    }
    // Reached only by a value outside the three enumerators.
    return false;
}

// A QPointer goes null when its widget is deleted. So a window destroyed on close counts as gone,
// just like one that is only hidden.
bool abierta(const QPointer<QWidget>& ventana)
{
    return ventana && ventana->isVisible();
}

// Matches the save question by its exact text on the content view's active dialog. Any other
// dialog gives nullptr, which is what the waits below rely on.
QMessageBox* pregunta(const QUELVAApp& app)
{
    auto* alerta = qobject_cast<QMessageBox*>(app.contentView()->dialogoActivo());
    return alerta && alerta->text() == "¿Guardar los cambios del proyecto?" ? alerta : nullptr;
}

bool esperar(const std::function<bool()>& condicion)
{
    return testsupport::esperarQue(condicion);
}

QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    // An unreadable or missing file gives an empty array, so a case that never saved finds no
    // comment text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Salir : public ::testing::Test {
protected:
    // The test runner's own event loop must outlive the window.
    void SetUp() override { QApplication::setQuitOnLastWindowClosed(false); }
    // Puts back the default so suites run afterwards see the usual quit behaviour.
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }
};

TEST_F(Salir, UnsavedWorkIsAskedAboutAndEachAnswerDoesWhatItSays)
{
    struct Caso {
        const char* titulo;
        Cierre como;
        const char* boton;
        // Whether the main window ends up hidden after the answer.
        bool cierra;
        // Whether the project file ends up holding the comment's text.
        bool guarda;
    };
    const Caso casos[] = {
        {"menu, cancelar", Cierre::salir, "botonCancelar", false, false},
        {"menu, no guardar", Cierre::salir, "botonNoGuardar", true, false},
        {"menu, guardar", Cierre::salir, "botonGuardar", true, true},
        {"ventana, cancelar", Cierre::cerrar, "botonCancelar", false, false},
        {"ventana, no guardar", Cierre::cerrar, "botonNoGuardar", true, false},
        {"ventana, guardar", Cierre::cerrar, "botonGuardar", true, true},
        {"gestor de ventanas, cancelar", Cierre::gestorVentanas, "botonCancelar", false, false},
        {"gestor de ventanas, no guardar", Cierre::gestorVentanas, "botonNoGuardar", true, false},
        {"gestor de ventanas, guardar", Cierre::gestorVentanas, "botonGuardar", true, true},
    };
    // Each case gets its own application and temporary folder, so a file saved or a window closed
    // in one case cannot leak into the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        QTemporaryDir dir;
        const QString ruta = dir.filePath("obra.json");
        QUELVAApp app;
        QMainWindow* ventana = app.ventanaPrincipal();
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
        // The URL gives "Guardar" somewhere to write. The added comment is the unsaved change, and
        // its description is the text looked for in the file afterwards.
        app.contentView()->gestor()->establecerURL(ruta);
        app.contentView()->markup.comentarios.resize(1);
        app.contentView()->markup.comentarios[0].descripcion = "Falta una puerta";
        // The report window shows whether the other windows close along with the main window, and
        // only when the close goes ahead.
        app.contentView()->mostrarReporteAnalisis(quelva::AnalisisInterferencias{});
        const QPointer<QWidget> reporte = app.contentView()->ventanas.reportWindows.back();
        ASSERT_TRUE(abierta(reporte));

        // With unsaved work, no way of closing finishes at once. The question is shown without
        // blocking, and the close completes only after the answer.
        EXPECT_FALSE(cerrar(ventana, c.como));
        ASSERT_TRUE(ventana->isVisible());
        QMessageBox* alerta = pregunta(app);
        ASSERT_NE(alerta, nullptr);
        // The buttons are found by object name. The waits below give the answer's effect time to
        // arrive.
        QTest::mouseClick(alerta->findChild<QPushButton*>(c.boton), Qt::LeftButton);
        if (c.cierra) {
            ASSERT_TRUE(esperar([&] { return !ventana->isVisible(); }));
        } else {
            ASSERT_TRUE(esperar([&] { return pregunta(app) == nullptr; }));
            EXPECT_TRUE(ventana->isVisible());
        }
        // The report closes exactly when the main window does; cancelling leaves both open.
        EXPECT_EQ(abierta(reporte), !c.cierra);
        EXPECT_EQ(leer(ruta).contains("Falta una puerta"), c.guarda);
    }
}

TEST_F(Salir, AFailedSaveKeepsTheWindowAndNothingChangedAsksNothing)
{
    QTemporaryDir dir;
    QUELVAApp app;
    QMainWindow* ventana = app.ventanaPrincipal();
    ventana->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
    // A folder that is gone: the save fails, its alert shows, the window stays.
    app.contentView()->gestor()->establecerURL(dir.filePath("borrada/obra.json"));
    app.contentView()->markup.comentarios.resize(1);
    accionSalir(ventana)->trigger();
    ASSERT_NE(pregunta(app), nullptr);
    QTest::mouseClick(pregunta(app)->findChild<QPushButton*>("botonGuardar"), Qt::LeftButton);
    // The failure surfaces through the federation error state, whose message starts with the
    // prefix checked next.
    ASSERT_TRUE(esperar([&] { return app.contentView()->federacion.showError; }));
    EXPECT_TRUE(app.contentView()->federacion.errorMessage->startsWith("Error al guardar: "));
    EXPECT_TRUE(ventana->isVisible());
    // Dismisses the error alert and waits for it to go. This way the final check on the active
    // dialog measures only the second close.
    app.contentView()->dialogoActivo()->reject();
    ASSERT_TRUE(esperar([&] { return app.contentView()->dialogoActivo() == nullptr; }));

    // Back to what was opened: quitting asks nothing.
    app.contentView()->markup.comentarios.clear();
    // With nothing changed, close returns true at once and shows no dialog.
    EXPECT_TRUE(ventana->close());
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(app.contentView()->dialogoActivo(), nullptr);
}

TEST_F(Salir, ClosingTheMainWindowEndsTheEventLoopWithEveryOtherWindowClosed)
{
    // The support list of tool windows, plus the about window and two reports that close() must
    // also take down.
    std::vector<testsupport::VentanaHerramienta> otras = testsupport::ventanasHerramientas();
    otras.push_back({"acerca de", [](ContentView&) -> QWidget* {
                         quelva::mostrarAcercaDe();
                         // The about window is found by its title among the top-level widgets,
                         // since mostrarAcercaDe gives nothing back.
                         for (QWidget* w : QApplication::topLevelWidgets())
                             if (w->windowTitle() == QString::fromUtf8(quelva::tituloAcercaDe))
                                 return w;
                         return nullptr;
                     }});
    otras.push_back({"reporte de comentarios", [](ContentView& v) -> QWidget* {
                         return v.controladorComentarios().abrirReporteComentarios();
                     }});
    otras.push_back({"reporte de la comparación", [](ContentView& v) -> QWidget* {
                         // An empty result is enough for the comparison report to open.
                         v.comparacion.resultadoTRELM = quelva::ResultadoTRELM{};
                         v.mostrarReporteTRELM();
                         return v.ventanas.reportWindows.back().data();
                     }});
    for (const Cierre como : {Cierre::cerrar, Cierre::gestorVentanas}) {
        for (const auto& otra : otras) {
            SCOPED_TRACE(std::string(otra.nombre) + (como == Cierre::cerrar ? ", close()" : ", gestor de ventanas"));
            QUELVAApp app;
            QMainWindow* ventana = app.ventanaPrincipal();
            ContentView& v = *app.contentView();
            testsupport::agregarCaja(v, "IfcWall/Muro", {0, 0, 0}, {2, 1, 3});
            ventana->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana));
            const QPointer<QWidget> otraVentana(otra.abrir(v));
            ASSERT_TRUE(abierta(otraVentana));
            // With unsaved work, the close would ask first and the loop would not end on its own.
            ASSERT_FALSE(v.hayCambiosSinGuardar());

            // The application's own loop, as the program runs it: it ends when the last window goes.
            QApplication::setQuitOnLastWindowClosed(true);
            QTimer guarda;
            guarda.setSingleShot(true);
            // Only a hang guard: a loop that does not end reports 1.
            QObject::connect(&guarda, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            guarda.start(testsupport::kLimiteCuelgue);
            bool cerro = false;
            // Queued so that the close runs inside the loop that exec starts. Ending the last
            // window there is what makes exec return 0.
            QMetaObject::invokeMethod(ventana, [&] { cerro = cerrar(ventana, como); }, Qt::QueuedConnection);
            // A return of 1 comes only from the guard's timeout.
            EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop went on after the main window closed";
            QApplication::setQuitOnLastWindowClosed(false);
            EXPECT_TRUE(cerro);
            EXPECT_FALSE(ventana->isVisible());
            // The other window must be hidden or deleted by the time the loop has ended.
            EXPECT_FALSE(abierta(otraVentana));
        }
    }
}

}  // namespace
