#include "render/RenderThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QtDebug>
#include <chrono>
#include <utility>

namespace render {

namespace {

// The steps of the preparation between frames take about this long at a time.
constexpr qint64 kPreparationStepBudgetMilliseconds = 15;
// While the preparation's own threads work, the render thread looks at them this often.
constexpr auto kPreparationLook = std::chrono::milliseconds(6);
// A read of the view that has not finished in this long is not waited for any more.
constexpr GLuint64 kFenceWaitNanoseconds = 1'000'000'000;

}  // namespace

namespace {
std::atomic<bool> framesHeld{false};
}  // namespace

void RenderThread::holdFrames(bool hold)
{
    framesHeld = hold;
}

// The framebuffers that draw into the textures, objects of the render thread's context.
struct RenderThread::Targets {
    GLuint fbo[3] = {0, 0, 0};
};

RenderThread::RenderThread(QOpenGLContext* share)
{
    context_ = new QOpenGLContext;
    context_->setFormat(share ? share->format() : QSurfaceFormat::defaultFormat());
    context_->setShareContext(share);
    if (!context_->create()) {
        qWarning() << "render: no OpenGL context for the render thread; the view stays empty";
        return;
    }
    // The surface is a window-system object: made here, on the thread that owns the window.
    surface_ = new QOffscreenSurface;
    surface_->setFormat(context_->format());
    surface_->create();
    if (!surface_->isValid()) {
        qWarning() << "render: no off-screen surface for the render thread";
        return;
    }
    valid_ = true;
    context_->moveToThread(this);
    start();
}

RenderThread::~RenderThread()
{
    requestStop();
    wait();
    delete context_;
    delete surface_;
}

void RenderThread::requestStop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

namespace {

// Threads retired and not yet deleted: the application waits for them as it ends (the window
// system is gone by then, so what they hold of it is left as it is).
std::mutex retiredMutex;
std::vector<RenderThread*> retired;

void waitForRetired()
{
    std::vector<RenderThread*> left;
    {
        std::lock_guard lock(retiredMutex);
        left.swap(retired);
    }
    for (RenderThread* t : left)
        t->wait();
}

}  // namespace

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

std::optional<FinishedFrame> RenderThread::takeFinished(void* readDone)
{
    std::lock_guard lock(mutex_);
    if (!readyFresh_)
        return std::nullopt;
    // The texture shown until now may be drawn into again once the view's read of it is done.
    fences_[shownIndex_] = readDone;
    std::swap(shownIndex_, readyIndex_);
    readyFresh_ = false;
    return frames_[shownIndex_];
}

FinishedFrame RenderThread::shown() const
{
    std::lock_guard lock(mutex_);
    return frames_[shownIndex_];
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
    if (!context_->makeCurrent(surface_)) {
        qWarning() << "render: the render thread's context cannot be made current";
        context_->moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr);
        return;
    }
    {
        SceneRenderer renderer;
        software_ = renderer.isSoftware();
        Targets targets;
        drawLoop(renderer, targets);
        QOpenGLExtraFunctions* gl = context_->extraFunctions();
        gl->glDeleteFramebuffers(3, targets.fbo);
        gl->glDeleteTextures(3, textures_);
        for (void*& f : fences_)
            if (f) {
                gl->glDeleteSync(static_cast<GLsync>(f));
                f = nullptr;
            }
    }
    context_->doneCurrent();
    // Deleted by the thread that made it.
    context_->moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr);
}

void RenderThread::drawLoop(SceneRenderer& renderer, Targets& targets)
{
    QOpenGLExtraFunctions* gl = context_->extraFunctions();
    FrameRequest current;
    bool have = false;
    bool underway = false;  // a frame drawn in slices goes on
    std::uint64_t currentSerial = 0;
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
            if (pending_) {
                current = std::move(*pending_);
                pending_.reset();
                currentSerial = serial_;
                have = fresh = true;
            }
            job = std::move(snapshotJob_);
            snapshotJob_.reset();
        }
        if (job) {
            const QImage image = drawSnapshot(renderer, job->request);
            QMetaObject::invokeMethod(
                job->receiver, [done = std::move(job->done), image] { done(image); }, Qt::QueuedConnection);
            fresh = true;  // the view's frame is drawn again after it
        }

        bool redraw = fresh || underway;
        if (renderer.preparationReady()) {
            QElapsedTimer clock;
            clock.start();
            do
                redraw = renderer.advancePreparation().frameNeeded || redraw;
            while (!redraw && renderer.preparationReady() && clock.elapsed() < kPreparationStepBudgetMilliseconds);
        }
        preparing_ = renderer.preparing();
        meshCount_ = renderer.cachedMeshCount();
        if (!have || !redraw)
            continue;
        while (framesHeld.load()) {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(5), [&] { return stop_; }))
                return;
        }

        // The texture drawn into: once the view has read it, at the frame's size.
        const int index = drawIndex_;
        if (void* f = std::exchange(fences_[index], nullptr)) {
            gl->glClientWaitSync(static_cast<GLsync>(f), GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWaitNanoseconds);
            gl->glDeleteSync(static_cast<GLsync>(f));
        }
        const QSize size = current.pixelSize.expandedTo(QSize(1, 1));
        if (!textures_[index] || sizes_[index] != size) {
            if (!textures_[index])
                gl->glGenTextures(1, &textures_[index]);
            gl->glBindTexture(GL_TEXTURE_2D, textures_[index]);
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             nullptr);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl->glBindTexture(GL_TEXTURE_2D, 0);
            if (!targets.fbo[index])
                gl->glGenFramebuffers(1, &targets.fbo[index]);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, targets.fbo[index]);
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[index], 0);
            sizes_[index] = size;
        }
        QElapsedTimer clock;
        clock.start();
        renderer.render(current, targets.fbo[index]);
        const FrameStats& stats = renderer.lastFrame();
        underway = !stats.finished;
        if (underway)
            continue;
        // The view shows only what the rasteriser has finished.
        gl->glFinish();
        {
            std::lock_guard lock(mutex_);
            frames_[index] = {textures_[index], size,           stats,          double(clock.nsecsElapsed()) * 1e-9,
                              currentSerial,     current.moving, current.samples, current.renderScale,
                              current.sceneVersion};
            std::swap(drawIndex_, readyIndex_);
            readyFresh_ = true;
        }
        finishedRequest_ = currentSerial;
        emit frameFinished();
    }
}

QImage RenderThread::drawSnapshot(SceneRenderer& renderer, const FrameRequest& request)
{
    const QSize size = request.pixelSize.expandedTo(QSize(1, 1));
    QOpenGLFramebufferObject target(size);
    if (!target.isValid())
        return {};
    renderer.render(request, target.handle());
    return target.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace render
