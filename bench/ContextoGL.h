#pragma once

// An OpenGL 3.3 context of the benchmark's own on an off-screen surface, current from
// construction, with a renderer and a framebuffer of `tamano` to draw into.

#include "render/OffscreenContext.h"
#include "render/SceneRenderer.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSize>

#include <memory>

namespace bench {

struct ContextoGL {
    render::OffscreenContext gl{"the benchmark"};
    QOpenGLContext& context = *gl.context();
    std::unique_ptr<render::SceneRenderer> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> target;

    explicit ContextoGL(QSize tamano)
    {
        gl.makeCurrent();
        renderer = std::make_unique<render::SceneRenderer>();
        target = std::make_unique<QOpenGLFramebufferObject>(tamano);
    }
    ~ContextoGL()
    {
        gl.makeCurrent();
        target.reset();
        renderer.reset();
        gl.doneCurrent();
    }
};

}  // namespace bench
