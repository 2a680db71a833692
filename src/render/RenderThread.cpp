#include "render/RenderThread.h"

#include "render/OffscreenContext.h"

#include "platform/ThreadPriority.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QtDebug>
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace render {

namespace {

// The steps of the preparation between frames take about this long at a time.
constexpr qint64 kPreparationStepBudgetMilliseconds = 15;
// While the preparation's own threads work, the render thread looks at them this often.
constexpr auto kPreparationLook = std::chrono::milliseconds(6);

std::atomic<bool> framesHeld{false};

// Two requests for frames at rest that differ only in the state of the scene they draw.
bool sameView(const FrameRequest& a, const FrameRequest& b)
{
    if (a.moving || b.moving)
        return false;
    FrameRequest x = a, y = b;
    x.sceneVersion = y.sceneVersion = 0;
    return requestKey(x) == requestKey(y);
}

// Threads retired and not yet deleted: the application object, as it goes, waits for them (each
// ends its context on its own thread) and deletes them, surfaces and all, while the window system
// is still up.
std::mutex retiredMutex;
std::vector<RenderThread*> retired;

// Set as the application's event loop ends: a render thread stopped after that leaves what its
// renderer holds to the process's end, which gives it all back at once. Freed piece by piece, a
// large model's meshes took a thread that runs below the GUI thread seconds on a busy machine,
// and the quit waited for it. A render thread made afterwards (the application goes on) clears it.
std::atomic<bool> applicationEnding{false};

void watchForApplicationEnd()
{
    static QPointer<QCoreApplication> hooked;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && hooked != app) {
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] { applicationEnding = true; });
        hooked = app;
    }
    applicationEnding = false;
}

// Renderers left to the process's end: still reachable, so that leak checkers leave them be.
void keepToTheEnd(std::unique_ptr<SceneRenderer> renderer)
{
    static std::mutex mutex;
    static auto* kept = new std::vector<std::unique_ptr<SceneRenderer>>;
    std::lock_guard lock(mutex);
    kept->push_back(std::move(renderer));
}

void waitForRetired()
{
    std::vector<RenderThread*> left;
    {
        std::lock_guard lock(retiredMutex);
        left.swap(retired);
    }
    for (RenderThread* t : left) {
        t->wait();
        delete t;
    }
}

}  // namespace

void RenderThread::holdFrames(bool hold)
{
    framesHeld = hold;
}

RenderThread::RenderThread() : gl_(std::make_unique<OffscreenContext>("the render thread"))
{
    watchForApplicationEnd();
    if (!gl_->isValid())
        return;
    valid_ = true;
    gl_->moveTo(this);
    start();
}

RenderThread::~RenderThread()
{
    requestStop();
    wait();
}

void RenderThread::requestStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

void RenderThread::retire(std::unique_ptr<RenderThread> thread)
{
    if (!thread)
        return;
    if (!thread->isRunning()) {
        thread.reset();  // never started, or done: nothing to wait for
        return;
    }
    RenderThread* t = thread.release();
    t->requestStop();
    {
        std::lock_guard lock(retiredMutex);
        static const bool hooked = [] {
            qAddPostRoutine(waitForRetired);
            return true;
        }();
        (void)hooked;
        retired.push_back(t);
    }
    QObject::connect(t, &QThread::finished, t, [t] {
        {
            std::lock_guard lock(retiredMutex);
            std::erase(retired, t);
        }
        t->deleteLater();
    });
}

std::uint64_t RenderThread::submit(FrameRequest request)
{
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(request);
        serial = ++serial_;
    }
    wake_.notify_all();
    return serial;
}

std::optional<FinishedFrame> RenderThread::takeFinished()
{
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, std::nullopt);
}

void RenderThread::snapshot(FrameRequest request, QObject* receiver, std::function<void(QImage)> done)
{
    {
        std::lock_guard lock(mutex_);
        snapshotJob_ = SnapshotJob{std::move(request), receiver, std::move(done)};
    }
    wake_.notify_all();
}

void RenderThread::run()
{
    platform::runBelowGui();
    if (!gl_->makeCurrent()) {
        qWarning() << "render: the render thread's context cannot be made current";
        gl_->end();
        return;
    }
    {
        auto renderer = std::make_unique<SceneRenderer>();
        software_ = renderer->isSoftware();
        ImageTarget target;
        drawLoop(*renderer, target);
        renderer->cancelPreparation();
        // Kept, its OpenGL objects end with the context.
        if (applicationEnding)
            keepToTheEnd(std::move(renderer));
    }
    gl_->end();
}

void RenderThread::drawLoop(SceneRenderer& renderer, ImageTarget& target)
{
    FrameRequest current;
    bool have = false;
    bool underway = false;  // a frame drawn in slices goes on
    std::uint64_t currentSerial = 0, finishedSerial = 0;
    for (;;) {
        std::optional<SnapshotJob> job;
        bool fresh = false;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [&] { return stop_ || pending_ || snapshotJob_ || underway; };
            if (!ready()) {
                if (renderer.preparing())
                    wake_.wait_for(lock, kPreparationLook, ready);
                else
                    wake_.wait(lock, ready);
            }
            if (stop_)
                return;
            // A frame at rest under way goes on to its end before the next state of the scene seen
            // the same way is drawn: changes that come faster than frames (playback, a marker
            // under the pointer) would otherwise never see one finished. A camera move takes over.
            if (pending_ && !(underway && sameView(current, *pending_))) {
                current = std::move(*pending_);
                pending_.reset();
                currentSerial = serial_;
                have = fresh = true;
            }
            job = std::move(snapshotJob_);
            snapshotJob_.reset();
        }
        if (job) {
            QImage image;
            if (const unsigned fbo = target.forSize(job->request.pixelSize)) {
                renderer.render(job->request, fbo);
                image = target.image();
            }
            // Through this object, which lives on the thread that asked: the receiver is looked
            // at there, and may be gone by then.
            QMetaObject::invokeMethod(
                this,
                [receiver = std::move(job->receiver), done = std::move(job->done), image] {
                    if (receiver)
                        done(image);
                },
                Qt::QueuedConnection);
            // It drew with the renderer's state: the view's frame, unless finished, starts again.
            fresh = have && finishedSerial != currentSerial;
        }

        bool redraw = fresh || underway;
        if (renderer.preparationReady()) {
            QElapsedTimer clock;
            clock.start();
            do
                redraw = renderer.advancePreparation().frameNeeded || redraw;
            while (!redraw && renderer.preparationReady() && clock.elapsed() < kPreparationStepBudgetMilliseconds);
        }
        progress_ = renderer.preparationProgress();
        if (!have || !redraw)
            continue;
        while (framesHeld.load()) {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(5), [&] { return stop_; }))
                return;
        }

        const unsigned fbo = target.forSize(current.pixelSize);
        if (!fbo) {
            underway = false;
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        renderer.render(current, fbo);
        const FrameStats stats = renderer.lastFrame();
        underway = (!stats.finished && !stats.heldBack) || stats.refines;
        if (!stats.finished)
            continue;
        finishedSerial = currentSerial;
        FinishedFrame frame{target.image(),
                            stats,
                            double(clock.nsecsElapsed()) * 1e-9,
                            currentSerial,
                            current.moving,
                            current.samples,
                            current.renderScale,
                            current.sceneVersion,
                            current.snapshot,
                            stats.itemsWaiting > 0
                                ? std::make_shared<const std::vector<const scene::Node*>>(renderer.nodesLeftOut())
                                : nullptr};
        {
            std::lock_guard lock(mutex_);
            finished_ = std::move(frame);
        }
        emit frameFinished();
    }
}

}  // namespace render
