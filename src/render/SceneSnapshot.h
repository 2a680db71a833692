#pragma once

// What a frame of the view draws, taken from the scene on the thread that owns it, so that the
// render thread draws from data that nothing changes under it.

#include "render/DrawList.h"
#include "scene/Material.h"
#include "scene/Scene.h"

#include <cstddef>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace render {

struct SceneSnapshot {
    // Items and lights with their looks copied. The items that turn to the camera are listed by
    // index only (their nodes stay with the thread that owns them): each request places them.
    DrawList list;
    scene::MaterialProperty background;
    // The root the snapshot was taken from: a key, never read through.
    const scene::Node* root = nullptr;
    // The scene's signature when the snapshot was taken.
    std::size_t version = 0;
    // Taken before the walk reached a large part of the scene new since the last snapshot (a
    // model just linked): all the rest, to be drawn while the walk goes on.
    bool partial = false;
};

// World transforms of a snapshot's items that turn to the camera, as one camera sees them.
using Placements = std::vector<std::pair<std::size_t, scene::Mat4>>;

// Takes snapshots of a scene in steps of a bounded number of nodes, so that a scene of a hundred
// thousand nodes is taken over several events of its thread. A scene changed between steps gives
// a snapshot of neither state: the signature taken before it tells, and the next one corrects it.
// A snapshot keeps the items of the last one taken whose nodes did not change, sharing its blocks
// of items where none did: after a highlight, the new snapshot differs from the last in the
// block that holds the highlighted item, and the render thread is handed that much new.
class SnapshotWalk {
public:
    // Starts a snapshot of `scene` for a signature of `version`, the items that turn to the camera
    // placed for `view`; without a version, the snapshot's is the signature taken as it walks
    // (sceneSignature() of the scene as it was, when nothing changed meanwhile).
    void start(const scene::ScenePtr& scene, const DrawView& view, std::size_t version);
    void start(const scene::ScenePtr& scene, const DrawView& view);
    // Visits at most `nodes` more nodes; true once the snapshot is whole (take() then gives it).
    bool step(std::size_t nodes);
    bool underway() const { return building_ != nullptr; }
    void cancel();

    // The snapshot just finished; its nodes that turn to the camera are kept for placements().
    std::shared_ptr<const SceneSnapshot> take();
    // The walk under way has left only the children of nodes with many of them (they come last),
    // and none of those nodes was in the last snapshot: a partial snapshot of the rest may be
    // taken, once, and drawn until the whole one is. placements() then place its items.
    bool partialReady() const;
    std::shared_ptr<const SceneSnapshot> takePartial();
    // Where the items of the last snapshot taken that turn to the camera lie for `view`; none
    // when it has none.
    std::shared_ptr<const Placements> placements(const DrawView& view) const;
    // The last snapshot taken has lights under nodes that turn to the camera: it holds for one
    // camera only.
    bool lightsSeenFromCamera() const { return lightsSeenFromCamera_; }

private:
    void begin(const scene::ScenePtr& scene, const DrawView& view, std::size_t version, bool sign);
    // Keeps the nodes of `snapshot`'s items that turn to the camera, for placements(), and takes
    // them out of the snapshot, which goes to the render thread.
    void handOver(SceneSnapshot& snapshot);

    DrawListWalk walk_;
    std::shared_ptr<SceneSnapshot> building_;
    scene::NodePtr root_;
    // Of the last snapshot taken.
    std::shared_ptr<const SceneSnapshot> taken_;
    scene::NodePtr takenRoot_;
    std::vector<std::pair<std::size_t, scene::NodePtr>> seenFromCamera_;
    bool lightsSeenFromCamera_ = false;
    // Of the last snapshot taken: its nodes with many children. Of the walk under way: whether a
    // partial snapshot was taken.
    std::unordered_set<const scene::Node*> takenWithMany_;
    bool partialTaken_ = false;
};

// Lets go of `snapshot`: when this was its last holder, it is freed on a thread of the pool, as
// freeing the items of a hundred thousand nodes takes tens of milliseconds.
void releaseElsewhere(std::shared_ptr<const SceneSnapshot> snapshot);

// A whole snapshot at once.
std::shared_ptr<const SceneSnapshot> takeSnapshot(const scene::Scene& scene, const DrawView& view, std::size_t version);

}  // namespace render
