/*
 * Drives ControladorTimeLiner over a TimeLinerStore without a 3D view, through a Banco that owns
 * the store, a ViewportController and one discipline of named one-triangle nodes. Playback is
 * stepped by hand: setReloj injects a fake clock, and each tickReproduccion moves the scrubber by
 * the clock seconds elapsed times the speed, counted in days per second. Edits reach the
 * controller through the store (saves, deletions, CSV and detector imports) and must show at once
 * in the 4D status text and in node opacities, unless detenerYRestaurar has closed the controller.
 * CSV imports are checked for skipping repeated codes, for widening the window and for the
 * background path ending as the direct one.
 */
#include "timeline/ControladorTimeLiner.h"
#include "timeline/TimeLinerStore.h"
#include "timeline/detector/DetectorAWP.h"
#include "timeline/editor/GuardarPaquete.h"

#include "support/Paquetes.h"

#include "scene/Geometry.h"
#include "viewport/ViewportController.h"
#include "platform/Queues.h"
#include "support/Esperar.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using quelva::ControladorTimeLiner;
using quelva::EspecialidadBIM;
using quelva::NivelAWP;
using quelva::PaqueteAWP;
using quelva::TimeLinerConfig;
using quelva::TimeLinerStore;
using tl::paquete;
using tl::utc;

namespace {

// Builds a one-triangle node with a single red material, so each test can read opacity and
// emission per named element.
scene::NodePtr elemento(const std::string& nombre)
{
    const scene::Vec3f puntos[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::int32_t indices[] = {0, 1, 2};
    scene::NodePtr n = scene::Node::make(scene::makeTriangleGeometry(puntos, indices));
    n->geometry->materials = {scene::makeMaterial()};
    n->geometry->materials[0]->diffuse.contents = scene::Color{1, 0, 0, 1};
    n->name = nombre;
    return n;
}

// A controller on a store, without a 3D view, with one discipline holding `nombres`.
struct Banco {
    TimeLinerStore store;
    quelva::ViewportController viewport;
    std::map<QString, EspecialidadBIM> especialidades;
    // Declared last, so it is destroyed before the store and especialidades that its constructor
    // was given.
    std::unique_ptr<ControladorTimeLiner> c;

    explicit Banco(TimeLinerConfig config, std::initializer_list<std::string> nombres = {})
        : store(std::move(config), nullptr)
    {
        EspecialidadBIM arq;
        arq.nodoRaiz = scene::Node::make();
        for (const std::string& n : nombres)
            arq.nodoRaiz->addChild(elemento(n));
        especialidades["ARQ"] = arq;
        // The lambda captures this and returns a reference, so every call reads this Banco's map
        // as it stands then, not a copy taken here.
        c = std::make_unique<ControladorTimeLiner>(store, &viewport, [this]() -> const auto& { return especialidades; });
    }
    scene::NodePtr nodo(const std::string& nombre) const
    {
        return especialidades.at("ARQ").nodoRaiz->childNamed(nombre, true);
    }
};

// Only the window dates are set; the package list keeps its default, which is empty.
TimeLinerConfig proyecto(QDateTime inicio, QDateTime fin)
{
    TimeLinerConfig c;
    c.fechaInicio = inicio;
    c.fechaFin = fin;
    return c;
}

}  // namespace

TEST(ControladorTimeLiner, PlaybackAdvancesBySpeedAndStopsAtTheEnd)
{
    // Each tick advances the clock 1/30 s, so a tick moves speed/30 days. Speed 30 moves 1 day, so
    // 365 days take 365 ticks. Speed 120 moves 4 days, so a 365.5-day project needs 92 ticks and
    // stops 368 − 365.5 = 2.5 days past the end. Speed 15 moves half a day, so 10 days take 20
    // ticks.
    const struct { double velocidad; QDateTime fin; int ticks; double diasDeMas; } casos[] = {
        {30, utc(2025, 1, 1).addDays(365), 365, 0},
        {120, utc(2025, 1, 1).addDays(365).addSecs(12 * 3600), 92, 2.5},
        {15, utc(2025, 1, 1).addDays(10), 20, 0},
    };
    for (const auto& caso : casos) {
        Banco b(proyecto(utc(2025, 1, 1), caso.fin));
        ControladorTimeLiner& c = *b.c;
        double ahora = 0;
        c.setReloj([&] { return ahora; });
        c.irAlInicio();
        c.setVelocidad(caso.velocidad);
        c.alternarReproduccion();
        ASSERT_TRUE(c.estado().reproduciendo);
        int ticks = 0;
        // The cap of 1000 ticks keeps a controller that never ends playback from hanging the test.
        while (c.estado().reproduciendo && ticks < 1000) {
            ahora += 1.0 / 30;
            c.tickReproduccion();
            ++ticks;
        }
        EXPECT_EQ(ticks, caso.ticks) << caso.velocidad;
        EXPECT_FALSE(c.temporizadorActivo());
        // The scrubber date may pass the end by the last step, while the fraction shown on the
        // track is still held at 1.0.
        EXPECT_EQ(caso.fin.secsTo(c.estado().fechaScrubber), qint64(caso.diasDeMas * 86400)) << caso.velocidad;
        EXPECT_EQ(c.fraccionScrubber(), 1.0);
    }
}

// Where playback stands is the clock's business: late ticks catch up, a tick without time
// moves nothing, pauses and jumps of the user restart the count, a new speed counts from then.
TEST(ControladorTimeLiner, PlaybackFollowsTheClockNotTheTicks)
{
    Banco b(proyecto(utc(2025, 1, 1), utc(2027, 1, 1)));
    ControladorTimeLiner& c = *b.c;
    // Starting the fake clock at 100 rather than 0 shows that only differences between readings
    // count.
    double ahora = 100;
    c.setReloj([&] { return ahora; });
    c.setFechaScrubber(utc(2025, 1, 1));
    c.setVelocidad(30);
    c.alternarReproduccion();

    // At 30 days per second, 0.5 s is 15 days, from Jan 1 to Jan 16, and 1.5 s is 45 days, from
    // Jan 16 to Mar 2.
    const struct { double segundos; QDateTime fecha; } pasos[] = {
        {0.5, utc(2025, 1, 16)},  // one slow frame: half a second at once
        {0, utc(2025, 1, 16)},    // no time, no movement
        {1.5, utc(2025, 3, 2)},   // 45 more days
    };
    for (const auto& paso : pasos) {
        ahora += paso.segundos;
        c.tickReproduccion();
        EXPECT_EQ(c.estado().fechaScrubber, paso.fecha) << paso.segundos;
    }

    c.alternarReproduccion();  // pause for 10 s: no days pass
    ahora += 10;
    c.alternarReproduccion();
    ahora += 1;
    c.tickReproduccion();
    // Only the 1 s after resuming counts: 30 days from Mar 2 is Apr 1, and the 10 s of pause add
    // nothing.
    EXPECT_EQ(c.estado().fechaScrubber, utc(2025, 4, 1));

    c.setFechaScrubber(utc(2026, 1, 1));  // the user moves the thumb while it plays
    ahora += 1;
    c.tickReproduccion();
    // Counting restarts from the date the user set: 1 s is 30 days, from Jan 1 to Jan 31.
    EXPECT_EQ(c.estado().fechaScrubber, utc(2026, 1, 31));

    ahora += 1;
    c.setVelocidad(120);  // the second before counts at 30 days
    ahora += 1;
    c.tickReproduccion();
    // 1 s at 30 days plus 1 s at 120 days is 150 days, from Jan 31 to Jun 30.
    EXPECT_EQ(c.estado().fechaScrubber, utc(2026, 6, 30));
    c.alternarReproduccion();
}

TEST(ControladorTimeLiner, PlayAtTheEndStartsOverAndStepsClamp)
{
    Banco b(proyecto(utc(2025, 1, 1), utc(2025, 12, 31)));
    ControladorTimeLiner& c = *b.c;
    // The date lies past the end, so play starts over from the project start rather than stopping
    // at once.
    c.setFechaScrubber(utc(2026, 1, 5));
    c.alternarReproduccion();
    EXPECT_EQ(c.estado().fechaScrubber, utc(2025, 1, 1));
    c.alternarReproduccion();  // pause
    EXPECT_FALSE(c.estado().reproduciendo);

    // Play before the end continues from where it is.
    c.setFechaScrubber(utc(2025, 6, 1));
    c.alternarReproduccion();
    EXPECT_EQ(c.estado().fechaScrubber, utc(2025, 6, 1));
    c.alternarReproduccion();

    c.setFechaScrubber(utc(2025, 1, 20));
    // Stepping back 30 days from Jan 20 would reach Dec 21, 2024, before the start, so the
    // scrubber clamps to Jan 1; in the same way Dec 10 plus 30 days clamps to Dec 31.
    c.retrocederScrubber();
    EXPECT_EQ(c.estado().fechaScrubber, utc(2025, 1, 1));
    c.setFechaScrubber(utc(2025, 12, 10));
    c.avanzarScrubber();
    EXPECT_EQ(c.estado().fechaScrubber, utc(2025, 12, 31));
    c.setFechaScrubber(utc(2025, 6, 1));
    c.avanzarScrubber();
    // 2,592,000 s is exactly 30 days, the size of one step, and one step back returns to Jun 1.
    EXPECT_EQ(c.estado().fechaScrubber, utc(2025, 6, 1).addSecs(2'592'000));
    c.retrocederScrubber();
    EXPECT_EQ(c.estado().fechaScrubber, utc(2025, 6, 1));
}

TEST(ControladorTimeLiner, DraggingMapsTheTrackOntoTheProject)
{
    Banco b(proyecto(utc(2025, 1, 1), utc(2025, 1, 11)));
    ControladorTimeLiner& c = *b.c;
    // x/ancho is the fraction of the 10-day project, so 50/100 lands 5 days in, on Jan 6; an x
    // below 0 or beyond the width clamps to the ends.
    const struct { double x, ancho; QDateTime fecha; } casos[] = {
        {50, 100, utc(2025, 1, 6)}, {-20, 100, utc(2025, 1, 1)}, {0, 100, utc(2025, 1, 1)},
        {100, 100, utc(2025, 1, 11)}, {250, 100, utc(2025, 1, 11)},
    };
    for (const auto& caso : casos) {
        c.arrastrarScrubber(caso.x, caso.ancho);
        EXPECT_EQ(c.estado().fechaScrubber, caso.fecha) << caso.x;
    }
    c.arrastrarScrubber(50, 0);  // a track of no width: nothing moves
    EXPECT_EQ(c.estado().fechaScrubber, utc(2025, 1, 11));

    // A project that ends before it starts: the thumb stays left.
    Banco al(proyecto(utc(2025, 1, 11), utc(2025, 1, 1)));
    al.c->setFechaScrubber(utc(2025, 6, 1));
    EXPECT_EQ(al.c->fraccionScrubber(), 0.0);
    al.c->arrastrarScrubber(50, 100);
    // Halfway, Jan 6, lies midway between the two dates whichever way they run.
    EXPECT_EQ(al.c->estado().fechaScrubber, utc(2025, 1, 6));
}

TEST(ControladorTimeLiner, NoTickRunsAfterStopOrClose)
{
    // A five-year window keeps playback from reaching the end while the test waits on the real
    // timer.
    TimeLinerConfig config = proyecto(utc(2025, 1, 1), utc(2030, 1, 1));
    PaqueteAWP p = paquete("A", NivelAWP::iwp, std::nullopt, utc(2025, 1, 1), utc(2026, 1, 1));
    p.elementosNombre = {"Muro"};
    config.paquetes = {p};
    Banco b(config, {"Muro"});
    ControladorTimeLiner& c = *b.c;
    c.irAlInicio();
    // No setReloj here: playback runs on the controller's own timer until the wait below sees the
    // date move.
    c.alternarReproduccion();
    // Wait for a firing of the timer, so that ticks are posted, then stop before they run.
    ESPERAR_QUE(c.estado().fechaScrubber > utc(2025, 1, 1));
    c.detenerYRestaurar();
    const QDateTime alCerrar = c.estado().fechaScrubber;
    // The posted ticks and the delayed first synchronisation run, and change nothing.
    ESPERAR_QUE(platform::MainQueue::delayedPending() == 0);
    testsupport::entregarEventos();
    EXPECT_EQ(c.estado().fechaScrubber, alCerrar);
    EXPECT_FALSE(c.estado().reproduciendo);
    EXPECT_TRUE(c.estado().estadoSync4D.isEmpty());
    // The wall is back at opacity 1.0, so stopping restored the scene as well as halting the
    // clock.
    EXPECT_EQ(b.nodo("Muro")->opacity, 1.0);
}

TEST(ControladorTimeLiner, FirstSynchronisationComesAfterShowingUnlessClosedFirst)
{
    TimeLinerConfig config = proyecto(utc(2025, 1, 1), utc(2026, 1, 1));
    PaqueteAWP p = paquete("A", NivelAWP::iwp, std::nullopt, utc(2025, 3, 1), utc(2025, 4, 1));
    p.elementosNombre = {"Muro"};
    config.paquetes = {p};
    Banco b(config, {"Muro"});
    // Moving the scrubber to mid-March first shows that irAlInicio replaces it with the project
    // start.
    b.c->setFechaScrubber(utc(2025, 3, 15));
    b.c->irAlInicio();
    EXPECT_EQ(b.c->estado().fechaScrubber, utc(2025, 1, 1));
    // The first synchronisation is delayed, so the test waits for it; at Jan 1 the package, which
    // starts Mar 1, has not begun, and its wall gets opacity 0.
    ESPERAR_QUE(b.c->estado().estadoSync4D == "🔵0 ✅0 ⬜1");
    EXPECT_EQ(b.nodo("Muro")->opacity, 0.0);

    Banco cerrado(config, {"Muro"});
    cerrado.c->irAlInicio();
    // Closes right after irAlInicio, before the delayed synchronisation has run; when it does run,
    // it must change nothing.
    cerrado.c->detenerYRestaurar();
    ESPERAR_QUE(platform::MainQueue::delayedPending() == 0);
    testsupport::entregarEventos();
    EXPECT_TRUE(cerrado.c->estado().estadoSync4D.isEmpty());
    EXPECT_EQ(cerrado.nodo("Muro")->opacity, 1.0);
}

// The scrubber stays where it is while packages are saved, deleted or imported: the scene and
// the status line show the change at that date at once.
TEST(ControladorTimeLiner, ChangedLinksAndDatesShowAtTheScrubbersDateAtOnce)
{
    tl::ZonaHoraria zona("UTC");
    const QDateTime fecha = utc(2025, 4, 1);
    // It starts May 1, after the scrubber's Apr 1, and lists no elements, so the status shows the
    // warning text.
    const PaqueteAWP sinMuros = paquete("IWP-01", NivelAWP::iwp, std::nullopt, utc(2025, 5, 1), utc(2025, 6, 1));
    PaqueteAWP muros = sinMuros;  // not started at the scrubber's date
    muros.elementosNombre = {"Muro 1", "Muro 2"};
    PaqueteAWP empezados = muros;  // under way at that date
    empezados.fechaInicio = utc(2025, 3, 1);
    // Listed first, it decides the walls: finished at that date.
    PaqueteAWP primero = paquete("IWP-00", NivelAWP::iwp, std::nullopt, utc(2025, 2, 1), utc(2025, 3, 1));
    primero.elementosNombre = {"Muro 2", "Muro 1"};

    using Cambio = std::function<void(Banco&)>;
    const auto guardar = [](const PaqueteAWP& p) -> Cambio {
        return [p](Banco& b) { b.store.modificar([&](TimeLinerConfig& c) { quelva::guardarPaquete(c, p); }); };
    };
    const auto eliminar = [](const PaqueteAWP& p) -> Cambio {
        return [p](Banco& b) { b.store.modificar([&](TimeLinerConfig& c) { quelva::eliminarPaquete(c, p); }); };
    };
    const Cambio importarCSV = [](Banco& b) {
        bool terminado = false;
        b.c->agregarPaquetesCSVEnSegundoPlano(
            std::make_shared<const std::vector<PaqueteAWP>>(std::vector<PaqueteAWP>{
                paquete("IWP-08", NivelAWP::iwp, std::nullopt, utc(2024, 11, 1), utc(2025, 9, 1))}),
            [&] { terminado = true; });
        // The background import reports its end through the callback, so the test waits on that
        // flag; IWP-08 brings a new code and no elements, so it is appended and the store holds
        // two packages.
        ASSERT_TRUE(testsupport::esperarQue([&] { return terminado; }));
        ASSERT_EQ(b.store.config().paquetes.size(), 2u);
    };
    const Cambio detectar = [](Banco& b) {
        // Its package gets today's dates: later than the scrubber's.
        b.store.setConfig(quelva::importarSeleccionados(
            b.store.config(), {{NivelAWP::iwp, "IWP-07", {"Muro 1", "Muro 2"}}}, {QStringLiteral("IWP-07")}));
    };
    const char* sinElementos = "⚠ Sin elementos asignados";
    // The opacity follows the walls' state at Apr 1. It is 0.0 when their package has not begun,
    // 0.65 once the start is moved to Mar 1, and 1.0 when no package links them. Deleting primero
    // hands the walls back to muros, which has not begun.
    const struct {
        const char* caso;
        std::vector<PaqueteAWP> paquetes;
        Cambio cambio;
        const char* antes;
        const char* despues;
        double opacidad;  // of each wall after the change
    } casos[] = {
        {"the walls linked and saved", {sinMuros}, guardar(muros), sinElementos, "🔵0 ✅0 ⬜2", 0.0},
        {"the start moved before the date and saved", {muros}, guardar(empezados), "🔵0 ✅0 ⬜2", "🔵0 ✅2 ⬜0", 0.65},
        {"the walls unlinked and saved", {muros}, guardar(sinMuros), "🔵0 ✅0 ⬜2", sinElementos, 1.0},
        {"the package deleted", {muros}, eliminar(muros), "🔵0 ✅0 ⬜2", sinElementos, 1.0},
        {"the package that decided the walls deleted", {primero, muros}, eliminar(primero), "🔵2 ✅0 ⬜0",
         "🔵0 ✅0 ⬜2", 0.0},
        {"the detector's packages imported", {sinMuros}, detectar, sinElementos, "🔵0 ✅0 ⬜2", 0.0},
        // A file brings dates, not elements: the walls keep their state.
        {"a schedule imported from a file", {muros}, importarCSV, "🔵0 ✅0 ⬜2", "🔵0 ✅0 ⬜2", 0.0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        TimeLinerConfig config = proyecto(utc(2025, 1, 1), utc(2025, 12, 31));
        config.paquetes = caso.paquetes;
        // Losa is in the scene but in no package, so it must stay at opacity 1.0 in every case.
        Banco b(config, {"Muro 1", "Muro 2", "Losa"});
        b.c->setFechaScrubber(fecha);
        ASSERT_EQ(b.c->estado().estadoSync4D, QString::fromUtf8(caso.antes));

        caso.cambio(b);
        EXPECT_EQ(b.c->estado().fechaScrubber, fecha);
        EXPECT_EQ(b.c->estado().estadoSync4D, QString::fromUtf8(caso.despues));
        for (const char* muro : {"Muro 1", "Muro 2"})
            EXPECT_EQ(b.nodo(muro)->opacity, caso.opacidad) << muro;
        EXPECT_EQ(b.nodo("Losa")->opacity, 1.0);
    }

    // Once the window has closed, the scene keeps its own look whatever is saved.
    TimeLinerConfig config = proyecto(utc(2025, 1, 1), utc(2025, 12, 31));
    config.paquetes = {sinMuros};
    Banco cerrado(config, {"Muro 1", "Muro 2"});
    cerrado.c->setFechaScrubber(fecha);
    cerrado.c->detenerYRestaurar();
    guardar(muros)(cerrado);
    EXPECT_TRUE(cerrado.c->estado().estadoSync4D.isEmpty());
    EXPECT_EQ(cerrado.nodo("Muro 1")->opacity, 1.0);
}

TEST(ControladorTimeLiner, SelectionTogglesHighlightsAndFollowsEdits)
{
    TimeLinerConfig config;
    PaqueteAWP cwa = paquete("A", NivelAWP::cwa);
    cwa.elementosNombre = {"Propio"};
    PaqueteAWP iwp = paquete("A-I", NivelAWP::iwp, "A");
    iwp.elementosNombre = {"Muro"};
    config.paquetes = {cwa, iwp};
    Banco b(config, {"Propio", "Muro", "Otro"});
    ControladorTimeLiner& c = *b.c;
    // Reads the emission colour of a node's first material, which is where the selection highlight
    // is checked.
    auto emision = [&](const char* n) { return *b.nodo(n)->geometry->firstMaterial()->emission.color(); };

    // Selecting a CWA highlights its own elements and those of the IWP whose parent code is A;
    // Otro, in no package, keeps black emission.
    c.seleccionarPaquete(cwa);
    EXPECT_EQ(emision("Propio"), quelva::Sincronizacion4D::colorDestacado());
    EXPECT_EQ(emision("Muro"), quelva::Sincronizacion4D::colorDestacado());
    EXPECT_EQ(emision("Otro"), scene::Color::black());
    c.seleccionarPaquete(cwa);  // again: cleared
    EXPECT_FALSE(c.estado().seleccionado);
    EXPECT_EQ(emision("Muro"), scene::Color::black());

    c.seleccionarPaquete(iwp);
    // The selection is refreshed from the store, so after the rename it carries the new name.
    b.store.modificar([](TimeLinerConfig& cfg) { cfg.paquetes[1].nombre = "renombrado"; });
    ASSERT_TRUE(c.estado().seleccionado);
    EXPECT_EQ(c.estado().seleccionado->nombre, "renombrado");
    // Removing the selected package clears both the selection and its highlight.
    b.store.modificar([](TimeLinerConfig& cfg) { cfg.paquetes.pop_back(); });
    EXPECT_FALSE(c.estado().seleccionado);
    EXPECT_EQ(emision("Muro"), scene::Color::black());

    // The chevron: only CWAs, and it leaves the selection alone.
    c.seleccionarPaquete(cwa);
    c.alternarExpandidoCWA(cwa);
    EXPECT_EQ(c.estado().expandidosCWA, (std::set<QString>{"A"}));
    // Toggling an IWP is ignored, so the next toggle of A collapses it and the set ends empty.
    c.alternarExpandidoCWA(iwp);
    c.alternarExpandidoCWA(cwa);
    EXPECT_TRUE(c.estado().expandidosCWA.empty());
    EXPECT_TRUE(c.estado().seleccionado);
}

TEST(ControladorTimeLiner, CsvResultRaisesThePreviewOrTheAlert)
{
    Banco b(TimeLinerConfig{});
    ControladorTimeLiner& c = *b.c;
    // An empty list raises the alert text naming the required columns and opens no preview.
    c.errorSinPaquetesCSV({});
    ASSERT_TRUE(c.estado().errorCSV);
    EXPECT_EQ(*c.estado().errorCSV,
              "No se encontraron paquetes válidos en el CSV.\n\nColumnas requeridas:\n"
              "Nivel, Código, Nombre, Inicio (YYYY-MM-DD), Fin (YYYY-MM-DD)");
    EXPECT_FALSE(c.estado().mostrarImportarCSV);
    c.cerrarErrorCSV();
    EXPECT_FALSE(c.estado().errorCSV);

    // A non-empty list opens the preview holding those packages instead of an alert.
    c.errorSinPaquetesCSV({paquete("X", NivelAWP::iwp)});
    EXPECT_TRUE(c.estado().mostrarImportarCSV);
    ASSERT_TRUE(c.estado().paquetesCSV);
    EXPECT_EQ(c.estado().paquetesCSV->size(), 1u);

    QSignalSpy avisos(&b.store, &TimeLinerStore::configChanged);
    // Codes must be unique whatever the level: the CWA also coded X is skipped, so only X and Y
    // are added, and configChanged fires once for the whole batch.
    c.agregarPaquetesCSV({paquete("X", NivelAWP::iwp), paquete("Y", NivelAWP::iwp), paquete("X", NivelAWP::cwa)});
    EXPECT_EQ(b.store.config().paquetes.size(), 2u);
    EXPECT_EQ(avisos.count(), 1);
    c.agregarPaquetesCSV({paquete("X", NivelAWP::iwp)});
    EXPECT_EQ(b.store.config().paquetes.size(), 2u);
    EXPECT_EQ(avisos.count(), 1);  // nothing new, nothing announced
}

TEST(ControladorTimeLiner, CsvImportOutsideTheWindowMovesItInsideLeavesIt)
{
    tl::ZonaHoraria zona("UTC");
    const TimeLinerConfig ventana = proyecto(utc(2025, 1, 1), utc(2025, 12, 31));
    const PaqueteAWP propio = paquete("P", NivelAWP::iwp, std::nullopt, utc(2025, 3, 1), utc(2025, 4, 1));
    // In the 2015 case the earliest start is 2015-03-02, and 30 days earlier is 2015-01-31. The
    // latest end is the stored P's 2025-04-01, and 15 days later is 2025-04-16, so the end moves
    // earlier than Dec 31. When the import ends after the window, P's Mar 1 minus 30 days gives
    // Jan 30, and Feb 1, 2026 plus 15 days gives Feb 16, 2026.
    const struct {
        const char* caso;
        std::vector<PaqueteAWP> importados;
        QDateTime inicio, fin;
    } casos[] = {
        {"inside", {paquete("A", NivelAWP::iwp, std::nullopt, utc(2025, 2, 1), utc(2025, 12, 31))},
         ventana.fechaInicio, ventana.fechaFin},
        // Every package counts, the stored one too: 30 days before the first start, 15 after the last end.
        {"a schedule of 2015", {paquete("A", NivelAWP::iwp, std::nullopt, utc(2015, 3, 2), utc(2015, 9, 1)),
                                paquete("B", NivelAWP::iwp, std::nullopt, utc(2015, 6, 1), utc(2016, 5, 1))},
         utc(2015, 1, 31), utc(2025, 4, 16)},
        {"ending after the window", {paquete("A", NivelAWP::iwp, std::nullopt, utc(2025, 6, 1), utc(2026, 2, 1))},
         utc(2025, 1, 30), utc(2026, 2, 16)},
        // Skipped as already present: nothing added, nothing moved.
        {"a code already there", {paquete("P", NivelAWP::iwp, std::nullopt, utc(2015, 3, 2), utc(2015, 9, 1))},
         ventana.fechaInicio, ventana.fechaFin},
    };
    for (const auto& caso : casos) {
        TimeLinerConfig config = ventana;
        config.paquetes = {propio};
        Banco b(config);
        // The inside case ends exactly on Dec 31 and leaves the window; a package outside it makes
        // both ends follow all packages, the stored one included.
        b.c->agregarPaquetesCSV(caso.importados);
        EXPECT_EQ(b.store.config().fechaInicio, caso.inicio) << caso.caso;
        EXPECT_EQ(b.store.config().fechaFin, caso.fin) << caso.caso;
        // Once: a later import inside the new window leaves it.
        b.c->agregarPaquetesCSV({paquete("Z", NivelAWP::iwp, std::nullopt, utc(2025, 3, 2), utc(2025, 3, 9))});
        EXPECT_EQ(b.store.config().fechaInicio, caso.inicio) << caso.caso;
        EXPECT_EQ(b.store.config().fechaFin, caso.fin) << caso.caso;
    }
}

TEST(ControladorTimeLiner, CsvConfirmationInTheBackgroundEndsAsTheDirectOne)
{
    tl::ZonaHoraria zona("UTC");
    const TimeLinerConfig ventana = proyecto(utc(2025, 1, 1), utc(2025, 12, 31));
    // A CWA, a CWP under it and an IWP under that, so the import meets existing codes and parents.
    const std::vector<PaqueteAWP> propios = {
        paquete("A", NivelAWP::cwa), paquete("A-P", NivelAWP::cwp, "A"), paquete("A-I", NivelAWP::iwp, "A-P")};
    // The import repeats codes (A-I is already stored, B comes as both CWA and IWP), and it adds a
    // 2015 package outside the window and one given no parent code.
    const std::vector<PaqueteAWP> importados = {
        paquete("B", NivelAWP::cwa), paquete("A-I2", NivelAWP::iwp, "A", utc(2015, 3, 2), utc(2015, 9, 1)),
        paquete("A-I", NivelAWP::iwp, "B"), paquete("B-I", NivelAWP::iwp, "B"), paquete("B", NivelAWP::iwp),
        paquete("SUELTO", NivelAWP::iwp)};
    const struct {
        const char* caso;
        std::vector<PaqueteAWP> propios;
        std::set<QString> expandidos;
        bool conSeleccion;
    } casos[] = {
        {"into an empty timeline", {}, {}, false},
        {"after packages of its own, one of its codes again", propios, {"A"}, false},
        {"with a CWA expanded and a package selected", propios, {"A", "B"}, true},
    };
    // Renders each visible row as its id and indentation, so the two banks compare as plain
    // strings.
    const auto filas = [](const ControladorTimeLiner& c) {
        QStringList r;
        for (const quelva::FilaVisible& f : c.filasVisibles())
            r.append(f.pkg.id.toString() + ":" + QString::number(f.sangria));
        return r;
    };
    // Renders each card's id with its money, hours, offset and IWP lines, so differing cards show
    // up as differing strings.
    const auto tarjetas = [](const ControladorTimeLiner& c) {
        QStringList r;
        for (const quelva::LineasTarjeta& t : c.lineasTarjetas())
            r.append(QStringLiteral("%1 %2%3%4%5")
                         .arg(t.pkg.id.toString())
                         .arg(t.dinero)
                         .arg(t.horas)
                         .arg(t.desfase)
                         .arg(t.iwps));
        return r;
    };
    // Gathers the valorGanado and horasHombre figures and the conHorasHombre flag into one vector,
    // so a single comparison covers them all.
    const auto figuras = [](const ControladorTimeLiner& c) {
        const quelva::FigurasProyecto& f = c.figurasProyecto();
        return std::vector<double>{f.valorGanado.bac, f.valorGanado.ac, f.valorGanado.ev, f.valorGanado.spi,
                                   f.valorGanado.cpi, f.horasHombre.planificadas, f.horasHombre.ganadas,
                                   double(f.conHorasHombre)};
    };
    for (const auto& caso : casos) {
        std::vector<PaqueteAWP> lista = importados;
        // Gives each package distinct figures: index i gets budget 100(i+1), hours 10i and
        // progress 0.25(i mod 4), so i = 5 gets 600, 50 and 0.25.
        for (std::size_t i = 0; i < lista.size(); ++i) {
            lista[i].presupuesto = 100.0 * double(i + 1);
            lista[i].hh = 10.0 * double(i);
            lista[i].progreso = 0.25 * double(i % 4);
        }
        TimeLinerConfig config = ventana;
        config.paquetes = caso.propios;
        Banco directo(config), fondo(config);
        // Both banks get the same expansions and selection before the import, so the background
        // result must carry that view state as the direct call does.
        for (Banco* b : {&directo, &fondo}) {
            for (const QString& codigo : caso.expandidos)
                b->c->alternarExpandidoCWA(paquete(codigo, NivelAWP::cwa));
            if (caso.conSeleccion)
                b->c->seleccionarPaquete(b->store.config().paquetes.front());
        }
        directo.c->agregarPaquetesCSV(lista);

        QSignalSpy avisos(&fondo.store, &TimeLinerStore::configChanged);
        bool terminado = false;
        fondo.c->agregarPaquetesCSVEnSegundoPlano(std::make_shared<const std::vector<PaqueteAWP>>(lista),
                                                  [&] { terminado = true; });
        EXPECT_EQ(fondo.store.config(), config) << caso.caso;  // untouched until the result is back
        ASSERT_TRUE(testsupport::esperarQue([&] { return terminado; })) << caso.caso;
        // configChanged fires once for the whole batch, as in the direct path.
        EXPECT_EQ(avisos.count(), 1) << caso.caso;
        EXPECT_EQ(fondo.store.config(), directo.store.config()) << caso.caso;
        // What the window takes for this version: the prepared rows, cards and figures.
        EXPECT_EQ(filas(*fondo.c), filas(*directo.c)) << caso.caso;
        EXPECT_EQ(tarjetas(*fondo.c), tarjetas(*directo.c)) << caso.caso;
        EXPECT_EQ(figuras(*fondo.c), figuras(*directo.c)) << caso.caso;
        EXPECT_EQ(fondo.c->progresoAgregadoEfectivo(fondo.store.config().paquetes.front()),
                  directo.c->progresoAgregadoEfectivo(directo.store.config().paquetes.front()))
            << caso.caso;
    }
}

TEST(ControladorTimeLiner, CsvConfirmationTracesTheSCurveOnShowAsItsChartWould)
{
    tl::ZonaHoraria zona("UTC");
    TimeLinerConfig config = proyecto(utc(2025, 1, 1), utc(2025, 12, 31));
    config.paquetes = {paquete("A", NivelAWP::cwa)};
    std::vector<PaqueteAWP> lista;
    for (int i = 0; i < 40; ++i) {
        // Spreads the starts over months and days: i = 13 starts Feb 14 and lasts 23 days, with
        // budget 113, 24 hours and progress 0.2.
        const QDateTime inicio = utc(2025, 1 + i % 12, 1 + i % 27);
        PaqueteAWP p = paquete(QStringLiteral("I%1").arg(i), NivelAWP::iwp, "A", inicio, inicio.addDays(10 + i));
        p.presupuesto = 100.0 + i;
        p.hh = 8.0 * (i % 5);
        p.progreso = 0.1 * (i % 11);
        lista.push_back(p);
    }
    const QSize pedido(240, 180);
    const struct {
        int modo;
        QSize tamano;  // of the chart when it repaints
        bool preparada;
    } casos[] = {{0, pedido, true}, {1, pedido, true}, {2, pedido, true}, {2, QSize(241, 180), false}};
    for (const auto& caso : casos) {
        Banco b(config);
        bool terminado = false;
        b.c->agregarPaquetesCSVEnSegundoPlano(std::make_shared<const std::vector<PaqueteAWP>>(lista),
                                              [&] { terminado = true; }, quelva::PedidoCurvaS{caso.modo, pedido});
        ASSERT_TRUE(testsupport::esperarQue([&] { return terminado; }));
        const std::optional<quelva::TrazadoCurvaS> listo = b.c->tomarCurvaPreparada(caso.modo, caso.tamano);
        ASSERT_EQ(listo.has_value(), caso.preparada) << caso.modo;
        EXPECT_FALSE(b.c->tomarCurvaPreparada(caso.modo, caso.tamano)) << caso.modo;  // taken once
        if (!listo)
            continue;
        // The prepared curve must equal one traced now from the stored config at the same mode and
        // size.
        const quelva::TrazadoCurvaS propio = quelva::trazarCurvaS(b.store.config(), caso.modo, caso.tamano);
        EXPECT_EQ(listo->datos.iwps, propio.datos.iwps) << caso.modo;
        EXPECT_EQ(listo->datos.bac, propio.datos.bac) << caso.modo;
        EXPECT_EQ(listo->geometria.b, propio.geometria.b) << caso.modo;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(listo->series[i].dibujar, propio.series[i].dibujar) << caso.modo << " " << i;
            EXPECT_EQ(listo->series[i].trazo, propio.series[i].trazo) << caso.modo << " " << i;
            EXPECT_EQ(listo->series[i].area, propio.series[i].area) << caso.modo << " " << i;
        }
        EXPECT_EQ(listo->datos.iwps.size(), 40u) << caso.modo;
    }
}

TEST(ControladorTimeLiner, WithoutAViewThereIsNoPicture)
{
    TimeLinerConfig config;
    PaqueteAWP p = paquete("A", NivelAWP::iwp);
    p.elementosNombre = {"Muro"};
    // The CWP is opened second, so fichaAWP must switch to it.
    config.paquetes = {p, paquete("B", NivelAWP::cwp)};
    Banco b(config, {"Muro"});
    b.c->abrirFicha(config.paquetes[0]);
    EXPECT_TRUE(b.c->estado().mostrarFicha);
    EXPECT_FALSE(b.c->estado().fichaImagen);
    b.c->abrirFicha(config.paquetes[1]);
    EXPECT_EQ(b.c->estado().fichaAWP->codigo, "B");
    EXPECT_FALSE(b.c->estado().fichaImagen);
    // Opening the sheet leaves the wall's opacity as it was.
    EXPECT_EQ(b.nodo("Muro")->opacity, 1.0);
}
