#include "render/SceneRenderer.h"
#include "render/SceneView.h"
#include "scene/Material.h"
#include "support/Esperar.h"
#include "support/TestScenes.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace rendertest;
using scene::Color;
using scene::Vec3;

namespace {

constexpr int kColumns = 1200;
constexpr int kSides = 125;

// A column of 2 x kSides vertices: 1,200 of them are too much to pack and merge within a frame.
scene::GeometryPtr column(double height)
{
    std::vector<scene::Vec3f> points, normals;
    std::vector<std::int32_t> indices;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2 * scene::kPi * i / kSides;
        const float c = float(std::cos(a)), s = float(std::sin(a));
        for (float z : {0.f, float(height)}) {
            points.push_back({0.3f * c, 0.3f * s, z});
            normals.push_back({c, s, 0});
        }
    }
    for (int i = 0; i < kSides; ++i) {
        const int j = (i + 1) % kSides;
        indices.insert(indices.end(), {2 * i, 2 * j, 2 * j + 1, 2 * i, 2 * j + 1, 2 * i + 1});
        indices.insert(indices.end(), {0, 2 * j, 2 * i, 1, 2 * i + 1, 2 * j + 1});
    }
    auto g = scene::makeTriangleGeometry(points, indices, normals);
    auto m = scene::makeMaterial();
    m->diffuse.contents = Color{0.6, 0.6, 0.6, 1};
    m->lightingModel = scene::LightingModel::Phong;
    g->materials = {m};
    return g;
}

scene::NodePtr model()
{
    auto container = scene::Node::make();
    for (int i = 0; i < kColumns; ++i)
        container->addChild(node(column(1 + (i % 7) * 0.3), {double(i % 40), double(i / 40), 0}));
    return container;
}

void frame(render::SceneView& view, const scene::ScenePtr& scene)
{
    view.resize(320, 240);
    view.setScene(scene);
    view.pointOfView()->position = {-15, -20, 25};
    view.pointOfView()->lookAt({20, 15, 0}, {0, 0, 1});
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view, testsupport::kLimiteCuelgue));
}


scene::ScenePtr litScene()
{
    auto scene = scene::makeScene();
    scene->background.contents = Color{0.9, 0.9, 0.95, 1};
    scene->rootNode()->addChild(directionalLight({0.4, 0.5, -0.8}, 800, true, 80));
    scene->rootNode()->addChild(ambientLight(300));
    return scene;
}

struct OffscreenGl {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<render::SceneRenderer> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> target;

    OffscreenGl()
    {
        QSurfaceFormat f;
        f.setVersion(3, 3);
        f.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(f);
        EXPECT_TRUE(context.create());
        surface.setFormat(context.format());
        surface.create();
        context.makeCurrent(&surface);
        renderer = std::make_unique<render::SceneRenderer>();
        target = std::make_unique<QOpenGLFramebufferObject>(QSize(320, 240));
    }
    ~OffscreenGl()
    {
        context.makeCurrent(&surface);
        target.reset();
        renderer.reset();
        context.doneCurrent();
    }
    render::FrameStats frame(const scene::Scene& scene, const scene::Node& eye, bool complete)
    {
        render::FrameRequest r;
        r.scene = &scene;
        r.pointOfView = &eye;
        r.pixelSize = QSize(320, 240);
        r.complete = complete;
        renderer->render(r, target->handle());
        return renderer->lastFrame();
    }
};

}  // namespace

// A frame that may leave items out hands a large new model to other threads and returns without
// it; what they prepare goes up between frames in steps no larger than a frame's share, the
// merging starting once every mesh is up, and the frame after the last step draws the model as
// a frame that prepares everything at once does.
TEST(SceneRenderer, ALargeModelIsPreparedInTheBackgroundAndUploadedInBoundedSteps)
{
    auto scene = litScene();
    auto eye = camera({-15, -20, 25}, {20, 15, 0});
    scene->rootNode()->addChild(eye);
    scene->rootNode()->addChild(model());
    OffscreenGl gl;

    const render::FrameStats first = gl.frame(*scene, *eye, false);
    EXPECT_EQ(first.itemsWaiting, kColumns);
    EXPECT_EQ(first.meshesUploaded, 0);  // nothing of it packed in the frame itself
    EXPECT_TRUE(gl.renderer->preparing());

    int steps = 0, meshes = 0, groups = 0, frames = 0;
    render::FrameStats last = first;
    while (gl.renderer->preparing()) {
        ASSERT_TRUE(testsupport::esperarQue([&] { return gl.renderer->preparationReady(); }));
        const render::PreparationStep step = gl.renderer->advancePreparation();
        EXPECT_LE(step.bytesUploaded, render::SceneRenderer::kUploadBytesPerFrame);
        steps += step.bytesUploaded > 0;
        meshes += step.meshesUploaded;
        groups += step.groupsBuilt;
        if (step.frameNeeded) {
            last = gl.frame(*scene, *eye, false);
            ++frames;
            EXPECT_EQ(last.meshesUploaded, 0);
        }
    }
    EXPECT_EQ(meshes, kColumns);
    EXPECT_GE(groups, 2);  // the model's look is merged in parts
    EXPECT_GE(steps, 3);
    EXPECT_EQ(frames, 2);  // one starts the merging, one shows the model
    EXPECT_EQ(last.itemsWaiting, 0);
    EXPECT_EQ(last.groupsBuilt, 0);
    const QImage prepared = gl.target->toImage();

    OffscreenGl direct;
    const render::FrameStats all = direct.frame(*scene, *eye, true);
    EXPECT_EQ(all.itemsWaiting, 0);
    EXPECT_FALSE(direct.renderer->preparing());
    const QImage expected = direct.target->toImage();
    EXPECT_TRUE(prepared == expected);
    EXPECT_FALSE(close(pixel(prepared, 160, 120), QColor(230, 230, 242), 10));  // the model, not the background
}

// The view takes those steps by itself and draws the model in the end, as a snapshot (which
// waits for everything) of a view that never saw it prepared shows it.
TEST(SceneView, ALargeModelComesInWithoutBeingAsked)
{
    auto scene = litScene();
    render::SceneView view;
    frame(view, scene);
    view.snapshot();

    std::vector<render::FrameStats> frames;
    QObject::connect(&view, &render::SceneView::frameRendered, &view,
                     [&] { frames.push_back(*view.lastFrameStats()); });
    scene->rootNode()->addChild(model());
    view.update();
    ESPERAR_QUE(!frames.empty() && frames.back().itemsWaiting == 0);
    EXPECT_EQ(frames.front().itemsWaiting, kColumns);

    render::SceneView direct;
    frame(direct, scene);
    const QImage expected = direct.snapshot();
    const QImage shown = view.snapshot();
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected);
}
