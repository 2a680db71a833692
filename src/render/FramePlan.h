#pragma once

// What one frame draws: the draw list, the mesh of each item, the merged groups that stand for
// many of them, the lights and what casts shadows. Built before the passes that draw it.

#include "render/BackgroundPreparation.h"
#include "render/DrawList.h"
#include "render/FrameSlicing.h"
#include "render/GpuCache.h"
#include "render/SceneRenderer.h"

#include <QSize>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace render {

constexpr int kMaxLights = 4;

struct Directional {
    const LightItem* item = nullptr;
    scene::Vec3 colour;
};

// A merged group drawn in the frame, with the look of its members (its own copy).
struct DrawnGroup {
    const GroupEntry* entry = nullptr;
    const scene::Material* material = nullptr;
    int renderingOrder = 0;
    scene::Mat4 placed;
};

struct FramePlan {
    QSize targetSize;  // of the target
    QSize size;        // drawn (smaller at a reduced scale)
    bool smoothAfter = false;  // edges smoothed after the frame instead of multisampling
    scene::Color clear;        // background colour over the underlay (premultiplied)
    TexRef backgroundImage;

    bool drawScene = false;
    scene::Mat4 cameraWorld, view;
    DrawList list;
    // Per draw item, kept from frame to frame for their memory: a model of a hundred thousand
    // elements fills megabytes of them.
    std::vector<const MeshEntry*> itemMeshes;
    std::vector<char> waiting;  // left out of this frame, not ready yet
    std::vector<char> casts;
    std::vector<scene::Mat4> placed;  // world transform of the packed positions
    std::vector<size_t> elementBase;  // flat index of each item's first element
    std::vector<char> merged;         // per flat element: drawn in a merged group
    std::vector<DrawnGroup> drawnGroups;

    scene::Vec3 ambient;
    std::vector<Directional> directionals;
    const LightItem* shadowLight = nullptr;
    std::size_t casterKey = 0;  // changes with whatever casts shadows
    scene::Box casterBounds;
    bool haveCasters = false;
};

// Builds frame plans; keeps what it learns of the scene between frames.
class FramePlanner {
public:
    // Walks the scene for the frame of `request`: all of it, or with `inParts` a scene larger than
    // the last one walked in steps until `clock` runs out, going on in the next call (over camera
    // moves too; a frame at rest starts again on another sceneVersion). True once the walk is
    // whole and plan() may follow; `visited` counts the nodes this call visited.
    // The walk goes into the plan's draw list (its memory kept from frame to frame): the plan
    // is not drawn from until plan() has followed.
    bool walk(const FrameRequest& request, bool inParts, const SliceClock& clock, FramePlan& plan,
              std::size_t& visited);
    // Builds the plan from the last whole walk.
    void plan(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation, FramePlan& plan,
              FrameStats& stats);
    // Forgets nodes not seen for a while.
    void sweep(std::uint64_t frame);

private:
    // The elements of one frame that look the same, to be merged (in parts of a look).
    struct FrameGroup {
        const scene::Material* material = nullptr;
        int renderingOrder = 0;
        std::vector<size_t> elements;  // flat element index of each member
        std::vector<int> elementOfMesh;  // index of each member in its mesh's elements
        std::vector<size_t> items;     // draw item of each member
        std::vector<std::size_t> keys; // of each member: its placement and element
        std::size_t signature = 0;
        std::size_t indices = 0;
        std::size_t memberCount = 0;

        // Empty for the next frame, keeping the memory.
        void clear();
    };
    // When a node's placement last changed, so that nodes on the move stay out of merged buffers.
    struct NodeTrack {
        std::size_t placement = 0;
        std::uint64_t changed = 0;
        std::uint64_t seen = 0;
    };

    void collectLights(FramePlan& plan);
    void takeUpMeshes(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation,
                      FramePlan& plan, FrameStats& stats);
    void groupElements(GpuCache& cache, FramePlan& plan);
    void mergeGroups(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation,
                     FramePlan& plan, FrameStats& stats);
    void chooseGroups(GpuCache& cache, FramePlan& plan);
    // What merging the group takes: its members as they are placed, and their meshes to keep.
    std::vector<MergeMember> membersOf(const FrameGroup& fg, const FramePlan& plan,
                                       std::vector<std::shared_ptr<const PackedMesh>>* keep) const;
    void collectCasters(FramePlan& plan);

    DrawListWalk walk_;
    bool walking_ = false;  // a walk in parts is under way
    bool walkReady_ = false;  // a walk in parts is whole, its plan to follow
    const scene::Node* walkRoot_ = nullptr;
    std::size_t walkVersion_ = 0;
    std::size_t lastWalkNodes_ = 0;  // of the last whole walk
    std::size_t walkNodes_ = 0;      // of the walk under way so far

    std::unordered_map<const scene::Node*, NodeTrack> tracks_;
    std::unordered_map<std::size_t, FrameGroup> frameGroups_;  // by look and part
};

}  // namespace render
