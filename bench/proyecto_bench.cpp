// Saving and opening a large project document: 20 models, 5,000 packages of 40 element names,
// 50 analyses of 200 clashes and 100 comments with 200 KB pictures (about 50 MB of JSON); the
// window steps open a project of the size coordinators reported through the application's main
// window, from its menu.
// Beside them, the JSON library's own dump and parse of the same bytes. Saving and opening the
// file stream it; "crecimientoPico" is how far the peak memory of the step rose above what the
// process held before it, as a multiple of the document (measured in a forked child, or for the
// window steps in this process from a reset peak). The window steps need a display (xvfb-run).

#include "app/Arranque.h"
#include "app/QUELVAApp.h"
#include "main_window/ContentView.h"
#include "platform/Queues.h"
#include "project/ArchivoProyecto.h"
#include "project/CodificacionProyecto.h"
#include "project/GestorProyecto.h"
#include "project/HuellaProyecto.h"

#include "platform/AtomicFile.h"

#include "Esperar.h"
#include "Memoria.h"
#include "Pulso.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace {

using namespace quelva;

struct Tamanos {
    int comentarios;
    int nombresPorPaquete;
    int imagenKB;
};

ProyectoQUELVA proyectoGrande(Tamanos t)
{
    ProyectoQUELVA p;
    EspecialidadGuardada e;
    e.key = "ARQ";
    e.nombre = "Arquitectura";
    e.icono = "building.2";
    for (int i = 0; i < 20; ++i) {
        ModeloGuardado m;
        m.nombre = QStringLiteral("modelo_%1.ifc").arg(i);
        m.rutaAbsoluta = "/obra/" + m.nombre;
        e.modelos.push_back(m);
    }
    p.ordenEspecialidades = {"ARQ"};
    p.especialidades = {e};
    const QDateTime fecha(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    for (int a = 0; a < 50; ++a) {
        AnalisisGuardado an;
        an.id = QUuid::createUuid();
        an.nombre = QStringLiteral("Análisis %1").arg(a);
        an.fecha = fecha;
        an.tolerancia = 0.02;
        for (int i = 0; i < 200; ++i) {
            InterferenciaGuardada c;
            c.id = QUuid::createUuid();
            c.nombreA = QStringLiteral("Muro-%1").arg(i);
            c.nombreB = QStringLiteral("Viga-%1").arg(i);
            c.especialidadA = "ARQ";
            c.especialidadB = "EST";
            c.estado = "Abierto";
            c.vpPosX = i * 1.25;
            c.vpTgtZ = 3.1;
            c.radio = 0.5;
            an.interferencias.push_back(c);
        }
        p.historialAnalisis.push_back(an);
    }
    TimeLinerConfig cfg;
    cfg.fechaInicio = fecha;
    cfg.fechaFin = fecha.addYears(1);
    for (int i = 0; i < 5000; ++i) {
        PaqueteAWP q;
        q.codigo = QStringLiteral("IWP-%1").arg(i);
        q.nombre = q.codigo;
        q.fechaInicio = fecha;
        q.fechaFin = fecha.addDays(30);
        q.progreso = 0.4;
        for (int n = 0; n < t.nombresPorPaquete; ++n)
            q.elementosNombre.append(QStringLiteral("Elemento-%1-%2").arg(i).arg(n));
        cfg.paquetes.push_back(q);
    }
    p.timeLiner = cfg;
    p.secciones.emplace();
    p.cotasPorSeccion.emplace();
    p.etiquetasPorSeccion.emplace();
    std::vector<ComentarioMarkup> comentarios;
    QByteArray imagen(t.imagenKB * 1024, '\0');
    for (char& c : imagen)
        c = char(QRandomGenerator::global()->generate());
    for (int i = 0; i < t.comentarios; ++i) {
        ComentarioMarkup c;
        c.tag = QStringLiteral("MRK-%1").arg(i);
        c.fecha = fecha;
        c.imagenJPEG = imagen;
        comentarios.push_back(c);
    }
    p.comentarios = std::move(comentarios);
    return p;
}

const ProyectoQUELVA& proyecto()
{
    static const ProyectoQUELVA p = proyectoGrande({100, 40, 200});
    return p;
}

const QByteArray& bytes()
{
    static const QByteArray b = std::get<QByteArray>(codificarProyectoQUELVA(proyecto()));
    return b;
}

// The rise of the peak resident size while `paso` runs, in a child so earlier peaks don't hide it.
double crecimientoPicoMB(const std::function<void()>& paso)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return -1;
    const pid_t hijo = fork();
    if (hijo == 0) {
        malloc_trim(0);  // what earlier steps freed would otherwise hide the rise
        bench::reiniciarPico();  // the child starts with the parent's peak
        const long antes = bench::residenteKB();
        paso();
        const long crecimiento = bench::picoDesdeReinicioKB() - antes;
        (void)!write(tubo[1], &crecimiento, sizeof crecimiento);
        _exit(0);
    }
    long crecimiento = -1;
    (void)!read(tubo[0], &crecimiento, sizeof crecimiento);
    waitpid(hijo, nullptr, 0);
    close(tubo[0]);
    close(tubo[1]);
    return double(crecimiento) * 1024 / 1e6;  // the same megabytes as the document's
}

void BM_GuardarArchivoProyecto(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("obra.json");
    for (auto _ : state) {
        auto error = guardarArchivoProyecto(proyecto(), ruta);
        benchmark::DoNotOptimize(error);
    }
    const double mb = double(bytes().size()) / 1e6;
    state.counters["MB"] = mb;
    state.counters["crecimientoPico"] = crecimientoPicoMB([&] { guardarArchivoProyecto(proyecto(), ruta); }) / mb;
}

void BM_AbrirArchivoProyecto(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("obra.json");
    platform::replaceFileAtomically(ruta, bytes());
    for (auto _ : state) {
        auto r = leerArchivoProyecto(ruta);
        benchmark::DoNotOptimize(r);
    }
    const double mb = double(bytes().size()) / 1e6;
    state.counters["crecimientoPico"] = crecimientoPicoMB([&] { auto r = leerArchivoProyecto(ruta); }) / mb;
}

void BM_GuardarProyecto(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("obra.json");
    for (auto _ : state) {
        auto r = codificarProyectoQUELVA(proyecto());
        auto error = platform::replaceFileAtomically(ruta, std::get<QByteArray>(r));
        benchmark::DoNotOptimize(error);
    }
    state.counters["MB"] = double(bytes().size()) / 1e6;
    state.counters["picoMB"] = double(bench::picoKB()) / 1024;
}

void BM_CodificarProyecto(benchmark::State& state)
{
    for (auto _ : state) {
        auto r = codificarProyectoQUELVA(proyecto());
        benchmark::DoNotOptimize(r);
    }
}

void BM_AbrirProyecto(benchmark::State& state)
{
    for (auto _ : state) {
        auto r = decodificarProyectoQUELVA(bytes());
        benchmark::DoNotOptimize(r);
    }
    state.counters["picoMB"] = double(bench::picoKB()) / 1024;
}

// What quitting or opening another project costs before it may ask: the document a save would
// write, and its digest compared with the saved one.
void BM_ComprobarCambios(benchmark::State& state)
{
    const QByteArray guardada = QCryptographicHash::hash(bytes(), QCryptographicHash::Sha256);
    for (auto _ : state) {
        const bool cambios = huellaProyecto(proyecto()) != guardada;
        benchmark::DoNotOptimize(cambios);
    }
}

// A 200 MB file given as a project: refused from its size, nothing read.
void BM_RechazarProyectoGrande(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("grande.json");
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(200'000'000))
        state.SkipWithError("no sparse file");
    f.close();
    for (auto _ : state) {
        auto r = leerArchivoProyecto(ruta);
        if (!std::holds_alternative<QString>(r))
            state.SkipWithError("read instead of refused");
    }
}

void BM_ReferenciaDumpJSON(benchmark::State& state)
{
    const nlohmann::json j = nlohmann::json::parse(bytes().cbegin(), bytes().cend());
    for (auto _ : state) {
        std::string s = j.dump(2);
        benchmark::DoNotOptimize(s);
    }
}

void BM_ReferenciaParseJSON(benchmark::State& state)
{
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(bytes().cbegin(), bytes().cend());
        benchmark::DoNotOptimize(j);
    }
}


// --- Files that carry more than a project -----------------------------------------------------

// A small project whose bulk (the file is about 122 MB, under the size cap) is one key no reader knows,
// holding a long list of small records: opened, or with a NUL byte at its end refused.
QByteArray proyectoConClaveDesconocida(bool nuloAlFinal)
{
    QByteArray base = std::get<QByteArray>(codificarProyectoQUELVA(proyectoGrande({2, 4, 1})));
    base.chop(2);  // "}\n"
    QByteArray anexo = ",\n  \"zAnexo\": [";
    const QByteArray registro = R"({"x": 1.25, "y": -3, "n": "Elemento-000000"},)";
    const int registros = 115'000'000 / int(registro.size());
    anexo.reserve(qsizetype(registros) * registro.size() + 64);
    for (int i = 0; i < registros; ++i)
        anexo += registro;
    anexo.chop(1);
    anexo += "]\n}\n";
    if (nuloAlFinal)
        anexo += '\0';
    return base + anexo;
}

// Time, and the peak memory rise as a multiple of the file (crecimientoPico).
void BM_AbrirClaveDesconocida(benchmark::State& state)
{
    const bool nulo = state.range(0) != 0;
    QTemporaryDir dir;
    const QString ruta = dir.filePath("anexo.json");
    platform::replaceFileAtomically(ruta, proyectoConClaveDesconocida(nulo));
    const double mb = double(QFileInfo(ruta).size()) / 1e6;
    for (auto _ : state) {
        auto r = leerArchivoProyecto(ruta);
        if (std::holds_alternative<QString>(r) != nulo)
            state.SkipWithError(nulo ? "opened despite the NUL byte" : "refused");
    }
    state.counters["MB"] = mb;
    state.counters["crecimientoPico"] = crecimientoPicoMB([&] { auto r = leerArchivoProyecto(ruta); }) / mb;
}

// The 40 MB project a coordinator opens (below), good and damaged: the last package's colour
// index with a fraction, or the file cut short. veces: the time as a multiple of a good open
// in the same run; crecimientoPico as above.
const QByteArray& bytesSinModelos();

void BM_RechazarProyectoDanado(benchmark::State& state)
{
    QByteArray bytes = bytesSinModelos();
    if (state.range(0) == 1) {
        const qsizetype i = bytes.lastIndexOf("\"colorIdx\": 0");
        bytes.replace(i, 13, "\"colorIdx\": 0.5");
    } else if (state.range(0) == 2) {
        bytes.chop(40);
    }
    QTemporaryDir dir;
    const QString sano = dir.filePath("sano.json");
    const QString ruta = dir.filePath("obra.json");
    platform::replaceFileAtomically(sano, bytesSinModelos());
    platform::replaceFileAtomically(ruta, bytes);
    const auto medir = [](const QString& r) {
        QElapsedTimer reloj;
        reloj.start();
        auto leido = leerArchivoProyecto(r);
        benchmark::DoNotOptimize(leido);
        return double(reloj.nsecsElapsed()) / 1e6;
    };
    double msSano = 0, ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        msSano += medir(sano);
        state.ResumeTiming();
        ms += medir(ruta);
    }
    if (std::holds_alternative<QString>(leerArchivoProyecto(ruta)) != (state.range(0) != 0))
        state.SkipWithError("unexpected result");
    const double mb = double(bytes.size()) / 1e6;
    state.counters["MB"] = mb;
    state.counters["sano_ms"] = msSano / double(state.iterations());
    state.counters["veces"] = ms / msSano;
    state.counters["crecimientoPico"] = crecimientoPicoMB([&] { auto r = leerArchivoProyecto(ruta); }) / mb;
    state.counters["crecimientoPicoSano"] = crecimientoPicoMB([&] { auto r = leerArchivoProyecto(sano); }) / mb;
}

// --- Through the window -----------------------------------------------------------------------

// What a coordinator opens: 5,000 packages with 135,000 element names, 170 comments with
// pictures, 50 analyses of 200 clashes (about 40 MB), without models: their conversions run
// behind the overlay, outside the timing.
const QByteArray& bytesSinModelos()
{
    static const QByteArray b = [] {
        ProyectoQUELVA p = proyectoGrande({170, 27, 125});
        for (EspecialidadGuardada& e : p.especialidades)
            e.modelos.clear();
        return std::get<QByteArray>(codificarProyectoQUELVA(p));
    }();
    return b;
}

// Background work of the last step (and what it posts back) is over, and so are the window's
// fades (a few seconds at most): by the time a user has chosen the next file in a dialog they
// have long run out, and a fade's frames would be timed as part of the open.
void esperarCalma(const QWidget& ventana)
{
    platform::BackgroundQueue::waitForIdle();
    const auto animando = [&ventana] {
        const auto animaciones = ventana.findChildren<QAbstractAnimation*>();
        return std::any_of(animaciones.begin(), animaciones.end(),
                           [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    };
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 300 || (animando() && reloj.elapsed() < 3000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The application's main window, with its menus, on the display.
struct VentanaConProyecto {
    QTemporaryDir dir;
    QString grande = dir.filePath("obra.json");
    QString vacio = dir.filePath("vacio.json");
    QUELVAApp app;
    QMainWindow& ventana = *app.ventanaPrincipal();
    ContentView& vista = *app.contentView();
    bench::Dibujadas dibujada{{&ventana}};
    bench::Pulso pulso;
    double pausaAlPedir = 0;  // from "Abrir proyecto..." to its dialog shown

    VentanaConProyecto()
    {
        platform::replaceFileAtomically(grande, bytesSinModelos());
        platform::replaceFileAtomically(vacio, std::get<QByteArray>(codificarProyectoQUELVA(ProyectoQUELVA{})));
        ventana.show();
        bench::esperar([this] { return ventana.windowHandle() && ventana.windowHandle()->isExposed(); });
    }
    bool abierto(const QString& ruta, std::size_t comentarios)
    {
        return vista.gestor()->urlActual() == ruta && vista.markup.comentarios.size() == comentarios
               && vista.dialogoActivo() == nullptr;
    }
    // "Abrir proyecto..." from the menu bar, and the file chosen in its dialog: the milliseconds
    // from the choice until the window holds the project and has been drawn since it took it.
    double abrir(const QString& ruta, std::size_t comentarios)
    {
        QAction* accion = nullptr;
        for (QAction* a : ventana.menuBar()->findChildren<QAction*>())
            if (a->text() == QStringLiteral("Abrir proyecto..."))
                accion = a;
        // The unsaved-changes check before the dialog: a fingerprint of the open project.
        pulso.empezar();
        accion->trigger();
        QPointer<QFileDialog> dialogo;
        pulso.esperar([&] {
            dialogo = vista.findChild<QFileDialog*>(QStringLiteral("selectorAbrirProyecto"));
            return dialogo && dialogo->isVisible();
        });
        pausaAlPedir = pulso.pausaMaxima();
        dialogo->selectFile(ruta);
        // The restore ends with one refresh of the views; what they show is drawn after it.
        bool restaurado = false;
        const QMetaObject::Connection alRefrescar = QObject::connect(&vista, &ContentView::estadoCambiado, [&] {
            if (!restaurado && vista.markup.comentarios.size() == comentarios) {
                restaurado = true;
                dibujada.marcar();
            }
        });
        pulso.empezar();
        static_cast<QDialog*>(dialogo.data())->accept();  // as its "Abrir" button does
        const double ms = pulso.esperar([&] { return restaurado && abierto(ruta, comentarios) && dibujada.hechas(); });
        QObject::disconnect(alRefrescar);
        return ms;
    }
};

// "Abrir proyecto..." once the file is chosen, until the window holds the project and is drawn
// with it: reading, decoding, restoring, the views and the unsaved-changes mark. pausaMax_ms:
// the longest the window was held meanwhile; the first open of the process apart (primera_ms,
// pausaPrimera_ms), as it also sets up what later opens reuse. pausaAntesDelDialogo_ms: the
// longest pause from "Abrir proyecto..." to its dialog with the large project open (the
// unsaved-changes check).
void BM_AbrirProyectoVentana(benchmark::State& state)
{
    VentanaConProyecto v;
    const double mb = double(bytesSinModelos().size()) / 1e6;
    double pausa = 0, primera = 0, pausaPrimera = 0, pico = 0, picoTrasPrimera = 0, pausaDialogo = 0;
    bool esPrimera = true;
    for (auto _ : state) {
        v.abrir(v.vacio, 0);
        if (!esPrimera)  // the check then fingerprints the large project
            pausaDialogo = std::max(pausaDialogo, v.pausaAlPedir);
        esperarCalma(v.ventana);
        malloc_trim(0);
        // A window in use has drawn itself a moment ago: its drawing reuses memory the trim
        // handed back, which it would otherwise fault in again during the open.
        v.ventana.repaint();
        const long antes = bench::residenteKB();
        bench::reiniciarPico();
        const double ms = v.abrir(v.grande, 170);
        state.SetIterationTime(ms / 1000);
        esperarCalma(v.ventana);
        const double esta = double(bench::picoDesdeReinicioKB() - antes) * 1024 / 1e6;
        pico = std::max(pico, esta);
        if (std::exchange(esPrimera, false)) {
            primera = ms;
            pausaPrimera = v.pulso.pausaMaxima();
        } else {
            pausa = std::max(pausa, v.pulso.pausaMaxima());
            picoTrasPrimera = std::max(picoTrasPrimera, esta);
        }
    }
    if (v.vista.hayCambiosSinGuardar())
        state.SkipWithError("opened project counts as changed");
    state.counters["MB"] = mb;
    state.counters["primera_ms"] = primera;
    state.counters["pausaPrimera_ms"] = pausaPrimera;
    state.counters["pausaMax_ms"] = pausa;
    state.counters["pausaAntesDelDialogo_ms"] = pausaDialogo;
    state.counters["crecimientoPico"] = pico / mb;
    state.counters["crecimientoPicoTrasPrimera"] = picoTrasPrimera / mb;
}

// "Guardar proyecto" of the open project to its file, until the window answers: encoding,
// writing, the unsaved-changes mark.
void BM_GuardarProyectoVentana(benchmark::State& state)
{
    VentanaConProyecto v;
    v.abrir(v.grande, 170);
    const QString destino = v.dir.filePath("guardado.json");
    v.vista.gestor()->establecerURL(destino);
    esperarCalma(v.ventana);
    const double mb = double(bytesSinModelos().size()) / 1e6;
    double pico = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const long antes = bench::residenteKB();
        bench::reiniciarPico();
        v.pulso.empezar();
        v.vista.guardarProyecto();
        bool respondio = false;
        QTimer::singleShot(0, [&respondio] { respondio = true; });
        state.SetIterationTime(v.pulso.esperar([&respondio] { return respondio; }) / 1000);
        esperarCalma(v.ventana);
        pico = std::max(pico, double(bench::picoDesdeReinicioKB() - antes) * 1024 / 1e6);
    }
    QFile guardado(destino);
    if (!guardado.open(QIODevice::ReadOnly) || guardado.readAll() != bytesSinModelos())
        state.SkipWithError("saved bytes differ from the opened file");
    if (v.vista.hayCambiosSinGuardar())
        state.SkipWithError("saved project counts as changed");
    state.counters["MB"] = mb;
    state.counters["crecimientoPico"] = pico / mb;
}

BENCHMARK(BM_GuardarArchivoProyecto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AbrirArchivoProyecto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GuardarProyecto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CodificarProyecto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AbrirProyecto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ComprobarCambios)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RechazarProyectoGrande)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AbrirClaveDesconocida)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RechazarProyectoDanado)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReferenciaDumpJSON)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReferenciaParseJSON)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AbrirProyectoVentana)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_GuardarProyectoVentana)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    quelva::prepararAplicacion(app);
    benchmark::Initialize(&argc, argv);
    bytes();  // built once, outside the timings
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
