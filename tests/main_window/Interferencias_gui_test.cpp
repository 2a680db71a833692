// The clash tools of the main window: the configuration sheet, the "Interferencias" card from the
// mouse, the keyboard and assistive tools, the focus flight, and a detection end to end with the
// real converter.

#include "clash/ControladorInterferencias.h"
#include "clash/DeteccionInterferencias.h"
#include "clash/GlobalIdsInterferencia.h"
#include "clash/Resaltado.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "main_window/interferencias/CabeceraAnalisis.h"
#include "main_window/interferencias/HojaConfigAnalisis.h"
#include "main_window/interferencias/PanelInterferencias.h"
#include "platform/Resources.h"
#include "render/SceneView.h"
#include "scene/Primitives.h"
#include "scene/Projection.h"
#include "support/Activar.h"
#include "support/Buscar.h"
#include "support/Capturas.h"
#include "support/Esperar.h"
#include "support/Fixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quelva;
using testsupport::alertaVisible;
using testsupport::hijoVisible;

namespace {

// Root nodes for the given disciplines, as linking gives them.
void conRaices(ContentView& v, std::initializer_list<const char*> claves)
{
    // modificarEspecialidades hands the discipline table to the lambda; each key gets a fresh,
    // empty root node, which is enough for the card to count that discipline as having a model.
    v.modificarEspecialidades([&](auto& tabla) {
        for (const char* k : claves)
            tabla[k].nodoRaiz = scene::Node::make();
    });
    // The change is made straight on the state, so the window is refreshed for the card's buttons
    // and the sheet's pairs to follow it.
    v.refrescar();
}

// Asks the clash controller for a new analysis and waits for its configuration sheet to exist and
// be shown; it returns nullptr if the sheet never appears, which callers assert against.
HojaConfigAnalisis* abrirHoja(ContentView& v)
{
    v.controladorInterferencias().prepararAnalisis();
    HojaConfigAnalisis* hoja = nullptr;
    testsupport::esperarQue([&] { return (hoja = v.findChild<HojaConfigAnalisis*>()) && hoja->isVisible(); });
    return hoja;
}

// A clash between two unit boxes from ARQ and EST with the given status; the viewpoint is what the
// focus flight aims at, and radio changes the camera's clipping planes (see
// RowClickFocusesTheClash).
Interferencia clash(const char* a, const char* b, EstadoClash estado)
{
    Interferencia i;
    i.nodoA = scene::Node::make(scene::makeBox(1, 1, 1));
    i.nodoB = scene::Node::make(scene::makeBox(1, 1, 1));
    i.nombreA = a;
    i.nombreB = b;
    i.especialidadA = "ARQ";
    i.especialidadB = "EST";
    i.viewpointTarget = {0.75, 0.75, 0.75};
    i.viewpointPos = {2.55, 1.83, 2.55};
    i.radio = 1.0;
    i.estado = estado;
    return i;
}

// Named analysis dated now, with tolerance 0.02, which the headers show as "tol: 0.020 m".
AnalisisInterferencias analisis(const char* nombre, std::vector<Interferencia> lista)
{
    AnalisisInterferencias a;
    a.nombre = nombre;
    a.tolerancia = 0.02;
    a.fecha = QDateTime::currentDateTime();
    a.interferencias = std::move(lista);
    return a;
}

// The camera outside both elements' boxes, and B's box (its centre and the part of it within the
// overlap) in the view.
bool fueraYConBEnPantalla(const render::SceneView& vista, const Interferencia& i)
{
    // World-space boxes of both elements and the camera's position, compared below with inclusive
    // bounds.
    const scene::Box a = cajaMundo(*i.nodoA), b = cajaMundo(*i.nodoB);
    const scene::Vec3 p = vista.pointOfView()->position;
    auto dentro = [&p](const scene::Box& c) {
        return p.x >= c.min.x && p.x <= c.max.x && p.y >= c.min.y && p.y <= c.max.y && p.z >= c.min.z && p.z <= c.max.z;
    };
    // Projects B's centre through the view's camera and size; on screen means x and y within the
    // widget and a depth strictly between 0 and 1.
    const scene::Viewpoint vp{vista.pointOfView().get(), QSizeF(vista.width(), vista.height())};
    const scene::Vec3 s = scene::projectPoint(vp, b.center());
    const bool enPantalla = s.x >= 0 && s.x <= vista.width() && s.y >= 0 && s.y <= vista.height() && s.z > 0 && s.z < 1;
    // Each condition is expected on its own so a failure names the one that broke, while the
    // combined result lets the caller's check fail as well.
    EXPECT_FALSE(dentro(a));
    EXPECT_FALSE(dentro(b));
    EXPECT_TRUE(enPantalla) << s.x << " " << s.y << " " << s.z;
    return !dentro(a) && !dentro(b) && enPantalla;
}

// The window on show, with this history of analyses.
bool conHistorial(ContentView& v, std::vector<AnalisisInterferencias> historial)
{
    // A fixed size gives the sidebar and rows the same layout in every run; the history replaces
    // any earlier one and the refresh rebuilds the card from it before waiting for the window.
    v.resize(1200, 900);
    v.show();
    v.clashes.historialAnalisis = std::move(historial);
    v.refrescar();
    // False if the window is not exposed within kLimiteCuelgue.
    return QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue);
}

// The header of the first analysis on show.
CabeceraAnalisis* cabecera(ContentView& v)
{
    return hijoVisible<CabeceraAnalisis>(v, "cabeceraAnalisis");
}

}  // namespace

// With three disciplines: the sheet's defaults, the slider's bounds, when Iniciar is enabled, the
// pair buttons, and what cancelling keeps.
TEST(HojaConfigAnalisis, EnablingSliderAndPairButtons)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    conRaices(v, {"ARQ", "EST", "MEP"});
    HojaConfigAnalisis* hoja = abrirHoja(v);
    ASSERT_TRUE(hoja);
    EXPECT_EQ(hoja->width(), 420);
    EXPECT_TRUE(hoja->campoNombre()->text().startsWith(QString::fromUtf8("Análisis ")));
    // A new sheet starts from the 0.02 m tolerance, shown with three decimals.
    EXPECT_EQ(hoja->etiquetaTolerancia()->text(), "0.020 m");
    // Three disciplines give three pairs: ARQ–EST, ARQ–MEP and EST–MEP.
    ASSERT_EQ(hoja->casillasPares().size(), 3u);
    EXPECT_EQ(hoja->casillasPares()[0]->text(), QString::fromUtf8("Arquitectura  ↔  Estructura"));
    EXPECT_TRUE(hoja->botonIniciar()->isEnabled());

    // The slider stops at its bounds; the label follows with three decimals.
    hoja->deslizadorTolerancia()->setValue(0);
    // Value 0 stores the lower bound 0.001 m and value 1000 the upper bound 0.15 m, compared
    // exactly; the model and the label agree in both cases.
    EXPECT_EQ(v.clashes.toleranciaAnalisis, 0.001);
    EXPECT_EQ(hoja->etiquetaTolerancia()->text(), "0.001 m");
    hoja->deslizadorTolerancia()->setValue(1000);
    EXPECT_EQ(v.clashes.toleranciaAnalisis, 0.15);
    EXPECT_EQ(hoja->etiquetaTolerancia()->text(), "0.150 m");

    // A blank name or no pair disables the start; "Todos" brings every pair back.
    const struct { const char* nombre; bool ninguno; bool habilitado; } casos[] = {
        {"   \t", false, false}, {"  Con espacios", false, true}, {"Nombre", true, false}, {"", false, false}};
    for (const auto& c : casos) {
        QTest::mouseClick(hoja->botonTodos(), Qt::LeftButton);
        if (c.ninguno)
            QTest::mouseClick(hoja->botonNinguno(), Qt::LeftButton);
        hoja->campoNombre()->setText(QString::fromUtf8(c.nombre));
        EXPECT_EQ(hoja->botonIniciar()->isEnabled(), c.habilitado) << c.nombre;
    }
    // Ninguno must empty the model's paresActivos, not only uncheck every box.
    QTest::mouseClick(hoja->botonNinguno(), Qt::LeftButton);
    EXPECT_TRUE(v.clashes.paresActivos.empty());
    for (QCheckBox* c : hoja->casillasPares())
        EXPECT_FALSE(c->isChecked());
    // The second box is the ARQ–MEP pair, stored as the key "ARQ|MEP".
    hoja->casillasPares()[1]->setChecked(true);
    EXPECT_EQ(v.clashes.paresActivos, std::set<QString>{"ARQ|MEP"});
    QTest::mouseClick(hoja->botonTodos(), Qt::LeftButton);
    EXPECT_EQ(v.clashes.paresActivos.size(), 3u);

    // Cancelling keeps what was edited.
    hoja->casillaExcluir()->setChecked(false);
    // Cancel destroys the sheet and clears mostrarConfigAnalisis, but the exclusion and the 0.15 m
    // tolerance stay as edited and no detection starts.
    QTest::mouseClick(hoja->botonCancelar(), Qt::LeftButton);
    ESPERAR_QUE(!v.findChild<HojaConfigAnalisis*>());
    EXPECT_FALSE(v.clashes.mostrarConfigAnalisis);
    EXPECT_FALSE(v.clashes.excluirResueltos);
    EXPECT_EQ(v.clashes.toleranciaAnalisis, 0.15);
    EXPECT_FALSE(v.clashes.detectando);
}

TEST(HojaConfigAnalisis, OneDisciplineHasNoPairBlockAndCannotStart)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    conRaices(v, {"ARQ"});
    HojaConfigAnalisis* hoja = abrirHoja(v);
    ASSERT_TRUE(hoja);
    EXPECT_TRUE(hoja->casillasPares().empty());
    EXPECT_EQ(hoja->botonTodos(), nullptr);
    EXPECT_FALSE(hoja->botonIniciar()->isEnabled());
    hoja->reject();
}

// The proposed name is not empty, yet after typing the field holds only the typed text: the first
// keystrokes go to the name field and replace the proposal.
TEST(HojaConfigAnalisis, WhatTheUserTypesOnOpeningReplacesTheProposedName)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    conRaices(v, {"ARQ", "EST"});
    HojaConfigAnalisis* hoja = abrirHoja(v);
    ASSERT_TRUE(hoja);
    ASSERT_FALSE(hoja->campoNombre()->text().isEmpty());
    // Keys go to the active window, so the sheet is activated before the focus is read.
    ASSERT_TRUE(testsupport::activarVentana(*hoja));
    // Typed where the focus is, as the user does, without clicking anything first.
    QWidget* foco = QApplication::focusWidget();
    ASSERT_EQ(foco, hoja->campoNombre());
    QTest::keyClicks(foco, QStringLiteral("Teclado 1"));
    EXPECT_EQ(hoja->campoNombre()->text(), "Teclado 1");
    // The model's nombreAnalisis follows the field as it is typed.
    EXPECT_EQ(v.clashes.nombreAnalisis, "Teclado 1");
    hoja->reject();
}

TEST(TarjetaInterferencias, ButtonSpinnerHeadersStatusAndDelete)
{
    ContentView v;
    v.resize(1200, 900);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));

    // Fewer than two disciplines with models: disabled.
    QPushButton* nueva = nullptr;
    // The button is looked up again after each change because a refresh may rebuild the card's
    // widgets.
    ESPERAR_QUE((nueva = hijoVisible<QPushButton>(v, "nuevaDeteccion")) != nullptr);
    EXPECT_FALSE(nueva->isEnabled());
    conRaices(v, {"ARQ"});
    ESPERAR_QUE((nueva = hijoVisible<QPushButton>(v, "nuevaDeteccion")) != nullptr);
    EXPECT_FALSE(nueva->isEnabled());
    // conRaices adds EST to the ARQ already in the table, giving the two disciplines the button
    // needs.
    conRaices(v, {"EST"});
    ESPERAR_QUE((nueva = hijoVisible<QPushButton>(v, "nuevaDeteccion")) && nueva->isEnabled());

    // During a run the spinner replaces the button.
    v.clashes.detectando = true;
    v.refrescar();
    ESPERAR_QUE(hijoVisible<QWidget>(v, "analizando") != nullptr);
    EXPECT_EQ(hijoVisible<QPushButton>(v, "nuevaDeteccion"), nullptr);
    v.clashes.detectando = false;

    // Two analyses: 3 open, 2 in review, 1 resolved; and one without clashes.
    v.clashes.historialAnalisis.push_back(analisis(
        "Primero", {clash("Muro", "Viga", EstadoClash::abierto), clash("Losa", "Pilar", EstadoClash::abierto),
                    clash("Muro", "Ducto", EstadoClash::abierto), clash("A", "B", EstadoClash::enRevision),
                    clash("C", "D", EstadoClash::enRevision), clash("E", "F", EstadoClash::resuelto)}));
    v.clashes.historialAnalisis.push_back(analisis("Vacío", {}));
    // Only the first analysis is expanded, so exactly one rows widget is visible.
    const QUuid primero = v.clashes.historialAnalisis[0].id;
    v.clashes.analisisExpandidos = {primero};
    v.refrescar();
    ESPERAR_QUE(hijoVisible<FilasInterferencias>(v, "filasInterferencias") != nullptr);
    ASSERT_TRUE(cabecera(v));
    // The header counts only open and resolved clashes; the two in review appear in neither count
    // nor in the shown texts.
    EXPECT_EQ(cabecera(v)->abiertos(), 3);
    EXPECT_EQ(cabecera(v)->resueltos(), 1);
    EXPECT_EQ(cabecera(v)->textosMostrados(), (QStringList{"Primero", "3", "1", "tol: 0.020 m"}));
    FilasInterferencias* filas = hijoVisible<FilasInterferencias>(v, "filasInterferencias");
    EXPECT_EQ(filas->cantidad(), 6);
    EXPECT_EQ(filas->ayudaFila(0), QString::fromUtf8("Abierto — clic derecho para cambiar estado"));

    // A status from the row's menu: counts follow; the current one changes nothing.
    QMenu menu;
    // Fills the menu as row 0's right click would: a title, then the four statuses; separators are
    // skipped when collecting the texts.
    filas->llenarMenu(menu, 0);
    QStringList textos;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            textos << a->text();
    EXPECT_EQ(textos, (QStringList{"Cambiar estado", "Abierto", QString::fromUtf8("En revisión"), "Aprobado", "Resuelto"}));
    // Actions are found by the object name "estado_" plus the status; marking row 0 resolved moves
    // one clash over, so open goes 3 → 2 and resolved 1 → 2.
    menu.findChild<QAction*>("estado_Resuelto")->trigger();
    ESPERAR_QUE(cabecera(v) && cabecera(v)->abiertos() == 2);
    EXPECT_EQ(cabecera(v)->resueltos(), 2);
    EXPECT_EQ(v.clashes.historialAnalisis[0].interferencias[0].estado, EstadoClash::resuelto);

    // Delete asks first; confirming removes exactly that analysis.
    const size_t antes = v.clashes.historialAnalisis.size();
    QToolButton* borrar = hijoVisible<QToolButton>(v, "eliminarAnalisis");
    ASSERT_TRUE(borrar);
    QTest::mouseClick(borrar, Qt::LeftButton);
    QMessageBox* alerta = nullptr;
    ESPERAR_QUE((alerta = alertaVisible()) != nullptr);
    EXPECT_EQ(alerta->text(), QString::fromUtf8("¿Eliminar \"Primero\"? Esta acción no se puede deshacer."));
    EXPECT_EQ(v.clashes.historialAnalisis.size(), antes);
    QTest::mouseClick(alerta->findChild<QPushButton*>("botonConfirmar"), Qt::LeftButton);
    // analisisPendienteEliminar holds the analysis awaiting confirmation and is cleared once the
    // confirmation is handled.
    ESPERAR_QUE(!v.clashes.analisisPendienteEliminar);
    ASSERT_EQ(v.clashes.historialAnalisis.size(), 1u);
    EXPECT_EQ(v.clashes.historialAnalisis[0].nombre, QString::fromUtf8("Vacío"));
    // The empty analysis is collapsed: a header with only the tolerance.
    ESPERAR_QUE(cabecera(v) && cabecera(v)->nombre() == QString::fromUtf8("Vacío"));
    // With no clashes the header shows no counts, only the name and tolerance, and Vacío has no
    // rows widget since it is not in analisisExpandidos.
    EXPECT_EQ(cabecera(v)->textosMostrados(), (QStringList{QString::fromUtf8("Vacío"), "tol: 0.020 m"}));
    EXPECT_EQ(hijoVisible<FilasInterferencias>(v, "filasInterferencias"), nullptr);
}

TEST(TarjetaInterferencias, ActionsOnAGoneRecordChangeNothing)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    v.clashes.historialAnalisis.push_back(analisis("Uno", {clash("Muro", "Viga", EstadoClash::abierto)}));
    // A copy of the history supplies real ids, which the calls below pair with random ones.
    const auto copia = v.clashes.historialAnalisis;
    ControladorInterferencias& c = v.controladorInterferencias();
    // A real clash id under an unknown analysis is refused and returns false.
    EXPECT_FALSE(c.cambiarEstadoInterferencia(QUuid::createUuid(), copia[0].interferencias[0].id, EstadoClash::resuelto));
    // Deleting an unknown analysis removes nothing, and focusing an unknown clash in a real
    // analysis highlights nothing.
    c.eliminarAnalisis(QUuid::createUuid());
    c.enfocarInterferencia(copia[0].id, QUuid::createUuid());
    ASSERT_EQ(v.clashes.historialAnalisis.size(), 1u);
    EXPECT_EQ(v.clashes.historialAnalisis[0].interferencias[0].estado, EstadoClash::abierto);
    EXPECT_TRUE(v.clashes.nodosDestacadosHistorial.empty());
}

TEST(TarjetaInterferencias, RowClickFocusesTheClash)
{
    ContentView v;
    v.resize(1200, 900);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    v.clashes.historialAnalisis.push_back(analisis("Uno", {clash("Muro", "Viga", EstadoClash::abierto),
                                                           clash("Losa", "Pilar", EstadoClash::abierto)}));
    // A larger radius for the second clash, so the two flights can be told apart by the camera's
    // clipping planes.
    v.clashes.historialAnalisis[0].interferencias[1].radio = 20;
    v.clashes.analisisExpandidos = {v.clashes.historialAnalisis[0].id};
    v.refrescar();
    FilasInterferencias* filas = nullptr;
    ESPERAR_QUE((filas = hijoVisible<FilasInterferencias>(v, "filasInterferencias")) != nullptr);
    QTest::mouseClick(filas, Qt::LeftButton, Qt::NoModifier, filas->rectFila(0).center());
    const Interferencia& a = v.clashes.historialAnalisis[0].interferencias[0];
    // The highlight list holds the pair with A first, and A glows with the focused colour.
    ASSERT_EQ(v.clashes.nodosDestacadosHistorial.size(), 2u);
    EXPECT_EQ(v.clashes.nodosDestacadosHistorial[0], a.nodoA);
    EXPECT_EQ(a.nodoA->geometry->firstMaterial()->emission.contents, scene::Contents(kColorInterferenciaEnfocada));
    render::SceneView* vista = v.columnaViewport()->vista3D();
    // The click starts a camera flight; the checks wait for it to end.
    ESPERAR_QUE(!vista->isAnimatingCamera());
    const scene::NodePtr& camara = vista->pointOfView();
    // Outside the pair, B on screen, A (as large as B) see-through.
    EXPECT_TRUE(fueraYConBEnPantalla(*vista, a));
    // A, as large as B, would hide it, so A is made see-through while B stays opaque.
    EXPECT_DOUBLE_EQ(a.nodoA->opacity, kOpacidadElementoQueOculta);
    EXPECT_DOUBLE_EQ(a.nodoB->opacity, 1.0);
    // The far plane follows the clash's radius: 200 for radius 1 here, 4000 for radius 20 below,
    // where the near plane is 0.02.
    EXPECT_NEAR(camara->camera->zFar, 200, 1e-3);
    // The camera's up axis, turned into world space, points mostly along +Z.
    EXPECT_GT(camara->orientation.rotate({0, 1, 0}).z, 0.7);  // Z up

    // The second row: the first pair loses its focus glow (not in the current list: black) and
    // its A is opaque again.
    filas = hijoVisible<FilasInterferencias>(v, "filasInterferencias");
    QTest::mouseClick(filas, Qt::LeftButton, Qt::NoModifier, filas->rectFila(1).center());
    EXPECT_EQ(a.nodoA->geometry->firstMaterial()->emission.contents, scene::Contents(scene::Color::black()));
    EXPECT_DOUBLE_EQ(a.nodoA->opacity, 1.0);
    EXPECT_NEAR(camara->camera->zFar, 4000, 1e-3);
    EXPECT_NEAR(camara->camera->zNear, 0.02, 1e-6);
}

TEST(TarjetaInterferencias, DetectionEndToEndWithTheRealConverter)
{
    // Resources are looked up in the test's bundle folder, set before the window is built.
    platform::Resources::setBundleDir(testsupport::bundleDir());
    ContentView v;
    v.resize(1440, 900);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    const struct { const char* clave; const char* archivo; } vinculos[] = {
        {"ARQ", "clash/arq_interferencias.ifc"}, {"EST", "clash/est_interferencias.ifc"}};
    // Each fixture is linked as the user does it: choose the discipline, then the IFC file, and
    // wait until processing ends with a root node and no error.
    for (const auto& l : vinculos) {
        v.federacion.seleccionActual = l.clave;
        v.seleccionarArchivoIFC({testsupport::fixturePath(l.archivo)});
        ESPERAR_QUE(!v.federacion.isProcessing && v.federacion.especialidades.at(l.clave).nodoRaiz);
        ASSERT_FALSE(v.federacion.showError) << v.federacion.errorMessage.value_or("").toStdString();
    }
    QPushButton* nueva = nullptr;
    ESPERAR_QUE((nueva = hijoVisible<QPushButton>(v, "nuevaDeteccion")) && nueva->isEnabled());
    QTest::mouseClick(nueva, Qt::LeftButton);
    HojaConfigAnalisis* hoja = nullptr;
    ESPERAR_QUE((hoja = v.findChild<HojaConfigAnalisis*>()) && hoja->isVisible());
    hoja->campoNombre()->setText("Coordinación");
    QTest::mouseClick(hoja->botonIniciar(), Qt::LeftButton);
    // The run is over once the analysis is stored and detectando drops.
    ESPERAR_QUE(v.clashes.historialAnalisis.size() == 1 && !v.clashes.detectando);

    const AnalisisInterferencias& a = v.clashes.historialAnalisis[0];
    // The two fixtures clash in exactly one place, wall against beam, centred at (2.0, 0.1, 2.6).
    ASSERT_EQ(a.interferencias.size(), 1u);
    const Interferencia& i = a.interferencias[0];
    EXPECT_EQ(i.nombreA, "Muro-Sur");
    EXPECT_EQ(i.nombreB, "Viga-1");
    EXPECT_NEAR(i.viewpointTarget.x, 2.0, 1e-4);
    EXPECT_NEAR(i.viewpointTarget.y, 0.1, 1e-4);
    EXPECT_NEAR(i.viewpointTarget.z, 2.6, 1e-4);
    // A new analysis is expanded, and its elements carry the run's highlight colour rather than
    // the focused one.
    EXPECT_TRUE(v.clashes.analisisExpandidos.contains(a.id));
    EXPECT_EQ(i.nodoA->geometry->firstMaterial()->emission.contents, scene::Contents(colorResaltadoInterferencia()));
    // The federation knows both elements' GlobalIds, for the BCF topics.
    const auto ids = globalIdsDeAnalisis(a, v.federacion.globalIdsIFC);
    ASSERT_EQ(ids.count(i.id), 1u);
    EXPECT_EQ(ids.at(i.id).a, "1bNzHUq5P1YuqiAq7JxA07");
    EXPECT_EQ(ids.at(i.id).b, "1bNzHUq5P1YuqiAq7JxE07");

    FilasInterferencias* filas = nullptr;
    ESPERAR_QUE((filas = hijoVisible<FilasInterferencias>(v, "filasInterferencias")) != nullptr);
    render::SceneView* vista = v.columnaViewport()->vista3D();
    ESPERAR_QUE(!vista->isAnimatingCamera());
    // The click starts a camera flight at once; the checks wait for it to end.
    QTest::mouseClick(filas, Qt::LeftButton, Qt::NoModifier, filas->rectFila(0).center());
    EXPECT_TRUE(vista->isAnimatingCamera());
    ESPERAR_QUE(!vista->isAnimatingCamera());
    // Near the beam, outside it and the wall, the beam on screen and the wall see-through.
    EXPECT_TRUE(fueraYConBEnPantalla(*vista, i));
    // The flight ends nearer the target than the stored viewpoint position.
    EXPECT_LT(scene::length(vista->pointOfView()->position - i.viewpointTarget), scene::length(i.viewpointPos - i.viewpointTarget));
    EXPECT_DOUBLE_EQ(i.nodoA->opacity, kOpacidadElementoQueOculta);

    // A second analysis lands expanded below the first; its row focuses the same pair.
    v.controladorInterferencias().prepararAnalisis();
    ESPERAR_QUE((hoja = v.findChild<HojaConfigAnalisis*>()) && hoja->isVisible());
    hoja->campoNombre()->setText("Revisión 2");
    QTest::mouseClick(hoja->botonIniciar(), Qt::LeftButton);
    ESPERAR_QUE(v.clashes.historialAnalisis.size() == 2 && !v.clashes.detectando);
    // Both analyses now have rows widgets; the loop keeps the last visible one it finds.
    ESPERAR_QUE(v.findChildren<FilasInterferencias*>("filasInterferencias").size() >= 2);
    filas = nullptr;
    for (FilasInterferencias* f : v.findChildren<FilasInterferencias*>("filasInterferencias"))
        if (f->isVisible())
            filas = f;
    ASSERT_TRUE(filas);
    QTest::mouseClick(filas, Qt::LeftButton, Qt::NoModifier, filas->rectFila(0).center());
    ESPERAR_QUE(!vista->isAnimatingCamera());
    // Pending events are delivered so the capture shows the finished frame.
    testsupport::entregarEventos();
    testsupport::guardarCaptura(v, "interferencias_enfocada");
}

TEST(TarjetaInterferencias, AHeaderClickOpensAndClosesItsSectionAndALongNameIsCutWithItsHelp)
{
    ContentView v;
    v.resize(1200, 900);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    const QString largo = QStringLiteral("Coordinación de estructura con instalaciones del bloque norte, revisión 14");
    // Neither analysis is in analisisExpandidos, so no rows show at first.
    v.clashes.historialAnalisis.push_back(analisis("Uno", {clash("Muro", "Viga", EstadoClash::abierto)}));
    v.clashes.historialAnalisis.push_back(analisis(largo.toUtf8().constData(), {}));
    v.refrescar();
    ESPERAR_QUE(cabecera(v) != nullptr);
    EXPECT_EQ(hijoVisible<FilasInterferencias>(v, "filasInterferencias"), nullptr);

    // Two clicks on the first header: the first opens its section and the second closes it, with
    // analisisExpandidos following each.
    for (bool abierta : {true, false}) {
        SCOPED_TRACE(abierta);
        QTest::mouseClick(cabecera(v), Qt::LeftButton);
        ESPERAR_QUE((hijoVisible<FilasInterferencias>(v, "filasInterferencias") != nullptr) == abierta);
        EXPECT_EQ(v.clashes.analisisExpandidos.contains(v.clashes.historialAnalisis[0].id), abierta);
    }

    // The long name is cut to the sidebar's width and given whole as help; the short one is not.
    CabeceraAnalisis* segunda = nullptr;
    // The long-named header is found among all headers by its full name, since cabecera returns
    // the first one.
    for (CabeceraAnalisis* c : v.findChildren<CabeceraAnalisis*>("cabeceraAnalisis"))
        if (c->isVisible() && c->nombre() == largo)
            segunda = c;
    ASSERT_TRUE(segunda);
    // Cut: the name's rectangle is narrower than the full text needs in the header's font.
    EXPECT_LT(segunda->rectNombre().width(), QFontMetrics(segunda->font()).horizontalAdvance(largo));
    // Help over the name gives the whole name only when it was cut; the short "Uno" gets none.
    EXPECT_EQ(segunda->ayudaEn(segunda->rectNombre().center()), largo);
    EXPECT_EQ(cabecera(v)->ayudaEn(cabecera(v)->rectNombre().center()), QString());
    // The header's right edge, mapped into the sidebar, stays within the sidebar's width.
    EXPECT_LE(segunda->mapTo(v.sidebar(), QPoint(segunda->width(), 0)).x(), v.sidebar()->width());
}

TEST(TarjetaInterferencias, HeadersAndClashRowsAreReachedAndUsedFromTheKeyboard)
{
    ContentView v;
    ASSERT_TRUE(conHistorial(v, {analisis("Uno", {clash("Muro", "Viga", EstadoClash::abierto),
                                                  clash("Losa", "Pilar", EstadoClash::abierto)}),
                                 analisis("Dos", {})}));
    const QUuid uno = v.clashes.historialAnalisis[0].id;
    ESPERAR_QUE(cabecera(v) != nullptr);
    ACTIVAR_VENTANA_O_SALTAR(v);
    // Keys go where the window's focus is; other suites on the display may take the window's
    // activation whenever the event loop turns, so it is asked for again before each.
    const auto tecla = [&](Qt::Key k) {
        ASSERT_TRUE(testsupport::activarVentana(v));
        QTest::keyClick(v.focusWidget(), k);
    };

    // Tab reaches the first header from a control above the card.
    hijoVisible<QPushButton>(v, "botonQTO")->setFocus(Qt::TabFocusReason);
    // Up to 40 Tabs from the QTO button until a header has the focus; the limit ends the loop if
    // no header is ever reached.
    for (int i = 0; i < 40 && !qobject_cast<CabeceraAnalisis*>(v.focusWidget()); ++i)
        tecla(Qt::Key_Tab);
    auto* cab = qobject_cast<CabeceraAnalisis*>(v.focusWidget());
    ASSERT_TRUE(cab);
    EXPECT_EQ(cab->nombre(), "Uno");

    // Space opens it, and the keyboard stays on its header in the card's new content.
    tecla(Qt::Key_Space);
    ESPERAR_QUE(v.clashes.analisisExpandidos.contains(uno) &&
                hijoVisible<FilasInterferencias>(v, "filasInterferencias") != nullptr);
    testsupport::entregarEventos();
    cab = qobject_cast<CabeceraAnalisis*>(v.focusWidget());
    ASSERT_TRUE(cab && cab->isVisible());
    EXPECT_EQ(cab->nombre(), "Uno");

    // Tab walks its rows; Enter focuses the clash, as a click does.
    tecla(Qt::Key_Tab);
    auto* filas = qobject_cast<FilasInterferencias*>(v.focusWidget());
    ASSERT_TRUE(filas);
    EXPECT_EQ(filas->focusedItem(), 0);
    tecla(Qt::Key_Tab);
    EXPECT_EQ(filas->focusedItem(), 1);
    tecla(Qt::Key_Return);
    const Interferencia& segunda = v.clashes.historialAnalisis[0].interferencias[1];
    // Return focuses row 1's clash, so its A leads the highlight list.
    ASSERT_EQ(v.clashes.nodosDestacadosHistorial.size(), 2u);
    EXPECT_EQ(v.clashes.nodosDestacadosHistorial[0], segunda.nodoA);
    testsupport::entregarEventos();

    // The menu key opens the row's status menu; the status chosen there shows on the same row,
    // which keeps the keyboard.
    filas = qobject_cast<FilasInterferencias*>(v.focusWidget());
    ASSERT_TRUE(filas);
    ASSERT_EQ(filas->focusedItem(), 1);
    // The timer fires on each turn of the event loop and stops at the first popup menu it sees,
    // choosing Resuelto there, so the menu is answered even if the key press does not return until
    // the menu closes.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        vigia.stop();
        menu->setActiveAction(menu->findChild<QAction*>("estado_Resuelto"));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    vigia.start(0);
    tecla(Qt::Key_Menu);
    // Only row 1's status changes, and after the rebuild the rows widget keeps the focus on row 1.
    ESPERAR_QUE(v.clashes.historialAnalisis[0].interferencias[1].estado == EstadoClash::resuelto);
    testsupport::entregarEventos();
    filas = qobject_cast<FilasInterferencias*>(v.focusWidget());
    ASSERT_TRUE(filas && filas->isVisible());
    EXPECT_EQ(filas->focusedItem(), 1);
    EXPECT_EQ(v.clashes.historialAnalisis[0].interferencias[0].estado, EstadoClash::abierto);

    // Shift+Tab goes back up to the header; Enter closes the section.
    tecla(Qt::Key_Backtab);
    tecla(Qt::Key_Backtab);
    ASSERT_TRUE(qobject_cast<CabeceraAnalisis*>(v.focusWidget()));
    // Return on the header closes the section, as Space opened it.
    tecla(Qt::Key_Return);
    ESPERAR_QUE(!v.clashes.analisisExpandidos.contains(uno));
}

TEST(TarjetaInterferencias, HeadersAndClashRowsAreAccessibleButtons)
{
    ContentView v;
    ASSERT_TRUE(conHistorial(v, {analisis("Uno", {clash("Muro", "Viga", EstadoClash::abierto),
                                                  clash("Losa", "Pilar", EstadoClash::resuelto)})}));
    const QUuid uno = v.clashes.historialAnalisis[0].id;
    v.clashes.analisisExpandidos = {uno};
    v.refrescar();
    FilasInterferencias* filas = nullptr;
    ESPERAR_QUE((filas = hijoVisible<FilasInterferencias>(v, "filasInterferencias")) != nullptr);

    // The rows widget is one accessible list whose two children are the rows.
    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(filas);
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->role(), QAccessible::List);
    ASSERT_EQ(lista->childCount(), 2);
    const struct {
        QString nombre;
        QString descripcion;
    } filasEsperadas[] = {{QString::fromUtf8("Muro ↔ Viga"), "Abierto, ARQ / EST"},
                          {QString::fromUtf8("Losa ↔ Pilar"), "Resuelto, ARQ / EST"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* fila = lista->child(i);
        ASSERT_TRUE(fila);
        EXPECT_EQ(fila->role(), QAccessible::Button);
        EXPECT_EQ(fila->text(QAccessible::Name), filasEsperadas[i].nombre);
        EXPECT_EQ(fila->text(QAccessible::Description), filasEsperadas[i].descripcion);
        // Every row can take the focus, opens a menu, and offers press and show-menu actions;
        // indexOfChild maps each back to its index.
        EXPECT_TRUE(fila->state().focusable);
        EXPECT_TRUE(fila->state().hasPopup);
        EXPECT_EQ(fila->actionInterface()->actionNames(),
                  (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));
        EXPECT_EQ(lista->indexOfChild(fila), i);
    }
    // Pressed by an assistive tool, a row focuses its clash.
    lista->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(v.clashes.nodosDestacadosHistorial.size(), 2u);
    EXPECT_EQ(v.clashes.nodosDestacadosHistorial[0], v.clashes.historialAnalisis[0].interferencias[1].nodoA);

    // The header: one expandable button named after the analysis; pressed, it closes.
    testsupport::entregarEventos();
    // The header exposes a single child button that carries the name, the counts and the
    // tolerance, and reports its expanded state.
    QAccessibleInterface* grupo = QAccessible::queryAccessibleInterface(cabecera(v));
    ASSERT_TRUE(grupo);
    ASSERT_EQ(grupo->childCount(), 1);
    QAccessibleInterface* boton = grupo->child(0);
    EXPECT_EQ(boton->role(), QAccessible::Button);
    EXPECT_EQ(boton->text(QAccessible::Name), "Uno");
    EXPECT_EQ(boton->text(QAccessible::Description), "Abierto: 1, Resuelto: 1, tol: 0.020 m");
    EXPECT_TRUE(boton->state().expandable);
    EXPECT_TRUE(boton->state().expanded);
    // Pressing collapses the section; after events are delivered the header is queried again,
    // since the card may have been rebuilt.
    boton->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ESPERAR_QUE(!v.clashes.analisisExpandidos.contains(uno));
    testsupport::entregarEventos();
    boton = QAccessible::queryAccessibleInterface(cabecera(v))->child(0);
    EXPECT_TRUE(boton->state().collapsed);
}

TEST(TarjetaInterferencias, AfterARunFromTheKeyboardTheFocusIsOnTheNewHeaderAndTabGoesOnDownTheCard)
{
    ContentView v;
    ASSERT_TRUE(conHistorial(v, {analisis("Anterior", {})}));
    conRaices(v, {"ARQ", "EST"});
    ACTIVAR_VENTANA_O_SALTAR(v);
    QPushButton* nueva = hijoVisible<QPushButton>(v, "nuevaDeteccion");
    ASSERT_TRUE(nueva && nueva->isEnabled());

    // "Nueva detección" reached and pressed from the keyboard, the sheet started with Return.
    nueva->setFocus(Qt::TabFocusReason);
    QTest::keyClick(nueva, Qt::Key_Space);
    HojaConfigAnalisis* hoja = nullptr;
    ESPERAR_QUE((hoja = v.findChild<HojaConfigAnalisis*>()) && hoja->isVisible());
    hoja->campoNombre()->setText("Nueva");
    ASSERT_TRUE(testsupport::activarVentana(*hoja));
    // Return goes to the sheet's focused widget, or to the sheet itself if none has focus, and
    // starts the run.
    QTest::keyClick(hoja->focusWidget() ? hoja->focusWidget() : hoja, Qt::Key_Return);
    ESPERAR_QUE(v.clashes.historialAnalisis.size() == 2 && !v.clashes.detectando);
    testsupport::entregarEventos();

    // The new analysis's header took the button's place, and has the keyboard.
    auto* cab = qobject_cast<CabeceraAnalisis*>(v.focusWidget());
    ASSERT_TRUE(cab && cab->isVisible());
    EXPECT_EQ(cab->nombre(), "Nueva");
    // The next Tab goes on to what is under it on screen: its section found no clash, so the
    // section's "Ver Reporte".
    ASSERT_TRUE(testsupport::activarVentana(v));
    QTest::keyClick(v.focusWidget(), Qt::Key_Tab);
    QWidget* siguiente = v.focusWidget();
    ASSERT_TRUE(siguiente);
    EXPECT_EQ(siguiente->objectName(), "verReporte");
    // "verReporte" lies in the same section as the new header, under the header's parent widget.
    EXPECT_TRUE(cab->parentWidget()->isAncestorOf(siguiente));
}
