#include "render/OffscreenContext.h"
#include "render/SceneRenderer.h"
#include "render/SceneView.h"
#include "scene/Material.h"
#include "scene/Primitives.h"
#include "support/Esperar.h"
#include "support/TestScenes.h"

#include <QOpenGLFramebufferObject>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace rendertest;
using scene::Color;
using scene::Vec3;

namespace {

// A model of small boxes that all look the same: too many to pack and merge within a frame. Its
// look is merged in parts, the last one small enough to be drawn box by box while it merges.
constexpr int kBoxes = 18000;
constexpr int kRow = 150;

scene::NodePtr model(int boxes = kBoxes)
{
    auto container = scene::Node::make();
    for (int i = 0; i < boxes; ++i)
        container->addChild(node(box(0.5, 0.5, 0.5 + (i % 7) * 0.2, Color{0.6, 0.6, 0.6, 1}, scene::LightingModel::Phong),
                                 {double(i % kRow), double(i / kRow), 0}));
    return container;
}

void frame(render::SceneView& view, const scene::ScenePtr& scene)
{
    view.resize(320, 240);
    view.setScene(scene);
    view.pointOfView()->position = {-40, -60, 90};
    view.pointOfView()->lookAt({75, 60, 0}, {0, 0, 1});
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view, testsupport::kLimiteCuelgue));
}

scene::ScenePtr litScene()
{
    auto scene = scene::makeScene();
    scene->background.contents = Color{0.9, 0.9, 0.95, 1};
    scene->rootNode()->addChild(directionalLight({0.4, 0.5, -0.8}, 800, true, 200));
    scene->rootNode()->addChild(ambientLight(300));
    return scene;
}

struct OffscreenGl {
    render::OffscreenContext gl{"the test"};
    std::unique_ptr<render::SceneRenderer> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> target;

    OffscreenGl()
    {
        EXPECT_TRUE(gl.makeCurrent());
        renderer = std::make_unique<render::SceneRenderer>();
        target = std::make_unique<QOpenGLFramebufferObject>(QSize(320, 240));
    }
    ~OffscreenGl()
    {
        gl.makeCurrent();
        target.reset();
        renderer.reset();
        gl.doneCurrent();
    }
    render::FrameStats frame(const scene::Scene& scene, const scene::Node& eye, bool complete,
                             double sliceSeconds = 0, std::size_t sceneVersion = 0, bool moving = false)
    {
        render::FrameRequest r;
        r.scene = &scene;
        r.pointOfView = &eye;
        r.pixelSize = QSize(320, 240);
        r.complete = complete;
        r.sliceSeconds = sliceSeconds;
        r.sceneVersion = sceneVersion;
        r.moving = moving;
        renderer->render(r, target->handle());
        return renderer->lastFrame();
    }
    // Frames that may leave items out, with the preparation steps between them, until one shows
    // everything and nothing is under way.
    render::FrameStats settle(const scene::Scene& scene, const scene::Node& eye, double sliceSeconds = 0,
                              std::size_t sceneVersion = 0)
    {
        render::FrameStats last = frame(scene, eye, false, sliceSeconds, sceneVersion);
        while (renderer->preparing() || last.itemsWaiting > 0) {
            if (last.refines) {
                last = frame(scene, eye, false, sliceSeconds, sceneVersion);
                continue;
            }
            EXPECT_TRUE(testsupport::esperarQue([&] { return renderer->preparationReady(); }));
            if (renderer->advancePreparation().frameNeeded)
                last = frame(scene, eye, false, sliceSeconds, sceneVersion);
        }
        return last;
    }
    QImage image() const { return target->toImage(); }
};

// Each box of the model has a material of its own, as a converted model's elements have.
std::vector<scene::Material*> materialsOf(const scene::Node& model)
{
    std::vector<scene::Material*> out;
    for (const scene::NodePtr& n : model.children())
        out.push_back(n->geometry->firstMaterial().get());
    return out;
}

}  // namespace

// A frame that may leave items out prepares the largest few of a large new model at once and
// hands the rest to other threads, standing a box in for each item it leaves out, so that the
// whole model shows from the first frame; what the threads prepare goes up between frames in
// steps no larger than a frame's share, the merging starting once every mesh is up, and the
// frame after the last step draws the model as a frame that prepares everything at once does.
TEST(SceneRenderer, ALargeModelIsPreparedInTheBackgroundAndUploadedInBoundedSteps)
{
    auto scene = litScene();
    auto eye = camera({-40, -60, 90}, {75, 60, 0});
    scene->rootNode()->addChild(eye);
    scene->rootNode()->addChild(model());
    QImage background;
    {
        OffscreenGl empty;
        empty.frame(*litScene(), *eye, true);
        background = empty.image();
    }
    OffscreenGl gl;

    const render::FrameStats first = gl.frame(*scene, *eye, false);
    EXPECT_GT(first.itemsWaiting, kBoxes / 2);
    EXPECT_EQ(first.proxies, first.itemsWaiting);
    EXPECT_GT(first.meshesUploaded, 0);              // the largest, at once
    EXPECT_LT(first.meshesUploaded, kBoxes / 4);     // the rest on other threads
    EXPECT_TRUE(gl.renderer->preparing());
    // The model stands there as boxes, all over its extent: its first and its last rows.
    const QImage shown = gl.image();
    const auto modelAround = [&](QPoint p) {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (!close(pixel(shown, p.x() + dx, p.y() + dy), pixel(background, p.x() + dx, p.y() + dy), 10))
                    return true;
        return false;
    };
    for (const QPoint p : {QPoint(60, 140), QPoint(160, 120), QPoint(240, 110)})
        EXPECT_TRUE(modelAround(p)) << p.x() << "," << p.y();
    EXPECT_FALSE(modelAround({160, 20}));  // the sky above it

    int steps = 0, meshes = first.meshesUploaded, groups = 0;
    std::size_t bytes = 0;
    std::vector<render::FrameStats> frames;
    while (gl.renderer->preparing()) {
        ASSERT_TRUE(testsupport::esperarQue([&] { return gl.renderer->preparationReady(); }));
        const render::PreparationStep step = gl.renderer->advancePreparation();
        EXPECT_LE(step.bytesUploaded, render::SceneRenderer::kUploadBytesPerFrame);
        steps += step.bytesUploaded > 0;
        bytes += step.bytesUploaded;
        meshes += step.meshesUploaded;
        groups += step.groupsBuilt;
        if (step.frameNeeded) {
            frames.push_back(gl.frame(*scene, *eye, false));
            EXPECT_EQ(frames.back().meshesUploaded, 0);
        }
    }
    EXPECT_EQ(meshes, kBoxes);
    EXPECT_GE(groups, 2);  // the model's look is merged in parts
    // More than one step's share in all: however fast the helpers packed it, it went up in several.
    ASSERT_GT(bytes, render::SceneRenderer::kUploadBytesPerFrame);
    EXPECT_GE(steps, 2);
    ASSERT_EQ(frames.size(), 2u);  // one starts the merging, one shows the model
    // While the look merges, its small last part is drawn box by box and the rest waits.
    EXPECT_GT(frames[0].itemsWaiting, 0);
    EXPECT_LT(frames[0].itemsWaiting, kBoxes);
    EXPECT_EQ(frames[1].itemsWaiting, 0);
    EXPECT_EQ(frames[1].groupsBuilt, 0);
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
// waits for everything) of a view that never saw it prepared shows it. Its note says how far the
// preparation got, and never less than it said before.
TEST(SceneView, ALargeModelComesInWithoutBeingAsked)
{
    auto scene = litScene();
    render::SceneView view;
    frame(view, scene);
    view.snapshot();

    std::vector<render::FrameStats> frames;
    std::vector<int> said;
    const auto noteSays = [&] {
        const QString note = view.preparationNote();
        if (!note.isEmpty())
            said.push_back(note.section(QChar(0x2026), 1).remove('%').trimmed().toInt());
    };
    QObject::connect(&view, &render::SceneView::frameRendered, &view, [&] {
        frames.push_back(*view.lastFrameStats());
        noteSays();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &view, noteSays);
    poll.start(5);
    scene->rootNode()->addChild(model());
    view.update();
    // A frame of the whole scene (a snapshot without the model may come first) with nothing left out.
    ESPERAR_QUE(!frames.empty() && frames.back().itemsWaiting == 0 && !view.sceneSnapshot()->partial &&
                view.shownSceneVersion() == view.sceneSnapshot()->version &&
                view.sceneSnapshot()->list.items.size() >= std::size_t(kBoxes));
    poll.stop();
    EXPECT_FALSE(said.empty());
    EXPECT_TRUE(std::is_sorted(said.begin(), said.end()));

    render::SceneView direct;
    frame(direct, scene);
    const QImage expected = direct.snapshot();
    const QImage shown = view.snapshot();
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(shown == expected);
}

// Recolouring a merged model (a comparison paints its elements' materials in place) changes the
// looks of thousands of elements: while their new groups merge in the background, the frames keep
// drawing the groups merged before for them, a few draw calls, never the elements one by one or
// left out; once merged, the frame shows the new colours as a frame that prepares everything does.
// The shadows stay as they were drawn: colours cast none.
TEST(SceneRenderer, ARecolouredModelKeepsDrawingItsFormerGroupsWhileTheNewOnesMerge)
{
    auto scene = litScene();
    auto eye = camera({-40, -60, 90}, {75, 60, 0});
    scene->rootNode()->addChild(eye);
    auto boxes = model();
    scene->rootNode()->addChild(boxes);
    OffscreenGl gl;
    const render::FrameStats merged = gl.settle(*scene, *eye);
    ASSERT_LT(merged.drawCalls, 100);

    const std::vector<scene::Material*> materials = materialsOf(*boxes);
    for (size_t i = 0; i < materials.size(); i += 2)
        materials[i]->diffuse.contents = Color{0.8, 0.2, 0.2, 1};
    const render::FrameStats recoloured = gl.frame(*scene, *eye, false);
    EXPECT_TRUE(gl.renderer->preparing());  // the large groups merge in the background
    EXPECT_EQ(recoloured.itemsWaiting, 0);
    EXPECT_LT(recoloured.drawCalls, 2 * merged.drawCalls + 20);
    EXPECT_FALSE(recoloured.shadowMapRendered);

    EXPECT_FALSE(gl.settle(*scene, *eye).shadowMapRendered);
    OffscreenGl direct;
    direct.frame(*scene, *eye, true);
    EXPECT_TRUE(gl.image() == direct.image());
}

// A model drawn see-through, element by element, turns opaque: its elements are to be drawn
// merged, in groups too large to merge within a frame or to draw one by one meanwhile, and none
// was merged before. The frames after the change keep the last one (held back, the target
// unchanged) rather than show the model as boxes, until its groups are merged; then the frame is
// the one a renderer that prepares everything at once draws. A model never drawn before comes in
// as boxes at once.
TEST(SceneRenderer, AFrameAtRestAfterAChangeNeverLeavesOutWhatTheLastOneDrew)
{
    auto scene = litScene();
    auto eye = camera({-40, -60, 90}, {75, 60, 0});
    scene->rootNode()->addChild(eye);
    auto boxes = model(6000);
    scene->rootNode()->addChild(boxes);
    const std::vector<scene::Material*> materials = materialsOf(*boxes);
    for (scene::Material* m : materials)
        m->transparency = 0.5;
    OffscreenGl gl;
    const render::FrameStats seeThrough = gl.settle(*scene, *eye, 60);
    ASSERT_EQ(seeThrough.itemsWaiting, 0);
    ASSERT_GT(seeThrough.drawCalls, 5000);
    const QImage before = gl.image();

    for (scene::Material* m : materials)
        m->transparency = 1;
    render::FrameStats s = gl.frame(*scene, *eye, false, 60);
    EXPECT_TRUE(s.heldBack);
    ASSERT_TRUE(gl.renderer->preparing());
    while (!s.finished) {
        EXPECT_TRUE(s.heldBack);
        EXPECT_TRUE(gl.image() == before);
        ASSERT_TRUE(testsupport::esperarQue([&] { return gl.renderer->preparationReady(); }));
        if (gl.renderer->advancePreparation().frameNeeded)
            s = gl.frame(*scene, *eye, false, 60);
    }
    EXPECT_EQ(s.itemsWaiting, 0);
    EXPECT_LT(s.drawCalls, 100);
    {
        OffscreenGl direct;
        direct.frame(*scene, *eye, true);
        EXPECT_TRUE(gl.image() == direct.image());
    }

    ASSERT_TRUE(gl.gl.makeCurrent());
    auto more = model(6000);
    more->position = {0, 100, 0};
    scene->rootNode()->addChild(more);
    s = gl.frame(*scene, *eye, false, 60);
    EXPECT_TRUE(s.finished);
    EXPECT_FALSE(s.heldBack);
    EXPECT_GT(s.proxies, 3000);
}

// A large model shown again is ready, but drawing all of it takes long: the first frame stands
// boxes in for it (its outline at once, the rest of the scene as it was), and the frame that
// draws it follows by itself, the one a renderer that prepares everything at once draws.
TEST(SceneRenderer, AModelShownAgainComesAsBoxesFirstThenWhole)
{
    auto scene = litScene();
    auto eye = camera({-40, -60, 90}, {75, 60, 0});
    scene->rootNode()->addChild(eye);
    auto boxes = model();
    scene->rootNode()->addChild(boxes);
    // Versions of the scene, as the view signs them.
    constexpr std::size_t kShown = 1, kHidden = 2, kShownAgain = 3;
    OffscreenGl gl;
    gl.settle(*scene, *eye, 60, kShown);
    boxes->hidden = true;
    gl.settle(*scene, *eye, 60, kHidden);
    const QImage hidden = gl.image();

    boxes->hidden = false;
    const render::FrameStats first = gl.frame(*scene, *eye, false, 60, kShownAgain);
    EXPECT_TRUE(first.finished);
    EXPECT_TRUE(first.refines);
    EXPECT_EQ(first.proxies, kBoxes);
    EXPECT_FALSE(gl.renderer->preparing());
    EXPECT_FALSE(gl.image() == hidden);
    const render::FrameStats whole = gl.frame(*scene, *eye, false, 60, kShownAgain);
    EXPECT_TRUE(whole.finished);
    EXPECT_FALSE(whole.refines);
    EXPECT_EQ(whole.itemsWaiting, 0);
    OffscreenGl direct;
    direct.frame(*scene, *eye, true);
    EXPECT_TRUE(gl.image() == direct.image());
}

// A frame drawn in slices (here as thin as they get: a draw call each) finishes over many calls,
// each leaving the last finished frame in the target meanwhile, and shows in the end exactly the
// frame drawn in one call: the same calls into the same kept framebuffer and shadow map. A new
// request (the camera moved) starts it again.
TEST(SceneRenderer, AFrameDrawnInSlicesEqualsTheFrameDrawnInOneGo)
{
    auto scene = litScene();
    auto eye = camera({-40, -60, 90}, {75, 60, 0});
    scene->rootNode()->addChild(eye);
    auto boxes = model();
    scene->rootNode()->addChild(boxes);
    // A few boxes on their own among the merged ones: they are drawn one call each.
    const std::vector<scene::Material*> materials = materialsOf(*boxes);
    for (size_t i = 0; i < materials.size(); i += 499)
        materials[i]->transparency = 0.5;
    OffscreenGl gl, direct;
    gl.settle(*scene, *eye, 60);  // each frame in one slice, a copy of it kept
    direct.settle(*scene, *eye);
    const QImage before = gl.image();

    // The sun turns: the shadow map is drawn again, in slices too.
    scene::Node& sun = *scene->rootNode()->children()[0];
    sun.lookAt(sun.position + Vec3{0.5, 0.3, -0.8}, {0, 0, 1});
    constexpr double kThinnest = 1e-9;
    render::FrameStats s = gl.frame(*scene, *eye, false, kThinnest);
    ASSERT_FALSE(s.finished);
    EXPECT_TRUE(gl.image() == before);
    eye->position += Vec3{1, 0, 0};  // the camera moves: the frame starts again
    s = gl.frame(*scene, *eye, false, kThinnest);
    // Thousands of boxes are planned over several calls before the first slice is drawn.
    int planning = 0;
    while (s.slices == 0) {
        ++planning;
        EXPECT_FALSE(s.finished);
        EXPECT_TRUE(gl.image() == before);
        s = gl.frame(*scene, *eye, false, kThinnest);
    }
    EXPECT_GT(planning, 1);
    EXPECT_EQ(s.slices, 1);
    int calls = 1;
    while (!s.finished) {
        EXPECT_TRUE(gl.image() == before);
        s = gl.frame(*scene, *eye, false, kThinnest);
        ++calls;
    }
    EXPECT_EQ(s.slices, calls);
    EXPECT_GT(calls, 10);
    EXPECT_TRUE(s.shadowMapRendered);

    const render::FrameStats whole = direct.frame(*scene, *eye, false);
    EXPECT_TRUE(whole.finished);
    EXPECT_EQ(whole.slices, 1);
    EXPECT_EQ(s.drawCalls, whole.drawCalls);
    EXPECT_TRUE(gl.image() == direct.image());
    EXPECT_FALSE(gl.image() == before);
}

// A model that comes into a scene walked before is walked over several calls, none visiting more
// than a step of its nodes, each leaving the last finished frame in the target; the frame that
// follows the walk shows, once prepared, exactly what a frame drawn in one go does, and the scene
// walked once is walked whole in the next call.
TEST(SceneRenderer, AModelThatComesInIsWalkedInStepsAndEndsAsTheFrameDrawnInOneGo)
{
    auto scene = litScene();
    auto eye = camera({-40, -60, 90}, {75, 60, 0});
    scene->rootNode()->addChild(eye);
    OffscreenGl gl, direct;
    gl.settle(*scene, *eye, 60);
    const QImage before = gl.image();

    scene->rootNode()->addChild(model());
    constexpr double kThinnest = 1e-9;
    render::FrameStats s = gl.frame(*scene, *eye, false, kThinnest);
    int walkingCalls = 0, planningCalls = 0;
    std::size_t walked = 0;
    // Walked, then planned, over several calls each.
    while (s.slices == 0) {
        if (s.nodesWalked > 0) {
            EXPECT_EQ(planningCalls, 0);
            ++walkingCalls;
        } else {
            ++planningCalls;
        }
        walked += s.nodesWalked;
        EXPECT_FALSE(s.finished);
        EXPECT_LE(s.nodesWalked, render::SceneRenderer::kNodesPerWalkStep);
        EXPECT_TRUE(gl.image() == before);
        s = gl.frame(*scene, *eye, false, kThinnest);
    }
    EXPECT_GT(planningCalls, 1);
    EXPECT_LE(s.nodesWalked, render::SceneRenderer::kNodesPerWalkStep);
    walked += s.nodesWalked;
    EXPECT_GE(walked, std::size_t(kBoxes));
    EXPECT_GE(walkingCalls, kBoxes / int(render::SceneRenderer::kNodesPerWalkStep));

    const render::FrameStats settled = gl.settle(*scene, *eye, 60);
    EXPECT_TRUE(settled.finished);
    EXPECT_EQ(settled.itemsWaiting, 0);
    EXPECT_GT(settled.nodesWalked, std::size_t(kBoxes));
    direct.frame(*scene, *eye, true);
    EXPECT_TRUE(gl.image() == direct.image());
    EXPECT_FALSE(gl.image() == before);
}

// Frames of a camera move whose draw calls do not fit in their time, at their least resolution,
// draw a share of the model chosen as the move begins: the largest elements of every part of it
// (the floor under the model stays, transparent elements among the largest stay), the same ones
// in every frame of the move. The frame at rest after them draws everything, as in one go.
TEST(SceneRenderer, MovingFramesThatDoNotFitDrawTheLargestAllOverTheModelAndTheSameOnes)
{
    auto scene = litScene();
    auto eye = camera({-40, -60, 90}, {75, 60, 0});
    scene->rootNode()->addChild(eye);
    auto floor = scene::Node::make(scene::makePlane(2000, 2000));
    floor->geometry->materials = {scene::makeMaterial()};
    floor->geometry->materials[0]->diffuse.contents = Color{0.2, 0.5, 0.2, 1};
    floor->position = {75, 60, -0.01};
    scene->rootNode()->addChild(floor);
    auto boxes = model();
    scene->rootNode()->addChild(boxes);
    // Boxes drawn on their own (transparent ones are never merged): thousands of draw calls.
    const std::vector<scene::Material*> materials = materialsOf(*boxes);
    for (size_t i = 0; i < materials.size(); i += 5)
        materials[i]->transparency = 0.5;
    OffscreenGl gl, direct;
    gl.settle(*scene, *eye, 60);
    const render::FrameStats whole = direct.frame(*scene, *eye, true);
    const QImage wholeImage = direct.image();

    render::FrameRequest moving;
    moving.scene = scene.get();
    moving.pointOfView = eye.get();
    moving.pixelSize = QSize(320, 240);
    moving.complete = false;
    moving.moving = true;
    moving.renderScale = render::kLeastMovingScale;
    moving.sliceSeconds = 1e-9;
    std::vector<render::FrameStats> cut;
    std::vector<QImage> images;
    for (int i = 0; i < 12; ++i) {
        gl.renderer->render(moving, gl.target->handle());
        cut.push_back(gl.renderer->lastFrame());
        images.push_back(gl.image());
    }
    for (const render::FrameStats& f : cut) {
        EXPECT_TRUE(f.finished);
        EXPECT_TRUE(f.cutShort);
        EXPECT_LT(f.share, 1.0);
        EXPECT_EQ(f.share, cut[0].share);
        EXPECT_GT(f.drawCalls, 0);
        EXPECT_LT(f.drawCalls, whole.drawCalls);
        EXPECT_EQ(f.drawCalls, cut[0].drawCalls);
    }
    for (const QImage& image : images)
        EXPECT_TRUE(image == images.front());
    // The floor, in front of the model and around it, as the whole frame shows it.
    for (const QPoint p : {QPoint(4, 236), QPoint(316, 236), QPoint(160, 236)})
        EXPECT_TRUE(close(pixel(images.back(), p.x(), p.y()), pixel(wholeImage, p.x(), p.y()), 24))
            << describe(pixel(images.back(), p.x(), p.y())).toStdString();

    const render::FrameStats rest = gl.frame(*scene, *eye, false, 60);
    EXPECT_TRUE(rest.finished);
    EXPECT_FALSE(rest.cutShort);
    EXPECT_EQ(rest.drawCalls, whole.drawCalls);
    EXPECT_TRUE(gl.image() == wholeImage);
}

// A camera move over a scene planned before (the caller's version of it unchanged) draws from
// that plan: nothing is walked or planned again, what turns to the camera turns, and the frame
// is the one a renderer planning it anew draws. A scene that changed is planned over the moves,
// each showing the last finished frame, and then drawn.
TEST(SceneRenderer, ACameraMoveOverAScenePlannedBeforeDrawsFromItsPlan)
{
    auto scene = litScene();
    auto eye = camera({-40, -60, 90}, {75, 60, 0});
    scene->rootNode()->addChild(eye);
    scene->rootNode()->addChild(model());
    auto label = node(box(8, 0.2, 4, Color{0.9, 0.1, 0.1, 1}, scene::LightingModel::Constant), {75, 60, 12});
    label->billboard = true;
    scene->rootNode()->addChild(label);
    constexpr std::size_t kVersion = 7;
    OffscreenGl gl, direct;
    gl.settle(*scene, *eye, 60, kVersion);
    direct.settle(*scene, *eye, 60, kVersion);
    const QImage atRest = gl.image();

    for (const Vec3 step : {Vec3{10, -5, 0}, Vec3{30, 40, 10}, Vec3{60, 80, -20}}) {
        SCOPED_TRACE(step.x);
        eye->position += step;
        eye->lookAt({75, 60, 0}, {0, 0, 1});
        const render::FrameStats moved = gl.frame(*scene, *eye, false, 60, kVersion, true);
        EXPECT_TRUE(moved.finished);
        EXPECT_EQ(moved.nodesWalked, 0u);
        EXPECT_EQ(moved.meshesUploaded, 0);
        EXPECT_EQ(moved.groupsBuilt, 0);
        // Planned anew: the same version would let it keep its own plan.
        const render::FrameStats anew = direct.frame(*scene, *eye, false, 60, 0, true);
        EXPECT_GT(anew.nodesWalked, std::size_t(kBoxes));
        EXPECT_EQ(moved.drawCalls, anew.drawCalls);
        EXPECT_TRUE(gl.image() == direct.image());
        EXPECT_FALSE(gl.image() == atRest);
    }

    // The scene changes: planned over the moves that follow, none walking it again.
    scene->rootNode()->addChild(node(box(20, 20, 1, Color{0.2, 0.3, 0.9, 1}, scene::LightingModel::Phong), {75, 60, 20}));
    constexpr double kThinnest = 1e-9;
    const QImage shown = gl.image();
    render::FrameStats s = gl.frame(*scene, *eye, false, kThinnest, kVersion + 1, true);
    EXPECT_GT(s.nodesWalked, std::size_t(kBoxes));
    int calls = 0;
    while (!s.finished) {
        ++calls;
        EXPECT_TRUE(gl.image() == shown);
        eye->position += Vec3{0.5, 0, 0};
        s = gl.frame(*scene, *eye, false, kThinnest, kVersion + 1, true);
        if (!s.finished) {
            EXPECT_EQ(s.nodesWalked, 0u);
        }
    }
    EXPECT_GT(calls, 1);
    EXPECT_GT(s.drawCalls, 0);

    gl.settle(*scene, *eye, 60, kVersion + 1);
    direct.frame(*scene, *eye, true);
    EXPECT_TRUE(gl.image() == direct.image());
}
