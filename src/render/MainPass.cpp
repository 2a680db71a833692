/*
 * Draws the scene into an offscreen framebuffer in slices and copies the result to a target.
 * begin() must come first each frame: it sizes and clears the targets, draws any background image,
 * resets the batch list, cursors and proxy flags, and lists the merged groups' batches. listSome()
 * adds the items drawn on their own, resuming over several calls when the slice clock runs out;
 * sortBatches() orders the list and keepShare() thins it while moving. drawSome() draws batches
 * until the slice is spent, with boxes for unready items before and after. resolve(),
 * keepFinished() and showFinished() copy or smooth the picture out, and adapt() tunes the moving
 * budget from a frame's time.
 */
#include "render/MainPass.h"

#include "render/RenderMath.h"
#include "render/Shaders.h"
#include "scene/Projection.h"

#include <QOpenGLContext>
#include <QVector2D>
#include <QtDebug>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <tuple>

namespace render {

namespace {

using scene::Mat4;
using scene::Vec3;

// A corner of a box standing in for an item not ready yet.
struct ProxyCorner {
    // Attribute 0 of the proxy VAO.
    float position[3];
    // Attribute 1, read normalized, so 255 reaches the shader as 1.0.
    std::uint8_t color[4];
};

// Passed to clipControl_: with kZeroToOne while drawing the scene, with kNegativeOneToOne to
// restore the usual range afterwards.
constexpr GLenum kLowerLeft = 0x8CA1;
constexpr GLenum kZeroToOne = 0x935F;
constexpr GLenum kNegativeOneToOne = 0x935E;
// Welding cell of the coarser merged chunks allowed on screen: about a pixel while moving, a
// third of one at rest, where the picture cannot tell them from the full chunks.
constexpr double kMaxWeldPixelsMoving = 1.0;
constexpr double kMaxWeldPixelsAtRest = 0.35;
// A moving frame draws at least this many indices, whatever they cost; a call costs about as much
// as this many more.
constexpr double kLeastMovingIndices = 200'000;
// keepShare() costs a batch as its index count plus this: a batch of 1,000 indices counts as
// 1,600.
constexpr double kCallIndices = 600;
// The share of the merged model a frame while moving draws, in steps of a sixteenth, a sixteenth
// at least.
constexpr double kShareSteps = 16;
// One sixteenth, the least share keepShare() gives the model however small the budget.
constexpr double kLeastMovingShare = 1.0 / kShareSteps;
// What a moving frame may take: this many slices, and no more than this many seconds.
constexpr double kMovingSlices = 3;
// adapt() aims at the smaller of three slices and this: with 20 ms slices the aim is 60 ms, with
// 50 ms slices it is 100 ms.
constexpr double kLongestMovingFrame = 0.1;

bool build(QOpenGLShaderProgram& p, const char* vs, const char* fs)
{
    // The log printed below is that of whichever stage failed first.
    if (p.addShaderFromSourceCode(QOpenGLShader::Vertex, vs) && p.addShaderFromSourceCode(QOpenGLShader::Fragment, fs) &&
        p.link())
        return true;
    qWarning() << "render: shader build failed:" << p.log();
    return false;
}

}  // namespace

MainPass::MainPass()
{
    initializeOpenGLFunctions();
    // Stops at the first failed build; the constructor then returns before any VAO or buffer is
    // made, which is why the destructor checks each handle before deleting it.
    usable_ = build(surface_, shaders::kSurfaceVertex, shaders::kSurfaceFragment) &&
              build(background_, shaders::kBackgroundVertex, shaders::kBackgroundFragment) &&
              build(smooth_, shaders::kBackgroundVertex, shaders::kSmoothFragment) &&
              build(proxy_, shaders::kProxyVertex, shaders::kProxyFragment);
    if (!usable_)
        return;
    auto u = [this](const char* name) { return surface_.uniformLocation(name); };
    // Locations in the order of the loc_ members; a name the linked program lacks gives -1, which
    // glUniform calls ignore.
    loc_ = {u("uModelView"), u("uProjection"), u("uNormalMatrix"), u("uShadowMatrix"), u("uLightingModel"),
            u("uDiffuseColor"), u("uHasDiffuseMap"), u("uDiffuseMap"), u("uDiffuseScale"), u("uEmissionColor"),
            u("uHasEmissionMap"), u("uEmissionMap"), u("uEmissionScale"), u("uOpacity"), u("uAmbient"),
            u("uLightCount"), u("uLightDirection"), u("uLightColor"), u("uShadowLight"), u("uShadowMap"),
            u("uShadowStrength"), u("uShadowRadius"), u("uShadowSamples"), u("uShadowTexel"),
            u("uHasMask"), u("uMask"), u("uMaskScale"), u("uAnisotropicTaps")};
    backgroundImage_ = background_.uniformLocation("uImage");

    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    // From the extension or core 4.5; a null clipControl_ turns reversed depth off throughout
    // drawing.
    if (ctx->hasExtension("GL_ARB_clip_control") || ctx->format().version() >= qMakePair(4, 5))
        clipControl_ = reinterpret_cast<ClipControlFn>(ctx->getProcAddress("glClipControl"));
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    const QByteArray renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Renderer names that mark a software rasteriser; software_ moves edge smoothing after the
    // frame and anisotropic filtering into the shader.
    software_ = renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("swrast") ||
                renderer.contains("Software");
    // A VAO without attributes, for draws whose three vertices come from the vertex shader alone,
    // such as the background and the smoothing pass.
    glGenVertexArrays(1, &emptyVao_);

    auto p = [this](const char* name) { return proxy_.uniformLocation(name); };
    proxyLoc_ = {p("uModelView"),  p("uProjection"),     p("uLit"),       p("uAmbient"),
                 p("uLightCount"), p("uLightDirection"), p("uLightColor")};
    glGenVertexArrays(1, &proxyVao_);
    glGenBuffers(1, &proxyVertices_);
    glGenBuffers(1, &proxyIndices_);
    // The attribute layout is fixed once here; drawProxies() only refills the buffers.
    glBindVertexArray(proxyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, proxyVertices_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ProxyCorner), reinterpret_cast<void*>(offsetof(ProxyCorner, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ProxyCorner), reinterpret_cast<void*>(offsetof(ProxyCorner, color)));
    // Bound with the VAO, the index buffer becomes its element binding, which drawProxies() relies
    // on when it fills GL_ELEMENT_ARRAY_BUFFER with no array buffer bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, proxyIndices_);
    glBindVertexArray(0);
    // The array buffer binding is not VAO state, so unbinding it after the VAO leaves the
    // attribute pointers in place.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

MainPass::~MainPass()
{
    // Handles left at 0 by a constructor that stopped early are skipped, here and below.
    deleteTargets();
    if (smoothFbo_)
        glDeleteFramebuffers(1, &smoothFbo_);
    if (smoothTexture_)
        glDeleteTextures(1, &smoothTexture_);
    if (emptyVao_)
        glDeleteVertexArrays(1, &emptyVao_);
    if (proxyVao_)
        glDeleteVertexArrays(1, &proxyVao_);
    for (GLuint* buffer : {&proxyVertices_, &proxyIndices_})
        if (*buffer)
            glDeleteBuffers(1, buffer);
    if (finishedFbo_)
        glDeleteFramebuffers(1, &finishedFbo_);
    if (finishedColor_)
        glDeleteRenderbuffers(1, &finishedColor_);
}

void MainPass::deleteTargets()
{
    if (fbo_)
        glDeleteFramebuffers(1, &fbo_);
    if (colorBuffer_)
        glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_)
        glDeleteRenderbuffers(1, &depthBuffer_);
    fbo_ = colorBuffer_ = depthBuffer_ = 0;
}

void MainPass::ensureTargets(QSize size, int samples)
{
    // One sample or fewer means plain storage; more is clamped to the hardware's limit, so asking
    // for 8 where 4 is the most gives 4.
    samples = samples <= 1 ? 0 : std::min(samples, maxSamples_);
    // Rebuilt only when size or sample count changes, so frames of one size keep the same buffers.
    if (fbo_ && size == fboSize_ && samples == fboSamples_)
        return;
    deleteTargets();
    fboSize_ = size;
    fboSamples_ = samples;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &colorBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.width(), size.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    glGenRenderbuffers(1, &depthBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
    // A 32-bit float depth buffer, which the reversed depth range needs for its even precision.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT32F, size.width(), size.height());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        qWarning() << "render: incomplete framebuffer" << size << samples;
}

void MainPass::ensureSmoothTarget(QSize size)
{
    // Created once and reused; a size change reallocates the texture's storage and attaches it
    // again.
    if (smoothFbo_ && size == smoothSize_)
        return;
    if (!smoothFbo_) {
        glGenFramebuffers(1, &smoothFbo_);
        glGenTextures(1, &smoothTexture_);
    }
    smoothSize_ = size;
    glBindTexture(GL_TEXTURE_2D, smoothTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, smoothFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, smoothTexture_, 0);
}

void MainPass::chooseTargets(const FrameRequest& request, FramePlan& plan) const
{
    // Multisampling costs a software rasteriser five times the frame: there the finished frame's
    // edges are smoothed instead.
    plan.smoothAfter = software_ && request.samples > 1 && plan.size == plan.targetSize;
}

// Placements of what has batches: the merged groups', then those of the items drawn on their
// own (a few, next to a hundred thousand merged).
void MainPass::listGroups(const FramePlan& plan, const FrameRequest& request, FrameStats& stats)
{
    const scene::Camera& camera = *request.pointOfView->camera;
    const double aspect = double(plan.size.width()) / double(plan.size.height());
    const Mat4 projection = scene::projectionMatrix(camera, aspect);
    const Vec3 eye = plan.cameraWorld.translationPart();
    // Pixels per scene unit at depth 1, for the coarser chunks.
    const double pixelsAtUnitDepth =
        double(plan.size.height()) / (2.0 * std::tan(scene::degToRad(camera.fieldOfView) / 2));
    // Each drawn group gets one transform slot shared by all of its chunks, so drawSome() sets the
    // matrices once per group.
    for (const DrawnGroup& dg : plan.drawnGroups) {
        const size_t t = transforms_.size();
        transforms_.push_back(dg.placed);
        modelViews_.push_back(plan.view * dg.placed);
        const Mat4 mvp = projection * modelViews_[t];
        for (const MergedChunk& c : dg.entry->chunks) {
            if (outsideFrustum(mvp, c.bounds)) {
                ++stats.nodesCulled;
                continue;
            }
            int level = -1;
            if (!c.coarser.empty()) {
                // The coarsest level whose welding cell stays small on screen at the chunk's
                // nearest point: the picture barely changes, the triangles drop by far.
                const scene::Box& bx = c.bounds;
                // The eye in the group's own space, clamped to the chunk's box to find its nearest
                // point; an eye inside the box is its own nearest point, and depth then falls back
                // to zNear.
                const Vec3 local = transforms_[t].inverse().transformPoint(eye);
                const Vec3 nearest{std::clamp(local.x, bx.min.x, bx.max.x), std::clamp(local.y, bx.min.y, bx.max.y),
                                   std::clamp(local.z, bx.min.z, bx.max.z)};
                const double depth = std::max(scene::length(nearest - local), camera.zNear);
                const double allowed = request.moving ? kMaxWeldPixelsMoving : kMaxWeldPixelsAtRest;
                // Worked: 1,000 pixels high at a 60° field of view gives about 866 pixels per unit
                // at depth 1; at rest 10 units away the allowed cell is 0.35 × 10 / 866, about
                // 0.004 units.
                level = coarsestLevel(c, allowed * depth / pixelsAtUnitDepth);
            }
            // level stays -1 when the chunk has no coarser levels, and the full chunk is drawn;
            // otherwise it indexes coarser and coarserMemberEnds alike.
            const PackedElement* element = level < 0 ? &c.element : &c.coarser[size_t(level)];
            Batch b;
            b.transform = t;
            b.renderingOrder = dg.renderingOrder;
            b.vao = dg.entry->vao;
            b.element = element;
            b.material = dg.material;
            b.alpha = 1;
            b.distance = scene::length(transforms_[t].transformPoint(c.bounds.center()) - eye);
            b.count = element->indexCount;
            // A set memberEnds marks the batch as merged: keepShare() cuts its count by members,
            // and listSome() never sets it.
            b.memberEnds = level < 0 ? &c.memberEnds : &c.coarserMemberEnds[size_t(level)];
            batches_.push_back(b);
        }
    }
}

bool MainPass::listSome(const FramePlan& plan, const FrameRequest& request, GpuCache& cache, FrameStats& stats,
                        const SliceClock& clock)
{
    // Already complete, or nothing to list because the frame draws no scene.
    if (listed_)
        return true;
    const DrawList& list = plan.list;
    const scene::Camera& camera = *request.pointOfView->camera;
    const double aspect = double(plan.size.width()) / double(plan.size.height());
    const Mat4 projection = scene::projectionMatrix(camera, aspect);
    const Vec3 eye = plan.cameraWorld.translationPart();
    // Thousands of items drawn on their own are listed over several calls when a slice runs out.
    constexpr size_t kItemsPerLook = 1024;
    const size_t from = nextItem_;
    for (; nextItem_ < list.items.size(); ++nextItem_) {
        // The clock is read only every 1024th item and never on the first of a call, so each call
        // lists at least one item and the next resumes at nextItem_.
        if (nextItem_ > from && nextItem_ % kItemsPerLook == 0 && clock.elapsed())
            return false;
        const size_t i = nextItem_;
        const DrawItem& item = list.items[i];
        const MeshEntry* m = plan.itemMeshes[i];
        if (!m || m->elements.empty())
            continue;
        // plan.elementBase[i] is where item i's elements start in plan.merged; an item whose
        // elements are all merged is drawn by its groups.
        bool allMerged = true;
        for (size_t k = 0; k < m->elements.size(); ++k)
            allMerged = allMerged && plan.merged[plan.elementBase[i] + k];
        if (allMerged)
            continue;
        const Mat4 modelView = plan.view * plan.placed[i];
        // Culled on the mesh's bounds in its own space, through the full model-view-projection.
        if (outsideFrustum(projection * modelView, m->bounds)) {
            ++stats.nodesCulled;
            continue;
        }
        const size_t t = transforms_.size();
        transforms_.push_back(plan.placed[i]);
        modelViews_.push_back(modelView);
        const double distance = scene::length(plan.placed[i].transformPoint(m->bounds.center()) - eye);
        // The diagonal of the placed bounds, by which keepShare() keeps the largest items while
        // moving; a non-finite size counts as 0, putting such items among the first left out.
        const double size = scene::length(placedBounds(plan.placed[i], m->bounds).size());
        for (size_t k = 0; k < m->elements.size(); ++k) {
            if (plan.merged[plan.elementBase[i] + k])
                continue;
            const PackedElement& e = m->elements[k];
            if (invisible(materialOf(item, e), item.opacity))
                continue;
            Batch b;
            b.transform = t;
            b.renderingOrder = item.renderingOrder;
            b.vao = m->vao;
            b.baseVertex = m->baseVertex;
            b.firstIndex = m->firstIndex;
            b.element = &e;
            b.material = &materialOf(item, e);
            if (!item.looks.empty())
                heldMaterials_.push_back(item.looks[size_t(e.materialIndex) % item.looks.size()]);
            // Texture lookups stamp the cache's frame, keeping these textures from the next sweep.
            b.diffuse = cache.texture(b.material->diffuse);
            b.emission = cache.texture(b.material->emission);
            b.mask = cache.texture(b.material->transparent);
            double diffuseAlpha = 1;
            if (const scene::Color* c = b.material->diffuse.color())
                diffuseAlpha = c->a;
            // Worked: transparency 0.5 and item opacity 0.8 give alpha 0.4, under 0.999, so the
            // batch is blended; a diffuse colour alpha multiplies in the same way.
            b.alpha = std::clamp(b.material->transparency * item.opacity, 0.0, 1.0);
            b.transparent = b.alpha * diffuseAlpha < 0.999 || (b.diffuse.id && b.diffuse.translucent) ||
                            (b.mask.id && b.mask.translucent);
            b.distance = distance;
            b.count = e.indexCount;
            b.worldSize = std::isfinite(size) ? size : 0;
            b.item = i;
            batches_.push_back(b);
        }
    }
    listed_ = true;
    return true;
}

void MainPass::sortBatches()
{
    // Rendering order first; within one order opaque front to back, then transparent back to front.
    std::stable_sort(batches_.begin(), batches_.end(), [](const Batch& a, const Batch& b) {
        // Two batches equal in order, kind and distance compare false both ways, so stable_sort
        // keeps their list order from frame to frame.
        if (a.renderingOrder != b.renderingOrder)
            return a.renderingOrder < b.renderingOrder;
        if (a.transparent != b.transparent)
            return !a.transparent;
        return a.transparent ? a.distance > b.distance : a.distance < b.distance;
    });
}

double MainPass::keepShare()
{
    const auto cost = [](double indices) { return indices + kCallIndices; };
    double merged = 0, separate = 0, overlays = 0;
    for (const Batch& b : batches_) {
        const double c = cost(b.count);
        // Batches of any other rendering order are overlays and are drawn in full; merged batches
        // are those with memberEnds.
        if (b.renderingOrder != 0)
            overlays += c;
        else if (b.memberEnds)
            merged += c;
        else
            separate += c;
    }
    // The shares are chosen once while inMovingRun_ is false and reused by later frames, so the
    // elements drawn stay the same from frame to frame.
    if (!inMovingRun_) {
        // The share that fits, in sixteenths so that nearby budgets keep the same elements.
        inMovingRun_ = true;
        const double budget = std::max(movingBudget_, kLeastMovingIndices);
        const double room = std::max(budget - overlays, 0.0);
        const double total = merged + separate + overlays;
        // Worked: merged 300,000, separate 100,000, overlays 20,000, budget 200,000: room is
        // 180,000, and 180,000 / 400,000 × 16 = 7.2 floors to 7, a share of 7/16 = 0.4375.
        movingShare_ = total <= budget ? 1.0
                                       : std::max(kLeastMovingShare,
                                                  std::floor(room / (merged + separate) * kShareSteps) / kShareSteps);
        // The items drawn on their own, a call each, take what room the merged share leaves, kept
        // by size from the largest down to the size that fills it.
        keptSize_ = 0;
        // Continuing: (180,000 − 300,000 × 0.4375) / 100,000 = 0.4875, clamped to the merged
        // share, 0.4375.
        separateShare_ = total <= budget ? 1.0 : std::clamp((room - merged * movingShare_) / std::max(separate, 1.0), 0.0, movingShare_);
        keptItem_ = 0;
        if (separateShare_ < 1.0 && separate > 0) {
            // Ordered by size, then by their place in the list: elements alike in size (a model's
            // many equal walls) are kept or left out by their place, the same ones every frame.
            sizes_.clear();
            for (const Batch& b : batches_)
                if (b.renderingOrder == 0 && !b.memberEnds)
                    sizes_.emplace_back(-b.worldSize, b.item);
            std::sort(sizes_.begin(), sizes_.end());
            // At least one item is kept: with 10 entries and a share of 0.4375, kept is 4, and the
            // fourth largest sets the size and place where items stop.
            const std::size_t kept = std::max<std::size_t>(1, std::size_t(double(sizes_.size()) * separateShare_));
            std::tie(keptSize_, keptItem_) = sizes_[std::min(kept, sizes_.size()) - 1];
            // The size was stored negated so that the ascending sort put the largest first.
            keptSize_ = -keptSize_;
        }
    }
    movingDrawn_ = merged + separate + overlays;
    // Everything fits: the list stays whole, with movingDrawn_ already the total.
    if (movingShare_ >= 1.0 && separateShare_ >= 1.0)
        return 1.0;
    std::size_t out = 0;
    double drawn = overlays;
    for (std::size_t i = 0; i < batches_.size(); ++i) {
        // A copy, so a merged batch's count can shrink before it is written back at out.
        Batch b = batches_[i];
        if (b.renderingOrder == 0) {
            // Merged batches draw only what leadingIndices() gives for the share; items drawn
            // alone that are smaller than the kept size, or as large but later in the list, are
            // dropped.
            if (b.memberEnds)
                b.count = leadingIndices(*b.memberEnds, movingShare_);
            else if (b.worldSize < keptSize_ || (b.worldSize == keptSize_ && b.item > keptItem_))
                continue;
            drawn += cost(b.count);
        }
        // Compacts in place, keeping the sorted order.
        batches_[out++] = b;
    }
    batches_.resize(out);
    movingDrawn_ = drawn;
    // The merged share when there is a merged model, the separate one otherwise.
    return merged > 0 ? movingShare_ : separateShare_;
}

void MainPass::adapt(const FrameRequest& request, double seconds)
{
    // !(seconds > 0) also rejects NaN; nothing is learned without a slice budget or anything
    // drawn.
    if (!(seconds > 0) || request.sliceSeconds <= 0 || movingDrawn_ <= 0)
        return;
    // Towards what fits the frame's time; less only once the resolution is at its least. Drawn on
    // a thread of their own, moving frames may take a few slices' time: the building reads as
    // itself at a lower rate rather than with most of it left out.
    const double fitting = movingDrawn_ * std::min(request.sliceSeconds * kMovingSlices, kLongestMovingFrame) / seconds;
    // Worked: 400,000 indices drawn in 0.12 s with 20 ms slices aim at 0.06 s, so fitting is
    // 200,000; under a budget of 300,000 that counts only once the render scale is at
    // kLeastMovingScale.
    if (fitting < movingBudget_ && request.renderScale > kLeastMovingScale + 1e-6)
        return;
    // A frame that drew far less than its budget tells little of how much more would fit: most
    // of its time is what every frame costs.
    if (fitting > movingBudget_ && movingDrawn_ < 0.5 * movingBudget_)
        return;
    // Half old, half new: from 300,000 towards 200,000 gives 250,000, never below
    // kLeastMovingIndices.
    movingBudget_ = std::max(kLeastMovingIndices, 0.5 * movingBudget_ + 0.5 * fitting);
}

void MainPass::begin(const FramePlan& plan, const FrameRequest& request, FrameStats& stats)
{
    const QSize size = plan.size;
    // Samples only at full size and without smoothing after, so resolve() blits a multisampled
    // frame between equal sizes, as such a blit requires.
    ensureTargets(size, size == plan.targetSize && !plan.smoothAfter ? request.samples : 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size.width(), size.height());
    const bool reversedZ = clipControl_ != nullptr;
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(float(plan.clear.r), float(plan.clear.g), float(plan.clear.b), float(plan.clear.a));
    // Reversed depth clears to 0, its far value, since drawing then tests with GL_GEQUAL.
    glClearDepthf(reversedZ ? 0.0f : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (plan.backgroundImage.id) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Premultiplied blending of the image over the clear colour.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        background_.bind();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, plan.backgroundImage.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glUniform1i(backgroundImage_, 0);
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }
    batches_.clear();
    heldMaterials_.clear();
    transforms_.clear();
    modelViews_.clear();
    nextBatch_ = 0;
    nextItem_ = 0;
    // Nothing to list when the frame draws no scene; each proxy flag likewise starts done when
    // there are no proxies of its kind.
    listed_ = !plan.drawScene;
    opaqueProxiesDrawn_ = !plan.drawScene || plan.opaqueProxies == 0;
    seeThroughProxiesDrawn_ = !plan.drawScene || plan.opaqueProxies == plan.proxies.size();
    // The merged groups are listed at once here; listSome() adds the separate items later.
    if (plan.drawScene)
        listGroups(plan, request, stats);
}

bool MainPass::drawSome(const FramePlan& plan, const FrameRequest& request, GpuCache& cache,
                        const ShadowPass& shadow, int shadowIndex, SliceClock& clock, FrameStats& stats)
{
    // Done: every batch and both kinds of proxies are drawn.
    if (nextBatch_ >= batches_.size() && opaqueProxiesDrawn_ && seeThroughProxiesDrawn_)
        return true;
    const QSize size = plan.size;
    // Each call sets up its own state and restores defaults at its end, so every slice starts
    // alike whatever ran in between.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size.width(), size.height());
    const bool reversedZ = clipControl_ != nullptr;
    if (reversedZ)
        clipControl_(kLowerLeft, kZeroToOne);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const double aspect = double(size.width()) / double(size.height());
    const Mat4 projection = scene::projectionMatrix(*request.pointOfView->camera, aspect);
    Mat4 gpuProjection = projection;
    if (reversedZ)  // depth 1 at the near plane, 0 at the far one: even precision over long ranges
        for (int c = 0; c < 4; ++c)
            gpuProjection.m[c][2] = 0.5 * (projection.m[c][3] - projection.m[c][2]);

    const auto proj = toGl(gpuProjection);
    std::array<float, 3 * kMaxLights> dirs{}, cols{};
    // Directions in view space, pointing towards each light, in a fixed array of kMaxLights;
    // unused slots stay zero.
    for (size_t i = 0; i < plan.directionals.size(); ++i) {
        const Vec3 towards = scene::normalized(plan.view.transformDirection(-plan.directionals[i].item->direction()));
        dirs[i * 3] = float(towards.x);
        dirs[i * 3 + 1] = float(towards.y);
        dirs[i * 3 + 2] = float(towards.z);
        cols[i * 3] = float(plan.directionals[i].colour.x);
        cols[i * 3 + 1] = float(plan.directionals[i].colour.y);
        cols[i * 3 + 2] = float(plan.directionals[i].colour.z);
    }
    const GLenum lessEqual = reversedZ ? GL_GEQUAL : GL_LEQUAL;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(lessEqual);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    // What is not ready yet stands as boxes: the opaque ones first, depth-tested with the rest.
    if (!opaqueProxiesDrawn_) {
        // Opaque boxes write depth first, so scene geometry behind them is hidden.
        drawProxies(plan, proj, false, dirs, cols, stats);
        opaqueProxiesDrawn_ = true;
    }

    surface_.bind();
    glUniformMatrix4fv(loc_.projection, 1, GL_FALSE, proj.data());
    glUniform3f(loc_.ambient, float(plan.ambient.x), float(plan.ambient.y), float(plan.ambient.z));
    glUniform1i(loc_.lightCount, int(plan.directionals.size()));
    glUniform3fv(loc_.lightDirection, kMaxLights, dirs.data());
    glUniform3fv(loc_.lightColor, kMaxLights, cols.data());
    // Units 0 diffuse, 1 emission, 2 shadow map, 3 mask; the bindTexture() calls below use the
    // same numbers.
    glUniform1i(loc_.diffuseMap, 0);
    glUniform1i(loc_.emissionMap, 1);
    glUniform1i(loc_.shadowMap, 2);
    glUniform1i(loc_.mask, 3);
    // A negative index means no shadow light: the shadow texture and its uniforms are then left
    // unset.
    glUniform1i(loc_.shadowLight, shadowIndex);
    // Textures at rest are filtered anisotropically. A software rasteriser's own anisotropic
    // filtering takes seconds over a floor seen at a grazing angle (a preset from the side);
    // the same taps taken in the shader cost it a tenth of that, with its sampler's anisotropy
    // off (through an anisotropic sampler they are slower still).
    const bool anisotropic = !request.moving;
    const bool anisotropicInShader = anisotropic && software_;
    // At rest on a software rasteriser the shader takes kMaxAnisotropicTaps taps and bindTexture()
    // turns the sampler's anisotropy off; otherwise one tap.
    glUniform1i(loc_.anisotropicTaps, anisotropicInShader ? int(kMaxAnisotropicTaps) : 1);
    if (shadowIndex >= 0) {
        const scene::Light& l = *plan.shadowLight->light;
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, shadow.texture());
        glUniform1f(loc_.shadowStrength, float(std::clamp(l.shadowColor.a, 0.0, 1.0)));
        glUniform1f(loc_.shadowRadius, float(std::clamp(l.shadowRadius, 0.0, 16.0)));
        // Moving: one filtered sample, harder edged but many times cheaper per pixel.
        glUniform1i(loc_.shadowSamples, request.moving ? 1 : l.shadowSampleCount);
        glUniform1f(loc_.shadowTexel, 1.0f / ShadowPass::kMapSize);
    }

    // Colour blends by source alpha, while destination alpha builds up as src + dst × (1 − src).
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.0f);
    // Tracked per call, so matrices and vertex arrays are set only when a batch differs from the
    // one before it.
    size_t lastTransform = size_t(-1);
    GLuint lastVao = 0;
    bool stop = false;
    for (; nextBatch_ < batches_.size() && !stop; ++nextBatch_) {
        const Batch& b = batches_[nextBatch_];
        const scene::Material& mat = *b.material;
        if (b.transform != lastTransform) {
            lastTransform = b.transform;
            const Mat4& mv = modelViews_[b.transform];
            const auto mvf = toGl(mv);
            const auto nm = normalMatrix(mv);
            glUniformMatrix4fv(loc_.modelView, 1, GL_FALSE, mvf.data());
            glUniformMatrix3fv(loc_.normalMatrix, 1, GL_FALSE, nm.data());
            if (shadowIndex >= 0) {
                // Shadow coordinates come from the placed transform, without the view.
                const auto sm = toGl(shadow.mapMatrix() * transforms_[b.transform]);
                glUniformMatrix4fv(loc_.shadowMatrix, 1, GL_FALSE, sm.data());
            }
        }
        if (b.vao != lastVao) {
            lastVao = b.vao;
            glBindVertexArray(lastVao);
        }
        // Lines and double-sided materials draw without culling.
        if (mat.doubleSided || b.element->lines)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        // Each material decides whether it tests against depth and whether it writes it.
        glDepthFunc(mat.readsFromDepthBuffer ? lessEqual : GL_ALWAYS);
        glDepthMask(mat.writesToDepthBuffer ? GL_TRUE : GL_FALSE);
        if (b.transparent)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);

        // A scene without any light shows its materials unlit, as they are.
        glUniform1i(loc_.lightingModel, plan.list.lights.empty() ? 0 : int(mat.lightingModel));
        if (b.diffuse.id) {
            cache.bindTexture(0, b.diffuse.id, mat.diffuse, anisotropic && !anisotropicInShader);
            glUniform1i(loc_.hasDiffuseMap, 1);
            glUniform2f(loc_.diffuseScale, float(mat.diffuse.scaleS), float(mat.diffuse.scaleT));
        } else {
            // Without a map the material's colour, or black when it has none, stands for the
            // texture.
            const scene::Color c = mat.diffuse.color() ? *mat.diffuse.color() : scene::Color::black();
            glUniform1i(loc_.hasDiffuseMap, 0);
            glUniform4f(loc_.diffuseColor, float(c.r), float(c.g), float(c.b), float(c.a));
        }
        if (b.emission.id) {
            cache.bindTexture(1, b.emission.id, mat.emission, anisotropic && !anisotropicInShader);
            glUniform1i(loc_.hasEmissionMap, 1);
            glUniform2f(loc_.emissionScale, float(mat.emission.scaleS), float(mat.emission.scaleT));
        } else {
            const scene::Color c = mat.emission.color() ? *mat.emission.color() : scene::Color::black();
            glUniform1i(loc_.hasEmissionMap, 0);
            glUniform3f(loc_.emissionColor, float(c.r), float(c.g), float(c.b));
        }
        if (b.mask.id) {
            cache.bindTexture(3, b.mask.id, mat.transparent, anisotropic && !anisotropicInShader);
            glUniform1i(loc_.hasMask, 1);
            glUniform2f(loc_.maskScale, float(mat.transparent.scaleS), float(mat.transparent.scaleT));
        } else {
            glUniform1i(loc_.hasMask, 0);
        }
        // Alpha from listSome(): transparency times item opacity; 1 for merged batches.
        glUniform1f(loc_.opacity, float(b.alpha));
        // The offset is in bytes: the mesh's first index in the page plus the element's, times 4;
        // baseVertex shifts indices to the mesh's vertices in the page.
        glDrawElementsBaseVertex(
            b.element->lines ? GL_LINES : GL_TRIANGLES, b.count, GL_UNSIGNED_INT,
            reinterpret_cast<void*>((b.firstIndex + size_t(b.element->firstIndex)) * sizeof(std::uint32_t)),
            b.baseVertex);
        ++stats.drawCalls;
        // Read after each draw; on stop the loop's increment still moves nextBatch_ past the batch
        // just drawn, so the next call resumes after it.
        stop = clock.spent(*this);
    }
    glBindVertexArray(0);
    // See-through boxes come last, blended over everything, once every batch is drawn.
    if (nextBatch_ >= batches_.size() && !seeThroughProxiesDrawn_) {
        drawProxies(plan, proj, true, dirs, cols, stats);
        seeThroughProxiesDrawn_ = true;
    }

    // Restores the usual depth range and defaults for whatever draws next.
    if (reversedZ)
        clipControl_(kLowerLeft, kNegativeOneToOne);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // True when this call drew the last batch; the see-through boxes were then drawn in the same
    // call.
    return nextBatch_ >= batches_.size();
}

void MainPass::drawProxies(const FramePlan& plan, const std::array<float, 16>& projection, bool seeThrough,
                           const std::array<float, 3 * kMaxLights>& directions,
                           const std::array<float, 3 * kMaxLights>& colours, FrameStats& stats)
{
    // Opaque boxes are the first opaqueProxies, see-through ones the rest: with 5 boxes and 3
    // opaque, the second call draws 2 from box 3.
    const std::size_t first = seeThrough ? plan.opaqueProxies : 0;
    const std::size_t count = (seeThrough ? plan.proxies.size() : plan.opaqueProxies) - first;
    if (count == 0)
        return;
    glBindVertexArray(proxyVao_);
    // Refilled only when the plan's proxy list has a new serial; both kinds share one upload.
    if (uploadedProxies_ != plan.proxySerial) {
        // Eight corners and twelve triangles a box, each face turned outwards.
        static constexpr std::uint32_t kFaces[36] = {1, 3, 7, 1, 7, 5, 0, 4, 6, 0, 6, 2, 2, 6, 7, 2, 7, 3,
                                                     0, 1, 5, 0, 5, 4, 4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1};
        std::vector<ProxyCorner> corners;
        std::vector<std::uint32_t> indices;
        corners.reserve(plan.proxies.size() * 8);
        indices.reserve(plan.proxies.size() * 36);
        for (const ProxyBox& b : plan.proxies) {
            const std::uint32_t base = std::uint32_t(corners.size());
            ProxyCorner c{};
            for (int k = 0; k < 4; ++k)
                c.color[k] = std::uint8_t(std::lround(std::clamp(b.color[k], 0.0f, 1.0f) * 255));
            // Bit 0 of k picks max x, bit 1 max y, bit 2 max z: corner 5 is (max x, min y, max z).
            for (int k = 0; k < 8; ++k) {
                c.position[0] = k & 1 ? b.max[0] : b.min[0];
                c.position[1] = k & 2 ? b.max[1] : b.min[1];
                c.position[2] = k & 4 ? b.max[2] : b.min[2];
                corners.push_back(c);
            }
            // Face indices shifted by base to this box's eight corners.
            for (std::uint32_t i : kFaces)
                indices.push_back(base + i);
        }
        glBindBuffer(GL_ARRAY_BUFFER, proxyVertices_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(ProxyCorner)), corners.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // With the array buffer unbound this still fills proxyIndices_, the element buffer
        // recorded in the bound proxyVao_.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                     GL_STREAM_DRAW);
        uploadedProxies_ = plan.proxySerial;
    }
    proxy_.bind();
    // Box corners are stored relative to plan.proxyOrigin; the translation puts them back in
    // place.
    const auto modelView = toGl(plan.view * Mat4::translation(plan.proxyOrigin));
    glUniformMatrix4fv(proxyLoc_.modelView, 1, GL_FALSE, modelView.data());
    glUniformMatrix4fv(proxyLoc_.projection, 1, GL_FALSE, projection.data());
    glUniform1i(proxyLoc_.lit, plan.list.lights.empty() ? 0 : 1);
    glUniform3f(proxyLoc_.ambient, float(plan.ambient.x), float(plan.ambient.y), float(plan.ambient.z));
    glUniform1i(proxyLoc_.lightCount, int(plan.directionals.size()));
    glUniform3fv(proxyLoc_.lightDirection, kMaxLights, directions.data());
    glUniform3fv(proxyLoc_.lightColor, kMaxLights, colours.data());
    glEnable(GL_CULL_FACE);
    // See-through boxes blend and leave depth unwritten, so they hide nothing behind them.
    if (seeThrough) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(count * 36), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(first * 36 * sizeof(std::uint32_t)));
    glBindVertexArray(0);
    // Depth writes and blending back to their defaults for drawSome().
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats.drawCalls;
}

void MainPass::resolve(const FramePlan& plan, unsigned target, FrameStats& stats)
{
    const QSize size = plan.size, targetSize = plan.targetSize;
    // The single-sample frame is copied into a texture, then drawn to the target through the
    // smoothing shader with a texel step of one pixel.
    if (plan.smoothAfter) {
        ensureSmoothTarget(size);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, smoothFbo_);
        // Equal sizes on both sides, so nearest copies pixel for pixel.
        glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, targetSize.width(), targetSize.height());
        smooth_.bind();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, smoothTexture_);
        smooth_.setUniformValue("uImage", 0);
        smooth_.setUniformValue("uTexel", QVector2D(1.0f / float(size.width()), 1.0f / float(size.height())));
        glBindVertexArray(emptyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        stats.smoothed = true;
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        // A multisampled frame only ever has the target's size, so nearest both resolves and
        // copies it; a smaller frame is scaled up linearly.
        glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, targetSize.width(), targetSize.height(),
                          GL_COLOR_BUFFER_BIT, size == targetSize ? GL_NEAREST : GL_LINEAR);
    }
    // The target is left bound for whatever draws over the picture.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void MainPass::keepFinished(const FramePlan& plan, FrameStats& stats)
{
    const QSize size = plan.targetSize;
    // The finished picture is kept at target size in its own renderbuffer, reallocated only when
    // that size changes.
    if (!finishedFbo_ || size != finishedSize_) {
        if (!finishedFbo_) {
            glGenFramebuffers(1, &finishedFbo_);
            glGenRenderbuffers(1, &finishedColor_);
        }
        finishedSize_ = size;
        glBindRenderbuffer(GL_RENDERBUFFER, finishedColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.width(), size.height());
        glBindFramebuffer(GL_FRAMEBUFFER, finishedFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, finishedColor_);
    }
    resolve(plan, finishedFbo_, stats);
}

void MainPass::showFinished(const FramePlan& plan, unsigned target)
{
    const QSize size = plan.targetSize;
    // Before any frame was kept, the target is cleared to the plan's colour instead.
    if (!finishedFbo_) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, size.width(), size.height());
        glClearColor(float(plan.clear.r), float(plan.clear.g), float(plan.clear.b), float(plan.clear.a));
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finishedFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // Linear filtering scales a picture kept at another size to the target's.
    glBlitFramebuffer(0, 0, finishedSize_.width(), finishedSize_.height(), 0, 0, size.width(), size.height(),
                      GL_COLOR_BUFFER_BIT, finishedSize_ == size ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace render
