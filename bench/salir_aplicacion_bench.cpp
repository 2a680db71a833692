// How long the application's process outlives its main window. Each run starts this program
// again as the application (its own main window, the real converter), links the generated model
// (the argument is the storeys of 1,201 products each: 120 gives about 144,000) to "Estructura",
// and closes the main window as a user does ("No guardar" to the question) at one moment:
//
//   BM_SalirPreparando   once the model is placed and the 3D view's note says it prepared the
//                        second argument's share of it («Preparando el modelo… N %»)
//   BM_SalirConvirtiendo while the converter works on it
//   BM_SalirLeyendo      once the converter has ended, while the run reads the file and loads
//                        the converter's output
//   BM_ReemplazarProyecto while the converter works on it, another project is opened, and then
//                        the window closed
//
// Needs a display:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" salir_aplicacion_bench
//
// Counters: salir_s, from the main window hiding to the process's end (what a user who starts the
// application again at once would meet: a second one beside it), and of it bucle_s, ventana_s and
// aplicacion_s, to the event loop's end, to the window's objects gone and to the application
// object gone (its background work and render threads waited for); conversor_s
// (BM_ReemplazarProyecto), from the other project in to no converter process of the first one
// left; conversores_vivos, the converter processes still alive once the application ended;
// archivos, the work files left in its temporary folder.

#include "Esperar.h"
#include "ModeloIFC.h"

#include "app/Arranque.h"
#include "app/QUELVAApp.h"
#include "federation/ControladorFederacion.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "platform/Resources.h"
#include "render/SceneView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::int64_t monotonoNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Converter processes (workers included) started from `ejecutable`.
int conversoresVivos(const fs::path& ejecutable)
{
    int vivos = 0;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nombre = it->path().filename().string();
        if (nombre.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code e;
        const fs::path exe = fs::read_symlink(it->path() / "exe", e);
        if (!e && exe == ejecutable)
            ++vivos;
    }
    return vivos;
}

// ------------------------------------------------------------------------------------------
// The application, in the child process. Writes its stamps, "<name> <monotonic ns>", to `sellos`,
// which no converter inherits: its end is this process's.

FILE* sellos = stdout;

void sellar(const char* momento)
{
    std::fprintf(sellos, "%s %lld\n", momento, static_cast<long long>(monotonoNs()));
    std::fflush(sellos);
}

int aplicacion(int argc, char** argv, int fd, const std::string& momento, const QString& modelo, int porcentaje)
{
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    sellos = ::fdopen(fd, "w");
    if (!sellos)
        return 2;
    // As the program's main does, its parts let go one by one and stamped.
    auto app = std::make_unique<QApplication>(argc, argv);
    quelva::prepararAplicacion(*app);
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    const fs::path conversor =
        fs::canonical(fs::path(QCoreApplication::applicationDirPath().toStdString()) / "IfcConvert");
    auto quelvaApp = std::make_unique<quelva::QUELVAApp>();
    QMainWindow& ventana = *quelvaApp->ventanaPrincipal();
    quelva::ContentView& vista = *quelvaApp->contentView();
    render::SceneView& v = *vista.columnaViewport()->vista3D();
    ventana.resize(1500, 950);
    ventana.show();
    bench::esperar([] { return false; }, 1000);

    vista.federacion.seleccionActual = QStringLiteral("EST");
    vista.seleccionarArchivoIFC({modelo});
    bool listo = false;
    if (momento == "preparando") {
        // The note's share: «Preparando el modelo… N %».
        const auto preparado = [&] {
            const QString nota = v.preparationNote();
            const QString cifras = nota.left(nota.lastIndexOf(u'%')).section(u' ', -2, -2);
            return nota.isEmpty() ? -1 : cifras.toInt();
        };
        listo = bench::esperar(
            [&] { return vista.controladorFederacion().ejecucionesEnCurso() == 0 && preparado() >= porcentaje; },
            900'000);
        listo = listo && !vista.federacion.showError;
    } else if (momento == "leyendo") {
        // The converter has ended; the run reads the file and loads what it wrote.
        listo = bench::esperar([&] { return conversoresVivos(conversor) > 0; }, 60'000) &&
                bench::esperar([&] { return conversoresVivos(conversor) == 0; }, 900'000) &&
                vista.controladorFederacion().ejecucionesEnCurso() > 0;
    } else {
        // Well into its work.
        listo = bench::esperar([&] { return conversoresVivos(conversor) > 0; }, 60'000);
        bench::esperar([] { return false; }, 2000);
        listo = listo && conversoresVivos(conversor) > 0;
    }
    if (!listo) {
        std::fprintf(sellos, "fallo %s\n", momento.c_str());
        std::fflush(sellos);
        return 2;
    }
    if (momento == "reemplazando") {
        const std::int64_t desde = monotonoNs();
        vista.restaurarProyecto(quelva::ProyectoQUELVA{}, std::nullopt);
        bench::esperar([&] { return conversoresVivos(conversor) == 0; }, 120'000);
        std::fprintf(sellos, "reemplazo %.3f\n", double(monotonoNs() - desde) / 1e9);
        std::fflush(sellos);
    }

    struct AlOcultarse : QObject {
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                sellar("cerrada");
            return false;
        }
    };
    {
        AlOcultarse alOcultarse;
        ventana.installEventFilter(&alOcultarse);
        // The question about unsaved changes, answered as soon as it shows.
        QTimer respuesta;
        QObject::connect(&respuesta, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = w->findChild<QAbstractButton*>(QStringLiteral("botonNoGuardar")); b && b->isVisible()) {
                    b->click();
                    return;
                }
        });
        respuesta.start(20);
        QTimer::singleShot(0, &ventana, [&ventana] { ventana.close(); });
        app->exec();
        ventana.removeEventFilter(&alOcultarse);
    }
    sellar("bucle");
    quelvaApp.reset();
    sellar("ventana");
    app.reset();
    sellar("aplicacion");
    return 0;
}

// ------------------------------------------------------------------------------------------
// The benchmarks, in the parent.

struct Salida {
    bool bien = false;
    double salir = -1, reemplazo = -1;
    std::map<std::string, std::int64_t> sellos;  // the child's stamps by name
    int conversores = 0, archivos = 0;
    std::string texto;
};

Salida ejecutar(const char* momento, int plantas, int preparado)
{
    Salida s;
    const fs::path modelo = bench::modeloEnTemporal("quelva_vincular", plantas, 15);
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    const fs::path conversor = fs::canonical(exe.parent_path() / "IfcConvert");
    QTemporaryDir temporal;
    int tubo[2];
    if (!temporal.isValid() || ::pipe(tubo) != 0)
        return s;
    const std::string tmpdir = temporal.path().toStdString();
    const pid_t hijo = ::fork();
    if (hijo == 0) {
        ::close(tubo[0]);
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        const std::string fd = std::to_string(tubo[1]);
        const std::string porcentaje = std::to_string(preparado);
        ::execl(exe.c_str(), exe.c_str(), "--aplicacion", fd.c_str(), momento, modelo.c_str(), porcentaje.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(tubo[1]);
    if (FILE* lectura = ::fdopen(tubo[0], "r")) {
        char linea[256], nombre[64];
        while (std::fgets(linea, sizeof linea, lectura)) {
            s.texto += linea;
            long long ns = 0;
            double seg = 0;
            if (std::sscanf(linea, "reemplazo %lf", &seg) == 1)
                s.reemplazo = seg;
            else if (std::sscanf(linea, "%63s %lld", nombre, &ns) == 2)
                s.sellos.emplace(nombre, ns);  // the first of each
        }
        std::fclose(lectura);
    }
    int estado = 0;
    while (::waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
    }
    const std::int64_t fin = monotonoNs();
    if (!s.sellos.contains("cerrada") || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        return s;
    s.bien = true;
    s.salir = double(fin - s.sellos["cerrada"]) / 1e9;
    s.conversores = conversoresVivos(conversor);
    for (QDirIterator it(temporal.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++s.archivos;
    return s;
}

void medir(benchmark::State& state, const char* momento)
{
    Salida s;
    for (auto _ : state) {
        s = ejecutar(momento, int(state.range(0)), int(state.range(1)));
        if (!s.bien) {
            state.SkipWithError(("the application did not run to its end: " + s.texto).c_str());
            return;
        }
        state.SetIterationTime(s.salir);
    }
    state.counters["salir_s"] = s.salir;
    for (const char* sello : {"bucle", "ventana", "aplicacion"})
        if (s.sellos.contains(sello))
            state.counters[std::string(sello) + "_s"] = double(s.sellos[sello] - s.sellos["cerrada"]) / 1e9;
    if (s.reemplazo >= 0)
        state.counters["conversor_s"] = s.reemplazo;
    state.counters["conversores_vivos"] = s.conversores;
    state.counters["archivos"] = s.archivos;
}

void BM_SalirPreparando(benchmark::State& state) { medir(state, "preparando"); }
void BM_SalirConvirtiendo(benchmark::State& state) { medir(state, "convirtiendo"); }
void BM_SalirLeyendo(benchmark::State& state) { medir(state, "leyendo"); }
void BM_ReemplazarProyecto(benchmark::State& state) { medir(state, "reemplazando"); }

BENCHMARK(BM_SalirPreparando)
    ->Args({120, 0})
    ->Args({120, 40})
    ->Args({120, 75})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_SalirConvirtiendo)->Args({120, 0})->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SalirLeyendo)->Args({120, 0})->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ReemplazarProyecto)->Args({120, 0})->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 6 && std::strcmp(argv[1], "--aplicacion") == 0)
        return aplicacion(argc, argv, std::atoi(argv[2]), argv[3], QString::fromLocal8Bit(argv[4]),
                          std::atoi(argv[5]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
