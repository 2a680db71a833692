#include "render/SceneRenderer.h"

#include "render/BackgroundPreparation.h"
#include "render/FramePlan.h"
#include "render/GpuCache.h"
#include "render/MainPass.h"
#include "render/ShadowPass.h"

#include <QOpenGLContext>
#include <QtDebug>
#include <algorithm>
#include <memory>

namespace render {

struct SceneRenderer::Impl {
    std::unique_ptr<GpuCache> cache;
    std::unique_ptr<ShadowPass> shadow;
    std::unique_ptr<MainPass> main;
    BackgroundPreparation preparation;
    FramePlanner planner;
    FramePlan plan;
    bool usable = false;  // an OpenGL 3.3 context with every shader built

    Impl()
    {
        QOpenGLContext* ctx = QOpenGLContext::currentContext();
        if (!ctx || ctx->isOpenGLES() || ctx->format().version() < qMakePair(3, 3)) {
            qWarning() << "render: OpenGL 3.3 is not available; the view stays empty";
            return;
        }
        main = std::make_unique<MainPass>();
        shadow = std::make_unique<ShadowPass>();
        cache = std::make_unique<GpuCache>();
        usable = main->isUsable() && shadow->isUsable();
    }
};

SceneRenderer::SceneRenderer() : d(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

int SceneRenderer::cachedMeshCount() const { return d->cache ? d->cache->meshCount() : 0; }
bool SceneRenderer::preparing() const { return d->preparation.busy(); }
bool SceneRenderer::preparationReady() const { return d->preparation.ready(); }
bool SceneRenderer::isSoftware() const { return d->main && d->main->isSoftware(); }

PreparationStep SceneRenderer::advancePreparation()
{
    Impl& g = *d;
    if (!g.usable)
        return {};
    BackgroundPreparation& p = g.preparation;
    const bool meshesBefore = p.meshesBusy();
    const bool groupsBefore = p.groupsBusy();
    FrameStats stats;
    p.collect(false);
    p.upload(kUploadBytesPerFrame, *g.cache, stats);
    const bool meshesUp = meshesBefore && !p.meshesBusy();
    const bool groupsUp = groupsBefore && !p.groupsBusy();
    return {stats.bytesUploaded, stats.meshesUploaded, stats.groupsBuilt, meshesUp || groupsUp};
}

void SceneRenderer::render(const FrameRequest& request, unsigned target)
{
    Impl& g = *d;
    stats_ = {};
    if (!g.usable)
        return;
    g.cache->nextFrame();
    FramePlan& plan = g.plan;
    g.planner.plan(request, *g.cache, g.preparation, plan, stats_);
    g.main->chooseTargets(request, plan);
    const int shadowIndex = g.shadow->update(plan, request, stats_);
    g.main->draw(plan, request, *g.cache, *g.shadow, shadowIndex, stats_);
    g.main->resolve(plan, target, stats_);
    stats_.itemsWaiting = int(std::count(plan.waiting.begin(), plan.waiting.end(), 1));

    if (g.cache->frame() % 30 == 0 || std::size_t(g.cache->meshCount()) > plan.list.items.size() + 256) {
        g.cache->sweep();
        g.planner.sweep(g.cache->frame());
    }
#ifndef NDEBUG
    for (GLenum error = g.main->glGetError(); error != GL_NO_ERROR; error = g.main->glGetError())
        qWarning() << "render: OpenGL error" << Qt::hex << error;
#endif
}

}  // namespace render
