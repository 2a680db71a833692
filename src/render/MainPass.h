#pragma once

// The frame itself: the background, then every batch of the plan lit and shadowed into the
// renderer's own framebuffer, then resolved (or smoothed) into the target.

#include "render/FramePlan.h"
#include "render/FrameSlicing.h"
#include "render/GpuCache.h"
#include "render/SceneRenderer.h"
#include "render/ShadowPass.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <array>
#include <cstdint>
#include <vector>

namespace render {

// One draw call of the main pass.
struct Batch {
    size_t transform = 0;  // into the frame's placements
    int renderingOrder = 0;
    GLuint vao = 0;
    GLint baseVertex = 0;
    std::size_t firstIndex = 0;  // of the mesh in its buffers
    const PackedElement* element = nullptr;
    const scene::Material* material = nullptr;
    TexRef diffuse, emission, mask;
    double alpha = 1;
    bool transparent = false;
    double distance = 0;
    // Indices drawn: all of the element's, or a leading run of a merged chunk's members (ending
    // at `memberEnds`) in a frame while moving.
    int count = 0;
    const std::vector<int>* memberEnds = nullptr;
    double worldSize = 0;  // of an item drawn on its own: the diagonal of its bounds
    std::size_t item = 0;  // and its place in the plan's list
};

class MainPass : public QOpenGLExtraFunctions {
public:
    MainPass();
    ~MainPass();

    MainPass(const MainPass&) = delete;
    MainPass& operator=(const MainPass&) = delete;

    bool isUsable() const { return usable_; }
    bool isSoftware() const { return software_; }

    // Fills the plan's size, and whether its edges are smoothed after it, for the request.
    void chooseTargets(const FrameRequest& request, FramePlan& plan) const;
    // Clears the framebuffer, draws the background into it and lists the merged groups' draw calls.
    void begin(const FramePlan& plan, const FrameRequest& request, FrameStats& stats);
    // Lists the draw calls of the items drawn on their own until `clock` runs out (all of them
    // without a budget); true once all are listed. sortBatches() then puts them in the order they
    // are drawn (a frame while moving leaves out what it does not keep first).
    bool listSome(const FramePlan& plan, const FrameRequest& request, GpuCache& cache, FrameStats& stats,
                  const SliceClock& clock);
    void sortBatches();
    // A frame while moving draws the share of the model that its time allows (in indices, each
    // call counting some more): of every merged chunk its largest members, of the items drawn on
    // their own the largest, so that what is left out is spread over the model and its outline
    // stays. The share is chosen as a run of frames while moving begins and kept until it ends,
    // so that each frame of a drag shows the same elements. Overlays always stay. Returns the
    // share drawn. After each frame, `adapt` learns from how long it took, for the next run.
    double keepShare();
    void adapt(const FrameRequest& request, double seconds);
    // A frame that is not of such a run: the next run chooses its share anew.
    void endMovingRun() { inMovingRun_ = false; }
    // Draws more of the listed calls until `clock` runs out (at least one); true once all are drawn.
    bool drawSome(const FramePlan& plan, const FrameRequest& request, GpuCache& cache, const ShadowPass& shadow,
                  int shadowIndex, SliceClock& clock, FrameStats& stats);
    // The drawn frame into `target` (of the plan's target size).
    void resolve(const FramePlan& plan, unsigned target, FrameStats& stats);

    // A copy of the last finished frame, kept for the calls that draw a slice of the next one.
    void keepFinished(const FramePlan& plan, FrameStats& stats);
    // That copy into `target`; the plan's background colour when there is none yet.
    void showFinished(const FramePlan& plan, unsigned target);

private:
    using ClipControlFn = void (*)(GLenum, GLenum);

    void ensureTargets(QSize size, int samples);
    void deleteTargets();
    void ensureSmoothTarget(QSize size);
    void listGroups(const FramePlan& plan, const FrameRequest& request, FrameStats& stats);
    // The plan's boxes for items not ready yet, the opaque or the see-through ones, with the
    // projection and lights of the frame (view space, towards the lights).
    void drawProxies(const FramePlan& plan, const std::array<float, 16>& projection, bool seeThrough,
                     const std::array<float, 3 * kMaxLights>& directions,
                     const std::array<float, 3 * kMaxLights>& colours, FrameStats& stats);

    QOpenGLShaderProgram surface_, background_, smooth_, proxy_;
    struct {
        int modelView, projection, lit, ambient, lightCount, lightDirection, lightColor;
    } proxyLoc_{};
    // The plan's boxes as corners and triangles: a software rasteriser draws one large call many
    // times faster than as many instances of a cube.
    GLuint proxyVao_ = 0, proxyVertices_ = 0, proxyIndices_ = 0;
    std::uint64_t uploadedProxies_ = 0;  // the plan's proxy serial in those buffers
    bool opaqueProxiesDrawn_ = true, seeThroughProxiesDrawn_ = true;
    struct {
        int modelView, projection, normalMatrix, shadowMatrix, lightingModel, diffuseColor, hasDiffuseMap,
            diffuseMap, diffuseScale, emissionColor, hasEmissionMap, emissionMap, emissionScale, opacity, ambient,
            lightCount, lightDirection, lightColor, shadowLight, shadowMap, shadowStrength, shadowRadius,
            shadowSamples, shadowTexel, hasMask, mask, maskScale, anisotropicTaps;
    } loc_{};
    int backgroundImage_ = -1;
    bool usable_ = false;

    GLuint fbo_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    QSize fboSize_;
    int fboSamples_ = -1;
    GLuint smoothFbo_ = 0, smoothTexture_ = 0;  // the finished frame, read by the smoothing pass
    QSize smoothSize_;
    GLuint emptyVao_ = 0;
    GLuint finishedFbo_ = 0, finishedColor_ = 0;  // the last finished frame, at the target's size
    QSize finishedSize_;
    size_t nextBatch_ = 0;
    size_t nextItem_ = 0;  // the next item to list
    bool listed_ = true;

    ClipControlFn clipControl_ = nullptr;
    bool software_ = false;
    int maxSamples_ = 4;

    // Kept from frame to frame for their memory.
    std::vector<Batch> batches_;
    // The materials of the batches, held: a frame drawn in slices outlives a material the scene
    // replaces meanwhile.
    std::vector<std::shared_ptr<const scene::Material>> heldMaterials_;
    std::vector<scene::Mat4> transforms_, modelViews_;
    // What a moving frame draws at most, in indices (a call counting as kCallIndices more),
    // learnt from the last ones; what it drew.
    double movingBudget_ = 1.5e6;
    double movingDrawn_ = 0;
    // Of the run of frames while moving under way: the share of every merged chunk drawn, and the
    // least size of the items drawn on their own that are kept.
    bool inMovingRun_ = false;
    double movingShare_ = 1;
    double separateShare_ = 1;
    double keptSize_ = 0;
    std::size_t keptItem_ = 0;
    std::vector<std::pair<double, std::size_t>> sizes_;
};

}  // namespace render
