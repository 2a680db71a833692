// How long the application's main window stops answering while its 3D view draws the project's
// house, tried as a user tries it: the window set up as the program sets it up, the
// duplex of the shared test data linked to "Arquitectura", the seven view presets clicked one after
// another, 6 s each, then three times an orbit of 60 px followed at once by a click on "Nueva
// especialidad", whose sheet is closed with "Cancelar" once it is on screen. A 5 ms timer stamps
// the GUI thread; the longest gap between stamps is the longest the window did not answer. Needs a
// display; measure it pinned to four processors, quiet and beside a load on them:
//
//   taskset -c 0-3 xvfb-run -a -s "-screen 0 1600x1000x24" ventana_casa_pausas_bench
//   stress-ng --cpu 4 --taskset 0-3 &   # then the same
//
// Counters: pausa_ms, the longest gap from the first preset's click to the last sheet closed;
// presets_pausa_ms and orbitas_pausa_ms, the longest over the presets and over the orbits with
// their sheets; hoja_ms, the longest from a click on "Nueva especialidad" to its sheet on screen;
// carga, the machine's load (one minute) as the run began. Afterwards, outside the times: the
// threads of Qt's global pool (pool_qt_hilos) and how many of them run below the GUI thread
// (pool_qt_debajo): the GUI thread waits for them whenever Qt splits a fill or an image over them.
// With QUELVA_PAUSAS_SOBRE_MS set, each gap longer than that goes to the standard error with its
// start on the monotonic clock, to be found in a trace (`perf record -k CLOCK_MONOTONIC`).

#include "CasaVinculada.h"
#include "Esperar.h"
#include "Sello.h"
#include "VentanaPrincipal.h"

#include "app/Arranque.h"
#include "main_window/dialogos/HojaNuevaEspecialidad.h"
#include "platform/Resources.h"
#include "platform/ThreadPriority.h"
#include "viewport/BarraViewport.h"
#include "viewport/VistaPreset.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The machine's load average over the last minute.
double carga()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

constexpr int kPresetMs = 6000;
constexpr int kOrbitaPx = 60;
constexpr int kOrbitas = 3;

void BM_PausasCasa(benchmark::State& state)
{
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    double pausa = 0, presetsPausa = 0, orbitasPausa = 0, hoja = 0, cargaInicio = 0;
    for (auto _ : state) {
        bench::VentanaPrincipal ventana;
        quelva::ContentView& vista = ventana.vista;
        render::SceneView& v = ventana.v;
        if (!bench::vincular(vista, QStringLiteral("ARQ"), bench::casa())) {
            state.SkipWithError("the house was not drawn");
            return;
        }
        bench::esperar([] { return false; }, 1000);
        cargaInicio = carga();
        bench::Sello sello;
        const qint64 inicio = sello.ahora();
        for (const quelva::BotonPreset& b : quelva::kBotonesPreset) {
            vista.columnaViewport()->barra()->botonPreset(b.preset)->click();
            bench::esperar([] { return false; }, kPresetMs);
        }
        const qint64 orbitas = sello.ahora();
        presetsPausa = sello.pausaMaxMs(inicio, orbitas);
        hoja = 0;
        for (int i = 0; i < kOrbitas; ++i) {
            const QPoint centro = v.rect().center();
            QTest::mousePress(&v, Qt::LeftButton, {}, centro);
            for (int paso = 1; paso <= 6; ++paso) {
                QTest::mouseMove(&v, centro + QPoint(kOrbitaPx * paso / 6, 0));
                QCoreApplication::processEvents();
            }
            QTest::mouseRelease(&v, Qt::LeftButton, {}, centro + QPoint(kOrbitaPx, 0));
            // The sidebar is made anew on each refresh: its button as it is now.
            auto* nueva = vista.findChild<QPushButton*>(QStringLiteral("botonNuevaEspecialidad"));
            if (!nueva) {
                state.SkipWithError("no \"Nueva especialidad\" button");
                return;
            }
            const qint64 clic = sello.ahora();
            nueva->click();
            QPointer<quelva::HojaNuevaEspecialidad> dialogo;
            bench::esperar(
                [&] {
                    if (!dialogo)
                        dialogo = vista.findChild<quelva::HojaNuevaEspecialidad*>();
                    return dialogo && dialogo->windowHandle() && dialogo->windowHandle()->isExposed();
                },
                120'000);
            hoja = std::max(hoja, double(sello.ahora() - clic) / 1e6);
            if (!dialogo) {
                state.SkipWithError("the sheet did not come");
                return;
            }
            dialogo->botonCancelar()->click();
            bench::esperar([&] { return !dialogo || !dialogo->isVisible(); }, 120'000);
            bench::esperar([&] { return !v.isMoving() && bench::muestraLaEscena(v); }, 120'000);
            bench::esperar([] { return false; }, 2000);
        }
        const qint64 fin = sello.ahora();
        orbitasPausa = sello.pausaMaxMs(orbitas, fin);
        pausa = sello.pausaMaxMs(inicio, fin);
        state.SetIterationTime(double(fin - inicio) / 1e9);
        sello.informarPausas(inicio, fin);

        const int gui = platform::threadNiceValue();
        const std::vector<platform::QtPoolThread> hilos = platform::qtPoolThreads();
        state.counters["pool_qt_hilos"] = double(hilos.size());
        state.counters["pool_qt_debajo"] =
            double(std::count_if(hilos.begin(), hilos.end(), [gui](const auto& h) { return h.nice > gui; }));
        ventana.desvincular(QStringLiteral("ARQ"));
    }
    state.counters["pausa_ms"] = pausa;
    state.counters["presets_pausa_ms"] = presetsPausa;
    state.counters["orbitas_pausa_ms"] = orbitasPausa;
    state.counters["hoja_ms"] = hoja;
    state.counters["carga"] = cargaInicio;
}

BENCHMARK(BM_PausasCasa)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

// As the program starts.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quelva::prepararAplicacion(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
