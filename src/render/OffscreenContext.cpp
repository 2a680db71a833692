#include "render/OffscreenContext.h"

#include "platform/ThreadPriority.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QThread>
#include <QtDebug>

#include <mutex>

namespace render {

namespace {

// Held while a context is made and first used, and while one ends (see OffscreenContext).
std::mutex& lifecycleMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

OffscreenContext::OffscreenContext(const char* purpose)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context_ = new QOpenGLContext;
    context_->setFormat(format);
    surface_ = new QOffscreenSurface;
    std::lock_guard lock(lifecycleMutex());
    if (!context_->create()) {
        qWarning() << "render: no OpenGL context for" << purpose;
        return;
    }
    const auto version = context_->format().version();
    if (version < qMakePair(3, 3)) {
        qWarning() << "render: OpenGL" << version.first << version.second << "is too old for" << purpose;
        return;
    }
    surface_->setFormat(context_->format());
    surface_->create();
    if (!surface_->isValid()) {
        qWarning() << "render: no off-screen surface for" << purpose;
        return;
    }
    // Its first use registers it in Qt's shared resources: here, under the lock, rather than on
    // whichever thread draws first.
    if (!context_->makeCurrent(surface_)) {
        qWarning() << "render: the context for" << purpose << "cannot be made current";
        return;
    }
    context_->functions();
    context_->extraFunctions();
    context_->doneCurrent();
    // A software rasteriser makes its threads with the first context, on this thread, at its
    // share: they draw below the GUI thread, as the drawing threads do.
    platform::runThreadsBelowGui("llvmpipe");
    valid_ = true;
}

OffscreenContext::~OffscreenContext()
{
    end();
    delete surface_;
}

void OffscreenContext::moveTo(QThread* thread)
{
    if (context_)
        context_->moveToThread(thread);
}

bool OffscreenContext::makeCurrent()
{
    return valid_ && context_->makeCurrent(surface_);
}

void OffscreenContext::doneCurrent()
{
    if (context_)
        context_->doneCurrent();
}

void OffscreenContext::end()
{
    if (!context_)
        return;
    std::lock_guard lock(lifecycleMutex());
    if (QOpenGLContext::currentContext() == context_)
        context_->doneCurrent();
    delete context_;
    context_ = nullptr;
}

ImageTarget::ImageTarget() = default;
ImageTarget::~ImageTarget() = default;

unsigned ImageTarget::forSize(QSize size)
{
    size = size.expandedTo(QSize(1, 1));
    if (!fbo_ || fbo_->size() != size) {
        fbo_.reset();
        fbo_ = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                          GL_RGBA8);
    }
    return fbo_->isValid() ? fbo_->handle() : 0;
}

QImage ImageTarget::image() const
{
    if (!fbo_ || !fbo_->isValid())
        return {};
    return fbo_->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace render
