/*
 * Draws a scene into an image off screen with a SceneRenderer on its own context. The warm-up
 * constructor builds the renderer on a preparation thread, may draw a first frame there, then
 * hands the context back to the GUI thread. Every call but isReady waits for that thread through
 * finishPreparation before touching the renderer, the target or `valid`. The plain constructor
 * builds the renderer on the calling thread.
 */
#include "render/OffscreenRenderer.h"

#include "render/OffscreenContext.h"
#include "render/SceneRenderer.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QThread>
#include <QtDebug>

#include <atomic>

namespace render {

struct OffscreenRenderer::Impl {
    OffscreenContext gl{"off-screen drawing"};
    std::unique_ptr<SceneRenderer> renderer;
    std::unique_ptr<QOpenGLFramebufferObject> target;
    bool valid = false;
    std::unique_ptr<QThread> preparation;
    // True whenever no preparation is running; isReady reads it without waiting.
    std::atomic<bool> prepared{true};
};


OffscreenRenderer::OffscreenRenderer() : d(std::make_unique<Impl>())
{
    initialise();
}

OffscreenRenderer::OffscreenRenderer(scene::ScenePtr warmScene, scene::NodePtr warmPointOfView, QSize size,
                                     int samples)
    : d(std::make_unique<Impl>())
{
    // Without a valid context, threaded OpenGL or an application thread to hand back to, the
    // renderer is built here instead.
    if (!d->gl.isValid() || !QOpenGLContext::supportsThreadedOpenGL() || !QCoreApplication::instance()) {
        initialise();
        return;
    }
    d->prepared = false;
    d->preparation.reset(QThread::create([this, warmScene, warmPointOfView, size, samples] {
        initialise();
        if (d->valid && warmScene && warmPointOfView)
            draw(*warmScene, *warmPointOfView, size, samples);
        // Back to the GUI thread, where every later render() happens.
        d->gl.moveTo(QCoreApplication::instance()->thread());
        d->prepared = true;
    }));
    // Moved before the thread starts, so that its first makeCurrent finds the context already on
    // it.
    d->gl.moveTo(d->preparation.get());
    d->preparation->start();
}

void OffscreenRenderer::initialise()
{
    if (!d->gl.makeCurrent())
        return;
    d->renderer = std::make_unique<SceneRenderer>();
    d->gl.doneCurrent();
    // If the context cannot be made current this stays false, and every draw returns an empty
    // image.
    d->valid = true;
}

void OffscreenRenderer::finishPreparation() const
{
    if (d->preparation) {
        d->preparation->wait();
        // Reset so that later calls do not wait again.
        d->preparation.reset();
    }
}

bool OffscreenRenderer::isReady() const
{
    return d->prepared;
}

OffscreenRenderer::~OffscreenRenderer()
{
    finishPreparation();
    // The framebuffer and the renderer's GL objects are freed with their context current.
    if (d->valid && d->gl.makeCurrent()) {
        d->target.reset();
        d->renderer.reset();
        d->gl.doneCurrent();
    }
}

bool OffscreenRenderer::isValid() const
{
    finishPreparation();
    return d->valid;
}

QImage OffscreenRenderer::render(const scene::Scene& scene, const scene::Node& pointOfView, QSize size, int samples)
{
    finishPreparation();
    return draw(scene, pointOfView, size, samples);
}

QImage OffscreenRenderer::draw(const scene::Scene& scene, const scene::Node& pointOfView, QSize size, int samples)
{
    if (!d->valid || size.isEmpty() || !d->gl.makeCurrent())
        return {};
    // The framebuffer is kept across frames of the same size and replaced when the size changes.
    if (!d->target || d->target->size() != size) {
        d->target.reset();
        d->target = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::NoAttachment,
                                                               GL_TEXTURE_2D, GL_RGBA8);
    }
    FrameRequest request;
    request.scene = &scene;
    request.pointOfView = &pointOfView;
    request.pixelSize = size;
    request.samples = samples;
    d->renderer->render(request, d->target->handle());
    QImage image = d->target->toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    d->gl.doneCurrent();
    return image;
}

FrameStats OffscreenRenderer::lastFrame() const
{
    finishPreparation();
    return d->renderer ? d->renderer->lastFrame() : FrameStats{};
}

int OffscreenRenderer::cachedMeshCount() const
{
    finishPreparation();
    return d->renderer ? d->renderer->cachedMeshCount() : 0;
}

// Each snapshot begins and ends a context of its own.
QImage renderSnapshot(const scene::Scene& scene, const scene::Node& pointOfView, QSize size, int samples)
{
    OffscreenRenderer renderer;
    return renderer.render(scene, pointOfView, size, samples);
}

}  // namespace render
