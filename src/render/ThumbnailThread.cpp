#include "render/ThumbnailThread.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QtDebug>
#include <chrono>
#include <memory>

namespace render {

namespace {

std::atomic<bool> jobsHeld{false};

}  // namespace

void ThumbnailThread::holdJobs(bool hold)
{
    jobsHeld = hold;
}

ThumbnailThread::ThumbnailThread(std::optional<FrameRequest> warmUp) : warmUp_(std::move(warmUp))
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context_ = new QOpenGLContext;
    context_->setFormat(format);
    if (!context_->create()) {
        qWarning() << "render: no OpenGL context for the thumbnails";
        return;
    }
    const auto version = context_->format().version();
    if (version < qMakePair(3, 3)) {
        qWarning() << "render: OpenGL" << version.first << version.second << "is too old for the thumbnails";
        return;
    }
    // The surface is a window-system object: made here, on the thread that owns the windows.
    surface_ = new QOffscreenSurface;
    surface_->setFormat(context_->format());
    surface_->create();
    if (!surface_->isValid()) {
        qWarning() << "render: no off-screen surface for the thumbnails";
        return;
    }
    valid_ = true;
    context_->moveToThread(this);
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
    delete context_;
    delete surface_;
}

quint64 ThumbnailThread::draw(FrameRequest request)
{
    quint64 serial = 0;
    {
        std::lock_guard lock(mutex_);
        serial = ++serial_;
        if (valid_)
            jobs_.push_back({serial, std::move(request)});
    }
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
    QThread* gui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (!context_->makeCurrent(surface_)) {
        qWarning() << "render: the thumbnails' context cannot be made current";
        jobLoop(nullptr);
        context_->moveToThread(gui);
        return;
    }
    {
        SceneRenderer renderer;
        jobLoop(&renderer);
    }
    context_->doneCurrent();
    // Deleted by the thread that made it.
    context_->moveToThread(gui);
}

void ThumbnailThread::jobLoop(SceneRenderer* renderer)
{
    std::unique_ptr<QOpenGLFramebufferObject> target;
    const auto drawOne = [&](const FrameRequest& request) -> QImage {
        if (!renderer || request.pixelSize.isEmpty())
            return {};
        if (!target || target->size() != request.pixelSize) {
            target.reset();
            target = std::make_unique<QOpenGLFramebufferObject>(request.pixelSize, QOpenGLFramebufferObject::NoAttachment,
                                                                GL_TEXTURE_2D, GL_RGBA8);
        }
        if (!target->isValid())
            return {};
        renderer->render(request, target->handle());
        return target->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };

    if (warmUp_)
        drawOne(*warmUp_);
    warmUp_.reset();
    ready_ = true;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            while (!stop_ && jobsHeld.load())
                wake_.wait_for(lock, std::chrono::milliseconds(5), [&] { return stop_; });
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
    target.reset();
}

}  // namespace render
