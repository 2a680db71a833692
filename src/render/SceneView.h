#pragma once

#include "render/DrawList.h"
#include "render/RenderThread.h"
#include "render/SceneSnapshot.h"
#include "scene/HitTest.h"
#include "scene/HitTestPreparation.h"
#include "scene/Math.h"
#include "scene/Node.h"
#include "scene/Projection.h"
#include "scene/Scene.h"

#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <QPointF>
#include <cstdint>
#include <memory>
#include <optional>

class QTimer;

namespace render {

class SceneRenderer;
struct FrameStats;

// Interactive 3D view of a scene: draws it with OpenGL 3.3 core, lets the user orbit, pan and
// zoom a Z-up scene, and turns mouse input into click and hover signals.
//
// Coordinates of every QPointF here (signals, hitTest, projectPoint) are widget logical pixels
// with a top-left origin, as in mouse events and as scene::Viewpoint uses them.
//
// The frames are drawn on a render thread of its own (RenderThread), with an OpenGL context of
// that thread's; the view paints the last finished one as an image and never waits for the next,
// nor makes an OpenGL call of its own. What a frame draws reaches that thread as data: a snapshot
// of the scene taken on this thread, the camera and the frame's quality.
//
// Changes made to the shown scene (nodes, transforms, materials, lights, camera) are noticed on
// their own (the view compares a fingerprint of the scene about 30 times a second) and redrawn;
// update() redraws at once. A large scene is fingerprinted and taken in steps over several
// events. A large model that comes into the scene is prepared off the render thread too: the
// frames meanwhile show what is ready, and the model appears when it is.
class SceneView : public QWidget {
    Q_OBJECT

public:
    explicit SceneView(QWidget* parent = nullptr);
    ~SceneView() override;

    // The scene shown; with none the view shows the window's background colour. A scene
    // background that is not opaque is drawn over that colour too.
    void setScene(scene::ScenePtr scene);
    const scene::ScenePtr& scene() const { return scene_; }

    // The camera node the scene is seen from. From construction this is the view's own camera
    // node (not part of any scene graph) at (15, -15, 10) looking at the origin with Z up,
    // field of view 60, near 0.1, far 1000. setPointOfView(nullptr) returns to that node.
    const scene::NodePtr& pointOfView() const { return pointOfView_; }
    void setPointOfView(scene::NodePtr node);

    // User camera control (orbit: left drag; pan: right or middle drag or shift + left drag;
    // zoom: wheel, towards the point under the cursor). Off by default. Near and far are
    // never changed by the user's control.
    void setAllowsCameraControl(bool allows);
    bool allowsCameraControl() const { return allowsCameraControl_; }

    // Point the user orbits around. Code that moves the camera sets it too; panning moves it
    // with the camera. Starts at the origin.
    void setCameraTarget(const scene::Vec3& target)
    {
        cameraTarget_ = target;
        update();  // the shadow area follows it
    }
    scene::Vec3 cameraTarget() const { return cameraTarget_; }

    // The current point of view with the widget's logical size.
    scene::Viewpoint viewpoint() const;

    // Nearest hit under a widget point; hidden nodes are never hit, line elements neither, and
    // what the frame shown does not show (a model still coming in) neither.
    std::optional<scene::HitResult> hitTest(QPointF point, const scene::HitTestOptions& options = {}) const;
    // World point -> (x, y) in widget logical pixels, z the depth in 0..1 (0 at the near plane).
    scene::Vec3 projectPoint(const scene::Vec3& world) const;
    // (x, y, depth) in widget logical pixels -> world point.
    scene::Vec3 unprojectPoint(const scene::Vec3& viewPoint) const;

    // Moves the point of view to `position` / `orientation` (its node's own position and
    // orientation, as Node stores them) over `durationSeconds` with an ease-in-ease-out curve,
    // driven by a GUI-thread timer. A duration <= 0 jumps at once. The camera's near and far
    // stay as they are. A new move replaces a running one, starting from wherever the camera
    // is at that moment; a user drag or wheel stops it.
    void animateCamera(const scene::Vec3& position, const scene::Quat& orientation, double durationSeconds);
    bool isAnimatingCamera() const;
    void stopCameraAnimation();

    // Antialiasing: number of samples per pixel (0 or 1 = off). 4 by default. On a software
    // rasteriser the frames drawn while the camera moves skip it (it
    // costs several times the frame there); the frame at rest and snapshots always use it.
    void setMultisampling(int samples);
    int multisampling() const { return samples_; }

    // The frame shown now (the last finished), at its device-pixel size; the window's colour
    // before the first.
    QImage shownFrame() const;

    // The current frame at the widget's device-pixel size, with all of the scene in it: a model
    // still being prepared is finished first. The window keeps answering meanwhile (the render
    // thread draws it while this waits in an event loop of its own).
    QImage snapshot();

    // Frames while the camera moves (the user's control or a flight) are drawn cheaply (no
    // multisampling on a software rasteriser, the shadow map kept, fewer pixels when they were
    // slow, what does not fit left out); this long after the last move one full-quality frame
    // follows. A change of the scene is drawn as at rest, whole: the view shows the last frame
    // until the new one is at least as whole (what is not ready yet stands as boxes).
    static constexpr int kRestDelayMilliseconds = 150;
    bool isMoving() const { return moving_; }
    double renderScale() const { return renderScale_; }
    // Time the render thread took to draw the frame shown, finished on the GPU.
    double lastFrameSeconds() const { return haveFrame_ ? shown_.seconds : 0; }
    // Of the frame shown; none before the first.
    const FrameStats* lastFrameStats() const;
    // The frame shown draws `node` as itself: it was in the scene the frame was drawn from, and
    // the frame did not leave it out as not ready yet (or stand a box in for it).
    bool showsNode(const scene::Node& node) const;
    // While the frame shown leaves out a model still being prepared (it stands as boxes), the
    // note the view shows over it, with how far the preparation got; empty otherwise.
    QString preparationNote() const;
    // The frame shown was drawn as a frame while moving (cheaply), whatever the view does now.
    bool shownFrameMoving() const { return haveFrame_ && shown_.moving; }
    // The snapshot of the scene the next frames are drawn from (a large scene's is taken in steps).
    const std::shared_ptr<const SceneSnapshot>& sceneSnapshot() const { return snapshot_; }
    // The snapshot version the frame shown was drawn from: the frame shows the scene as that
    // snapshot took it.
    std::size_t shownSceneVersion() const { return haveFrame_ ? shown_.sceneVersion : 0; }
    // The frame shown is that of the last request handed to the render thread (nothing newer is
    // being drawn).
    bool showsLastRequest() const { return haveFrame_ && shown_.request == submittedSerial_; }

signals:
    // A press and release of the left button without dragging (movement under a few pixels).
    void clicked(QPointF point);
    // Every mouse move over the view, with or without a button held.
    void mouseMoved(QPointF point);
    // The pointer left the view (to another widget over it or out of the window).
    void mouseLeft();
    // After each frame has been drawn and shown (one drawn in slices: after its last one).
    void frameRendered();
    // After the user's control or an animation has moved the point of view.
    void cameraMoved();

protected:
    void paintEvent(QPaintEvent* event) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Animation;
    struct Drag;

    void stepAnimation();
    void noteMotion();
    void noteCameraMotion();
    void pollSceneChanges();
    // A new snapshot of the scene, signed as it is taken: at once, or in steps over the next events.
    void takeSnapshot(bool atOnce, bool force = false);
    void stepSnapshot();
    bool adoptSnapshot();
    // The snapshot drawn from is of the scene shown, signed `version`.
    bool snapshotIs(std::size_t version) const;
    FrameRequest frameRequest(bool complete) const;
    void submitFrame();
    void submitHeldBack();
    void takeFinished();
    void ensureThread();
    void stepHitTestPreparation();

    scene::ScenePtr scene_;
    scene::NodePtr ownCamera_;
    scene::NodePtr pointOfView_;
    scene::Vec3 cameraTarget_;
    bool allowsCameraControl_ = false;
    int samples_ = 4;

    std::unique_ptr<RenderThread> thread_;
    std::unique_ptr<Animation> animation_;
    std::unique_ptr<Drag> drag_;
    QTimer* animationTimer_ = nullptr;
    QTimer* pollTimer_ = nullptr;
    QTimer* restTimer_ = nullptr;
    QTimer* snapshotTimer_ = nullptr;
    // A large scene's hit-test indexes, made in steps after it changed (the first click on a
    // model of a hundred thousand elements would make them while the window waits).
    scene::HitTestPreparation hitPreparation_;
    QTimer* hitPreparationTimer_ = nullptr;
    bool moving_ = false;  // the camera moves
    bool lastFrameReduced_ = false;  // drawn cheaply: the frame at rest redraws it
    double renderScale_ = 1.0;       // of the frames while moving, adapted to their time
    std::size_t lastSignature_ = 0;  // of the scene from the point of view
    // The poll's walk of a large scene, in steps over its ticks.
    SignatureWalk signatureWalk_;
    qint64 signatureNs_ = 0;         // spent on the walk under way
    bool largeScene_ = false;        // its signature takes too long for a paint to wait
    // The snapshot the frames are drawn from, and the one being taken in steps.
    std::shared_ptr<const SceneSnapshot> snapshot_;
    SnapshotWalk snapshotWalk_;
    bool forceAdoption_ = false;  // the snapshot under way replaces the last even if alike
    std::size_t submittedKey_ = 0;
    // Of the last request handed over: its size, camera and snapshot.
    QSize submittedSize_;
    scene::Mat4 submittedCamera_;
    const SceneSnapshot* submittedSnapshot_ = nullptr;  // a key only
    bool submitWaits_ = false;  // a frame was held back while a snapshot was being taken
    std::uint64_t submittedSerial_ = 0;

    // The frame shown.
    FinishedFrame shown_;
    // The nodes of its snapshot's items, sorted keys, made at the first hit test that needs them.
    mutable std::vector<const scene::Node*> shownNodes_;
    mutable std::shared_ptr<const SceneSnapshot> shownNodesOf_;
    bool haveFrame_ = false;
    QString shownNote_;  // the preparation note painted last
    mutable double noteProgress_ = 0;  // the most it said since it came
    bool showingFrame_ = false;  // the paint asked for is to show a frame the render thread finished
};

}  // namespace render
