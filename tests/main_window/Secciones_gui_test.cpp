// The section card, the plane indicator with the hiding rule, and the 2D windows it opens.

#include "main_window/ContentView.h"
#include "scene/Primitives.h"
#include "sections/AlmacenesSeccion.h"
#include "sections/Ventana2D.h"
#include "sections/Vista2DController.h"
#include "sections/Vista2DNSView.h"
#include "support/Buscar.h"
#include "support/CajaEnVentana.h"
#include "support/Esperar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelva;
using testsupport::agregarCaja;
using testsupport::alertaVisible;
using testsupport::hijoVisible;

namespace {

// Returns the most recently opened 2D window, or null when none is open or the last entry no
// longer holds a Ventana2D.
Ventana2D* ultimaVentana(ContentView& v)
{
    if (v.secciones.vista2DWindows.isEmpty())
        return nullptr;
    // The list holds guarded pointers, so a window already destroyed gives null through data() and
    // then qobject_cast.
    return qobject_cast<Ventana2D*>(v.secciones.vista2DWindows.back().data());
}

}  // namespace

TEST(Secciones, SwitchOnWithNothingLoadedShowsTheIndicatorAtThePosition)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    auto* interruptor = hijoVisible<QAbstractButton>(v, "activarCorte");
    ASSERT_TRUE(interruptor);
    interruptor->click();
    EXPECT_TRUE(v.secciones.seccionActiva);
    // With no geometry loaded, the range falls back to -50..50 and the indicator sits at the
    // origin.
    EXPECT_EQ(v.secciones.seccionRangoMin, -50);
    EXPECT_EQ(v.secciones.seccionRangoMax, 50);
    ASSERT_TRUE(v.secciones.nodoPlanVisual);
    // The indicator is a child of the scene root, so removing it must also take it out of the
    // scene graph, as checked below.
    EXPECT_EQ(v.secciones.nodoPlanVisual->parent(), v.escena.scene->rootNode().get());
    EXPECT_EQ(v.secciones.nodoPlanVisual->position, (scene::Vec3{0, 0, 0}));
    // The position slider appears only after the card rebuilds, so it is waited for rather than
    // looked up at once.
    ESPERAR_QUE(hijoVisible<QSlider>(v, "sliderPosicion") != nullptr);

    // Off: the indicator goes.
    hijoVisible<QAbstractButton>(v, "activarCorte")->click();
    EXPECT_FALSE(v.secciones.nodoPlanVisual);
    // Both the stored pointer and the named node in the scene must be gone.
    EXPECT_EQ(v.escena.scene->rootNode()->childNamed("_QUELVA_PlanoSeccion", false), nullptr);
}

TEST(Secciones, AxisRangeClampingHidingAndTheSlider)
{
    ContentView v;
    auto cruza = agregarCaja(v, "Cruza", {0, 0, 2}, {1, 1, 4});
    auto encima = agregarCaja(v, "Encima", {0, 0, 3.5}, {1, 1, 6});
    auto toca = agregarCaja(v, "Toca", {0, 0, 3}, {1, 1, 5});
    // The position is set before switching on, so activation keeps 3.0 if it falls inside the
    // computed range.
    v.secciones.seccionPosicion = 3.0;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    v.activarSeccion(true);
    // The range is the boxes' Z extent 2..6 widened by 0.5 on each side: 1.5..6.5.
    EXPECT_DOUBLE_EQ(v.secciones.seccionRangoMin, 1.5);
    EXPECT_DOUBLE_EQ(v.secciones.seccionRangoMax, 6.5);
    EXPECT_FALSE(cruza->hidden);
    // Encima starts at Z 3.5, above the cut at 3.0, so it is hidden.
    EXPECT_TRUE(encima->hidden);
    // Toca starts exactly at the cut, and an element touching the plane stays visible.
    EXPECT_FALSE(toca->hidden);
    EXPECT_EQ(v.secciones.nodoPlanVisual->position, (scene::Vec3{0, 0, 3}));

    // Re-applying colours runs the hiding rule again.
    encima->hidden = false;
    v.aplicarColoresEspecialidades();
    EXPECT_TRUE(encima->hidden);

    // Another axis: range of that axis, position clamped into it, indicator moved.
    v.cambiarEjeSeccion(0);
    // On X the boxes span 0..1, so the range is -0.5..1.5, and the old position 3.0 is clamped to
    // its maximum 1.5.
    EXPECT_DOUBLE_EQ(v.secciones.seccionRangoMin, -0.5);
    EXPECT_DOUBLE_EQ(v.secciones.seccionRangoMax, 1.5);
    EXPECT_DOUBLE_EQ(v.secciones.seccionPosicion, 1.5);
    EXPECT_EQ(v.secciones.nodoPlanVisual->position, (scene::Vec3{1.5, 0, 0}));
    // At X 1.5 every box starts at or below the plane, so nothing is hidden any more.
    EXPECT_FALSE(encima->hidden);

    // The slider moves the plane in steps of 0.1 m: step -2 is -0.20 m.
    QSlider* slider = nullptr;
    ESPERAR_QUE((slider = hijoVisible<QSlider>(v, "sliderPosicion")) != nullptr);
    // Slider steps are tenths of a metre, so value -2 puts the plane at X -0.2, before every box's
    // start at 0, which hides Cruza.
    slider->setValue(-2);
    EXPECT_NEAR(v.secciones.seccionPosicion, -0.2, 1e-9);
    EXPECT_NEAR(v.secciones.nodoPlanVisual->position.x, -0.2, 1e-6);
    EXPECT_TRUE(cruza->hidden);
    EXPECT_EQ(hijoVisible<QLabel>(v, "valorPosicion")->text(), "-0.20 m");

    // Off: every element node is shown, a model switched off stays off.
    v.federacion.especialidades["ARQ"].nodoRaiz->children().front()->hidden = true;
    v.activarSeccion(false);
    EXPECT_FALSE(cruza->hidden);
    EXPECT_TRUE(v.federacion.especialidades["ARQ"].nodoRaiz->children().front()->hidden);
}

// A house whose range does not start on a tenth (foundations from -1.25 m: minimum -1.75): what
// the view shows after switching on, and after a step of the slider and back, is the cut at the
// value the card shows, and the slider's steps fall on round levels.
TEST(Secciones, TheCutShownIsTheValueTheCardShowsFromSwitchingOn)
{
    ContentView v;
    // The foundation's bottom at -1.25 makes the range minimum -1.75, which is not on a tenth.
    auto cimiento = agregarCaja(v, "Cimiento", {0, 0, -1.25}, {10, 0.3, 0});
    auto muroNivel1 = agregarCaja(v, "Muro nivel 1", {0, 0, 0}, {10, 0.3, 3.1});
    auto muroNivel2 = agregarCaja(v, "Muro nivel 2", {0, 0, 3.1}, {10, 0.3, 6});
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    hijoVisible<QAbstractButton>(v, "activarCorte")->click();

    QSlider* slider = nullptr;
    ESPERAR_QUE((slider = hijoVisible<QSlider>(v, "sliderPosicion")) != nullptr);
    QLabel* valor = hijoVisible<QLabel>(v, "valorPosicion");
    ASSERT_TRUE(valor);
    // Checks the card's text, the stored position, the indicator and, for each wall, that it is
    // hidden exactly when the cut is below its bottom.
    const auto cortaEn = [&](double z, const char* texto) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(valor->text(), QString::fromUtf8(texto));
        EXPECT_NEAR(v.secciones.seccionPosicion, z, 1e-9);
        ASSERT_TRUE(v.secciones.nodoPlanVisual);
        EXPECT_NEAR(v.secciones.nodoPlanVisual->position.z, z, 1e-6);
        EXPECT_EQ(cimiento->hidden, z < -1.25);
        EXPECT_EQ(muroNivel1->hidden, z < 0);
        // The tolerance absorbs the rounding of 3.1 stored as a coordinate, so a cut at 3.10
        // counts as touching the second level.
        EXPECT_EQ(muroNivel2->hidden, z < 3.1 - 1e-6);
    };
    cortaEn(0, "0.00 m");

    slider->setFocus();
    // Arrow keys move the slider by a single step, checking that a step from 0 lands on -0.10 and
    // back on 0.00 exactly.
    QTest::keyClick(slider, Qt::Key_Left);
    cortaEn(-0.1, "-0.10 m");
    QTest::keyClick(slider, Qt::Key_Right);
    cortaEn(0, "0.00 m");
    slider->setValue(31);  // the second level's floor is a step of its own
    cortaEn(3.1, "3.10 m");
    slider->setValue(slider->minimum());
    // The slider's lowest step is -1.7, the first tenth inside the range, not -1.75.
    cortaEn(-1.7, "-1.70 m");
}

TEST(Secciones, EmptyCutShowsTheAlertAndOpensNoWindow)
{
    ContentView v;
    agregarCaja(v, "Muro", {0, 0, 0}, {1, 1, 1});
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    // Z 20 lies above the one-metre box, so the cut meets nothing.
    v.secciones.seccionPosicion = 20;
    v.generarPlano2D();
    EXPECT_TRUE(v.secciones.vista2DWindows.isEmpty());
    ESPERAR_QUE(alertaVisible() != nullptr);
    EXPECT_EQ(alertaVisible()->text(),
              QString::fromUtf8("No se encontraron elementos en el plano de corte. Ajusta la posición de la sección."));
}

TEST(Secciones, WindowsHandBackUnderTheirTitleAndReopenFromTheStores)
{
    ContentView v;
    agregarCaja(v, "Muro", {0, 0, 0}, {4, 1, 3});
    v.secciones.seccionPosicion = 1.0;
    v.generarPlano2D();
    Ventana2D* w = ultimaVentana(v);
    ASSERT_TRUE(w);
    // The title carries the axis and the position with two decimals; it is also the key in the
    // stores.
    const QString titulo = QString::fromUtf8("Plano 2D — Eje Z = 1.00 m");
    EXPECT_EQ(w->windowTitle(), titulo);
    EXPECT_EQ(w->size(), QSize(820, 680));
    Vista2DNSView* lienzo = w->contenido()->lienzo();
    // One box gives one label, and its outline gives at least one segment.
    ASSERT_EQ(lienzo->etiquetas().size(), 1u);
    EXPECT_FALSE(lienzo->segmentos().empty());

    // Edits in the canvas go to the stores when the window closes; it is only hidden.
    std::vector<Etiqueta2D> etiquetas = lienzo->etiquetas();
    etiquetas[0].visible = true;
    etiquetas[0].offsetTexto = {2, 2};
    lienzo->setEtiquetas(etiquetas);
    Cota2D c;
    c.p1 = {0, 0};
    c.p2 = {4, 0};
    lienzo->setCotas({c});
    // Closing only hides the window and hands its dimensions and labels back to the stores under
    // the title.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(v.almacenCotas()->porTitulo[titulo], std::vector<Cota2D>{c});
    ASSERT_EQ(v.almacenEtiquetas()->porTitulo[titulo].size(), 1u);

    // Reopening restores them under new label ids.
    v.generarPlano2D();
    Ventana2D* w2 = ultimaVentana(v);
    ASSERT_TRUE(w2);
    ASSERT_NE(w2, w);
    const auto& restauradas = w2->contenido()->lienzo()->etiquetas();
    ASSERT_EQ(restauradas.size(), 1u);
    EXPECT_TRUE(restauradas[0].visible);
    EXPECT_EQ(restauradas[0].offsetTexto, (Punto2D{2, 2}));
    // Restored labels keep their visibility and offset but get fresh ids.
    EXPECT_NE(restauradas[0].id, etiquetas[0].id);
    EXPECT_EQ(w2->contenido()->lienzo()->cotas(), std::vector<Cota2D>{c});

    // Opening the same title again while it is open: the open window hands back first.
    Cota2D otra;
    otra.p1 = {0, 1};
    otra.p2 = {4, 1};
    w2->contenido()->lienzo()->setCotas({c, otra});
    // The guarded pointer shows when the replaced window is finally destroyed, which happens after
    // this call returns.
    QPointer<Ventana2D> anterior = w2;
    v.generarPlano2D();
    // The open window hands its two dimensions back before the new one reads the stores, so the
    // new one shows both and only one stays in the list.
    EXPECT_EQ(v.secciones.vista2DWindows.size(), 1);
    EXPECT_EQ(ultimaVentana(v)->contenido()->lienzo()->cotas().size(), 2u);
    ESPERAR_QUE(anterior.isNull());
}

TEST(Secciones, HandBackWithoutCanvasStoresEmptyLists)
{
    AlmacenCotas cotas;
    AlmacenEtiquetas etiquetas;
    cotas.porTitulo["T"] = {Cota2D{}};
    cotas.porTitulo["Otro"] = {Cota2D{}};
    etiquetas.porTitulo["T"] = {Etiqueta2D{}};
    Vista2DController controller;
    // With a controller that has no canvas, the returned function empties only the lists under
    // "T"; other titles keep theirs.
    devolucionAlmacenes(&controller, "T", &cotas, &etiquetas)();
    EXPECT_TRUE(cotas.porTitulo["T"].empty());
    EXPECT_TRUE(etiquetas.porTitulo["T"].empty());
    EXPECT_EQ(cotas.porTitulo["Otro"].size(), 1u);
}

TEST(Secciones, RestoringASavedSectionClampsAndOpensTheDrawing)
{
    ContentView v;
    agregarCaja(v, "Muro", {0, 0, 0}, {4, 1, 3});
    SeccionGuardada s;
    s.nombre = "Lejos";
    s.eje = 2;
    s.posicion = 40;
    v.secciones.seccionesGuardadas.push_back(s);
    v.restaurarSeccionGuardada(s.id);
    // The requested 40 is clamped to the Z range maximum, the box top 3 plus 0.5.
    EXPECT_DOUBLE_EQ(v.secciones.seccionPosicion, 3.5);
    // At the clamped position nothing is cut: the alert, no window.
    EXPECT_TRUE(v.secciones.vista2DWindows.isEmpty());
    // The empty cut raises the error flag instead of opening a window.
    EXPECT_TRUE(v.federacion.showError);
}

TEST(Secciones, SavingKeepsTheWindowsAxisAndPositionAndHandsBack)
{
    ContentView v;
    agregarCaja(v, "Muro", {0, 0, 0}, {4, 1, 3});
    v.secciones.seccionPosicion = 1.0;
    v.generarPlano2D();
    Ventana2D* w = ultimaVentana(v);
    ASSERT_TRUE(w);
    // The saved axis and position come from the window, Z at 1.0, not from the slider's current
    // 2.0.
    v.moverSeccion(2.0);  // the slider moved after the window opened
    Cota2D c;
    c.p1 = {0, 0};
    c.p2 = {4, 0};
    w->contenido()->lienzo()->setCotas({c});
    // Four save calls give three entries: the first named after the window title, a blank name not
    // giving an entry of its own.
    w->contenido()->guardar();
    w->contenido()->confirmarGuardar(QStringLiteral("  "));
    w->contenido()->confirmarGuardar(QStringLiteral("Planta"));
    w->contenido()->confirmarGuardar(QStringLiteral("Planta"));
    ASSERT_EQ(v.secciones.seccionesGuardadas.size(), 3u);
    const QString titulo = QString::fromUtf8("Plano 2D — Eje Z = 1.00 m");
    EXPECT_EQ(v.secciones.seccionesGuardadas[0].nombre, titulo);
    EXPECT_EQ(v.secciones.seccionesGuardadas[1].nombre, "Planta");
    // A name already in use gets a number appended.
    EXPECT_EQ(v.secciones.seccionesGuardadas[2].nombre, "Planta 3");
    for (const SeccionGuardada& s : v.secciones.seccionesGuardadas) {
        EXPECT_EQ(s.eje, 2);
        EXPECT_DOUBLE_EQ(s.posicion, 1.0);
    }
    // Saving also hands the window's dimensions back to the stores under its title.
    EXPECT_EQ(v.almacenCotas()->porTitulo[titulo], std::vector<Cota2D>{c});
}
