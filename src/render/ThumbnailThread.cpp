/*
 * Draws thumbnail jobs on a QThread with its own off-screen GL context. The constructor starts the
 * thread only when the context is valid. draw() appends a job under mutex_ and wakes the thread,
 * and run() draws each job in turn into an ImageTarget, emitting thumbnailDrawn with the job's
 * serial. The destructor sets stop_, wakes the thread and joins it. When the context is invalid,
 * draw() answers each job with a null image through the event loop.
 */
#include "render/ThumbnailThread.h"

#include "render/OffscreenContext.h"

#include "platform/ThreadPriority.h"

#include <QtDebug>
#include <chrono>
#include <memory>
#include <optional>

namespace render {

namespace {

// One flag for the whole process, read by every thumbnail thread.
std::atomic<bool> jobsHeld{false};

}  // namespace

void ThumbnailThread::holdJobs(bool hold)
{
    jobsHeld = hold;
}

ThumbnailThread::ThumbnailThread(std::optional<FrameRequest> warmUp)
    : gl_(std::make_unique<OffscreenContext>("the thumbnails")), warmUp_(std::move(warmUp))
{
    if (!gl_->isValid())
        return;
    valid_ = true;
    gl_->moveTo(this);
    start();
}

ThumbnailThread::~ThumbnailThread()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    wait();
}

quint64 ThumbnailThread::draw(FrameRequest request)
{
    quint64 serial = 0;
    {
        std::lock_guard lock(mutex_);
        // Serials start at 1, so 0 never names a job.
        serial = ++serial_;
        if (valid_)
            jobs_.push_back({serial, std::move(request)});
    }
    // valid_ is read outside the lock; it is set only in the constructor, before start().
    if (!valid_) {
        // Nothing will draw it: a null image, still through the event loop like any other.
        QMetaObject::invokeMethod(
            this, [this, serial] { emit thumbnailDrawn(serial, QImage()); }, Qt::QueuedConnection);
        return serial;
    }
    wake_.notify_all();
    return serial;
}

void ThumbnailThread::run()
{
    platform::runBelowGui();
    if (!gl_->makeCurrent()) {
        qWarning() << "render: the thumbnails' context cannot be made current";
        // Without a current context, each job still gets its signal, with a null image.
        jobLoop(nullptr);
        gl_->end();
        return;
    }
    {
        // Scoped so that the renderer is destroyed while the context is still current, before
        // end().
        SceneRenderer renderer;
        jobLoop(&renderer);
    }
    gl_->end();
}

void ThumbnailThread::jobLoop(SceneRenderer* renderer)
{
    std::optional<ImageTarget> target;
    if (renderer)
        target.emplace();
    const auto drawOne = [&](const FrameRequest& request) -> QImage {
        if (!renderer || request.pixelSize.isEmpty())
            return {};
        const unsigned fbo = target->forSize(request.pixelSize);
        if (!fbo)
            return {};
        renderer->render(request, fbo);
        return target->image();
    };

    if (warmUp_)
        drawOne(*warmUp_);
    warmUp_.reset();
    // Set only after the warm-up, so isReady() reports that the shaders are built.
    ready_ = true;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            // While jobs are held, the thread polls every 5 ms so that stop is still seen; held
            // jobs stay queued.
            while (!stop_ && jobsHeld.load())
                wake_.wait_for(lock, std::chrono::milliseconds(5), [&] { return stop_; });
            // Jobs still queued at stop are never drawn or answered.
            if (stop_)
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        QImage image = drawOne(job.request);
        // Let go of the snapshot here, where the renderer's caches for its geometry live.
        job.request = {};
        emit thumbnailDrawn(job.serial, std::move(image));
    }
    // Released while the context is current, before run() ends it.
    target.reset();
}

}  // namespace render
