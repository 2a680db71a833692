// Frame time of the OpenGL renderer on a large scene: 2,000 nodes of 500 triangles each
// (1,000,000 triangles) far from the origin, sun with shadows and ambient light, 1280 x 800.
// And the longest the renderer holds the calling thread while models of tens of thousands of
// elements come in or change their colours, drawn as the interactive view draws them.
// Needs a display (run under xvfb-run for Mesa's software renderer).

#include "ContextoGL.h"
#include "big_scene.h"
#include "render/SceneRenderer.h"

#include "render/DrawList.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace {

using bench::BigScene;
const QSize kFrame(1280, 800);

struct Gl : bench::ContextoGL {
    Gl() : ContextoGL(kFrame) {}
    void frame(const BigScene& s, int samples = 4, bool moving = false, double scale = 1.0)
    {
        render::FrameRequest r;
        r.scene = s.scene.get();
        r.pointOfView = s.camera.get();
        r.pixelSize = kFrame;
        r.samples = samples;
        r.moving = moving;
        r.renderScale = scale;
        r.shadowCentre = s.centre;
        renderer->render(r, target->handle());
        context.extraFunctions()->glFinish();
    }
};

// CPU time of every thread of the process (the rasteriser's too), in milliseconds: on a busy
// machine the wall time says little, this says what a frame costs.
double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1000.0 +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) / 1000.0;
}

BigScene& bigScene()
{
    static BigScene s;
    return s;
}

// The camera turns a little every frame, as while the user orbits: the shadow map is kept.
// Argument: multisampling samples.
void BM_OrbitFrame(benchmark::State& state)
{
    BigScene& s = bigScene();
    Gl gl;
    const int samples = int(state.range(0));
    gl.frame(s, samples);  // uploads
    double angle = 0;
    for (auto _ : state) {
        angle += 0.01;
        s.orbit(angle);
        gl.frame(s, samples);
    }
    state.counters["drawCalls"] = gl.renderer->lastFrame().drawCalls;
    state.counters["shadowRedrawn"] = gl.renderer->lastFrame().shadowMapRendered;
}
BENCHMARK(BM_OrbitFrame)->Arg(4)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The two kinds of frame the interactive view draws, in one run: while the camera moves (no
// multisampling, the shadow map kept although its area moved, coarser shadow sampling) at full
// and at half resolution, and the full-quality frame at rest, after a pan that moves the shadow
// area (so the shadow map is drawn again). Argument: 0 moving, 1 moving at half size, 2 at rest.
void BM_ViewFrame(benchmark::State& state)
{
    BigScene& s = bigScene();
    Gl gl;
    gl.frame(s);
    const int kind = int(state.range(0));
    double angle = 0;
    scene::Vec3 shadowCentre = s.centre;
    const double cpuStart = processCpuMs();
    for (auto _ : state) {
        angle += 0.01;
        s.orbit(angle);
        shadowCentre.x += 0.5;  // the user pans: the shadow area follows
        render::FrameRequest r;
        r.scene = s.scene.get();
        r.pointOfView = s.camera.get();
        r.pixelSize = kFrame;
        r.samples = kind == 2 ? 4 : 0;
        r.moving = kind != 2;
        r.renderScale = kind == 1 ? 0.5 : 1.0;
        r.shadowCentre = shadowCentre;
        gl.renderer->render(r, gl.target->handle());
        gl.context.extraFunctions()->glFinish();
    }
    state.counters["processCpuMsPerFrame"] = (processCpuMs() - cpuStart) / double(state.iterations());
    state.counters["drawCalls"] = gl.renderer->lastFrame().drawCalls;
    state.counters["shadowRedrawn"] = gl.renderer->lastFrame().shadowMapRendered;
}
BENCHMARK(BM_ViewFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A node moves every frame: the shadow map is drawn again too.
void BM_FrameWithShadowPass(benchmark::State& state)
{
    BigScene& s = bigScene();
    Gl gl;
    gl.frame(s);
    int i = 0;
    for (auto _ : state) {
        s.nodes[0]->position.z = (++i % 2) * 0.01;
        gl.frame(s);
    }
    state.counters["shadowRedrawn"] = gl.renderer->lastFrame().shadowMapRendered;
}
BENCHMARK(BM_FrameWithShadowPass)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// First frame of a fresh renderer: packing and uploading every geometry.
void BM_FirstFrameWithUpload(benchmark::State& state)
{
    BigScene& s = bigScene();
    for (auto _ : state) {
        Gl gl;
        gl.frame(s);
        state.counters["meshesUploaded"] = gl.renderer->lastFrame().meshesUploaded;
    }
}
BENCHMARK(BM_FirstFrameWithUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the view's frames cost after a change to the scene, until its frame at rest shows all of
// it: the longest single render() (finished on the GPU) and preparation step, in milliseconds.
struct Pauses {
    double render = 0, step = 0, total = 0;
    int frames = 0;
};

double msSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// As the view draws after a change to the scene: frames at rest in slices of 40 ms (as the view
// asks for), and a frame whenever a preparation step asks for one; the steps go up between frames.
Pauses drawAsTheView(Gl& gl, const scene::Scene& scene, const scene::Node& camera, const scene::Vec3& centre)
{
    Pauses p;
    QElapsedTimer clock;
    clock.start();
    bool wanted = true;
    for (;;) {
        if (wanted) {
            wanted = false;
            render::FrameRequest r;
            r.scene = &scene;
            r.pointOfView = &camera;
            r.pixelSize = kFrame;
            r.samples = 4;
            r.complete = false;
            r.shadowCentre = centre;
            r.sliceSeconds = 0.040;
            QElapsedTimer t;
            t.start();
            gl.renderer->render(r, gl.target->handle());
            gl.context.extraFunctions()->glFinish();
            p.render = std::max(p.render, msSince(t));
            ++p.frames;
            const render::FrameStats& s = gl.renderer->lastFrame();
            if (s.finished && !s.refines && s.itemsWaiting == 0 && !gl.renderer->preparing())
                break;
            wanted = (!s.finished && !s.heldBack) || s.refines;
        }
        if (gl.renderer->preparationReady()) {
            QElapsedTimer t;
            t.start();
            wanted = gl.renderer->advancePreparation().frameNeeded || wanted;
            p.step = std::max(p.step, msSince(t));
        } else if (!wanted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    p.total = msSince(clock);
    return p;
}

void report(benchmark::State& state, const Pauses& p)
{
    state.counters["longestRender_ms"] = p.render;
    state.counters["longestStep_ms"] = p.step;
    state.counters["untilDrawn_ms"] = p.total;
    state.counters["frames"] = p.frames;
}

// A merged model of 40,000 elements of 64 triangles takes the colours of a version comparison
// (every element's material changed in place): the merged groups are made again in the
// background. Counters: the longest render() and step until everything is merged again.
void BM_RecolourMergedModel(benchmark::State& state)
{
    static bench::ManyElements model(40000, 16);
    BigScene& s = bigScene();
    auto scene = scene::makeScene();
    scene->background.contents = scene::Color{0.85, 0.85, 0.92, 1};
    for (const scene::NodePtr& n : s.scene->rootNode()->children())
        if (n->light)
            scene->rootNode()->addChild(n->clone());
    scene->rootNode()->addChild(model.root);
    auto camera = scene::Node::make();
    camera->camera = std::make_shared<scene::Camera>();
    camera->camera->zFar = 10000;
    camera->position = model.centre + scene::Vec3{-60, -80, 70};
    camera->lookAt(model.centre, {0, 0, 1});
    Gl gl;
    drawAsTheView(gl, *scene, *camera, model.centre);  // brought in and merged
    int round = 0;
    Pauses worst;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < model.materials.size(); ++i) {
            const int kind = int((i * 7 + size_t(round)) % 20);
            model.materials[i]->diffuse.contents = kind == 0   ? scene::Color{0.9, 0.2, 0.2, 1}
                                                   : kind < 5  ? scene::Color{0.95, 0.8, 0.1, 1}
                                                               : scene::Color{0.3, 0.7, 0.3, 1};
        }
        const Pauses p = drawAsTheView(gl, *scene, *camera, model.centre);
        worst.render = std::max(worst.render, p.render);
        worst.step = std::max(worst.step, p.step);
        worst.total = std::max(worst.total, p.total);
        worst.frames = std::max(worst.frames, p.frames);
    }
    report(state, worst);
}
BENCHMARK(BM_RecolourMergedModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// A model of `n` thousand elements of 12 triangles comes into a scene already shown, as a newly
// linked one does. Counters: the longest render() and step until its frame at rest shows it,
// and the walk the view makes over the scene to notice changes.
void BM_LargeModelComesIn(benchmark::State& state)
{
    bench::ManyElements model(int(state.range(0)) * 1000, 3);
    BigScene& s = bigScene();
    Pauses worst;
    double walk = 0;
    for (auto _ : state) {
        auto scene = scene::makeScene();
        scene->background.contents = scene::Color{0.85, 0.85, 0.92, 1};
        for (const scene::NodePtr& n : s.scene->rootNode()->children())
            if (n->light)
                scene->rootNode()->addChild(n->clone());
        auto camera = scene::Node::make();
        camera->camera = std::make_shared<scene::Camera>();
        camera->camera->zFar = 10000;
        camera->position = model.centre + scene::Vec3{-90, -120, 120};
        camera->lookAt(model.centre, {0, 0, 1});
        Gl gl;
        drawAsTheView(gl, *scene, *camera, model.centre);
        scene->rootNode()->addChild(model.root);
        const Pauses p = drawAsTheView(gl, *scene, *camera, model.centre);
        worst.render = std::max(worst.render, p.render);
        worst.step = std::max(worst.step, p.step);
        worst.total = std::max(worst.total, p.total);
        worst.frames = std::max(worst.frames, p.frames);
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(render::sceneSignature(scene.get(), camera.get()));
        walk = std::max(walk, msSince(t));
        model.root->removeFromParent();
    }
    report(state, worst);
    state.counters["signatureWalk_ms"] = walk;
}
BENCHMARK(BM_LargeModelComesIn)->Arg(30)->Arg(144)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
