#include "render/SceneRenderer.h"

#include "render/BackgroundPreparation.h"
#include "render/FramePlan.h"
#include "render/GpuCache.h"
#include "render/FrameSlicing.h"
#include "render/MainPass.h"
#include "render/RenderMath.h"
#include "render/ShadowPass.h"

#include <QOpenGLContext>
#include <QtDebug>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

namespace render {

namespace {

// The plan leaves out as not ready yet an item whose node `drawn` holds.
bool leavesOut(const FramePlan& plan, const std::vector<const scene::Node*>& drawn)
{
    for (std::size_t i = 0; i < plan.waiting.size() && i < plan.list.items.size(); ++i)
        if (plan.waiting[i] && std::binary_search(drawn.begin(), drawn.end(), plan.list.items[i].node))
            return true;
    return false;
}

// The nodes the plan draws as themselves, sorted.
void drawnBy(const FramePlan& plan, std::vector<const scene::Node*>& out)
{
    out.clear();
    out.reserve(plan.list.items.size());
    for (std::size_t i = 0; i < plan.list.items.size(); ++i)
        if (i >= plan.waiting.size() || !plan.waiting[i])
            out.push_back(plan.list.items[i].node);
    std::sort(out.begin(), out.end());
}

}  // namespace

struct SceneRenderer::Impl {
    std::unique_ptr<GpuCache> cache;
    std::unique_ptr<ShadowPass> shadow;
    std::unique_ptr<MainPass> main;
    BackgroundPreparation preparation;
    FramePlanner planner;
    FramePlan plan;
    std::size_t movingRunVersion = 0;  // of the scene the frames while moving are drawn from
    bool usable = false;  // an OpenGL 3.3 context with every shader built
    // The nodes the last finished frame that left nothing out for lack of time drew as themselves
    // (sorted keys), and the plan they were taken from.
    std::vector<const scene::Node*> drawnWhole;
    std::uint64_t plans = 0, drawnWholePlan = 0;
    bool boxesShown = false;  // the last frame stood boxes in for what was new: the next draws it

    // A frame drawn over several calls: the request it is for and how far it got.
    struct Slicing {
        enum class Stage { Plan, Shadow, Batches, Main, Done };
        bool active = false;
        bool restart = false;  // something the frame should show came up meanwhile
        std::size_t key = 0;
        Stage stage = Stage::Done;
        int shadowIndex = -1;
        bool begun = false;  // the main pass has started listing
    } slicing;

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
double SceneRenderer::preparationProgress() const { return d->preparation.progress(); }
void SceneRenderer::cancelPreparation() { d->preparation.cancel(); }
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
    // A plan under way that has yet to look at the merged groups takes these in as it is.
    const bool planTakesGroupsIn =
        g.slicing.active && g.slicing.stage == Impl::Slicing::Stage::Plan && g.planner.beforeMerging();
    if (meshesUp || (groupsUp && !planTakesGroupsIn))
        g.slicing.restart = true;
    return {stats.bytesUploaded, stats.meshesUploaded, stats.groupsBuilt, meshesUp || groupsUp};
}

std::vector<const scene::Node*> SceneRenderer::nodesLeftOut() const
{
    std::vector<const scene::Node*> out;
    const FramePlan& plan = d->plan;
    for (std::size_t i = 0; i < plan.waiting.size() && i < plan.list.items.size(); ++i)
        if (plan.waiting[i])
            out.push_back(plan.list.items[i].node);
    std::sort(out.begin(), out.end());
    return out;
}

std::size_t requestKey(const FrameRequest& r)
{
    std::size_t key = 0;
    mixKey(key, std::size_t(reinterpret_cast<std::uintptr_t>(r.scene)));
    // A snapshot's point of view is the request's own node: the camera counts by its placement.
    if (r.snapshot)
        mixKey(key, std::size_t(reinterpret_cast<std::uintptr_t>(r.snapshot->root)));
    else
        mixKey(key, std::size_t(reinterpret_cast<std::uintptr_t>(r.pointOfView)));
    if (r.pointOfView) {
        key = placementHash(key, r.pointOfView->worldTransform());
        if (const scene::Camera* c = r.pointOfView->camera.get())
            for (double v : {c->fieldOfView, c->zNear, c->zFar})
                mixHash(key, v);
    }
    mixKey(key, std::size_t(r.pixelSize.width()) << 20 ^ std::size_t(r.pixelSize.height()));
    for (double v : {r.viewHeight, double(r.samples), r.renderScale, r.underlay.r, r.underlay.g, r.underlay.b,
                     r.underlay.a, r.sliceSeconds})
        mixHash(key, v);
    mixKey(key, std::size_t(r.moving) | std::size_t(r.shadowMapMayWait) << 1 | std::size_t(r.complete) << 2 |
                    std::size_t(r.shadowCentre.has_value()) << 3);
    if (r.shadowCentre)
        for (double v : {r.shadowCentre->x, r.shadowCentre->y, r.shadowCentre->z})
            mixHash(key, v);
    mixKey(key, r.sceneVersion);
    return key;
}

void SceneRenderer::render(const FrameRequest& request, unsigned target)
{
    Impl& g = *d;
    if (!g.usable) {
        stats_ = {};
        return;
    }
    const auto began = std::chrono::steady_clock::now();
    using Stage = Impl::Slicing::Stage;
    Impl::Slicing& slicing = g.slicing;
    FramePlan& plan = g.plan;
    const bool inSlices = request.sliceSeconds > 0 && !request.moving && !request.complete;
    const std::size_t key = requestKey(request);
    SliceClock clock(inSlices ? request.sliceSeconds : 0);
    // A frame of a camera move in one go draws what fits in a slice and leaves the rest out: the
    // next step replaces it at once, and the frame at rest draws everything.
    const bool mayCutShort = request.moving && !inSlices && request.sliceSeconds > 0 && !request.complete;
    SliceClock moveClock(mayCutShort ? request.sliceSeconds : 0);
    // A run of frames while moving keeps its share of the model while the scene stays as it is.
    if (!request.moving || request.sceneVersion != g.movingRunVersion)
        g.main->endMovingRun();
    g.movingRunVersion = request.sceneVersion;
    // A frame of a scene planned before (or being planned) from another camera needs no new
    // plan: only what turns to the camera is placed again.
    const bool samePlan = (inSlices || mayCutShort) && g.planner.holds(request, plan.list);
    // The frame that follows boxes draws what they stood in for.
    const bool boxesAllowed = inSlices && !g.boxesShown;
    const bool goesOn = slicing.active && ((inSlices && key == slicing.key) ||
                                           (samePlan && slicing.stage == Stage::Plan));
    if (goesOn && slicing.restart && slicing.stage == Stage::Plan) {
        // New meshes came up while the frame was being planned: planned again from the same walk.
        slicing.restart = false;
        slicing.key = key;
        stats_.nodesWalked = 0;
        g.planner.boxesForNew(boxesAllowed ? &g.drawnWhole : nullptr);
        g.planner.startPlan(request, *g.cache, plan);
        g.boxesShown = false;
        ++g.plans;
    } else if (goesOn && !slicing.restart) {
        slicing.key = key;
        stats_.nodesWalked = 0;
    } else if (samePlan && !slicing.restart && g.planner.planHolds(request, plan)) {
        // The whole plan of the last frame, for this one's camera below.
        g.shadow->abandon();
        slicing = {};
        slicing.key = key;
        stats_ = {};
        slicing.stage = Stage::Plan;
    } else {
        // A new frame: nothing is drawn from the last plan any more.
        g.shadow->abandon();
        slicing = {};
        // A walk in steps keeps to a slice, in a frame of a camera move too.
        const SliceClock walkClock(request.complete ? 0 : request.sliceSeconds);
        std::size_t walked = 0;
        if (!g.planner.walk(request, request.sliceSeconds > 0 && !request.complete, walkClock, plan, walked)) {
            // The scene is walked over several calls; the target shows the last finished frame.
            stats_ = {};
            stats_.finished = false;
            stats_.nodesWalked = walked;
            plan.targetSize = request.pixelSize.expandedTo(QSize(1, 1));
            g.main->showFinished(plan, target);
            return;
        }
        slicing.key = key;
        stats_ = {};
        stats_.nodesWalked = walked;
        if (g.cache->frame() % 30 == 29 || std::size_t(g.cache->meshCount()) > plan.list.items.size() + 256) {
            g.cache->sweep();
            g.planner.sweep(g.cache->frame());
        }
        g.cache->nextFrame();
        g.planner.boxesForNew(boxesAllowed ? &g.drawnWhole : nullptr);
        g.planner.startPlan(request, *g.cache, plan);
        g.boxesShown = false;
        ++g.plans;
        slicing.stage = Stage::Plan;
    }
    if (slicing.stage == Stage::Plan) {
        // A large scene is planned over several calls, the target showing the last finished frame.
        // The passes start in a call of their own once planning has used half of this one.
        // Over camera moves only when the scene is known to stay as it is: otherwise each move
        // would start it again.
        const SliceClock& planClock = mayCutShort && request.sceneVersion != 0 ? moveClock : clock;
        const bool wasWhole = g.planner.planWhole();
        if (!g.planner.plan(request, *g.cache, g.preparation, plan, stats_, planClock) ||
            (!wasWhole && planClock.elapsed(0.5))) {
            slicing.active = true;
            stats_.finished = false;
            g.main->showFinished(plan, target);
            return;
        }
        // A frame after a change of the scene shows at least what the last one did: while it
        // would leave out, as not ready yet, what that one drew as itself, the last one stays.
        // Unless nothing is being prepared that would bring it.
        if (!request.moving && !request.complete && g.preparation.busy() && leavesOut(plan, g.drawnWhole)) {
            slicing = {};
            stats_ = {};
            stats_.finished = false;
            stats_.heldBack = true;
            g.main->showFinished(plan, target);
            return;
        }
        // For the camera as it is now: the plan may have been made, or begun, from another.
        g.planner.viewFrom(request, *g.cache, plan);
        g.main->chooseTargets(request, plan);
        slicing.shadowIndex = g.shadow->prepare(plan, request, stats_);
        stats_.shadowed = slicing.shadowIndex >= 0;
        slicing.stage = Stage::Shadow;
        stats_.itemsWaiting = int(std::count(plan.waiting.begin(), plan.waiting.end(), 1));
        stats_.proxies = plan.proxiedItems;
    }
    ++stats_.slices;
    const bool shadowing = slicing.stage == Stage::Shadow;
    if (shadowing && g.shadow->drawSome(plan, clock, stats_))
        slicing.stage = Stage::Batches;
    // Listing the draw calls of thousands of items drawn on their own takes a good part of a
    // slice: it starts one of its own once the shadow map has used half of this one.
    if (slicing.stage == Stage::Batches && !(shadowing && clock.elapsed(0.5))) {
        if (!slicing.begun) {
            g.main->begin(plan, request, stats_);
            slicing.begun = true;
        }
        if (g.main->listSome(plan, request, *g.cache, stats_, clock)) {
            slicing.stage = Stage::Main;
            if (mayCutShort) {
                stats_.share = g.main->keepShare();
                stats_.cutShort = stats_.share < 1.0;
            }
            g.main->sortBatches();
        }
    }
    if (slicing.stage == Stage::Main) {
        // A moving frame draws what it kept whole: what it leaves out is chosen by size, not by
        // where the time ran out.
        SliceClock whole(0);
        if (g.main->drawSome(plan, request, *g.cache, *g.shadow, slicing.shadowIndex, mayCutShort ? whole : clock,
                             stats_))
            slicing.stage = Stage::Done;
        if (mayCutShort && slicing.stage == Stage::Done) {
            g.main->glFinish();
            g.main->adapt(request, std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        }
    }

    slicing.active = slicing.stage != Stage::Done;
    stats_.finished = !slicing.active;
    if (stats_.finished && plan.boxesForNew) {
        stats_.refines = true;
        g.boxesShown = true;
        slicing.restart = true;  // planned anew, without boxes
    }
    if (stats_.finished && !stats_.cutShort && g.drawnWholePlan != g.plans) {
        drawnBy(plan, g.drawnWhole);
        g.drawnWholePlan = g.plans;
    }
    if (request.sliceSeconds > 0) {
        if (stats_.finished)
            g.main->keepFinished(plan, stats_);
        g.main->showFinished(plan, target);
    } else {
        g.main->resolve(plan, target, stats_);
    }
#ifndef NDEBUG
    for (GLenum error = g.main->glGetError(); error != GL_NO_ERROR; error = g.main->glGetError())
        qWarning() << "render: OpenGL error" << Qt::hex << error;
#endif
}

}  // namespace render
