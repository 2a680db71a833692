#pragma once

// What one frame draws: the draw list, the mesh of each item, the merged groups that stand for
// many of them, the lights and what casts shadows. Built before the passes that draw it.

#include "render/BackgroundPreparation.h"
#include "render/DrawList.h"
#include "render/FrameSlicing.h"
#include "render/GpuCache.h"
#include "render/ProxyBoxes.h"
#include "render/SceneRenderer.h"

#include <QSize>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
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

    // Boxes standing in for the items left out as not ready yet (joined where there are many),
    // corners relative to proxyOrigin, the opaque ones first; the serial changes whenever they do.
    std::vector<ProxyBox> proxies;
    std::size_t opaqueProxies = 0;
    int proxiedItems = 0;  // items the boxes stand in for
    bool boxesForNew = false;  // some of them are ready: they are new to the frames
    scene::Vec3 proxyOrigin;
    std::uint64_t proxySerial = 0;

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
    // Starts the plan of a frame from the last whole walk: what does not depend on the items.
    void startPlan(const FrameRequest& request, GpuCache& cache, FramePlan& plan);
    // Builds more of the plan started last, in steps until `clock` runs out (at once without a
    // budget); true once it is whole. A scene of a hundred thousand items is planned over
    // several calls; the plan is not drawn from meanwhile. The items and meshes it holds are
    // held by the plan, and the looks of its groups are copies, so the calls may come after
    // the scene changed: the caller starts again for the frame that shows the change.
    bool plan(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation, FramePlan& plan,
              FrameStats& stats, const SliceClock& clock);
    bool planWhole() const { return step_ == Step::Done; }
    // The plans that follow stand boxes in for the items whose nodes `drawn` (sorted) does not
    // hold, when there are many of them (a large model shown again): its outline comes at once,
    // and a plan without boxes follows. None: every item is drawn as it can be.
    void boxesForNew(const std::vector<const scene::Node*>* drawn) { drawn_ = drawn; }
    // The plan under way has yet to look at the merged groups.
    bool beforeMerging() const { return step_ <= Step::Merge; }
    // The last whole walk, `walked`, is of the request's scene as it is (by the caller's
    // sceneVersion; 0 never holds), whatever the camera.
    bool holds(const FrameRequest& request, const DrawList& walked) const;
    // The plan is whole and of the request's scene, every node of it settled: only the camera
    // may have moved.
    bool planHolds(const FrameRequest& request, const FramePlan& plan) const;
    // Sets the plan for the request's camera and size: what the planning of the items does not
    // depend on, and the items that turn to the camera.
    void viewFrom(const FrameRequest& request, GpuCache& cache, FramePlan& plan);
    // Forgets nodes not seen for a while.
    void sweep(std::uint64_t frame);

private:
    // The elements of one frame that look the same, to be merged (in parts of a look).
    struct FrameGroup {
        scene::Material look;  // of every member, copied from the first
        bool looked = false;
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

    // Where the plan under way got to: each step over the items goes on from `cursor_`.
    enum class Step { FindFresh, TakeUp, Group, Merge, Choose, Casters, Done };
    // A look's open part while grouping.
    struct OpenPart {
        std::size_t part = 0;
        std::size_t indices = 0;
    };

    void setView(const FrameRequest& request, GpuCache& cache, FramePlan& plan);
    void collectLights(FramePlan& plan);
    bool findFresh(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation,
                   FramePlan& plan, FrameStats& stats, const SliceClock& clock);
    bool takeUpMeshes(GpuCache& cache, FramePlan& plan, const SliceClock& clock);
    void startGrouping(FramePlan& plan);
    bool groupElements(GpuCache& cache, FramePlan& plan, const SliceClock& clock);
    void mergeGroups(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation,
                     FramePlan& plan, FrameStats& stats, const SliceClock& clock);
    void chooseGroups(GpuCache& cache, FramePlan& plan);
    // Leaves out the items new to the frames as boxes, when they are many.
    void standInForNew(GpuCache& cache, FramePlan& plan);
    // What merging the group takes: its members as they are placed, and their meshes to keep.
    std::vector<MergeMember> membersOf(const FrameGroup& fg, const FramePlan& plan,
                                       std::vector<std::shared_ptr<const PackedMesh>>* keep) const;
    bool collectCasters(FramePlan& plan, const SliceClock& clock);
    // The box of item `i`, left out as not ready yet, among the plan's proxies.
    void addProxy(FramePlan& plan, std::size_t i);
    bool takeSnapshot(const FrameRequest& request, FramePlan& plan, std::size_t& visited);
    // Items taken in one step between looks at the clock.
    bool timeToPause(const SliceClock& clock) const;

    Step step_ = Step::Done;
    std::size_t cursor_ = 0;
    // Of the step under way.
    std::vector<scene::GeometryPtr> fresh_;
    std::unordered_set<const scene::Geometry*> seen_;
    std::size_t freshVertices_ = 0;
    std::unordered_map<std::size_t, OpenPart> openParts_;  // by look
    bool unsettled_ = false;  // nodes that moved lately were left out of the merged groups

    DrawListWalk walk_;
    bool walking_ = false;  // a walk in parts is under way
    bool walkReady_ = false;  // a walk in parts is whole, its plan to follow
    const scene::Node* walkRoot_ = nullptr;
    std::shared_ptr<const SceneSnapshot> takenSnapshot_;  // the walk, when it came as a snapshot
    std::size_t walkVersion_ = 0;
    DrawView walkView_;            // what the list is placed for
    std::size_t walks_ = 0;        // whole walks so far
    std::size_t plannedWalk_ = 0;  // the one the last plan was started from
    std::size_t lastWalkNodes_ = 0;  // of the last whole walk
    std::size_t walkNodes_ = 0;      // of the walk under way so far

    const std::vector<const scene::Node*>* drawn_ = nullptr;
    std::vector<ProxyBox> seeThroughProxies_;  // of the plan under way, put after the opaque ones
    bool haveProxyOrigin_ = false;

    std::unordered_map<const scene::Node*, NodeTrack> tracks_;
    std::unordered_map<std::size_t, FrameGroup> frameGroups_;  // by look and part
};

}  // namespace render
