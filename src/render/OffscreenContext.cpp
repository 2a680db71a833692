#include "render/OffscreenContext.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QtDebug>

namespace render {

bool makeOffscreenContext(QOpenGLContext& context, QOffscreenSurface& surface, const char* purpose)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    context.setFormat(format);
    if (!context.create()) {
        qWarning() << "render: no OpenGL context for" << purpose;
        return false;
    }
    const auto version = context.format().version();
    if (version < qMakePair(3, 3)) {
        qWarning() << "render: OpenGL" << version.first << version.second << "is too old for" << purpose;
        return false;
    }
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid()) {
        qWarning() << "render: no off-screen surface for" << purpose;
        return false;
    }
    return true;
}

void returnToApplicationThread(QOpenGLContext& context)
{
    context.moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr);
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
