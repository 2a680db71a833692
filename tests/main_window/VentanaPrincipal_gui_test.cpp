// The main window end to end: link a real IFC file through the importer's completion, select an
// element in the 3D view, read it in the inspector, and unlink its model with the confirmation.

#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "main_window/bienvenida/PantallaBienvenida.h"
#include "main_window/dialogos/HojaNuevaEspecialidad.h"
#include "main_window/inspector/ColumnaInspector.h"
#include "platform/Resources.h"
#include "render/SceneView.h"
#include "support/Buscar.h"
#include "support/Capturas.h"
#include "support/Esperar.h"
#include "platform/Queues.h"
#include "support/Fixtures.h"
#include "timeline/HojasTimeLiner.h"
#include "timeline/detector/ui/DetectorAWPView.h"
#include "timeline/editor/ui/EditorPaqueteView.h"
#include "timeline/ui/TimeLinerView.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quelva;
using testsupport::alertaVisible;
using testsupport::hijoVisible;

namespace {

// Builds a map from each visible inspector row's "etiqueta" property to its "valor" property. Rows
// hidden inside the inspector column are skipped, so only what the user can read is compared. If
// two visible rows share a label, the one found later wins. The map is empty until rows are built,
// which is why the tests poll on it.
std::map<QString, QString> filasInspector(const ContentView& v)
{
    std::map<QString, QString> filas;
    for (QWidget* fila : v.columnaInspector()->findChildren<QWidget*>("fila"))
        if (fila->isVisibleTo(v.columnaInspector()))
            filas[fila->property("etiqueta").toString()] = fila->property("valor").toString();
    return filas;
}

}  // namespace

// A single window runs the whole cycle, and each step waits for the state the previous one leaves,
// so none acts on a half-finished load, camera or alert.
TEST(VentanaPrincipal, LinksSelectsInspectsAndUnlinksAModel)
{
    // Resource lookup points at the test bundle before the window exists.
    platform::Resources::setBundleDir(testsupport::bundleDir());
    ContentView v;
    v.resize(1440, 900);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));

    // Nothing loaded: the welcome screen covers the 3D view.
    EXPECT_TRUE(v.columnaViewport()->bienvenida()->isVisible());

    v.seleccionarArchivoIFC({testsupport::fixturePath("federation/modelo_arq.ifc")});
    // The overlay is checked right after the call, while the link is still processing, and its
    // text names the discipline the file went to.
    EXPECT_TRUE(v.columnaViewport()->overlayProcesando()->isVisible());
    EXPECT_EQ(v.columnaViewport()->textoProcesando(), "Procesando Arquitectura...");
    // Both conditions are needed. Models can be present while processing is still flagged, and the
    // later checks need the final state.
    ESPERAR_QUE(v.hayModelosCargados() && !v.federacion.isProcessing);
    // On failure the message prints the stored error, or an empty string when there is none.
    ASSERT_FALSE(v.federacion.showError) << v.federacion.errorMessage.value_or("").toStdString();
    EXPECT_FALSE(v.columnaViewport()->overlayProcesando()->isVisible());
    ESPERAR_QUE(!v.columnaViewport()->bienvenida()->isVisible());  // after its fade
    EXPECT_EQ(v.federacion.fileName, "modelo_arq.ifc");

    // Let the camera frame the model (the fit starts 0.15 s after insertion), then click the south wall's outer face.
    render::SceneView* vista3D = v.columnaViewport()->vista3D();
    // Waits until no delayed main-queue task is left (the camera fit is one) and the camera has
    // stopped animating. A click before that would be projected against a camera still moving.
    ESPERAR_QUE(platform::MainQueue::delayedPending() == 0 && !vista3D->isAnimatingCamera());
    // A click selects what the frame shown shows: the wall as itself, not yet a box.
    const scene::NodePtr muro = vista3D->scene()->rootNode()->childNamed("Muro-Sur", true);
    ASSERT_TRUE(muro);
    ESPERAR_QUE(vista3D->showsNode(*muro) && !vista3D->isMoving());
    // The inspector rows below give the wall a centre at X 2, Y 0.10, Z 1.50 and a size of W 4, H
    // 3, D 0.20. That puts its faces at y 0 and y 0.2 and its height from z 0 to 3. So (2, 0, 1.5)
    // is the middle of the y = 0 face.
    const scene::Vec3 punto = vista3D->projectPoint({2.0, 0.0, 1.5});
    // The projected point is truncated to whole pixels for the click.
    QTest::mouseClick(vista3D, Qt::LeftButton, Qt::NoModifier, QPoint(int(punto.x), int(punto.y)));
    // ASSERT rather than EXPECT, because the next lines dereference the selected node.
    ASSERT_TRUE(v.seleccion.nodoSeleccionado);
    EXPECT_EQ(v.seleccion.nombreSeleccionado, "Muro-Sur");
    const scene::Material& material = *v.seleccion.nodoSeleccionado->geometry->firstMaterial();
    // The selection is shown as a yellow emission (1, 0.85, 0, 1) on the geometry's first
    // material.
    EXPECT_EQ(material.emission.contents, scene::Contents(scene::Color{1.0, 0.85, 0.0, 1.0}));

    // Freshly built rows are shown by the next turn of the event loop.
    ESPERAR_QUE(!filasInspector(v).empty());
    // One snapshot of the rows. at() throws for a missing label, which fails the test.
    const auto filas = filasInspector(v);
    EXPECT_EQ(filas.at("Tipo IFC"), "Elemento");
    EXPECT_EQ(filas.at("Nombre"), "Muro-Sur");
    EXPECT_EQ(filas.at("Especialidad"), "Arquitectura");
    EXPECT_EQ(filas.at("Dimensiones (m)"), "W:4.00 H:3.00 D:0.20");  // a 3 m high wall
    EXPECT_EQ(filas.at(QString::fromUtf8("Posición (m)")), "X:2.00 Y:0.10 Z:1.50");
    // 2.4000 is W × H × D = 4 × 3 × 0.2, shown with four decimals.
    EXPECT_EQ(filas.at(QString::fromUtf8("Vol. aprox. (m³)")), "2.4000");
    // Properties read from the file appear as rows next to the computed ones, including the raw
    // "__tipoIFC" key.
    EXPECT_EQ(filas.at("__tipoIFC"), "IFCWALL");
    // ".T." is the IFC file encoding of true, shown as it is stored.
    EXPECT_EQ(filas.at(QString::fromUtf8("Pset_WallCommon \u203A IsExternal")), ".T.");
    testsupport::guardarCaptura(v, "ventana_seleccion");

    // Deleting the model asks first; "Eliminar" removes it and the welcome screen returns.
    auto* quitar = hijoVisible<QToolButton>(v, "botonEliminarModelo");
    ASSERT_TRUE(quitar);
    // The click alone must not remove anything. It only raises the confirmation checked below.
    QTest::mouseClick(quitar, Qt::LeftButton);
    QMessageBox* alerta = nullptr;
    ESPERAR_QUE((alerta = alertaVisible()) != nullptr);
    EXPECT_EQ(alerta->windowTitle(), "Eliminar modelo");
    EXPECT_EQ(alerta->text(),
              QString::fromUtf8("¿Eliminar \"modelo_arq.ifc\" de la escena? Esta acción no se puede deshacer."));
    // While the alert is up the model is still loaded.
    EXPECT_TRUE(v.hayModelosCargados());
    // The button is found by its object name, not its caption.
    QTest::mouseClick(alerta->findChild<QPushButton*>("botonConfirmar"), Qt::LeftButton);
    ESPERAR_QUE(!v.hayModelosCargados());
    // Once confirmed, the pending-removal field is cleared, and the discipline's model list and
    // its IFC properties are both gone.
    EXPECT_FALSE(v.modelosVinculados.modeloPendienteEliminar);
    EXPECT_TRUE(v.federacion.especialidades.at("ARQ").modelos.empty());
    EXPECT_FALSE(v.federacion.propiedadesIFC.count("ARQ"));
    ESPERAR_QUE(v.columnaViewport()->bienvenida()->isVisible());
}

// Three elements, each picked by projecting a point inside it. The GlobalId must stand in for the
// missing name in both the selection and the inspector.
TEST(VentanaPrincipal, ElementsWithABlankOrNoNameShowTheirPropertiesWhenClicked)
{
    platform::Resources::setBundleDir(testsupport::bundleDir());
    ContentView v;
    v.resize(1440, 900);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    v.seleccionarArchivoIFC({testsupport::fixturePath("federation/sin_nombre.ifc")});
    ESPERAR_QUE(v.hayModelosCargados() && !v.federacion.isProcessing);
    ASSERT_FALSE(v.federacion.showError) << v.federacion.errorMessage.value_or("").toStdString();
    render::SceneView* vista3D = v.columnaViewport()->vista3D();
    // The same wait as in the first test, so projections use the framed camera.
    ESPERAR_QUE(platform::MainQueue::delayedPending() == 0 && !vista3D->isAnimatingCamera());

    // Name ' ', '' and unset: each element is known by its GlobalId, in the scene and in the table.
    const struct {
        double x;
        const char* globalId;
        const char* mueble;
    } casos[] = {
        {0.5, "1Blanco0000000000000001", "Mesa"},
        {3.5, "1Vacio00000000000000002", "Silla"},
        {6.5, "1SinNombre000000000003", "Estante"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.globalId);
        // Only x changes between cases to hit a different element; y and z stay at 0.5.
        const scene::Vec3 punto = vista3D->projectPoint({c.x, 0.5, 0.5});
        QTest::mouseClick(vista3D, Qt::LeftButton, Qt::NoModifier, QPoint(int(punto.x), int(punto.y)));
        ASSERT_TRUE(v.seleccion.nodoSeleccionado);
        EXPECT_EQ(v.seleccion.nombreSeleccionado, c.globalId);
        // Polls until the Name row shows this case's id, since rows from the previous click may
        // still be showing. count() is checked first so at() cannot throw while the row is
        // missing.
        ESPERAR_QUE(filasInspector(v).count("Nombre") && filasInspector(v).at("Nombre") == c.globalId);
        const auto filas = filasInspector(v);
        EXPECT_EQ(filas.at("__tipoIFC"), "IFCFURNISHINGELEMENT");
        EXPECT_EQ(filas.at(QString::fromUtf8("Pset_Mobiliario \u203A Mueble")), c.mueble);
    }
}

// The pending index is set directly and a refresh raises the alert from that state, with no button
// involved.
TEST(VentanaPrincipal, CancellingAConfirmationChangesNothingButThePendingField)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    // Two entries, and only the first is named. Index 0 is the one offered for deletion first.
    v.clashes.historialAnalisis.resize(2);
    v.clashes.historialAnalisis[0].nombre = "Primero";
    v.clashes.analisisPendienteEliminar = 0;
    v.refrescar();
    QMessageBox* alerta = nullptr;
    ESPERAR_QUE((alerta = alertaVisible()) != nullptr);
    EXPECT_EQ(alerta->windowTitle(), QString::fromUtf8("Eliminar análisis"));
    EXPECT_EQ(alerta->text(), QString::fromUtf8("¿Eliminar \"Primero\"? Esta acción no se puede deshacer."));
    // Cancelling still clears the pending field, but the history keeps both entries.
    QTest::mouseClick(alerta->findChild<QPushButton*>("botonCancelar"), Qt::LeftButton);
    ESPERAR_QUE(!v.clashes.analisisPendienteEliminar);
    EXPECT_EQ(v.clashes.historialAnalisis.size(), 2u);

    // This time the unnamed second entry is pending. Confirming removes index 1 and leaves
    // "Primero" at index 0.
    v.clashes.analisisPendienteEliminar = 1;
    v.refrescar();
    ESPERAR_QUE((alerta = alertaVisible()) != nullptr);
    QTest::mouseClick(alerta->findChild<QPushButton*>("botonConfirmar"), Qt::LeftButton);
    ESPERAR_QUE(!v.clashes.analisisPendienteEliminar);
    ASSERT_EQ(v.clashes.historialAnalisis.size(), 1u);
    EXPECT_EQ(v.clashes.historialAnalisis[0].nombre, "Primero");
}

TEST(VentanaPrincipal, NewDisciplineSheetResetsItsFieldsAndAddsTheDerivedKey)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    // A leftover name from before. The sheet must open with an empty field regardless.
    v.disciplinas.nuevaEspNombre = "resto de antes";
    auto* boton = hijoVisible<QPushButton>(v, "botonNuevaEspecialidad");
    ASSERT_TRUE(boton);
    QTest::mouseClick(boton, Qt::LeftButton);
    HojaNuevaEspecialidad* hoja = nullptr;
    ESPERAR_QUE((hoja = v.findChild<HojaNuevaEspecialidad*>()) != nullptr && hoja->isVisible());
    EXPECT_EQ(hoja->campoNombre()->text(), "");
    // The icon field opens with "folder", and Add is disabled while the name is empty.
    EXPECT_EQ(hoja->campoIcono()->text(), "folder");
    EXPECT_FALSE(hoja->botonAgregar()->isEnabled());
    testsupport::guardarCaptura(*hoja, "hoja_nueva_especialidad");

    QTest::keyClicks(hoja->campoNombre(), "  Arquitectura ");
    EXPECT_TRUE(hoja->botonAgregar()->isEnabled());
    QTest::mouseClick(hoja->botonAgregar(), Qt::LeftButton);
    ESPERAR_QUE(!v.disciplinas.mostrarNuevaEsp);
    EXPECT_EQ(v.federacion.ordenEspecialidades.back(), "ARQ1");
    EXPECT_EQ(v.federacion.especialidades.at("ARQ1").nombre, "Arquitectura");
    EXPECT_EQ(v.federacion.especialidades.at("ARQ1").icono, "folder");
    // The discipline's block is found by an object name built from its key.
    ESPERAR_QUE(hijoVisible<QWidget>(v, "bloque_ARQ1") != nullptr);
}

TEST(VentanaPrincipal, QuantityTakeOffWithNothingLoadedReportsIt)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    v.abrirQTO();
    QMessageBox* alerta = nullptr;
    ESPERAR_QUE((alerta = alertaVisible()) != nullptr);
    EXPECT_EQ(alerta->windowTitle(), "Error");
    EXPECT_EQ(alerta->text(),
              QString::fromUtf8("No hay elementos cargados para cuantificar. Vincula al menos un archivo IFC."));
    // With nothing loaded, no report window is opened; only the error alert appears.
    EXPECT_TRUE(v.ventanas.reportWindows.isEmpty());
    QTest::mouseClick(alerta->findChild<QPushButton*>("botonCancelar"), Qt::LeftButton);
    // Dismissing the alert clears the window's error flag.
    ESPERAR_QUE(!v.federacion.showError);
}

TEST(VentanaPrincipal, ErrorAlertShowsTheLatestErrorWhileItIsUp)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    v.informarError("Primer fallo");
    QMessageBox* alerta = nullptr;
    ESPERAR_QUE((alerta = alertaVisible()) != nullptr);
    EXPECT_EQ(alerta->text(), "Primer fallo");
    // A second run fails while the alert is up: the alert tells the error it will dismiss.
    v.informarError("Segundo fallo");
    EXPECT_EQ(alertaVisible(), alerta);
    EXPECT_EQ(alerta->text(), "Segundo fallo");
    QTest::mouseClick(alerta->findChild<QPushButton*>("botonCancelar"), Qt::LeftButton);
    ESPERAR_QUE(!v.federacion.showError);
    // Dismissing clears both the flag and the stored message.
    EXPECT_FALSE(v.federacion.errorMessage);
}

TEST(VentanaPrincipal, AModelLinkedWhileTheTimelineIsOpenReachesItsDetectorAndEditor)
{
    platform::Resources::setBundleDir(testsupport::bundleDir());
    // Both registrations happen before the window exists, so the timeline can open the detector
    // and editor.
    registrarDetectorAWP();
    registrarEditorPaquete();
    // The destructor resets the registry on every exit from the test, including the early returns
    // of a failed ASSERT.
    struct Quitar {
        ~Quitar() { hojasTimeLiner() = {}; }  // other tests expect an empty registry
    } quitar;
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    v.abrirVentanaTimeLiner();
    // value(0) gives a null pointer when the list is empty, so the ASSERT below catches a timeline
    // that did not open.
    auto* ventana = qobject_cast<TimeLinerView*>(v.timeline.timeLinerWindows.value(0).data());
    ASSERT_TRUE(ventana);

    // The model is linked after the timeline window is already open. That ordering is what the
    // test checks.
    v.seleccionarArchivoIFC({testsupport::fixturePath("timeline/modelo_awp.ifc")});
    ESPERAR_QUE(v.hayModelosCargados() && !v.federacion.isProcessing);
    ASSERT_FALSE(v.federacion.showError) << v.federacion.errorMessage.value_or("").toStdString();

    ventana->controlador().abrirDetector();
    DetectorAWPView* detector = nullptr;
    ESPERAR_QUE((detector = ventana->findChild<DetectorAWPView*>()) != nullptr);
    detector->controlador().detectar();
    ESPERAR_QUE(!detector->controlador().detectando());
    // The linked file yields one detected package, "CWP-MUROS", with two elements.
    ASSERT_EQ(detector->controlador().resultados().size(), 1u);
    EXPECT_EQ(detector->controlador().resultados()[0].codigo, "CWP-MUROS");
    EXPECT_EQ(detector->controlador().resultados()[0].elementos.size(), 2);
    detector->reject();
    // Waits until the detector is gone, so the editor opened next is the only dialog inside the
    // window.
    ESPERAR_QUE(!ventana->findChild<DetectorAWPView*>());

    ventana->controlador().nuevoPaquete();
    EditorPaqueteView* editor = nullptr;
    ESPERAR_QUE((editor = ventana->findChild<EditorPaqueteView*>()) != nullptr);
    QWidget* sinModelos = editor->findChild<QWidget*>("sinModelos");
    ASSERT_TRUE(sinModelos);
    // The "sinModelos" notice is hidden relative to the editor when the editor sees at least one
    // linked model.
    EXPECT_FALSE(sinModelos->isVisibleTo(editor)) << "the editor lists the model linked after the window opened";
    editor->reject();
}
