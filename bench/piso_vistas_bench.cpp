// The frame at rest of a small house on the view's floor, seen from each preset, as the view
// draws it (multisampled, shadows, 1280 x 800). On a software rasteriser the floor is what a
// view costs: seen from the front it reaches the horizon across half the view.
// Needs a display (run under xvfb-run for Mesa's software renderer).

#include "ContextoGL.h"
#include "federation/Piso.h"
#include "render/SceneRenderer.h"
#include "scene/Primitives.h"
#include "viewport/CajaEscena.h"
#include "viewport/Iluminacion.h"
#include "viewport/VistaPreset.h"

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <cstdlib>
#include <memory>

namespace {

const QSize kFrame(1280, 800);

// Walls, two slabs and a roof: 10 x 8 m, 6 m high, as a small converted house.
struct Casa {
    scene::ScenePtr escena = scene::makeScene();
    scene::NodePtr camara = scene::Node::make();
    scene::Vec3 centro;
    float radio = 10;

    explicit Casa(bool conPiso)
    {
        auto modelo = scene::Node::make();
        modelo->name = "esp_ARQ";
        auto pieza = [&](double ancho, double largo, double alto, scene::Vec3 c, scene::Color color) {
            auto g = scene::makeBox(ancho, largo, alto);
            g->firstMaterial()->diffuse.contents = color;
            auto n = scene::Node::make(g);
            n->position = c;
            modelo->addChild(n);
        };
        const scene::Color muro{0.85, 0.8, 0.7, 1}, losa{0.6, 0.6, 0.62, 1};
        pieza(10, 0.3, 6, {5, 0.15, 3}, muro);
        pieza(10, 0.3, 6, {5, 7.85, 3}, muro);
        pieza(0.3, 8, 6, {0.15, 4, 3}, muro);
        pieza(0.3, 8, 6, {9.85, 4, 3}, muro);
        pieza(10, 8, 0.3, {5, 4, 0.15}, losa);
        pieza(10, 8, 0.3, {5, 4, 3.15}, losa);
        pieza(10.6, 8.6, 0.3, {5, 4, 6.15}, {0.55, 0.3, 0.25, 1});
        escena->rootNode()->addChild(modelo);
        quelva::configurarIluminacion(*escena);
        escena->background.contents = quelva::dibujarDegradado();
        if (conPiso)
            quelva::actualizarPiso(*escena->rootNode());
        const auto encuadre = quelva::encuadreDeCaja(quelva::cajaModelo(*escena->rootNode()));
        centro = encuadre->centro;
        radio = encuadre->radio;
        camara->camera = std::make_shared<scene::Camera>();
        escena->rootNode()->addChild(camara);
    }

    void mirarDesde(quelva::VistaPreset preset)
    {
        const auto pose = quelva::poseVista(preset, centro.x, centro.y, centro.z, radio);
        camara->position = pose->posicion;
        camara->camera->zNear = pose->zNear;
        camara->camera->zFar = pose->zFar;
        camara->lookAt(pose->objetivo, pose->arriba, {0, 0, -1});
    }
};

// CPU time of every thread of the process (the rasteriser's too), in milliseconds: on a busy
// machine the wall time says little, this says what a frame costs.
double cpuProcesoMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1000.0 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1000.0;
}

struct Gl : bench::ContextoGL {
    Gl() : ContextoGL(kFrame) {}
    void frame(const Casa& c)
    {
        render::FrameRequest r;
        r.scene = c.escena.get();
        r.pointOfView = c.camara.get();
        r.pixelSize = kFrame;
        r.samples = 4;
        r.shadowCentre = c.centro;
        renderer->render(r, target->handle());
        context.extraFunctions()->glFinish();
    }
};

// Arguments: the preset (VistaPreset's order: top, front, back, left, right, ISO L, ISO R) and
// whether the floor is there. With QUELVA_BENCH_IMAGES set, each case leaves its picture there.
void BM_FrameAtRest(benchmark::State& state)
{
    const auto preset = quelva::VistaPreset(state.range(0));
    Casa casa(state.range(1) != 0);
    casa.mirarDesde(preset);
    Gl gl;
    gl.frame(casa);  // uploads and the shadow map
    const double cpuInicio = cpuProcesoMs();
    for (auto _ : state)
        gl.frame(casa);
    state.counters["cpuMsPorCuadro"] = (cpuProcesoMs() - cpuInicio) / double(state.iterations());
    if (const char* carpeta = std::getenv("QUELVA_BENCH_IMAGES"))
        gl.target->toImage().save(QStringLiteral("%1/vista%2_piso%3.png")
                                      .arg(QString::fromLocal8Bit(carpeta))
                                      .arg(state.range(0))
                                      .arg(state.range(1)));
}
BENCHMARK(BM_FrameAtRest)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1}})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()  // the rasteriser's threads do the work
    ->MinTime(0.5);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
