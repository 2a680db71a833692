// Twelve IFC files linked one after the other, 50 ms apart, through the application's main
// window, with the real converter, until the 3D view has drawn all of them. A 5 ms timer stamps the GUI thread; the
// longest gap between stamps is the longest the window did not answer. Needs a display:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" doce_conversiones_bench
//
// The argument is the number of storeys of 1,201 products each in every one of the twelve
// files (written once into the temporary folder and kept for later runs). Counters:
// pausaConvirtiendo_ms, the longest pause from the links to the last model placed (the
// conversions run in the background meanwhile and the models arrive one by one);
// pausa_ms, the longest from the links to all twelve drawn; pausaDespues_ms, the longest in the
// two seconds after; colocados_s and dibujados_s, the times from the links to the last model
// placed and to all drawn.

#include "Esperar.h"
#include "ModeloIFC.h"
#include "Sello.h"
#include "VentanaPrincipal.h"

#include "app/QUELVAApp.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "platform/NumberFormat.h"
#include "platform/Queues.h"
#include "platform/Resources.h"
#include "render/SceneRenderer.h"
#include "render/SceneView.h"

#include <QApplication>
#include <QTimer>
#include <QCoreApplication>
#include <QMainWindow>

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

using quelva::ContentView;

constexpr int kModelos = 12;
constexpr int kLado = 15;  // bays per side: 1,201 products a storey

void BM_DoceConversionesVentana(benchmark::State& state)
{
    const int plantas = int(state.range(0));
    QStringList rutas;
    for (int i = 0; i < kModelos; ++i)
        rutas << QString::fromStdString(
            bench::modeloEnTemporal("quelva_doce_" + std::to_string(i), plantas, kLado).string());
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    double pausa = 0, pausaConvirtiendo = 0, pausaDespues = 0, colocados = 0, dibujados = 0;
    for (auto _ : state) {
        bench::VentanaPrincipal ventana;
        ContentView& vista = ventana.vista;
        render::SceneView& vista3D = ventana.v;

        auto enEscena = [&] { return vista.federacion.especialidades.at(QStringLiteral("EST")).modelos.size(); };
        bench::Sello sello;
        std::optional<qint64> todosColocados, todosDibujados;
        QObject::connect(&vista3D, &render::SceneView::frameRendered, &vista3D, [&] {
            const render::FrameStats* s = vista3D.lastFrameStats();
            if (todosColocados && !todosDibujados && s && s->drawCalls > 0 && s->itemsWaiting == 0)
                todosDibujados = sello.ahora();
        });
        const qint64 inicio = sello.ahora();
        vista.federacion.seleccionActual = QStringLiteral("EST");
        // Twelve links as a user asks for them: each a command of its own, 50 ms after the one
        // before (the events of one turn of the loop would hold all twelve together).
        for (int i = 0; i < rutas.size(); ++i)
            QTimer::singleShot(50 * i, &vista, [&vista, ruta = rutas[i]] { vista.seleccionarArchivoIFC({ruta}); });
        if (!bench::esperar([&] {
                if (!todosColocados && enEscena() == std::size_t(kModelos))
                    todosColocados = sello.ahora();
                return todosDibujados.has_value() || vista.federacion.showError;
            }, 1'800'000) || vista.federacion.showError) {
            state.SkipWithError("the twelve models were not drawn");
            return;
        }
        const qint64 fin = *todosDibujados;
        bench::esperar([] { return false; }, 2000);
        pausaConvirtiendo = sello.pausaMaxMs(inicio, *todosColocados);
        pausa = sello.pausaMaxMs(inicio, fin);
        pausaDespues = sello.pausaMaxMs(fin, fin + 2'000'000'000);
        colocados = double(*todosColocados - inicio) / 1e9;
        dibujados = double(fin - inicio) / 1e9;
        state.SetIterationTime(dibujados);
        ventana.desvincular(QStringLiteral("EST"));
    }
    state.counters["pausa_ms"] = pausa;
    state.counters["pausaConvirtiendo_ms"] = pausaConvirtiendo;
    state.counters["pausaDespues_ms"] = pausaDespues;
    state.counters["colocados_s"] = colocados;
    state.counters["dibujados_s"] = dibujados;
}

BENCHMARK(BM_DoceConversionesVentana)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::pinNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
