// Linking a large generated model to "Estructura" through the application's main window, with
// the real converter, until the 3D view has drawn it. A 5 ms timer stamps the GUI thread; the
// longest gap between stamps is the longest the window did not answer. Needs a display:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" vincular_modelo_bench
//
// The argument is the number of storeys of 1,201 products each (columns, beams, walls with an
// opening, slabs): 25 gives about 30,000 products, 120 about 144,000. The IFC files are written
// once into the temporary folder and kept for later runs.
//
// The model is drawn at the first frame that leaves nothing of the scene out. Counters:
// pausaTrasOverlay_ms, the longest pause from the processing overlay going to the model drawn;
// pausa_ms, the longest from the link to the model drawn (the conversion runs in the background
// meanwhile); conversion_s and overlayADibujado_s, the times from the link to the overlay going
// and from there to the model drawn; pausaDespues_ms, the longest pause in the two seconds after;
// cpuReposo_pct, the share of a processor the GUI thread uses in the three seconds after those.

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
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quelva::ContentView;

constexpr int kLado = 15;  // bays per side: 1,201 products a storey

fs::path modelo(int plantas)
{
    return bench::modeloEnTemporal("quelva_vincular", plantas, kLado);
}

using bench::Sello;

// CPU time of the calling (GUI) thread.
double cpuHiloSegundos()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The moment a watched widget is hidden.
class AlOcultar : public QObject {
public:
    std::optional<qint64> momento;
    const Sello* sello = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Hide && !momento)
            momento = sello->ahora();
        return QObject::eventFilter(objeto, evento);
    }
};

void BM_VincularModeloGrandeVentana(benchmark::State& state)
{
    const int plantas = int(state.range(0));
    const QString ruta = QString::fromStdString(modelo(plantas).string());
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    double pausa = 0, pausaTrasOverlay = 0, pausaDespues = 0, conversion = 0, overlayADibujado = 0, cpuReposo = 0;
    for (auto _ : state) {
        bench::VentanaPrincipal ventana;
        ContentView& vista = ventana.vista;
        render::SceneView& vista3D = ventana.v;

        Sello sello;
        AlOcultar overlay;
        overlay.sello = &sello;
        vista.columnaViewport()->overlayProcesando()->installEventFilter(&overlay);
        std::optional<qint64> dibujado;
        QObject::connect(&vista3D, &render::SceneView::frameRendered, &vista3D, [&] {
            const render::FrameStats* s = vista3D.lastFrameStats();
            if (!dibujado && overlay.momento && s && s->drawCalls > 0 && s->itemsWaiting == 0)
                dibujado = sello.ahora();
        });
        const qint64 inicio = sello.ahora();
        vista.federacion.seleccionActual = QStringLiteral("EST");
        vista.seleccionarArchivoIFC({ruta});
        if (!bench::esperar([&] { return dibujado.has_value(); }, 900'000)) {
            state.SkipWithError("the model was not drawn");
            return;
        }
        const qint64 fin = *dibujado;
        bench::esperar([] { return false; }, 2000);
        // The window at rest with the model: what its GUI thread keeps busy of one processor.
        const double cpuAntes = cpuHiloSegundos();
        QElapsedTimer reposo;
        reposo.start();
        {
            QEventLoop bucle;  // waits for events, where bench::esperar turns the loop without rest
            QTimer::singleShot(3000, &bucle, &QEventLoop::quit);
            bucle.exec();
        }
        cpuReposo = 100 * (cpuHiloSegundos() - cpuAntes) / (double(reposo.nsecsElapsed()) / 1e9);
        pausa = sello.pausaMaxMs(inicio, fin);
        pausaTrasOverlay = sello.pausaMaxMs(*overlay.momento, fin);
        pausaDespues = sello.pausaMaxMs(fin, fin + 2'000'000'000);
        conversion = double(*overlay.momento - inicio) / 1e9;
        overlayADibujado = double(fin - *overlay.momento) / 1e9;
        state.SetIterationTime(double(fin - inicio) / 1e9);
        ventana.desvincular(QStringLiteral("EST"));
    }
    state.counters["pausa_ms"] = pausa;
    state.counters["pausaTrasOverlay_ms"] = pausaTrasOverlay;
    state.counters["pausaDespues_ms"] = pausaDespues;
    state.counters["conversion_s"] = conversion;
    state.counters["overlayADibujado_s"] = overlayADibujado;
    state.counters["cpuReposo_pct"] = cpuReposo;
}

BENCHMARK(BM_VincularModeloGrandeVentana)
    ->Arg(25)
    ->Arg(120)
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
