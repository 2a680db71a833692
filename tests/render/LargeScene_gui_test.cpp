#include "render/SceneRenderer.h"
#include "render/SceneView.h"
#include "scene/Material.h"
#include "support/Esperar.h"
#include "support/TestScenes.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace

// A large model that comes into a shown scene is packed and merged off the GUI thread: the frames
// meanwhile leave it out, the view draws again by itself as parts become ready, uploading them in
// bounded slices, and in the end shows what a view that prepared it all at once shows.
TEST(SceneView, ALargeModelIsPreparedInTheBackgroundAndUploadedOverSeveralFrames)
{
    auto scene = scene::makeScene();
    scene->background.contents = Color{0.9, 0.9, 0.95, 1};
    scene->rootNode()->addChild(directionalLight({0.4, 0.5, -0.8}, 800, true, 80));
    scene->rootNode()->addChild(ambientLight(300));
    render::SceneView view;
    frame(view, scene);
    view.snapshot();

    std::vector<render::FrameStats> frames;
    QObject::connect(&view, &render::SceneView::frameRendered, &view,
                     [&] { frames.push_back(*view.lastFrameStats()); });
    scene->rootNode()->addChild(model());
    view.update();
    ESPERAR_QUE(!frames.empty() && frames.back().itemsWaiting == 0);

    size_t done = 0;
    while (frames[done].itemsWaiting > 0)
        ++done;
    EXPECT_EQ(frames.front().itemsWaiting, kColumns);
    EXPECT_EQ(frames.front().meshesUploaded, 0);  // nothing of it packed in the frame itself
    int uploading = 0, meshes = 0;
    for (size_t i = 0; i <= done; ++i) {
        EXPECT_LE(frames[i].bytesUploaded, render::SceneRenderer::kUploadBytesPerFrame);
        uploading += frames[i].bytesUploaded > 0;
        meshes += frames[i].meshesUploaded;
    }
    EXPECT_GE(uploading, 3);  // the pages and the merged buffer, each in more than one frame
    EXPECT_EQ(meshes, kColumns);
    EXPECT_EQ(frames[done].groupsBuilt, 1);  // the model comes in whole, merged
    EXPECT_GT(frames[done].drawCalls, 0);

    render::SceneView direct;
    frame(direct, scene);
    const QImage expected = direct.snapshot();
    EXPECT_EQ(direct.lastFrameStats()->itemsWaiting, 0);
    const QImage shown = view.snapshot();
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected);
    EXPECT_FALSE(close(pixel(shown, 160, 120), QColor(230, 230, 242), 10));  // the model, not the background
}
