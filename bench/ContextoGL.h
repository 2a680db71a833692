#pragma once

// An OpenGL 3.3 context of the benchmark's own on an off-screen surface, current from
// construction, with a renderer and a framebuffer of `tamano` to draw into.

#include "render/SceneRenderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSize>
#include <QSurfaceFormat>

#include <memory>

namespace bench {

struct ContextoGL {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<render::SceneRenderer> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> target;

    explicit ContextoGL(QSize tamano)
    {
        QSurfaceFormat f;
        f.setVersion(3, 3);
        f.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(f);
        context.create();
        surface.setFormat(context.format());
        surface.create();
        context.makeCurrent(&surface);
        renderer = std::make_unique<render::SceneRenderer>();
        target = std::make_unique<QOpenGLFramebufferObject>(tamano);
    }
    ~ContextoGL()
    {
        context.makeCurrent(&surface);
        target.reset();
        renderer.reset();
        context.doneCurrent();
    }
};

}  // namespace bench
