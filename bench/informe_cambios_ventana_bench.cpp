// The change report of two versions of a generated building, through the application's main
// window with the real converter: both versions loaded into the comparison slots, "Comparar
// versiones", and, once the camera has come to rest on the result, "Ver Informe TRELM" for the
// first time in the process, then once more. A 5 ms timer stamps the GUI thread; the longest gap
// between stamps is the longest the window did not answer. Needs a display:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" informe_cambios_ventana_bench
//
// Each version holds 20,000 products: 2,000 moved 0.2 m, 400 of the base gone from the new one
// and 400 new ones in their place. The IFC files are written once into the temporary folder and
// kept for later runs. Run it alone: the first report of a process is the one measured.
//
// A report counts as done once its thumbnails are in and the 3D view is quiet after drawing the
// recoloured scene whole (a frame at rest leaving nothing out, and no frame for a second after
// it). Counters, in milliseconds:
//   informe_pausa_ms       longest pause from the first report's click until it is done;
//   informe_pausa_desde_ms when that pause began, after the click;
//   informe_pausa_gl_ms    how much of that pause the 3D view's paintGL took;
//   informe_pausa_cpu_ms   the processor time the GUI thread had in that pause (far below it: the
//                          thread waited, for the GPU or for a processor; -1 at the stretch's ends);
//   informe_fuera_gl_ms    the longest pause in that stretch once paintGL's time is taken out;
//   informe_listo_ms       from the click until done; informe_respuesta_ms, until the page painted;
//   informe_miniaturas_ms  until the thumbnails are published;
//   segundo_*              the same for the second report;
//   comparar_*             from "Comparar versiones" to the first click;
//   carga_*                while the two versions convert and land in their slots.

#include "Esperar.h"
#include "ModeloIFC.h"
#include "VentanaPrincipal.h"

#include "app/Arranque.h"
#include "app/QUELVAApp.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "main_window/comparacion/ReporteTRELMView.h"
#include "main_window/comparacion/VentanaReporteTRELM.h"
#include "federation/ControladorFederacion.h"
#include "platform/Resources.h"
#include "render/SceneRenderer.h"
#include "render/SceneView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QPushButton>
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

// 17 storeys of 1,201 places; the first 20,400 hold a product in one version or both: every 51st
// only in the new one, every 51st (offset) only in the base, five in 51 moved.
constexpr int kPlantas = 17, kLado = 15;
constexpr std::size_t kLugares = 20'400;

bench::ProductoVersion base(std::size_t k)
{
    return {k < kLugares && k % 51 != 50, 0};
}

bench::ProductoVersion nueva(std::size_t k)
{
    return {k < kLugares && k % 51 != 25, k % 51 < 5 ? 200.0 : 0.0};
}

fs::path version(const char* nombre, const bench::VersionIFC& cual)
{
    const fs::path ruta = fs::temp_directory_path() / (std::string("quelva_informe_") + nombre + ".ifc");
    const fs::path listo = fs::path(ruta).concat(".listo");
    if (!fs::exists(listo)) {
        bench::generarModeloIFC(ruta, kPlantas, kLado, kLado, false, cual);
        std::ofstream(listo) << "ok";
    }
    return ruta;
}

struct Fotograma {
    qint64 fin;       // ns on the stamps' clock
    qint64 duracion;  // ns in paintGL
    bool enReposo;
    bool completo;    // drew something and left nothing out
};

// Stamps of the GUI thread and the 3D view's frames, on one clock.
class Sellos {
public:
    explicit Sellos(render::SceneView& vista) : vista_(vista)
    {
        timer_.setInterval(5);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { sellos_.push_back({ahora(), cpuHilo()}); });
        QObject::connect(&vista_, &render::SceneView::frameRendered, &timer_, [this] {
            const render::FrameStats* s = vista_.lastFrameStats();
            fotogramas_.push_back({ahora(), qint64(vista_.lastFrameSeconds() * 1e9), !vista_.isMoving(),
                                   s && s->drawCalls > 0 && s->itemsWaiting == 0});
        });
        reloj_.start();
        timer_.start();
    }
    qint64 ahora() const { return reloj_.nsecsElapsed(); }
    const std::vector<Fotograma>& fotogramas() const { return fotogramas_; }

    struct Pausa {
        double ms = 0, desdeMs = 0, glMs = 0;  // length, start after `desde`, paintGL within it
        double cpuMs = -1;                     // processor time the GUI thread had in it, when known
        double fueraGlMs = 0;                  // the longest gap of the stretch without paintGL
    };
    // Gaps between stamps within [desde, hasta], the ends counting as stamps.
    Pausa pausas(qint64 desde, qint64 hasta) const
    {
        Pausa p;
        const Sello* anterior = nullptr;
        qint64 ultimo = desde;
        auto hueco = [&](qint64 fin, const Sello* sello) {
            const qint64 gl = enPaintGL(ultimo, fin);
            if (double(fin - ultimo) / 1e6 > p.ms) {
                const double cpu = anterior && sello ? double(sello->cpu - anterior->cpu) / 1e6 : -1;
                p = {double(fin - ultimo) / 1e6, double(ultimo - desde) / 1e6, double(gl) / 1e6, cpu, p.fueraGlMs};
            }
            p.fueraGlMs = std::max(p.fueraGlMs, double(fin - ultimo - gl) / 1e6);
            ultimo = fin;
            anterior = sello;
        };
        for (const Sello& s : sellos_) {
            if (s.t <= desde)
                continue;
            if (s.t > hasta)
                break;
            hueco(s.t, &s);
        }
        hueco(hasta, nullptr);
        return p;
    }

private:
    // Time in paintGL of the frames that ended within (a, b].
    qint64 enPaintGL(qint64 a, qint64 b) const
    {
        qint64 t = 0;
        for (const Fotograma& f : fotogramas_)
            if (f.fin > a && f.fin <= b)
                t += std::min(f.duracion, f.fin - a);
        return t;
    }

    struct Sello {
        qint64 t, cpu;  // ns
    };
    static qint64 cpuHilo()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    }

    render::SceneView& vista_;
    QTimer timer_;
    QElapsedTimer reloj_;
    std::vector<Sello> sellos_;
    std::vector<Fotograma> fotogramas_;
};

// The first paint of a widget from now on.
class AlPintar : public QObject {
public:
    AlPintar(QWidget* w, const Sellos& s) : sellos_(s) { w->installEventFilter(this); }
    std::optional<qint64> momento;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !momento)
            momento = sellos_.ahora();
        return false;
    }

private:
    const Sellos& sellos_;
};

QPushButton* boton(ContentView& vista, const char* nombre)
{
    return vista.findChild<QPushButton*>(QString::fromLatin1(nombre));
}

// The 3D view quiet after drawing the whole scene at rest: the moment of that frame, once no
// frame has followed it for a second; none while frames go on.
std::optional<qint64> vistaQuieta(const Sellos& sellos, qint64 desde)
{
    const auto& f = sellos.fotogramas();
    if (f.empty() || f.back().fin <= desde)
        return desde;  // nothing drawn since: what was on screen stays
    if (!f.back().enReposo || !f.back().completo || sellos.ahora() - f.back().fin < 1'000'000'000)
        return std::nullopt;
    return f.back().fin;
}

struct Informe {
    Sellos::Pausa pausa;
    double listoMs = 0, respuestaMs = 0, miniaturasMs = 0;
};

// "Ver Informe TRELM" clicked; the event loop turned until the report is done. The window is
// closed afterwards and the main window given a second to redraw as it comes back.
std::optional<Informe> abrirInforme(ContentView& vista, Sellos& sellos)
{
    QPushButton* b = boton(vista, "verInformeTRELM");
    if (!b)
        return std::nullopt;
    const qint64 clic = sellos.ahora();
    b->click();
    auto* ventana = qobject_cast<quelva::VentanaReporteTRELM*>(vista.ventanas.reportWindows.last().data());
    if (!ventana)
        return std::nullopt;
    AlPintar pagina(ventana->reporte()->pagina(), sellos);
    std::optional<qint64> publicadas;
    QObject::connect(ventana->generador(), &quelva::GeneradorMiniaturasTRELM::publicado, ventana,
                     [&] { publicadas = sellos.ahora(); });
    std::optional<qint64> fin;
    if (!bench::esperar(
            [&] {
                if (!publicadas || !pagina.momento)
                    return false;
                const std::optional<qint64> quieta = vistaQuieta(sellos, clic);
                if (quieta)
                    fin = std::max({*quieta, *pagina.momento, *publicadas});
                return quieta.has_value();
            },
            300'000))
        return std::nullopt;
    Informe r;
    r.pausa = sellos.pausas(clic, *fin);
    r.listoMs = double(*fin - clic) / 1e6;
    r.respuestaMs = double(*pagina.momento - clic) / 1e6;
    r.miniaturasMs = double(*publicadas - clic) / 1e6;
    vista.ventanas.reportWindows.removeLast();
    delete ventana;
    bench::esperar([] { return false; }, 1000);
    return r;
}

void BM_InformeCambiosVentana(benchmark::State& state)
{
    const QString rutaBase = QString::fromStdString(version("base", base).string());
    const QString rutaNueva = QString::fromStdString(version("nueva", nueva).string());
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    for (auto _ : state) {
        bench::VentanaPrincipal ventana;
        ContentView& vista = ventana.vista;
        render::SceneView& vista3D = ventana.v;
        Sellos sellos(vista3D);

        // The two versions, as the file importer hands them to the slots.
        const qint64 carga = sellos.ahora();
        for (const auto& [slot, ruta] : {std::pair{QStringLiteral("BASE"), rutaBase},
                                         std::pair{QStringLiteral("NUEVO"), rutaNueva}}) {
            vista.federacion.seleccionandoTRELM = slot;
            vista.seleccionarArchivoIFC({ruta});
            if (!bench::esperar([&] { return vista.controladorFederacion().ejecucionesEnCurso() == 0; }, 300'000)) {
                state.SkipWithError("a version did not load");
                return;
            }
        }
        if (!vista.federacion.modeloBase || !vista.federacion.modeloNuevo) {
            state.SkipWithError("a slot is empty");
            return;
        }
        const Sellos::Pausa cargada = sellos.pausas(carga, sellos.ahora());
        bench::esperar([] { return false; }, 1000);

        // "Comparar versiones", and the user waits for the camera to come to rest on the result.
        QPushButton* comparar = boton(vista, "compararVersiones");
        if (!comparar) {
            state.SkipWithError("no comparison button");
            return;
        }
        const qint64 comparacion = sellos.ahora();
        comparar->click();
        bench::esperar([&] {
            const auto& f = sellos.fotogramas();
            return !vista3D.isAnimatingCamera() && !vista3D.isMoving() && !f.empty() && f.back().fin > comparacion &&
                   f.back().enReposo;
        }, 60'000);
        const qint64 enReposo = sellos.ahora();
        const Sellos::Pausa comparada = sellos.pausas(comparacion, enReposo);

        const std::optional<Informe> primero = abrirInforme(vista, sellos);
        const std::optional<Informe> segundo = primero ? abrirInforme(vista, sellos) : std::nullopt;
        if (!segundo) {
            state.SkipWithError("a report did not finish");
            return;
        }
        state.SetIterationTime(primero->listoMs / 1000);
        state.counters["elementos"] = double(vista.comparacion.resultadoTRELM->elementos.size());
        state.counters["carga_pausa_ms"] = cargada.ms;
        state.counters["carga_fuera_gl_ms"] = cargada.fueraGlMs;
        state.counters["carga_pausa_cpu_ms"] = cargada.cpuMs;
        state.counters["comparar_pausa_ms"] = comparada.ms;
        state.counters["comparar_fuera_gl_ms"] = comparada.fueraGlMs;
        state.counters["comparar_pausa_cpu_ms"] = comparada.cpuMs;
        for (const auto& [prefijo, r] : {std::pair{std::string("informe_"), *primero},
                                         std::pair{std::string("segundo_"), *segundo}}) {
            state.counters[prefijo + "pausa_ms"] = r.pausa.ms;
            state.counters[prefijo + "pausa_desde_ms"] = r.pausa.desdeMs;
            state.counters[prefijo + "pausa_gl_ms"] = r.pausa.glMs;
            state.counters[prefijo + "pausa_cpu_ms"] = r.pausa.cpuMs;
            state.counters[prefijo + "fuera_gl_ms"] = r.pausa.fueraGlMs;
            state.counters[prefijo + "listo_ms"] = r.listoMs;
            state.counters[prefijo + "respuesta_ms"] = r.respuestaMs;
            state.counters[prefijo + "miniaturas_ms"] = r.miniaturasMs;
        }
        vista.limpiarComparacionTRELM();
        bench::esperar([] { return false; }, 500);
    }
}

BENCHMARK(BM_InformeCambiosVentana)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quelva::prepararAplicacion(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
