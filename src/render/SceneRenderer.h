#pragma once

#include "render/SceneSnapshot.h"
#include "scene/Math.h"
#include "scene/Scene.h"

#include <QSize>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace render {

// What one frame shows.
struct FrameRequest {
    const scene::Scene* scene = nullptr;
    const scene::Node* pointOfView = nullptr;  // a node with a camera; none draws the background only
    // Instead of `scene`: the snapshot of one, for a renderer on a thread that does not own the
    // scene. `pointOfView` is then a node of the request's own, held here, and `placements` place
    // the snapshot's items that turn to the camera as it sees them.
    std::shared_ptr<const SceneSnapshot> snapshot;
    scene::NodePtr ownPointOfView;
    std::shared_ptr<const Placements> placements;
    QSize pixelSize;
    // Height of the view in points, which sizes the nodes of fixed screen size; 0 takes the
    // pixel height (a frame drawn at reduced resolution keeps its points).
    double viewHeight = 0;
    int samples = 4;                           // multisampling, 0 or 1 = off (see FrameStats::smoothed)
    // Colour under a background that is not opaque (premultiplied RGBA, 0..1).
    scene::Color underlay{0, 0, 0, 0};
    // A frame while the camera moves: the shadow map is kept as it is (drawn again only when
    // there is none), shadows are sampled more coarsely and textures without anisotropic filtering.
    bool moving = false;
    // With `moving`: a frame of a camera move may leave a shadow map that was never drawn for the
    // frame at rest that follows (drawing one for the first time costs a frame of its own).
    bool shadowMapMayWait = false;
    // Fraction of pixelSize actually drawn (0.25..1); the image is scaled up into the target.
    // Below 1 multisampling is off.
    double renderScale = 1.0;
    // Everything in the scene is drawn, whatever it takes to prepare. A frame that may leave
    // items out (false) packs large new meshes and merges large groups on other threads; what
    // they finish goes up in bounded steps (in later frames or SceneRenderer::advancePreparation)
    // and the frames meanwhile draw what is ready (FrameStats::itemsWaiting).
    bool complete = true;
    // Centre of the area the shadow map covers; the centre of the scene's bounds when absent or
    // when it lies more than half that area away from the scene's bounds.
    std::optional<scene::Vec3> shadowCentre;
    // Above 0, the frames keep a copy of the last finished one, and a frame that may leave items
    // out and is not `moving` is drawn in slices of about this many seconds: each call draws one
    // more into a kept framebuffer and puts the last finished frame into the target, until the
    // call that finishes it (FrameStats::finished). A call whose request differs in anything
    // (camera, size, quality, sceneVersion) starts the frame again.
    double sliceSeconds = 0;
    // With sliceSeconds, a frame while `moving` is drawn in one go: at a renderScale of
    // kLeastMovingScale it draws the draw calls that fit in about this many seconds (as the last
    // such frames took), the largest on screen, and leaves the rest out (FrameStats::cutShort).
    // A frame that is not `moving` never leaves out what the last finished frame drew as itself
    // (FrameStats::heldBack).
    // The caller's fingerprint of the scene: a frame in slices starts again when it changes.
    // Leaving out the camera, it lets a frame of the same version seen from elsewhere keep the
    // walk and the plan of the last one, placing again only what turns to the camera (a camera
    // move over a hundred thousand items plans nothing); 0 walks and plans every frame anew.
    std::size_t sceneVersion = 0;
};

// The least renderScale of a frame while moving: below it, it leaves out what is smallest on screen.
constexpr double kLeastMovingScale = 0.5;

// Everything of a request that a frame drawn in slices must keep to go on: requests of one key
// draw the same frame.
std::size_t requestKey(const FrameRequest& request);

// Statistics of the last frame, for benchmarks and tests.
struct FrameStats {
    int drawCalls = 0;
    int nodesCulled = 0;
    int meshesUploaded = 0;
    bool shadowMapRendered = false;
    bool shadowMapStale = false;  // an older shadow map, or none yet, was used for a frame while moving
    bool shadowed = false;        // drawn with a shadow map (of this frame or kept from an earlier one)
    int groupsBuilt = 0;          // merged buffers made again for this frame
    bool smoothed = false;        // edges smoothed after the frame instead of multisampling
    // Items of the scene left out of the frame because their meshes are still being prepared
    // (packed, merged or uploaded over the next frames).
    int itemsWaiting = 0;
    int proxies = 0;  // of those, drawn as boxes meanwhile (the rest are overlays, soon there)
    std::size_t bytesUploaded = 0;  // of what was prepared off the drawing thread
    // The target shows this frame. False while a frame drawn in slices is under way: the target
    // shows the last finished one. The counts above add up over the slices of a frame.
    bool finished = true;
    int slices = 0;  // calls that drew the frame so far
    // Nodes of the scene this call visited. A frame that may leave items out and is drawn in
    // slices walks a scene that has grown past the last one it walked in steps, over as many calls
    // as it takes, the target showing the last finished frame meanwhile (slices stays 0); then
    // plans a large scene the same way (slices stays 0, none walked), over the moves of a camera
    // too when sceneVersion says the scene stays as it is.
    std::size_t nodesWalked = 0;
    // A frame while moving that left out what did not fit in its slice, and the share of the
    // model it drew (the largest members of every merged chunk, the largest items on their own).
    bool cutShort = false;
    double share = 1;
    // A frame that is not `moving` would have left out as not ready yet what the last finished
    // frame drew as itself: it is not drawn, and the target shows the last finished frame, until
    // the preparation under way takes up what it lacks (a frame is then needed again).
    bool heldBack = false;
    // Boxes stood in for many items that the frame before did not draw (a large model shown
    // again), so that its outline came at once: the frame that draws them follows by itself.
    bool refines = false;
};

// What one step of the preparation between frames did.
struct PreparationStep {
    std::size_t bytesUploaded = 0;
    int meshesUploaded = 0;
    int groupsBuilt = 0;
    // Every new mesh is up (a frame starts merging them) or every merge is (a frame shows them).
    bool frameNeeded = false;
};

// Draws scenes with OpenGL 3.3 core into framebuffers of one context. A scene without any light
// is drawn unlit (every material as constant), so that it is never just black. Must be created, used and
// destroyed with that context current. GPU meshes are kept per geometry object, those uploaded in
// one frame in shared buffers that are released once all their geometries are gone; textures per
// image.
class SceneRenderer {
public:
    // What a frame that may leave items out uploads at most of what was prepared for it (unless
    // a single mesh is larger).
    static constexpr std::size_t kUploadBytesPerFrame = std::size_t(4) << 20;
    // Nodes of a scene larger than the last one walked that one step of the walk visits (a call
    // takes steps until its slice is used).
    static constexpr std::size_t kNodesPerWalkStep = 4096;

    SceneRenderer();
    ~SceneRenderer();

    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the frame and resolves it into the framebuffer `target` (of request.pixelSize).
    void render(const FrameRequest& request, unsigned target);

    const FrameStats& lastFrame() const { return stats_; }
    // True on a software rasteriser (Mesa llvmpipe and the like), where multisampling is costly.
    bool isSoftware() const;
    int cachedMeshCount() const;
    // Frames that left items out still have work under way, of which some is ready for the next
    // frame to take up (polling these is cheap).
    bool preparing() const;
    bool preparationReady() const;
    // How far that work got, 0..1 (1 with none under way).
    double preparationProgress() const;
    // Takes up what is ready and uploads one frame's share of it, without drawing (the context
    // current). A step that needs a frame starts a frame drawn in slices again.
    PreparationStep advancePreparation();
    // For a renderer going away: that work gives up at once.
    void cancelPreparation();
    // The nodes of the items the last finished frame left out as not ready yet, sorted (keys).
    std::vector<const scene::Node*> nodesLeftOut() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    FrameStats stats_;
};

}  // namespace render
