/*
 * Drives a live TimeLinerView through its analytics panel, its earned-value column and its
 * S-curve, and checks what the widgets show and what the controller's state records. Each test
 * builds a Ventana, which fixes locale and time zone, owns the store and viewport the view reads,
 * and shows the view before any check. The iwp and proyecto helpers make IWPs spanning 1 January
 * to 1 March 2025 inside a 2025 project in CLP. Pixel checks grab the S-curve surface after
 * processEvents, so resizing and painting have already run.
 */
#include "timeline/TimeLinerStore.h"
#include "timeline/ui/ArbolPaquetes.h"
#include "timeline/ui/ColumnaEVM.h"
#include "timeline/ui/PanelAnalitica.h"
#include "timeline/ui/TimeLinerView.h"
#include "timeline/ui/VistaCurvaS.h"

#include "support/Entorno.h"
#include "support/Paquetes.h"

#include "platform/SystemColors.h"
#include "viewport/ViewportController.h"
#include "support/Esperar.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quelva;
using tl::paquete;
using tl::utc;

namespace {

PaqueteAWP iwp(const QString& codigo, std::optional<QString> padre, double presupuesto, double progreso,
               double costo, double hh = 0)
{
    PaqueteAWP p = paquete(codigo, NivelAWP::iwp, std::move(padre), utc(2025, 1, 1), utc(2025, 3, 1));
    p.presupuesto = presupuesto;
    p.progreso = progreso;
    p.costoReal = costo;
    p.hh = hh;
    return p;
}

TimeLinerConfig proyecto(std::vector<PaqueteAWP> paquetes)
{
    TimeLinerConfig c;
    c.fechaInicio = utc(2025, 1, 1);
    c.fechaFin = utc(2025, 12, 31);
    c.moneda = QStringLiteral("CLP");
    c.paquetes = std::move(paquetes);
    return c;
}

// Members are built in order and destroyed in reverse, so entorno is set before the store and view
// exist and is restored only after the view is deleted. LC_ALL and LC_TIME are unset so they
// cannot override LANG.
struct Ventana {
    testsupport::Entorno entorno{{"LC_ALL", nullptr}, {"LC_TIME", nullptr}, {"LANG", "es_CL.UTF-8"}, {"TZ", "UTC"}};
    TimeLinerStore store;
    ViewportController viewport;
    std::map<QString, EspecialidadBIM> especialidades;
    QPointer<TimeLinerView> vista;

    // The view holds the store by reference, so the store must outlive it; the lambda hands out
    // especialidades by reference, which lives as long as this fixture.
    explicit Ventana(TimeLinerConfig config) : store(std::move(config), nullptr)
    {
        vista = new TimeLinerView(store, {}, {}, &viewport,
                                  [this]() -> const std::map<QString, EspecialidadBIM>& { return especialidades; });
        vista->resize(1200, 720);
        vista->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(vista, testsupport::kLimiteCuelgue));
    }
    // The view has no parent, so only this delete frees it; if it was already deleted, the
    // QPointer gives null and the delete does nothing.
    ~Ventana() { delete vista.data(); }
    ControladorTimeLiner& c() { return vista->controlador(); }
    PanelAnalitica& panel() { return *vista->analitica(); }
    ColumnaEVM& columna() { return *panel().columnaEVM(); }
    ListaTarjetasPaquete& tarjetas() { return *columna().tarjetas(); }
    // The index is the card's place in the list as currently laid out, not its place in the
    // config.
    void clicTarjeta(std::size_t i)
    {
        QTest::mouseClick(&tarjetas(), Qt::LeftButton, {}, tarjetas().rectTarjeta(i).center().toPoint());
    }
};

QStringList codigos(const ListaTarjetasPaquete& l)
{
    QStringList r;
    for (const auto& t : l.tarjetas())
        r << t.pkg.codigo;
    return r;
}

}  // namespace

TEST(PanelAnalitica, EarnedValueColumnAndTheSwitch)
{
    // Traced: BAC 1000 + 3000 = 4000; AC 1000 + 1500 = 2500; EV 1000·0.9 + 3000·0.5 = 2400; SPI
    // 2400/4000 = 0.60; CPI 2400/2500 = 0.96, in orange.
    Ventana v(proyecto({paquete("A", NivelAWP::cwa), iwp("I1", "A", 1000, 0.9, 1000), iwp("I2", "A", 3000, 0.5, 1500)}));
    // Every window opens on "EVM / Costo".
    EXPECT_TRUE(v.panel().segmentoEVM()->isChecked());
    EXPECT_EQ(v.panel().caras()->currentIndex(), 0);
    TarjetaValorGanado& ev = *v.columna().valorGanado();
    EXPECT_EQ(ev.bac->valor(), QStringLiteral("$4.000"));
    EXPECT_EQ(ev.ac->valor(), QStringLiteral("$2.500"));
    EXPECT_EQ(ev.ev->valor(), QStringLiteral("$2.400"));
    EXPECT_EQ(ev.spi->texto(), "0.60");
    EXPECT_EQ(ev.cpi->texto(), "0.96");
    EXPECT_EQ(ev.cpi->color(), platform::systemColor(platform::SystemColor::orange));
    // No man-hours planned: no card and no gap for it.
    EXPECT_FALSE(v.columna().horasHombre()->isVisible());

    // Automatic progress: the scrubber moves EV, BAC stays.
    v.c().setModoAutoAvance(true);
    // 2 March is past both IWPs' 1 March end, so all of BAC is earned and SPI reaches 1.00.
    v.c().setFechaScrubber(utc(2025, 3, 2));
    EXPECT_EQ(ev.ev->valor(), QStringLiteral("$4.000"));
    EXPECT_EQ(ev.bac->valor(), QStringLiteral("$4.000"));
    EXPECT_EQ(ev.spi->texto(), "1.00");

    // Man-hours planned on an IWP bring the card.
    v.store.modificar([](TimeLinerConfig& c) { c.paquetes[1].hh = 2000; });
    EXPECT_TRUE(v.columna().horasHombre()->isVisible());
    EXPECT_EQ(v.columna().horasHombre()->planificadas->valor(), "2.0 k HH");

    // panelModo records the shown face, 1 for the S-curve and 0 for EVM; the stack and the
    // column's visibility must follow it both ways.
    QTest::mouseClick(v.panel().segmentoCurvaS(), Qt::LeftButton);
    EXPECT_EQ(v.c().estado().panelModo, 1);
    EXPECT_EQ(v.panel().caras()->currentWidget(), v.panel().panelCurvaS());
    EXPECT_FALSE(v.columna().isVisible());
    QTest::mouseClick(v.panel().segmentoEVM(), Qt::LeftButton);
    EXPECT_EQ(v.c().estado().panelModo, 0);
    EXPECT_TRUE(v.columna().isVisible());
}

TEST(PanelAnalitica, CardsFollowTheSelectionAndAClickSelects)
{
    PaqueteAWP i1 = iwp("I1", "B", 1000, 0.6, 0);
    i1.fechaInicioReal = utc(2025, 1, 3);
    Ventana v(proyecto({paquete("B", NivelAWP::cwa), paquete("A", NivelAWP::cwa), i1, iwp("I2", std::nullopt, 0, 0, 0)}));
    EXPECT_EQ(codigos(v.tarjetas()).join(','), "A,B");
    // B has money and an IWP line; A only its IWP line.
    EXPECT_GT(v.tarjetas().tarjetas()[1].alto, v.tarjetas().tarjetas()[0].alto);

    // Card 1 is B. Once B is selected it is the only card, so card 0 is B again, and clicking it
    // clears the selection and brings both CWAs back.
    v.clicTarjeta(1);
    ASSERT_TRUE(v.c().estado().seleccionado);
    EXPECT_EQ(v.c().estado().seleccionado->codigo, "B");
    EXPECT_EQ(codigos(v.tarjetas()).join(','), "B");
    v.clicTarjeta(0);
    EXPECT_FALSE(v.c().estado().seleccionado);
    EXPECT_EQ(codigos(v.tarjetas()).join(','), "A,B");

    // A selection in the tree (an IWP outside every CWA) reduces the column to its card.
    v.c().seleccionarPaquete(v.store.config().paquetes[3]);
    EXPECT_EQ(codigos(v.tarjetas()).join(','), "I2");

    // A playback tick repaints the cards and lays nothing out again.
    v.c().setModoAutoAvance(true);
    // The test takes an unchanged address of the card vector's storage as the cards not having
    // been rebuilt.
    const auto* antes = v.tarjetas().tarjetas().data();
    v.c().avanzarScrubber();
    EXPECT_EQ(v.tarjetas().tarjetas().data(), antes);
}

TEST(PanelAnalitica, SCurveDrawsFollowsThePointerAndItsMode)
{
    // One IWP with both budget and man-hours, so the picker opens on "Costo + HH" and the second
    // legend row has three entries.
    Ventana v(proyecto({iwp("I1", std::nullopt, 1000, 0.5, 0, 100)}));
    QTest::mouseClick(v.panel().segmentoCurvaS(), Qt::LeftButton);
    PanelCurvaS& panel = *v.panel().panelCurvaS();
    EXPECT_EQ(panel.selectorModo()->currentText(), "Costo + HH");
    EXPECT_EQ(panel.leyenda()->filas()[1].size(), 3u);

    SuperficieCurvaS& s = *panel.superficie();
    s.setFixedSize(300, 200);
    QCoreApplication::processEvents();
    // Sent straight to the surface, so it gets exactly one move at local (100, 100), and the
    // controller must store that x.
    QMouseEvent mover(QEvent::MouseMove, QPointF(100, 100), s.mapToGlobal(QPointF(100, 100)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&s, &mover);
    ASSERT_TRUE(v.c().estado().sCurveHoverX);
    EXPECT_EQ(*v.c().estado().sCurveHoverX, 100);
    QImage imagen = s.grab().toImage();
    // The planned-cost curve ends in its dot at the plot's top-right corner, in blue.
    const QColor punto = imagen.pixelColor(290, 10);
    EXPECT_GT(punto.blue(), 200) << punto.name().toStdString();
    EXPECT_LT(punto.red(), 80) << punto.name().toStdString();
    // The readout box stands right of the line.
    EXPECT_NEAR(imagen.pixelColor(160, 40).redF(), 0.15, 0.03);

    QEvent salir(QEvent::Leave);
    QCoreApplication::sendEvent(&s, &salir);
    EXPECT_FALSE(v.c().estado().sCurveHoverX);

    // The picker sets the mode; in "HH" the legend has no dashed man-hour rows.
    panel.selectorModo()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt emits only for a user's pick, so the test
    // emits it itself.
    emit panel.selectorModo()->activated(1);
    EXPECT_EQ(v.c().estado().curvasModo, 1);
    EXPECT_EQ(panel.leyenda()->filas()[0][0].etiqueta, "HH Planificadas");
    EXPECT_EQ(panel.leyenda()->filas()[1].size(), 1u);

    // A surface too narrow for a plot paints only its background.
    s.setFixedSize(40, 200);
    // A hover x on a surface too narrow for a plot; the centre pixel must still be the background,
    // red near 0.13.
    v.c().setSCurveHoverX(35);
    imagen = s.grab().toImage();
    EXPECT_EQ(imagen.width(), 40);
    EXPECT_NEAR(imagen.pixelColor(20, 100).redF(), 0.13, 0.02);
}

// A new size traces the kept curve again; a change of the timeline, with or without a new size,
// reads the packages again.
TEST(PanelAnalitica, SCurveFollowsItsSizeAndTheTimeline)
{
    Ventana v(proyecto({iwp("I1", std::nullopt, 1000, 0.5, 0, 100)}));
    QTest::mouseClick(v.panel().segmentoCurvaS(), Qt::LeftButton);
    SuperficieCurvaS& s = *v.panel().panelCurvaS()->superficie();
    const auto puntoAzul = [&s](int x) {
        const QColor c = s.grab().toImage().pixelColor(x, 10);
        return c.blue() > 200 && c.red() < 80;
    };
    s.setFixedSize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(puntoAzul(290));
    // The planned-cost dot follows the plot's right edge.
    s.setFixedSize(360, 200);
    QCoreApplication::processEvents();
    EXPECT_TRUE(puntoAzul(350));
    EXPECT_FALSE(puntoAzul(290));

    // Each case sets the budget, clears man-hours, then sets the size. The first keeps the 360
    // width already set, so only the timeline changes; the second changes both; the third only the
    // budget. Budget 0 without man-hours must leave no blue dot at width − 10.
    const struct {
        QSize tamano;
        double presupuesto;
        bool curva;
    } casos[] = {{{360, 200}, 0, false}, {{300, 200}, 1000, true}, {{300, 200}, 0, false}};
    for (const auto& c : casos) {
        v.store.modificar([&](TimeLinerConfig& t) { t.paquetes[0].presupuesto = c.presupuesto; t.paquetes[0].hh = 0; });
        s.setFixedSize(c.tamano);
        QCoreApplication::processEvents();
        EXPECT_EQ(puntoAzul(c.tamano.width() - 10), c.curva) << c.tamano.width() << " " << c.presupuesto;
    }
}
