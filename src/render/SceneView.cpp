#include "render/SceneView.h"

#include "render/CameraControl.h"
#include "render/DrawList.h"
#include "render/SceneRenderer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace render {

namespace {

constexpr double kClickSlop = 4.0;           // pixels a press may move and still be a click
constexpr double kOrbitRadiansPerPixel = 0.008;
constexpr double kZoomPerNotch = 0.85;       // distance factor of one wheel notch towards the focus
constexpr int kPollMilliseconds = 33;
// The scene is polled for changes by walking it, which for a model of a hundred thousand elements
// takes longer than the interval: the interval grows to this many times the walk (up to the
// longest), so that a window at rest leaves its GUI thread, and a processor, mostly idle.
constexpr int kPollPerWalk = 8;
constexpr int kLongestPollMilliseconds = 500;
// The steps of a snapshot taken in steps take about this long at a time; input and the window's
// own timers come in between, as the next step waits for the events already there.
constexpr qint64 kSnapshotStepNanoseconds = 12'000'000;
constexpr int kSnapshotStepMilliseconds = 0;
// Nodes between two looks at the clock: few enough that a busy machine, which stretches each
// node's time, never stretches a step far past its time.
constexpr std::size_t kSnapshotNodesPerStep = 128;
// Hit-test indexes of a scene of this many items or more are made ahead of the first click.
constexpr std::size_t kHitIndexItems = 4096;
// A paint signs a scene within this, or leaves it to the poll's steps.
constexpr qint64 kAtOnceNanoseconds = 4'000'000;
// A poll walks the scene this long at most, going on at its next tick.
constexpr qint64 kPollStepNanoseconds = 12'000'000;
constexpr std::size_t kSignatureNodesPerStep = 128;
constexpr int kAnimationMilliseconds = 16;
constexpr int kRestMilliseconds = SceneView::kRestDelayMilliseconds;
constexpr double kMovingFrameSeconds = 0.030;  // what a frame while moving may take before it gets smaller
// A frame at rest that takes longer is drawn in slices of this on the render thread, so that a
// newer request (the camera moved again) takes over between two of them.
constexpr double kSliceSeconds = 0.030;
constexpr double kMinRenderScale = kLeastMovingScale;

CameraPose worldPose(const scene::Node& node)
{
    const scene::Mat4 w = node.worldTransform();
    return {w.translationPart(), rotationOf(w)};
}

// Puts `node` at a world pose, whatever its parent's transform.
void setWorldPose(scene::Node& node, const CameraPose& pose)
{
    if (const scene::Node* parent = node.parent()) {
        const scene::Mat4 pw = parent->worldTransform();
        node.position = pw.inverse().transformPoint(pose.position);
        node.orientation = (rotationOf(pw).conjugate() * pose.orientation).normalized();
    } else {
        node.position = pose.position;
        node.orientation = pose.orientation;
    }
}

}  // namespace

struct SceneView::Animation {
    scene::NodePtr node;
    scene::Vec3 fromPosition, toPosition;
    scene::Quat fromOrientation, toOrientation;
    double duration = 0;
    QElapsedTimer clock;
};

struct SceneView::Drag {
    Qt::MouseButton button = Qt::NoButton;
    bool pan = false;
    QPointF pressPosition;
    QPointF lastPosition;
    bool dragging = false;
};

SceneView::SceneView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers the whole view
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    ownCamera_ = scene::Node::make();
    auto camera = std::make_shared<scene::Camera>();
    camera->fieldOfView = 60;
    camera->zNear = 0.1;
    camera->zFar = 1000;
    ownCamera_->camera = camera;
    ownCamera_->position = {15, -15, 10};
    ownCamera_->lookAt({0, 0, 0}, {0, 0, 1}, {0, 0, -1});
    pointOfView_ = ownCamera_;

    animationTimer_ = new QTimer(this);
    animationTimer_->setInterval(kAnimationMilliseconds);
    connect(animationTimer_, &QTimer::timeout, this, &SceneView::stepAnimation);
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(kPollMilliseconds);
    connect(pollTimer_, &QTimer::timeout, this, &SceneView::pollSceneChanges);
    pollTimer_->start();
    snapshotTimer_ = new QTimer(this);
    snapshotTimer_->setSingleShot(true);
    snapshotTimer_->setInterval(kSnapshotStepMilliseconds);
    connect(snapshotTimer_, &QTimer::timeout, this, &SceneView::stepSnapshot);
    hitPreparationTimer_ = new QTimer(this);
    hitPreparationTimer_->setSingleShot(true);
    hitPreparationTimer_->setInterval(kSnapshotStepMilliseconds);
    connect(hitPreparationTimer_, &QTimer::timeout, this, &SceneView::stepHitTestPreparation);
    restTimer_ = new QTimer(this);
    restTimer_->setSingleShot(true);
    restTimer_->setInterval(kRestMilliseconds);
    connect(restTimer_, &QTimer::timeout, this, [this] {
        moving_ = false;
        if (lastFrameReduced_)
            update();  // the last frame was a cheap one
    });
}

void SceneView::noteMotion()
{
    moving_ = true;
    restTimer_->start();
    update();
}

void SceneView::noteCameraMotion()
{
    noteMotion();
    emit cameraMoved();
}

SceneView::~SceneView()
{
    // Stops after the slice under way, without waiting for it.
    RenderThread::retire(std::move(thread_));
}

void SceneView::ensureThread()
{
    if (!thread_) {
        thread_ = std::make_unique<RenderThread>();
        connect(
            thread_.get(), &RenderThread::frameFinished, this,
            [this] {
                showingFrame_ = true;
                update();
            },
            Qt::QueuedConnection);
    }
}

void SceneView::setScene(scene::ScenePtr s)
{
    scene_ = std::move(s);
    update();
}

void SceneView::setPointOfView(scene::NodePtr node)
{
    stopCameraAnimation();
    pointOfView_ = node ? std::move(node) : ownCamera_;
    update();
}

void SceneView::setAllowsCameraControl(bool allows)
{
    allowsCameraControl_ = allows;
}

scene::Viewpoint SceneView::viewpoint() const
{
    return {pointOfView_.get(), QSizeF(width(), height())};
}

std::optional<scene::HitResult> SceneView::hitTest(QPointF point, const scene::HitTestOptions& options) const
{
    if (!scene_ || !scene_->rootNode() || !pointOfView_->camera || width() <= 0 || height() <= 0)
        return std::nullopt;
    std::optional<scene::HitResult> hit = scene::hitTest(*scene_->rootNode(), viewpoint(), point, options);
    if (hit && hit->node && !showsNode(*hit->node))
        return std::nullopt;
    return hit;
}

bool SceneView::showsNode(const scene::Node& node) const
{
    // Before the first frame, or with a frame of no snapshot, nothing is known to be left out.
    if (!haveFrame_ || !shown_.snapshot)
        return true;
    if (shownNodesOf_ != shown_.snapshot) {
        shownNodes_.clear();
        const DrawList& list = shown_.snapshot->list;
        shownNodes_.reserve(list.items.size());
        for (std::size_t i = 0; i < list.items.size(); ++i)
            shownNodes_.push_back(list.items[i].node);
        std::sort(shownNodes_.begin(), shownNodes_.end());
        releaseElsewhere(std::exchange(shownNodesOf_, shown_.snapshot));
    }
    const scene::Node* key = &node;
    if (!std::binary_search(shownNodes_.begin(), shownNodes_.end(), key))
        return false;
    return !shown_.leftOut || !std::binary_search(shown_.leftOut->begin(), shown_.leftOut->end(), key);
}

scene::Vec3 SceneView::projectPoint(const scene::Vec3& world) const
{
    return scene::projectPoint(viewpoint(), world);
}

scene::Vec3 SceneView::unprojectPoint(const scene::Vec3& viewPoint) const
{
    return scene::unprojectPoint(viewpoint(), viewPoint);
}

void SceneView::animateCamera(const scene::Vec3& position, const scene::Quat& orientation, double durationSeconds)
{
    stopCameraAnimation();
    if (!(durationSeconds > 0)) {
        pointOfView_->position = position;
        pointOfView_->orientation = orientation.normalized();
        update();
        emit cameraMoved();
        return;
    }
    animation_ = std::make_unique<Animation>();
    animation_->node = pointOfView_;
    animation_->fromPosition = pointOfView_->position;
    animation_->fromOrientation = pointOfView_->orientation.normalized();
    animation_->toPosition = position;
    animation_->toOrientation = orientation.normalized();
    animation_->duration = durationSeconds;
    animation_->clock.start();
    animationTimer_->start();
    // The frame drawn before the first step belongs to the flight: a full-quality one (a new
    // shadow map, multisampling) would be thrown away at once and hold the flight back.
    noteMotion();
}

bool SceneView::isAnimatingCamera() const
{
    return animation_ != nullptr;
}

void SceneView::stopCameraAnimation()
{
    animationTimer_->stop();
    animation_.reset();
}

void SceneView::stepAnimation()
{
    if (!animation_) {
        animationTimer_->stop();
        return;
    }
    Animation& a = *animation_;
    const double t = std::min(1.0, double(a.clock.nsecsElapsed()) * 1e-9 / a.duration);
    const double e = easeInEaseOut(t);
    a.node->position = a.fromPosition + (a.toPosition - a.fromPosition) * e;
    a.node->orientation = slerp(a.fromOrientation, a.toOrientation, e);
    if (t >= 1.0) {
        a.node->position = a.toPosition;
        a.node->orientation = a.toOrientation;
        stopCameraAnimation();
    }
    noteCameraMotion();
}

void SceneView::setMultisampling(int samples)
{
    samples_ = std::max(0, samples);
    update();
}

QImage SceneView::shownFrame() const
{
    if (haveFrame_)
        return shown_.image;
    const double dpr = devicePixelRatioF();
    QImage image(QSize(int(std::lround(width() * dpr)), int(std::lround(height() * dpr))).expandedTo(QSize(1, 1)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(palette().color(QPalette::Window));
    return image;
}

QImage SceneView::snapshot()
{
    ensureThread();
    if (!thread_->isValid() || width() <= 0 || height() <= 0)
        return shownFrame();
    // The scene as it is now, whatever its size.
    takeSnapshot(true);
    std::optional<QImage> image;
    QEventLoop loop;
    thread_->snapshot(frameRequest(true), this, [&image, &loop](QImage drawn) {
        image = std::move(drawn);
        loop.quit();
    });
    if (!image)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QImage out = image.value_or(QImage());
    out.setDevicePixelRatio(devicePixelRatioF());
    emit frameRendered();
    return out;
}

const FrameStats* SceneView::lastFrameStats() const
{
    return haveFrame_ ? &shown_.stats : nullptr;
}

void SceneView::takeSnapshot(bool atOnce, bool force)
{
    forceAdoption_ = force;
    const DrawView view{pointOfView_->worldTransform(), pointOfView_->camera ? pointOfView_->camera->fieldOfView : 60.0,
                        double(height())};
    snapshotWalk_.start(scene_, view);
    if (atOnce) {
        snapshotTimer_->stop();
        snapshotWalk_.step(std::size_t(-1));
        if (!adoptSnapshot() && submitWaits_)
            submitHeldBack();
        return;
    }
    stepSnapshot();
}

// A large scene is taken over several events, a bounded step each.
void SceneView::stepSnapshot()
{
    if (!snapshotWalk_.underway())
        return;
    QElapsedTimer clock;
    clock.start();
    bool whole = false;
    do
        whole = snapshotWalk_.step(kSnapshotNodesPerStep);
    while (!whole && clock.nsecsElapsed() < kSnapshotStepNanoseconds && !snapshotWalk_.partialReady());
    if (!whole) {
        // A model just linked is walked last: the rest of the scene (the floor, what was there)
        // is drawn meanwhile.
        if (std::shared_ptr<const SceneSnapshot> partial = snapshotWalk_.takePartial()) {
            releaseElsewhere(std::exchange(snapshot_, std::move(partial)));
            update();
        }
        snapshotTimer_->start();
        return;
    }
    // A change of the scene is drawn whole, as at rest: the frame shown meanwhile is the last one.
    if (adoptSnapshot())
        update();
    else if (submitWaits_)
        submitHeldBack();
}

// The scene stayed as it was: the frame held back meanwhile, without taking the scene again.
void SceneView::submitHeldBack()
{
    showingFrame_ = true;
    update();
}

// The snapshot just taken becomes the one drawn, unless it shows what the last one shows.
bool SceneView::adoptSnapshot()
{
    std::shared_ptr<const SceneSnapshot> taken = snapshotWalk_.take();
    if (!taken)
        return false;
    lastSignature_ = withPointOfView(taken->version, pointOfView_.get());
    if (snapshotIs(taken->version) && !std::exchange(forceAdoption_, false)) {
        releaseElsewhere(std::move(taken));
        return false;
    }
    releaseElsewhere(std::exchange(snapshot_, std::move(taken)));
    if (snapshot_->list.items.size() >= kHitIndexItems) {
        hitPreparation_.start(scene_->rootNode());
        hitPreparationTimer_->start();
    }
    return true;
}

// In bounded steps, between the snapshot's: the window's events come in between.
void SceneView::stepHitTestPreparation()
{
    if (!scene_ || scene_->rootNode() == nullptr)
        return;
    if (snapshotWalk_.underway()) {
        hitPreparationTimer_->start();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    do
        done = hitPreparation_.step(kSnapshotNodesPerStep);
    while (!done && clock.nsecsElapsed() < kSnapshotStepNanoseconds);
    if (!done)
        hitPreparationTimer_->start();
}

bool SceneView::snapshotIs(std::size_t version) const
{
    return snapshot_ && snapshot_->version == version &&
           snapshot_->root == (scene_ ? scene_->rootNode().get() : nullptr);
}

void SceneView::pollSceneChanges()
{
    if (!isVisible())
        return;
    if (!shownNote_.isEmpty() && preparationNote() != shownNote_) {
        showingFrame_ = true;  // only the note changes
        update();
    }
    QElapsedTimer walk;
    walk.start();
    if (!signatureWalk_.underway()) {
        signatureWalk_.start(scene_.get());
        signatureNs_ = 0;
    }
    bool whole = false;
    do
        whole = signatureWalk_.step(kSignatureNodesPerStep);
    while (!whole && walk.nsecsElapsed() < kPollStepNanoseconds);
    signatureNs_ += walk.nsecsElapsed();
    if (!whole) {
        // A large scene is walked over the next ticks (a state change of the window takes a
        // snapshot at once instead).
        largeScene_ = true;
        pollTimer_->setInterval(kPollMilliseconds);
        return;
    }
    largeScene_ = signatureNs_ > kPollStepNanoseconds;
    const int interval = int(std::clamp<qint64>(signatureNs_ / 1'000'000 * kPollPerWalk, kPollMilliseconds,
                                                kLongestPollMilliseconds));
    if (pollTimer_->interval() != interval)
        pollTimer_->setInterval(interval);
    const std::size_t version = signatureWalk_.value();
    const std::size_t signature = withPointOfView(version, pointOfView_.get());
    if (signature != lastSignature_) {
        lastSignature_ = signature;  // the frames of a camera move leave it as it was
        if (!snapshotIs(version)) {
            if (!snapshotWalk_.underway())
                takeSnapshot(false);
        }
        update();
    }
}

FrameRequest SceneView::frameRequest(bool complete) const
{
    const double dpr = devicePixelRatioF();
    const bool cheap = moving_ && !complete;
    FrameRequest request;
    request.snapshot = snapshot_;
    if (pointOfView_->camera) {
        // The camera as data: a node of the request's own, where the point of view is in the world.
        const scene::Mat4 world = pointOfView_->worldTransform();
        request.ownPointOfView = scene::Node::make();
        request.ownPointOfView->position = world.translationPart();
        request.ownPointOfView->orientation = rotationOf(world);
        request.ownPointOfView->camera = std::make_shared<scene::Camera>(*pointOfView_->camera);
        request.pointOfView = request.ownPointOfView.get();
        if (snapshot_)
            request.placements = snapshotWalk_.placements(
                {request.ownPointOfView->worldTransform(), pointOfView_->camera->fieldOfView, double(height())});
    }
    request.pixelSize = QSize(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
    request.viewHeight = height();
    // While the camera moves: no multisampling on a software rasteriser, the shadow map as it
    // is, and fewer pixels when the last such frame was slow. At rest, everything.
    request.samples = cheap && thread_ && thread_->isSoftware() ? 0 : samples_;
    request.moving = cheap;
    // A model shown for the first time as the camera flies to it: its shadows come with the
    // frame at rest rather than make the flight's first frame several frames long.
    request.shadowMapMayWait = cheap;
    request.renderScale = cheap ? renderScale_ : 1.0;
    const QColor under = palette().color(QPalette::Window);
    request.underlay = {under.redF(), under.greenF(), under.blueF(), 1.0};
    request.shadowCentre = cameraTarget_;
    // A large model shown for the first time is prepared off the render thread and uploaded over
    // the next frames; a snapshot waits for all of it.
    request.complete = complete;
    // Slices let a newer request take over a frame at rest that takes long.
    request.sliceSeconds = complete ? 0 : kSliceSeconds;
    request.sceneVersion = snapshot_ ? snapshot_->version : 0;
    return request;
}

// Hands the frame the view should show to the render thread, unless it is the one it has.
void SceneView::submitFrame()
{
    if (!thread_)
        return;
    FrameRequest request = frameRequest(false);
    const std::size_t key = requestKey(request);
    if (submittedSerial_ != 0 && key == submittedKey_)
        return;
    // While a new snapshot is being taken, the last one seen from the same place is what the
    // frame shown shows already: drawing it again (as a quick frame, say) would only hold back
    // the frame of the new one.
    const scene::Mat4 camera = request.pointOfView ? request.pointOfView->worldTransform() : scene::Mat4();
    if (submittedSerial_ != 0 && snapshotWalk_.underway() && request.pixelSize == submittedSize_ &&
        std::memcmp(&camera.m, &submittedCamera_.m, sizeof camera.m) == 0 &&
        request.snapshot.get() == submittedSnapshot_) {
        submitWaits_ = true;  // asked for again once the snapshot is taken
        return;
    }
    submitWaits_ = false;
    submittedKey_ = key;
    submittedSize_ = request.pixelSize;
    submittedCamera_ = camera;
    submittedSnapshot_ = request.snapshot.get();
    submittedSerial_ = thread_->submit(std::move(request));
}

void SceneView::paintEvent(QPaintEvent*)
{
    ensureThread();
    // A small scene is looked at here; a large one by the poll, in steps, which a paint that only
    // shows a finished frame leaves as it is.
    const bool cameraFrame = moving_;
    const bool onlyShowing = std::exchange(showingFrame_, false);
    if (!largeScene_ && !cameraFrame) {
        // Signed within a few milliseconds, or found large: then taken in steps.
        QElapsedTimer walk;
        walk.start();
        SignatureWalk signature;
        signature.start(scene_.get());
        bool whole = false;
        do
            whole = signature.step(kSignatureNodesPerStep);
        while (!whole && walk.nsecsElapsed() < kAtOnceNanoseconds);
        if (!whole) {
            largeScene_ = true;
            if (!snapshotWalk_.underway())
                takeSnapshot(false);
        } else if (!snapshotIs(signature.value())) {
            // A snapshot costs many times the signature: in steps too, the first one now (a small
            // scene's whole).
            takeSnapshot(false);
        } else {
            lastSignature_ = withPointOfView(snapshot_->version, pointOfView_.get());
        }
    } else if (largeScene_ && !cameraFrame && !onlyShowing && !snapshotWalk_.underway()) {
        // The window's state changed: a new snapshot, in steps, kept only if the scene changed.
        takeSnapshot(false);
    }
    // Lights under nodes that turn to the camera: the snapshot holds for one camera only.
    if (snapshot_ && snapshotWalk_.lightsSeenFromCamera() && !snapshotWalk_.underway())
        takeSnapshot(true, true);
    submitFrame();
    takeFinished();

    QPainter painter(this);
    if (!haveFrame_) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        return;
    }
    // Drawn at its own scale: a frame of another size (the view just resized) is stretched.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), shown_.image);
    shownNote_ = preparationNote();
    if (!shownNote_.isEmpty()) {
        // A small note in the lower left corner, over the frame.
        const QFontMetrics metrics(font());
        const int margin = 10, padX = 8, padY = 4;
        const QSize text = metrics.size(Qt::TextSingleLine, shownNote_);
        const QRect box(margin, height() - margin - text.height() - 2 * padY, text.width() + 2 * padX,
                        text.height() + 2 * padY);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 150));
        painter.drawRoundedRect(box, 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, shownNote_);
    }
}

QString SceneView::preparationNote() const
{
    if (!haveFrame_ || shown_.stats.itemsWaiting == 0)
        return {};
    // It only grows while the note stays: work handed over in turns never takes it back.
    noteProgress_ = std::max(noteProgress_, thread_ ? std::min(thread_->preparationProgress(), 0.99) : 0.0);
    return QStringLiteral("Preparando el modelo… %1 %").arg(int(noteProgress_ * 100));
}

// The last finished frame becomes the one shown.
void SceneView::takeFinished()
{
    if (!thread_)
        return;
    std::optional<FinishedFrame> frame = thread_->takeFinished();
    if (!frame)
        return;
    releaseElsewhere(std::exchange(shown_.snapshot, nullptr));
    shown_ = std::move(*frame);
    shown_.image.setDevicePixelRatio(devicePixelRatioF());
    haveFrame_ = true;
    const FrameStats& stats = shown_.stats;
    if (stats.itemsWaiting == 0)
        noteProgress_ = 0;
    const bool cheap = shown_.moving;
    lastFrameReduced_ = cheap && (shown_.samples != samples_ || shown_.renderScale < 1.0 || stats.shadowMapStale ||
                                  stats.cutShort);
    if (cheap && shown_.seconds > 0 && stats.slices == 1) {
        // Pixels scale with the square of the factor; adapt towards the frame time wanted.
        const double wanted = renderScale_ * std::sqrt(kMovingFrameSeconds / shown_.seconds);
        renderScale_ = std::clamp(0.5 * renderScale_ + 0.5 * wanted, kMinRenderScale, 1.0);
    }
    // After this paint has shown it.
    QTimer::singleShot(0, this, [this] { emit frameRendered(); });
}

void SceneView::mousePressEvent(QMouseEvent* event)
{
    drag_ = std::make_unique<Drag>();
    drag_->button = event->button();
    drag_->pan = event->button() == Qt::RightButton || event->button() == Qt::MiddleButton ||
                 (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    drag_->pressPosition = event->position();
    drag_->lastPosition = event->position();
    event->accept();
}

void SceneView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    emit mouseMoved(p);
    if (!drag_)
        return;
    if (!drag_->dragging) {
        const QPointF moved = p - drag_->pressPosition;
        if (std::hypot(moved.x(), moved.y()) < kClickSlop)
            return;
        drag_->dragging = true;
    }
    const QPointF delta = p - drag_->lastPosition;
    drag_->lastPosition = p;
    if (!allowsCameraControl_ || !pointOfView_)
        return;
    stopCameraAnimation();

    CameraPose pose = worldPose(*pointOfView_);
    if (drag_->pan) {
        // World units per pixel at the depth of the orbit target.
        double depth = scene::dot(cameraTarget_ - pose.position, pose.forward());
        if (!(depth > 1e-6))
            depth = std::max(1e-3, scene::length(cameraTarget_ - pose.position));
        const double fov = pointOfView_->camera ? pointOfView_->camera->fieldOfView : 60.0;
        const double perPixel = 2.0 * depth * std::tan(scene::degToRad(fov) / 2) / std::max(1, height());
        const CameraPose moved = pan(pose, -delta.x() * perPixel, delta.y() * perPixel);
        cameraTarget_ += moved.position - pose.position;
        pose = moved;
    } else {
        pose = orbit(pose, cameraTarget_, -delta.x() * kOrbitRadiansPerPixel, -delta.y() * kOrbitRadiansPerPixel);
    }
    setWorldPose(*pointOfView_, pose);
    noteCameraMotion();
}

void SceneView::mouseReleaseEvent(QMouseEvent* event)
{
    if (drag_ && event->button() == drag_->button) {
        const bool click = !drag_->dragging && drag_->button == Qt::LeftButton;
        drag_.reset();
        if (click)
            emit clicked(event->position());
    }
    event->accept();
}

void SceneView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit mouseLeft();
}

void SceneView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (!allowsCameraControl_ || !pointOfView_)
        return;
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    stopCameraAnimation();
    const CameraPose pose = worldPose(*pointOfView_);
    // Zoom towards what lies under the cursor, else towards the target's depth along the cursor ray.
    scene::Vec3 focus;
    if (auto hit = hitTest(event->position(), scene::HitTestOptions{false})) {
        focus = hit->worldCoordinates;
    } else {
        const scene::Ray ray = scene::rayThrough(viewpoint(), event->position());
        double depth = scene::dot(cameraTarget_ - pose.position, pose.forward());
        if (!(depth > 1e-6))
            depth = std::max(1e-3, scene::length(cameraTarget_ - pose.position));
        const double along = scene::dot(ray.direction, pose.forward());
        focus = ray.origin + ray.direction * (along > 1e-6 ? depth / along : depth);
    }
    const double factor = std::pow(kZoomPerNotch, notches);
    setWorldPose(*pointOfView_, dolly(pose, focus, factor));
    cameraTarget_ = focus + (cameraTarget_ - focus) * factor;
    noteCameraMotion();
}

}  // namespace render
