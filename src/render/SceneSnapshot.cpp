#include "render/SceneSnapshot.h"

#include "platform/Queues.h"

#include <algorithm>

namespace render {

void SnapshotWalk::start(const scene::ScenePtr& scene, const DrawView& view, std::size_t version)
{
    begin(scene, view, version, false);
}

void SnapshotWalk::start(const scene::ScenePtr& scene, const DrawView& view)
{
    begin(scene, view, 0, true);
}

void SnapshotWalk::begin(const scene::ScenePtr& scene, const DrawView& view, std::size_t version, bool sign)
{
    walk_.keepCopies(true);
    partialTaken_ = false;
    releaseElsewhere(std::exchange(building_, std::make_shared<SceneSnapshot>()));
    root_ = scene ? scene->rootNode() : nullptr;
    building_->version = version;
    if (!scene)
        return;
    building_->background = scene->background;
    building_->root = root_.get();
    if (sign)
        building_->version = signatureSeed(*scene);
    walk_.reuseFrom(taken_ && taken_->root == root_.get() ? &taken_->list : nullptr);
    walk_.start(root_, view, building_->list, sign ? &building_->version : nullptr);
}

bool SnapshotWalk::step(std::size_t nodes)
{
    if (!building_)
        return false;
    // A walk ends a step where only the nodes with many children are left; a step without a
    // bound goes on with them, one with a bound where no partial snapshot could be taken.
    for (std::size_t left = nodes; left > 0 && walk_.underway();) {
        left -= std::min(left, walk_.step(left, building_->list));
        if (nodes != std::size_t(-1) && partialReady())
            break;
    }
    return !walk_.underway();
}

void SnapshotWalk::cancel()
{
    walk_.reset();
    walk_.reuseFrom(nullptr);
    releaseElsewhere(std::exchange(building_, nullptr));
    root_.reset();
}

std::shared_ptr<const SceneSnapshot> SnapshotWalk::take()
{
    if (!building_ || walk_.underway())
        return nullptr;
    std::shared_ptr<SceneSnapshot> taken = std::move(building_);
    // Copies of looks no longer met are let go of on a pool thread too (a model unlinked has a
    // hundred thousand of them).
    if (auto gone = walk_.forgetUnseen(); gone.size() >= 4096)
        platform::BackgroundQueue::post([held = std::move(gone)]() mutable { held.clear(); });
    handOver(*taken);
    takenRoot_ = std::move(root_);
    takenWithMany_ = {walk_.nodesWithMany().begin(), walk_.nodesWithMany().end()};
    // The next snapshot keeps what did not change of this one.
    releaseElsewhere(std::exchange(taken_, taken));
    return taken;
}

bool SnapshotWalk::partialReady() const
{
    if (!building_ || partialTaken_ || !walk_.underway() || !walk_.onlyLargeLeft())
        return false;
    return std::none_of(walk_.nodesWithMany().begin(), walk_.nodesWithMany().end(),
                        [this](const scene::Node* n) { return takenWithMany_.contains(n); });
}

std::shared_ptr<const SceneSnapshot> SnapshotWalk::takePartial()
{
    if (!partialReady())
        return nullptr;
    partialTaken_ = true;
    walk_.writeKept(building_->list);
    auto partial = std::make_shared<SceneSnapshot>(*building_);  // its blocks shared, copied as they change
    partial->partial = true;
    // A signature of no whole scene: never taken for the scene as it is.
    partial->version = ~building_->version;
    handOver(*partial);
    takenRoot_ = root_;
    return partial;
}

void SnapshotWalk::handOver(SceneSnapshot& snapshot)
{
    // The nodes stay here: the render thread may hold the snapshot past their life.
    seenFromCamera_ = std::move(snapshot.list.seenFromCamera);
    snapshot.list.seenFromCamera.clear();
    for (const auto& [i, node] : seenFromCamera_)
        snapshot.list.seenFromCamera.emplace_back(i, nullptr);
    lightsSeenFromCamera_ = snapshot.list.lightsSeenFromCamera;
}

std::shared_ptr<const Placements> SnapshotWalk::placements(const DrawView& view) const
{
    if (seenFromCamera_.empty())
        return nullptr;
    auto out = std::make_shared<Placements>();
    out->reserve(seenFromCamera_.size());
    for (const auto& [i, node] : seenFromCamera_)
        out->emplace_back(i, worldSeenFrom(*node, view, takenRoot_.get()));
    return out;
}

void releaseElsewhere(std::shared_ptr<const SceneSnapshot> snapshot)
{
    // Small ones go here and now; a holder elsewhere frees it where it lets go.
    if (!snapshot || snapshot.use_count() > 1 || snapshot->list.items.size() < 4096)
        return;
    platform::BackgroundQueue::post([held = std::move(snapshot)]() mutable { held.reset(); });
}

std::shared_ptr<const SceneSnapshot> takeSnapshot(const scene::Scene& scene, const DrawView& view, std::size_t version)
{
    // The walk keeps its root alive; here the caller does.
    const scene::ScenePtr unowned(std::shared_ptr<void>(), const_cast<scene::Scene*>(&scene));
    SnapshotWalk walk;
    walk.start(unowned, view, version);
    walk.step(std::size_t(-1));
    return walk.take();
}

}  // namespace render
