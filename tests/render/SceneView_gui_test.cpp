/*
 * Tests a Qt scene view that draws its scene on a render thread and shows only finished frames,
 * driving it the way a user would: mouse presses, drags, wheel turns and camera flights.
 * ViewFixture builds the shared scene of three unit boxes in a row on a white background, seen
 * from a camera orbiting the origin. Because frames arrive later, the tests wait on conditions
 * with ESPERAR_QUE and read the outcome from snapshots, pixels, picks and the signals
 * frameRendered, clicked, mouseMoved and cameraMoved. FramesHeld stops the render thread so the
 * window can be checked while a frame is still pending, and settle waits until the frame shown
 * matches the scene and camera as they are.
 */
#include "render/OffscreenRenderer.h"
#include "render/RenderThread.h"
#include "render/SceneRenderer.h"
#include "render/SceneView.h"
#include "scene/Material.h"
#include "scene/Primitives.h"
#include "support/TestScenes.h"
#include "support/Esperar.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <optional>

using namespace rendertest;
using scene::Color;
using scene::Vec3;

namespace {

// Red sits at the origin, which is also the camera target. Blue and green sit 2.5 to either side
// on X, so a pixel that is neither red nor blue reads as the white background.
struct ViewFixture {
    render::SceneView view;
    scene::ScenePtr scene = scene::makeScene();
    scene::NodePtr red = node(box(1, 1, 1, Color{1, 0, 0, 1}), {0, 0, 0});
    scene::NodePtr blue = node(box(1, 1, 1, Color{0, 0, 1, 1}), {2.5, 0, 0});
    scene::NodePtr green = node(box(1, 1, 1, Color{0, 1, 0, 1}), {-2.5, 0, 0});

    ViewFixture()
    {
        // White lets the corner pixel and the pixel of a hidden box be checked against a single
        // colour.
        scene->background.contents = Color{1, 1, 1, 1};
        for (const auto& n : {red, blue, green})
            scene->rootNode()->addChild(n);
        // The size is set before show, so projectPoint and the mouse positions below are in the
        // coordinates of a 400 by 300 view.
        view.resize(400, 300);
        view.setScene(scene);
        // Drags move the camera only with camera control on; WithoutCameraControlADragMovesNothing
        // turns it off again.
        view.setAllowsCameraControl(true);
        view.pointOfView()->position = {0, -10, 3};
        view.pointOfView()->lookAt({0, 0, 0}, {0, 0, 1});
        // An orbit keeps the camera's distance to this point, and a pan moves the point together
        // with the camera.
        view.setCameraTarget({0, 0, 0});
        view.show();
        // EXPECT rather than ASSERT, since a constructor cannot return from the test; until the
        // window is exposed, no frame is drawn.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view, testsupport::kLimiteCuelgue));
    }

    // Rounds the projected point to whole view pixels, so (199.6, 150.4) becomes (200, 150).
    // Callers scale by the image's devicePixelRatio to read image pixels.
    QPoint onScreen(const Vec3& world) const
    {
        const Vec3 p = view.projectPoint(world);
        return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
    }
};

double distance(const Vec3& a, const Vec3& b) { return scene::length(a - b); }

}  // namespace

TEST(SceneView, StartsWithItsOwnCameraLookingAtTheOriginWithZUp)
{
    render::SceneView view;
    const scene::NodePtr pov = view.pointOfView();
    ASSERT_TRUE(pov && pov->camera);
    EXPECT_EQ(pov->parent(), nullptr);
    EXPECT_GT(scene::length(pov->position), 1.0);
    // A camera looks down its local -Z. Turned into world space, that axis must point from the
    // camera back to the origin, which is -position.
    const Vec3 forward = pov->worldTransform().transformDirection({0, 0, -1});
    EXPECT_NEAR(scene::dot(scene::normalized(forward), scene::normalized(-pov->position)), 1.0, 1e-9);
    EXPECT_GT(pov->worldTransform().transformDirection({0, 1, 0}).z, 0.0);  // screen up is towards +Z
    // A null point of view is refused: the view keeps the camera it had.
    view.setPointOfView(nullptr);
    EXPECT_EQ(view.pointOfView(), pov);
}

TEST(SceneView, DrawsTheSceneAndSnapshotsTheFrame)
{
    ViewFixture f;
    // The spy is attached before snapshot, so the frames that snapshot has drawn are counted.
    QSignalSpy frames(&f.view, &render::SceneView::frameRendered);
    const QImage shot = f.view.snapshot();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(frames.count(), 1);
    // onScreen gives view pixels, while the image is in device pixels: at a ratio of 2, view point
    // (200, 150) reads image pixel (400, 300).
    const double dpr = shot.devicePixelRatio();
    auto at = [&](const Vec3& w) {
        const QPoint p = f.onScreen(w);
        return pixel(shot, int(p.x() * dpr), int(p.y() * dpr));
    };
    EXPECT_TRUE(close(at({0, 0, 0}), QColor(255, 0, 0))) << describe(at({0, 0, 0})).toStdString();
    EXPECT_TRUE(close(at({2.5, 0, 0}), QColor(0, 0, 255))) << describe(at({2.5, 0, 0})).toStdString();
    EXPECT_TRUE(close(pixel(shot, 1, 1), QColor(255, 255, 255)));
}

TEST(SceneView, ClickOnABoxReportsItAndItsWorldPointAndEmptySpaceReportsNone)
{
    ViewFixture f;
    QSignalSpy clicks(&f.view, &render::SceneView::clicked);
    // A point on blue's face at y = -0.5, the face turned towards the camera at y = -10.
    const QPoint onBlue = f.onScreen({2.5, -0.5, 0.1});
    QTest::mouseClick(&f.view, Qt::LeftButton, {}, onBlue);
    ASSERT_EQ(clicks.count(), 1);
    // clicked carries the view position of the click as its first argument.
    const QPointF where = clicks.at(0).at(0).toPointF();
    EXPECT_NEAR(where.x(), onBlue.x(), 0.5);
    EXPECT_NEAR(where.y(), onBlue.y(), 0.5);
    // Picking at the reported point hits that face exactly in y. x and z get 0.05 of slack,
    // because onScreen rounded the point to a whole pixel.
    const auto hit = f.view.hitTest(where);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->node, f.blue);
    EXPECT_NEAR(hit->worldCoordinates.y, -0.5, 1e-6);  // the face towards the camera
    EXPECT_NEAR(hit->worldCoordinates.x, 2.5, 0.05);
    EXPECT_NEAR(hit->worldCoordinates.z, 0.1, 0.05);

    // The corner shows only background, so the click is still reported but the pick finds nothing.
    QTest::mouseClick(&f.view, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_FALSE(f.view.hitTest(clicks.at(1).at(0).toPointF()));
}

TEST(SceneView, HiddenNodesAreNeitherDrawnNorHit)
{
    ViewFixture f;
    // The flag is set with no redraw asked for: both the pick and the next snapshot must leave the
    // box out.
    f.red->hidden = true;
    const QPoint p = f.onScreen({0, 0, 0});
    EXPECT_FALSE(f.view.hitTest(p));
    const QImage shot = f.view.snapshot();
    const double dpr = shot.devicePixelRatio();
    EXPECT_TRUE(close(pixel(shot, int(p.x() * dpr), int(p.y() * dpr)), QColor(255, 255, 255)));
}

TEST(SceneView, LeftDragOrbitsAroundTheTargetWithoutAClick)
{
    ViewFixture f;
    QSignalSpy clicks(&f.view, &render::SceneView::clicked);
    QSignalSpy moves(&f.view, &render::SceneView::mouseMoved);
    const Vec3 before = f.view.pointOfView()->position;
    // Ten steps of (8, 3) add up to a drag of (80, 30), far past what counts as a click.
    const QPoint start(200, 150);
    QTest::mousePress(&f.view, Qt::LeftButton, {}, start);
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(&f.view, start + QPoint(8 * i, 3 * i));
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, start + QPoint(80, 30));

    EXPECT_EQ(clicks.count(), 0);
    EXPECT_GE(moves.count(), 10);
    const Vec3 after = f.view.pointOfView()->position;
    EXPECT_GT(distance(before, after), 1.0);
    // An orbit keeps the radius: the camera starts sqrt(10² + 3²) ≈ 10.44 from the target and ends
    // at that same distance.
    EXPECT_NEAR(distance(after, f.view.cameraTarget()), distance(before, {0, 0, 0}), 1e-6);
    // Still looking at the target, screen up still towards +Z.
    const scene::Mat4 w = f.view.pointOfView()->worldTransform();
    EXPECT_NEAR(scene::dot(scene::normalized(w.transformDirection({0, 0, -1})), scene::normalized(-after)), 1.0, 1e-6);
    EXPECT_GT(w.transformDirection({0, 1, 0}).z, 0.0);
}

TEST(SceneView, AShortWobbleIsStillAClick)
{
    ViewFixture f;
    QSignalSpy clicks(&f.view, &render::SceneView::clicked);
    const Vec3 before = f.view.pointOfView()->position;
    // A move of (2, 1) stays a click: it is reported, and the camera does not move.
    QTest::mousePress(&f.view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&f.view, QPoint(102, 101));
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, QPoint(102, 101));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(f.view.pointOfView()->position, before);
}

TEST(SceneView, WithoutCameraControlADragMovesNothing)
{
    ViewFixture f;
    f.view.setAllowsCameraControl(false);
    const Vec3 before = f.view.pointOfView()->position;
    QTest::mousePress(&f.view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&f.view, QPoint(160, 130));
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, QPoint(160, 130));
    EXPECT_EQ(f.view.pointOfView()->position, before);
}

TEST(SceneView, RightDragPansCameraAndTargetTogether)
{
    ViewFixture f;
    const QPoint redBefore = f.onScreen({0, 0, 0});
    const Vec3 camBefore = f.view.pointOfView()->position;
    // In total the pointer moves 60 right and 20 down.
    QTest::mousePress(&f.view, Qt::RightButton, {}, QPoint(200, 150));
    QTest::mouseMove(&f.view, QPoint(230, 150));
    QTest::mouseMove(&f.view, QPoint(260, 170));
    QTest::mouseRelease(&f.view, Qt::RightButton, {}, QPoint(260, 170));
    const Vec3 moved = f.view.pointOfView()->position - camBefore;
    const Vec3 targetMoved = f.view.cameraTarget();
    // The target started at the origin, so its new position is exactly how far it moved. That must
    // equal the camera's own move.
    EXPECT_NEAR(distance(moved, targetMoved), 0.0, 1e-9);
    // The scene follows the pointer (the red box sat at the target's depth).
    const QPoint redAfter = f.onScreen({0, 0, 0});
    // Red sat at the target's depth, so on screen it moves as far as the pointer, within 2 pixels.
    EXPECT_NEAR(redAfter.x() - redBefore.x(), 60, 2);
    EXPECT_NEAR(redAfter.y() - redBefore.y(), 20, 2);
}

TEST(SceneView, WheelZoomsTowardsThePointUnderTheCursor)
{
    ViewFixture f;
    const QPoint cursor = f.onScreen({2.5, -0.5, 0.2});
    const auto hit = f.view.hitTest(cursor);
    ASSERT_TRUE(hit);
    const double before = distance(f.view.pointOfView()->position, hit->worldCoordinates);
    // An angleDelta of 120 is one notch of the wheel.
    QWheelEvent wheel(QPointF(cursor), f.view.mapToGlobal(QPointF(cursor)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&f.view, &wheel);
    const double after = distance(f.view.pointOfView()->position, hit->worldCoordinates);
    // One notch brings the camera 15% closer to the point under the cursor, so a distance of 10
    // becomes 8.5.
    EXPECT_NEAR(after / before, 0.85, 1e-6);
    const Vec3 p = f.view.projectPoint(hit->worldCoordinates);
    // The zoom moves along the ray through the cursor, so the hit point stays under it to within
    // 0.6 pixels.
    EXPECT_NEAR(p.x, cursor.x(), 0.6);  // what was under the cursor stays there
    EXPECT_NEAR(p.y, cursor.y(), 0.6);
}

TEST(SceneView, HoverReportsEveryMoveWithoutAButton)
{
    ViewFixture f;
    QSignalSpy moves(&f.view, &render::SceneView::mouseMoved);
    for (QPoint p : {QPoint(50, 60), QPoint(70, 90)}) {
        // No button is held, so this is a hover and not a drag. Sent straight to the view, each
        // move is delivered, which makes the count exactly 2.
        QMouseEvent move(QEvent::MouseMove, QPointF(p), f.view.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&f.view, &move);
    }
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves.at(1).at(0).toPointF(), QPointF(70, 90));
}

TEST(SceneView, AnimatedMoveEndsExactlyAtTheRequestedPose)
{
    ViewFixture f;
    scene::NodePtr goal = scene::Node::make();
    goal->position = {6, -6, 6};
    goal->lookAt({0, 0, 0}, {0, 0, 1});
    // Recorded to show that a flight leaves the near plane as it was.
    const double nearBefore = f.view.pointOfView()->camera->zNear;
    const Vec3 start = f.view.pointOfView()->position;
    f.view.animateCamera(goal->position, goal->orientation, 0.8);
    EXPECT_TRUE(f.view.isAnimatingCamera());
    // animateCamera only starts the flight: the pose changes on the timer, not in this call.
    EXPECT_EQ(f.view.pointOfView()->position, start);  // nothing jumps before the timer runs
    ESPERAR_QUE(f.view.pointOfView()->position != start);
    // If the flight is still running when the camera first moves, the camera must be part way and
    // not already at the goal. A flight that has already ended skips this check.
    if (f.view.isAnimatingCamera()) {
        EXPECT_NE(f.view.pointOfView()->position, goal->position);
    }
    ESPERAR_QUE(!f.view.isAnimatingCamera());
    EXPECT_EQ(f.view.pointOfView()->position, goal->position);
    const scene::Quat q = f.view.pointOfView()->orientation;
    // Orientations are compared by the absolute value of their dot product, because q and -q stand
    // for the same turn.
    EXPECT_NEAR(std::abs(q.x * goal->orientation.x + q.y * goal->orientation.y + q.z * goal->orientation.z +
                         q.w * goal->orientation.w),
                1.0, 1e-9);
    EXPECT_EQ(f.view.pointOfView()->camera->zNear, nearBefore);
}

// Flights in these tests are long enough that no machine ends one before its first frame: the
// test stops it once that frame is shown.
constexpr double kLongFlightSeconds = 600;

TEST(SceneView, TheFrameBeforeAFlightsFirstStepIsAQuickOne)
{
    ViewFixture f;
    // Waiting for rest first means the next frame reported is one drawn after the target change.
    f.view.snapshot();
    ESPERAR_QUE(!f.view.isMoving() && f.view.showsLastRequest());
    std::optional<bool> firstMoving;
    // Only the first frame after the change is recorded. It must be a quick, moving one.
    QObject::connect(&f.view, &render::SceneView::frameRendered, [&] {
        if (!firstMoving)
            firstMoving = f.view.shownFrameMoving();
    });
    // As the viewport moves the camera: the target first (which redraws), then the flight.
    f.view.setCameraTarget({2.5, 0, 0});
    f.view.animateCamera({8, -8, 6}, f.view.pointOfView()->orientation, kLongFlightSeconds);
    ESPERAR_QUE(firstMoving.has_value());
    EXPECT_TRUE(*firstMoving);
    // Stopping the flight and waiting for a frame at rest leaves the view idle before the fixture
    // goes.
    f.view.stopCameraAnimation();
    ESPERAR_QUE(!f.view.isMoving() && f.view.showsLastRequest() && !f.view.shownFrameMoving());
}

TEST(SceneView, ShadowsNeverDrawnBeforeComeWithTheFrameAtRestAfterAFlight)
{
    ViewFixture f;
    f.view.snapshot();
    ESPERAR_QUE(!f.view.isMoving() && f.view.showsLastRequest());
    // Delivers the signal of the frame already shown, so it does not land in frames.
    testsupport::entregarEventos();  // the signal of the frame shown last
    struct Frame {
        bool moving, shadowed;
    };
    std::vector<Frame> frames;
    QObject::connect(&f.view, &render::SceneView::frameRendered, [&] {
        frames.push_back({f.view.shownFrameMoving(), f.view.lastFrameStats()->shadowed});
    });
    // The scene gets its first shadows as the camera starts flying.
    f.scene->rootNode()->addChild(directionalLight({-1, 1, -2}, 1000, true, 20));
    f.view.animateCamera({8, -8, 6}, f.view.pointOfView()->orientation, kLongFlightSeconds);
    ESPERAR_QUE(!frames.empty());
    f.view.stopCameraAnimation();
    ESPERAR_QUE(!f.view.isMoving() && f.view.showsLastRequest() && !frames.back().moving);
    ASSERT_TRUE(frames.front().moving);
    EXPECT_FALSE(frames.front().shadowed);
    EXPECT_TRUE(frames.back().shadowed);
}

TEST(SceneView, TexturesLookAtRestAsBeforeTheQuickFramesOfAMove)
{
    ViewFixture f;
    // A checkered floor running to the horizon: where anisotropic filtering shows.
    QImage checker(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker.setPixel(x, y, (x / 8 + y / 8) % 2 ? 0xffffffffu : 0xff000000u);
    auto plane = scene::makePlane(400, 400);
    auto material = scene::makeMaterial();
    material->diffuse.contents = checker;
    material->diffuse.wrapS = material->diffuse.wrapT = scene::WrapMode::Repeat;
    material->diffuse.scaleS = material->diffuse.scaleT = 100;
    plane->materials = {material};
    f.scene->rootNode()->addChild(scene::Node::make(plane));
    // Just 0.6 above the floor and looking towards the horizon, the camera sees the floor at a
    // grazing angle, where filtering differs most.
    f.view.pointOfView()->position = {0, -10, 0.6};
    f.view.pointOfView()->lookAt({0, 40, 0}, {0, 0, 1});
    const QImage atRest = f.view.snapshot();

    // A flight away and back, its frames quick ones.
    const scene::Vec3 start = f.view.pointOfView()->position;
    const scene::Quat facing = f.view.pointOfView()->orientation;
    bool quick = false;
    QObject::connect(&f.view, &render::SceneView::frameRendered, [&] { quick = quick || f.view.shownFrameMoving(); });
    // Short flights out and back, with quick frames in between. At rest again, the snapshot must
    // match the first one pixel for pixel.
    f.view.animateCamera(start + scene::Vec3{0.5, 0, 0.1}, facing, 0.2);
    ESPERAR_QUE(!f.view.isAnimatingCamera());
    f.view.animateCamera(start, facing, 0.2);
    ESPERAR_QUE(!f.view.isAnimatingCamera() && !f.view.isMoving() && f.view.showsLastRequest() &&
                !f.view.shownFrameMoving());
    EXPECT_TRUE(quick);
    EXPECT_EQ(f.view.snapshot(), atRest);
}

TEST(SceneView, ADragStopsARunningAnimation)
{
    ViewFixture f;
    // A flight of five seconds is still running when the drag comes.
    f.view.animateCamera({20, -20, 20}, f.view.pointOfView()->orientation, 5.0);
    QTest::mousePress(&f.view, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&f.view, QPoint(240, 150));
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, QPoint(240, 150));
    EXPECT_FALSE(f.view.isAnimatingCamera());
}

TEST(SceneView, ChangesToTheShownSceneAreRedrawnWithoutBeingAsked)
{
    ViewFixture f;
    f.view.snapshot();
    QSignalSpy frames(&f.view, &render::SceneView::frameRendered);
    testsupport::entregarEventos();
    // The frames counted once pending events are delivered. Moving a node with nothing else asked
    // for must add more.
    const int idle = frames.count();
    f.red->position = {0, 0, 1};
    ESPERAR_QUE(frames.count() > idle);
}

// A scene changed faster than its frames are drawn (timeline playback, a marker under the
// pointer) shows frames at rest, each whole: the frame under way is finished before the next
// state is drawn, and the last state is shown in the end.
TEST(SceneView, ChangesFasterThanFramesShowWholeFramesAtRest)
{
    ViewFixture f;
    f.view.snapshot();
    struct Shown {
        bool moving, cutShort;
        int waiting;
    };
    std::vector<Shown> shown;
    QObject::connect(&f.view, &render::SceneView::frameRendered, [&] {
        const render::FrameStats& s = *f.view.lastFrameStats();
        shown.push_back({f.view.shownFrameMoving(), s.cutShort, s.itemsWaiting});
    });
    // Each step moves red and delivers events right away, faster than a frame is drawn.
    for (int i = 0; i < 40; ++i) {
        f.red->position.z += 0.01;
        f.view.update();
        testsupport::entregarEventos();
    }
    // Waits until the snapshot was taken from the scene as it is now, the frame shown comes from
    // that snapshot, and it answers the last request.
    ESPERAR_QUE(f.view.sceneSnapshot() &&
                f.view.sceneSnapshot()->version == render::sceneSignature(f.scene.get()) &&
                f.view.shownSceneVersion() == f.view.sceneSnapshot()->version && f.view.showsLastRequest());
    ASSERT_FALSE(shown.empty());
    // Each frame shown during the run is a whole frame at rest: none was moving, cut short, or
    // left items waiting.
    for (const Shown& s : shown) {
        EXPECT_FALSE(s.moving);
        EXPECT_FALSE(s.cutShort);
        EXPECT_EQ(s.waiting, 0);
    }
    EXPECT_FALSE(f.view.isMoving());
}

namespace {

// Holds the render threads before their next frame for as long as it lives.
struct FramesHeld {
    // holdFrames is static, so it holds every render thread. The destructor lets them go again
    // even when an ASSERT leaves the scope early.
    FramesHeld() { render::RenderThread::holdFrames(true); }
    ~FramesHeld() { render::RenderThread::holdFrames(false); }
};

// The view at rest, showing the frame of the scene and the camera as they are.
void settle(ViewFixture& f)
{
    // At rest means the frame shown comes from a snapshot of the scene as it is now and answers
    // the last camera request. Events are delivered afterwards, so spies made later start clean.
    ESPERAR_QUE(f.view.lastFrameStats() && !f.view.isMoving() && f.view.sceneSnapshot() &&
                f.view.sceneSnapshot()->version == render::sceneSignature(f.scene.get()) &&
                f.view.shownSceneVersion() == f.view.sceneSnapshot()->version && f.view.showsLastRequest());
    testsupport::entregarEventos();
}

}  // namespace

// The window never waits for a frame: while the render thread is held before one, the view
// takes a drag, paints and answers picks, showing the last frame finished; once the thread goes
// on, the frame of the camera where the drag left it follows.
TEST(SceneView, TheWindowGoesOnWhileAFrameIsBeingDrawn)
{
    ViewFixture f;
    settle(f);
    const QImage before = f.view.shownFrame();
    QSignalSpy frames(&f.view, &render::SceneView::frameRendered);
    QSignalSpy moves(&f.view, &render::SceneView::cameraMoved);
    {
        // While this is held, no frame can finish.
        FramesHeld held;
        QTest::mousePress(&f.view, Qt::LeftButton, {}, QPoint(200, 150));
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(&f.view, QPoint(200 + 12 * i, 150));
        QTest::mouseRelease(&f.view, Qt::LeftButton, {}, QPoint(260, 150));
        f.view.repaint();
        testsupport::entregarEventos();
        // The camera moves with the drag even though no frame is drawn.
        EXPECT_GE(moves.count(), 4);
        EXPECT_EQ(frames.count(), 0);
        // With no new frame, the view still shows the frame it had before the drag.
        EXPECT_TRUE(f.view.shownFrame() == before);
        // Red sits on the orbit target, so it projects to the same spot before and after the
        // orbit, and the pick against the frame shown still finds it.
        const QPoint red = f.onScreen({0, 0, 0});
        const auto hit = f.view.hitTest(red);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->node, f.red);
    }
    ESPERAR_QUE(frames.count() > 0 && !f.view.isMoving());
    settle(f);
    // Once the thread goes on, the frame of the camera after the drag replaces the old one.
    EXPECT_FALSE(f.view.shownFrame() == before);
}

// What the render thread draws at rest is the frame a renderer draws in one go for the same
// scene and camera.
TEST(SceneView, AFrameDrawnOnTheRenderThreadEqualsTheFrameDrawnInOneGo)
{
    ViewFixture f;
    f.scene->rootNode()->addChild(directionalLight({-1, 1, -2}, 800, false, 20));
    f.scene->rootNode()->addChild(ambientLight(300));
    f.view.pointOfView()->position = {3, -8, 5};
    f.view.pointOfView()->lookAt({0, 0, 0}, {0, 0, 1});
    f.view.update();
    settle(f);
    const QImage shown = f.view.shownFrame();
    // Draws the same scene and camera at the size and multisampling of the frame shown. Both
    // images are converted to one format, so that only their pixels are compared.
    const QImage direct = render::renderSnapshot(*f.scene, *f.view.pointOfView(), shown.size(), f.view.multisampling());
    ASSERT_EQ(shown.size(), direct.size());
    EXPECT_TRUE(shown.convertToFormat(QImage::Format_ARGB32) == direct.convertToFormat(QImage::Format_ARGB32));
}

// A pick finds what the frame shown shows: a box added to the scene is not picked until a frame
// with it is on screen.
TEST(SceneView, APickFindsOnlyWhatTheFrameShownShows)
{
    ViewFixture f;
    settle(f);
    // Placed at z = 2, above red, where nothing stood before.
    auto added = node(box(1, 1, 1, Color{1, 1, 0, 1}), {0, 0, 2});
    {
        FramesHeld held;
        f.scene->rootNode()->addChild(added);
        f.view.repaint();
        testsupport::entregarEventos();
        // The frame shown was drawn before the box was added, so a pick at its place finds
        // nothing, while red is still picked.
        EXPECT_FALSE(f.view.hitTest(f.onScreen({0, 0, 2})).has_value());
        const auto red = f.view.hitTest(f.onScreen({0, 0, 0}));
        ASSERT_TRUE(red.has_value());
        EXPECT_EQ(red->node, f.red);
    }
    settle(f);
    // Once a frame with the box is on screen, the same pick finds it.
    const auto hit = f.view.hitTest(f.onScreen({0, 0, 2}));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->node, added);
}
