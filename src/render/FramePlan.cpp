#include "render/FramePlan.h"

#include "render/MeshPacking.h"
#include "render/RenderMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <unordered_set>

namespace render {

namespace {

using scene::Mat4;
using scene::Vec3;

// Lights adding up past full strength are brought down to this sum: with the specular term (at
// most 0.12 of the directional light) a white face stays below white.
constexpr double kMaxLightSum = 0.88;
// Frames that may leave items out prepare more than this off the GUI thread: a model linked for
// the first time would otherwise hold the window for as long as its packing or merging takes.
constexpr std::size_t kBackgroundVertices = 200'000;     // of new meshes, in one frame
constexpr std::size_t kBackgroundMergeIndices = 60'000;  // of one merged group
// Of those, the largest up to this many vertices are still prepared at once.
constexpr std::size_t kAtOnceVertices = 50'000;
// Indices of one merged group at most, unless a single element has more: its buffers stay
// well within what a frame uploads.
constexpr std::size_t kPartIndices = 100'000;
// Members of groups still merging that are drawn on their own meanwhile, at most in all.
constexpr std::size_t kSeparateMembers = 2048;
// Members of groups handed to the threads to merge by one frame (at least one group).
constexpr std::size_t kMergeMembersPerFrame = 40'000;
// Boxes standing in for items not ready yet, at most, of each kind (opaque, see-through).
constexpr std::size_t kMostProxyBoxes = 2000;
// Items a step of the plan takes between looks at the clock.
constexpr std::size_t kItemsPerLook = 2048;
// Items new to the frames from which a first frame stands boxes in for them.
constexpr std::size_t kNewItemsAsBoxes = 16384;

// Opaque, untextured, depth-tested surfaces can be merged: their whole look is a few numbers.
bool mergeable(const scene::Material& m)
{
    auto plain = [](const scene::MaterialProperty& p) { return p.isEmpty() || p.color(); };
    if (!plain(m.diffuse) || !plain(m.emission) || !m.transparent.isEmpty())
        return false;
    const double alpha = m.diffuse.color() ? m.diffuse.color()->a : 1.0;
    return m.transparency >= 0.999 && alpha >= 0.999 && m.readsFromDepthBuffer && m.writesToDepthBuffer;
}

std::size_t lookKey(const scene::Material& m, int renderingOrder, bool lines)
{
    std::size_t key = 0x51ed27;
    mixKey(key, std::size_t(renderingOrder) * 4 + std::size_t(lines) * 2 + std::size_t(m.doubleSided));
    mixKey(key, std::size_t(m.lightingModel));
    const scene::Color d = m.diffuse.color() ? *m.diffuse.color() : scene::Color::black();
    const scene::Color e = m.emission.color() ? *m.emission.color() : scene::Color::black();
    for (double v : {d.r, d.g, d.b, e.r, e.g, e.b}) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        mixKey(key, std::size_t(bits));
    }
    return key;
}

}  // namespace

namespace {

// The request draws a scene: a snapshot or a scene with a root, from a point of view with a camera.
bool drawsScene(const FrameRequest& r)
{
    const bool content = r.snapshot ? r.snapshot->root != nullptr : r.scene && r.scene->rootNode();
    return content && r.pointOfView && r.pointOfView->camera;
}

// The root the request's scene hangs from, a key only.
const scene::Node* rootOf(const FrameRequest& r)
{
    if (!drawsScene(r))
        return nullptr;
    return r.snapshot ? r.snapshot->root : r.scene->rootNode().get();
}

void applyPlacements(const FrameRequest& r, DrawList& list)
{
    if (r.placements)
        for (const auto& [i, world] : *r.placements)
            if (i < list.items.size())
                list.items[i].world = world;
}

// How the request's point of view sees the scene (of a request that draws one).
DrawView viewOf(const FrameRequest& request)
{
    const QSize size = request.pixelSize.expandedTo(QSize(1, 1));
    return {request.pointOfView->worldTransform(), request.pointOfView->camera->fieldOfView,
            request.viewHeight > 0 ? request.viewHeight : double(size.height())};
}

// A list walked from one view is as it is for the other: nothing that turns to the camera moves.
bool sameView(const DrawView& a, const DrawView& b)
{
    return std::memcmp(&a.cameraWorld.m, &b.cameraWorld.m, sizeof a.cameraWorld.m) == 0 &&
           a.fieldOfView == b.fieldOfView && a.viewHeight == b.viewHeight;
}

template <class Group>
GroupIdentity identityOf(const Group& fg)
{
    GroupIdentity id;
    id.signature = fg.signature;
    id.members = fg.keys;
    std::sort(id.members.begin(), id.members.end());
    for (std::size_t m : id.members)
        id.membersSum += m;
    id.look = fg.look;
    id.renderingOrder = fg.renderingOrder;
    return id;
}

}  // namespace

void FramePlanner::FrameGroup::clear()
{
    elementOfMesh.clear();
    elements.clear();
    items.clear();
    keys.clear();
    looked = false;
    renderingOrder = 0;
    signature = indices = memberCount = 0;
}

void FramePlanner::startPlan(const FrameRequest& request, GpuCache& cache, FramePlan& plan)
{
    setView(request, cache, plan);
    walkReady_ = false;
    plannedWalk_ = walks_;
    collectLights(plan);
    step_ = Step::FindFresh;
    cursor_ = 0;
    fresh_.clear();
    seen_.clear();
    freshVertices_ = 0;
}

void FramePlanner::setView(const FrameRequest& request, GpuCache& cache, FramePlan& plan)
{
    plan.targetSize = request.pixelSize.expandedTo(QSize(1, 1));
    const double scale = std::clamp(request.renderScale, 0.25, 1.0);
    plan.size = scale < 1.0 ? QSize(std::max(1, int(std::lround(plan.targetSize.width() * scale))),
                                    std::max(1, int(std::lround(plan.targetSize.height() * scale))))
                            : plan.targetSize;

    // Background: its colour over the underlay (premultiplied), or the underlay under an image.
    const scene::Color& u = request.underlay;
    plan.clear = u;
    plan.backgroundImage = {};
    if (request.scene || request.snapshot) {
        const scene::MaterialProperty& bg = request.snapshot ? request.snapshot->background : request.scene->background;
        if (const scene::Color* c = bg.color()) {
            const double a = std::clamp(c->a, 0.0, 1.0);
            plan.clear = {c->r * a + u.r * (1 - a), c->g * a + u.g * (1 - a), c->b * a + u.b * (1 - a),
                          a + u.a * (1 - a)};
        } else {
            plan.backgroundImage = cache.texture(bg);
        }
    }

    plan.drawScene = drawsScene(request);
    plan.cameraWorld = plan.view = Mat4();
    if (plan.drawScene) {
        plan.cameraWorld = request.pointOfView->worldTransform();
        plan.view = plan.cameraWorld.inverse();
    }
}

bool FramePlanner::timeToPause(const SliceClock& clock) const
{
    return cursor_ % kItemsPerLook == 0 && clock.elapsed();
}

bool FramePlanner::plan(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation,
                        FramePlan& plan, FrameStats& stats, const SliceClock& clock)
{
    // Each step goes on until the clock runs out; the next call goes on from there.
    for (;;) {
        switch (step_) {
        case Step::FindFresh:
            if (!findFresh(request, cache, preparation, plan, stats, clock))
                return false;
            step_ = Step::TakeUp;
            cursor_ = 0;
            if (clock.elapsed())
                return false;
            break;
        case Step::TakeUp:
            if (!takeUpMeshes(cache, plan, clock))
                return false;
            startGrouping(plan);
            step_ = Step::Group;
            cursor_ = 0;
            if (clock.elapsed())
                return false;
            break;
        case Step::Group:
            if (!groupElements(cache, plan, clock))
                return false;
            step_ = Step::Merge;
            if (clock.elapsed())
                return false;
            break;
        case Step::Merge:
            mergeGroups(request, cache, preparation, plan, stats, clock);
            step_ = Step::Choose;
            if (clock.elapsed())
                return false;
            break;
        case Step::Choose:
            chooseGroups(cache, plan);
            standInForNew(cache, plan);
            step_ = Step::Casters;
            cursor_ = 0;
            plan.haveCasters = false;
            plan.casterBounds = {};
            if (clock.elapsed())
                return false;
            break;
        case Step::Casters:
            if (!collectCasters(plan, clock))
                return false;
            step_ = Step::Done;
            break;
        case Step::Done:
            return true;
        }
    }
}

bool FramePlanner::walk(const FrameRequest& request, bool inParts, const SliceClock& clock, FramePlan& plan,
                        std::size_t& visited)
{
    DrawList& walked = plan.list;
    visited = 0;
    const scene::Node* root = rootOf(request);
    if (request.snapshot)
        return takeSnapshot(request, plan, visited);
    const bool goOn = (walking_ || walkReady_) && inParts && root == walkRoot_ &&
                      (request.moving || request.sceneVersion == walkVersion_);
    if (goOn && walkReady_)
        return true;
    const DrawView view = root ? viewOf(request) : DrawView{};
    // The last whole walk still holds for the same scene from wherever it is seen, once what
    // turns to the camera is placed again: walking a scene of a hundred thousand nodes again
    // would cost a slice of its own.
    if (inParts && holds(request, walked)) {
        if (!sameView(view, walkView_)) {
            walked.placeFor(view, root);
            walkView_ = view;
        }
        return true;
    }
    walkReady_ = false;
    takenSnapshot_.reset();
    if (!goOn) {
        walking_ = false;
        walk_.reset();
        walked.clear();
        walkRoot_ = root;
        walkVersion_ = request.sceneVersion;
        walkView_ = view;
        walkNodes_ = 0;
        if (root) {
            walk_.start(request.scene->rootNode(), view, walked);
            visited = 1;
        }
    }
    // A scene walked before is walked at once (its memory is warm); a model that came in is
    // walked in steps, as the memory of its list is first touched.
    const std::size_t atOnce = inParts ? std::max(SceneRenderer::kNodesPerWalkStep, lastWalkNodes_ + 256)
                                       : std::size_t(-1);
    std::size_t thisCall = visited;
    while (walk_.underway()) {
        const std::size_t step = walk_.step(thisCall < atOnce ? atOnce - thisCall : SceneRenderer::kNodesPerWalkStep,
                                            walked);
        thisCall += step;
        if (walk_.underway() && thisCall >= atOnce && clock.elapsed())
            break;
    }
    visited = thisCall;
    walkNodes_ += thisCall;
    const bool inSteps = walking_ || walk_.underway();
    walking_ = walk_.underway();
    if (walking_)
        return false;
    lastWalkNodes_ = walkNodes_;
    ++walks_;
    // A walk in steps that used up the call's time leaves the plan to the next call.
    walkReady_ = inSteps && clock.elapsed();
    return !walkReady_;
}

// A snapshot is the walk, done: its list is taken as it is (the render thread's copy, whose
// items that turn to the camera the requests place).
bool FramePlanner::takeSnapshot(const FrameRequest& request, FramePlan& plan, std::size_t& visited)
{
    const SceneSnapshot& s = *request.snapshot;
    walk_.reset();
    walking_ = walkReady_ = false;
    if (takenSnapshot_ != request.snapshot) {
        plan.list = s.list;
        visited = s.list.items.size();
        walkRoot_ = s.root;
        walkVersion_ = request.sceneVersion;
        takenSnapshot_ = request.snapshot;
        lastWalkNodes_ = walkNodes_ = visited;
        ++walks_;
    }
    applyPlacements(request, plan.list);
    if (drawsScene(request))
        walkView_ = viewOf(request);
    return true;
}

bool FramePlanner::holds(const FrameRequest& request, const DrawList& walked) const
{
    const scene::Node* root = rootOf(request);
    if (request.snapshot && takenSnapshot_ != request.snapshot)
        return false;
    // A walk whose plan has yet to start is not planned from; lights are not placed again.
    return walks_ > 0 && !walking_ && !walkReady_ && plannedWalk_ == walks_ && root &&
           root == walkRoot_ && request.sceneVersion != 0 &&
           request.sceneVersion == walkVersion_ && !walked.lightsSeenFromCamera;
}

bool FramePlanner::planHolds(const FrameRequest& request, const FramePlan& plan) const
{
    return step_ == Step::Done && !unsettled_ && holds(request, plan.list);
}

void FramePlanner::viewFrom(const FrameRequest& request, GpuCache& cache, FramePlan& plan)
{
    setView(request, cache, plan);
    if (!plan.drawScene)
        return;
    const DrawView view = viewOf(request);
    if (request.snapshot) {
        applyPlacements(request, plan.list);
        walkView_ = view;
    } else if (!sameView(view, walkView_)) {
        plan.list.placeFor(view, walkRoot_);
        walkView_ = view;
    }
    for (const auto& [i, node] : plan.list.seenFromCamera)
        if (i < plan.itemMeshes.size() && plan.itemMeshes[i])
            plan.placed[i] = plan.list.items[i].world * Mat4::translation(plan.itemMeshes[i]->origin);
}

void FramePlanner::collectLights(FramePlan& plan)
{
    plan.ambient = {};
    plan.directionals.clear();
    plan.shadowLight = nullptr;
    for (const LightItem& l : plan.list.lights) {
        const double k = l.light->intensity / 1000.0;
        const Vec3 colour{l.light->color.r * k, l.light->color.g * k, l.light->color.b * k};
        if (l.light->type == scene::Light::Type::Ambient) {
            plan.ambient += colour;
        } else if (int(plan.directionals.size()) < kMaxLights) {
            plan.directionals.push_back({&l, colour});
            if (l.light->castsShadow && !plan.shadowLight)
                plan.shadowLight = &l;
        }
    }
    // Lights that add up past full strength would burn every face turned to them to the same
    // white: scaled together below it, pale faces keep their shading and their ratios.
    Vec3 sum = plan.ambient;
    for (const Directional& d : plan.directionals)
        sum += d.colour;
    const double brightest = std::max({sum.x, sum.y, sum.z});
    if (brightest > 1.0) {
        const double k = kMaxLightSum / brightest;
        plan.ambient = plan.ambient * k;
        for (Directional& d : plan.directionals)
            d.colour = d.colour * k;
    }
}

// Meshes new to the cache. A frame that may leave items out takes new meshes and merges of any
// size off this thread and uploads what is ready in slices; one that may not prepares
// everything now.
bool FramePlanner::findFresh(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation,
                             FramePlan& plan, FrameStats& stats, const SliceClock& clock)
{
    const DrawList& list = plan.list;
    if (cursor_ == 0) {
        preparation.collect(request.complete);
        preparation.upload(request.complete ? std::size_t(-1) : SceneRenderer::kUploadBytesPerFrame, cache, stats);
    }
    const std::size_t from = cursor_;
    for (; cursor_ < list.items.size(); ++cursor_) {
        if (cursor_ > from && timeToPause(clock))
            return false;
        const DrawItem& item = list.items[cursor_];
        if (!cache.cachedMesh(item.geometry) && !preparation.inPreparation(item.geometry.get()) &&
            seen_.insert(item.geometry.get()).second) {
            fresh_.push_back(item.geometry);
            freshVertices_ += sourceVertexCount(*item.geometry);
        }
    }
    if (!fresh_.empty()) {
        if (request.complete || freshVertices_ < kBackgroundVertices) {
            BackgroundPreparation::uploadNow(fresh_, cache, stats);
        } else {
            // The largest first, over the whole model: the floor and the model's outline come up
            // before its small parts. The first of them at once, the rest on other threads.
            std::vector<std::pair<double, std::size_t>> bySize(fresh_.size());
            for (std::size_t k = 0; k < fresh_.size(); ++k) {
                const double size = fresh_[k]->hasBounds() ? scene::length(fresh_[k]->localBounds().size()) : 0;
                bySize[k] = {std::isfinite(size) ? -size : 0, k};
            }
            std::sort(bySize.begin(), bySize.end());
            std::vector<scene::GeometryPtr> now, later;
            std::size_t vertices = 0;
            for (const auto& [size, k] : bySize) {
                const std::size_t n = sourceVertexCount(*fresh_[k]);
                if (later.empty() && vertices + n <= kAtOnceVertices) {
                    vertices += n;
                    now.push_back(std::move(fresh_[k]));
                } else {
                    later.push_back(std::move(fresh_[k]));
                }
            }
            BackgroundPreparation::uploadNow(now, cache, stats);
            preparation.startPacking(std::move(later));
        }
    }
    fresh_.clear();
    seen_.clear();
    return true;
}

// The mesh of each item, and what casts shadows: surfaces that write depth, not turned to the
// camera. Markers drawn over the model (hover rings, measurement lines) cast none, so moving
// them does not draw the shadow map again.
bool FramePlanner::takeUpMeshes(GpuCache& cache, FramePlan& plan, const SliceClock& clock)
{
    const DrawList& list = plan.list;
    if (cursor_ == 0) {
        // Filled item by item: the memory of a list grown past the last one is first touched
        // over several calls.
        plan.itemMeshes.clear();
        plan.waiting.clear();
        plan.placed.clear();
        plan.casts.clear();
        plan.itemMeshes.reserve(list.items.size());
        plan.waiting.reserve(list.items.size());
        plan.placed.reserve(list.items.size());
        plan.casts.reserve(list.items.size());
    }
    const std::size_t from = cursor_;
    for (; cursor_ < list.items.size(); ++cursor_) {
        if (cursor_ > from && timeToPause(clock))
            return false;
        const DrawItem& item = list.items[cursor_];
        const MeshEntry* m = cache.cachedMesh(item.geometry);
        plan.itemMeshes.push_back(m);
        plan.waiting.push_back(m ? 0 : 1);
        plan.placed.push_back(m ? item.world * Mat4::translation(m->origin) : Mat4());
        char casts = 0;
        if (m && !item.billboarded)
            for (const PackedElement& e : m->elements)
                if (!e.lines && materialOf(item, e).writesToDepthBuffer && !invisible(materialOf(item, e), item.opacity))
                    casts = 1;
        plan.casts.push_back(casts);
    }
    return true;
}

// Settled, opaque, untextured surfaces that look the same are drawn merged: a few draw calls
// for a whole model instead of one per element, which is what a software rasteriser needs.
// A node that moved in the last frames stays on its own until it settles.
void FramePlanner::startGrouping(FramePlan& plan)
{
    const DrawList& list = plan.list;
    plan.elementBase.assign(list.items.size() + 1, 0);
    for (size_t i = 0; i < list.items.size(); ++i)
        plan.elementBase[i + 1] =
            plan.elementBase[i] + (plan.itemMeshes[i] ? plan.itemMeshes[i]->elements.size() : 0);
    plan.merged.assign(plan.elementBase.back(), 0);
    // Groups of the last frame are emptied, keeping their memory; those it left empty go.
    for (auto it = frameGroups_.begin(); it != frameGroups_.end();) {
        if (it->second.memberCount == 0) {
            it = frameGroups_.erase(it);
        } else {
            it->second.clear();
            ++it;
        }
    }
    openParts_.clear();
    unsettled_ = false;
    tracks_.reserve(list.items.size());
}

bool FramePlanner::groupElements(GpuCache& cache, FramePlan& plan, const SliceClock& clock)
{
    const DrawList& list = plan.list;
    const std::uint64_t frame = cache.frame();
    const std::size_t from = cursor_;
    for (; cursor_ < list.items.size(); ++cursor_) {
        if (cursor_ > from && timeToPause(clock))
            return false;
        const size_t i = cursor_;
        const DrawItem& item = list.items[i];
        const MeshEntry* m = plan.itemMeshes[i];
        if (!m)
            continue;
        const std::size_t placement = placementHash(std::size_t(m->serial), plan.placed[i]);
        NodeTrack& t = tracks_[item.node];
        if (t.seen != 0 && t.placement != placement)
            t.changed = frame;
        t.placement = placement;
        t.seen = frame;
        const bool settled = t.changed == 0 || t.changed + 2 < frame;
        unsettled_ = unsettled_ || !settled;
        if (!settled || item.billboarded || item.opacity < 0.999 || !m->cpu || m->elements.empty())
            continue;
        const scene::Box world = placedBounds(plan.placed[i], m->bounds);
        if (!scene::isFinite(world.min) || !scene::isFinite(world.max))
            continue;
        for (size_t k = 0; k < m->elements.size(); ++k) {
            const PackedElement& e = m->elements[k];
            const scene::Material& mat = materialOf(item, e);
            if (!mergeable(mat))
                continue;
            // A look that a whole large model shares is cut into parts, in the scene's order:
            // each merges on a thread of its own and its buffers go up within one frame.
            const std::size_t look = lookKey(mat, item.renderingOrder, e.lines);
            OpenPart& open = openParts_[look];
            if (open.indices > 0 && open.indices + size_t(e.indexCount) > kPartIndices) {
                ++open.part;
                open.indices = 0;
            }
            open.indices += size_t(e.indexCount);
            std::size_t key = look;
            mixKey(key, open.part);
            FrameGroup& fg = frameGroups_[key];
            if (!fg.looked) {
                // A copy: the plan may outlive the material.
                fg.look = mat;
                fg.looked = true;
            }
            fg.renderingOrder = item.renderingOrder;
            fg.elementOfMesh.push_back(int(k));
            fg.elements.push_back(plan.elementBase[i] + k);
            fg.items.push_back(i);
            std::size_t member = placement;
            mixKey(member, k);
            fg.keys.push_back(member);
            fg.indices += size_t(e.indexCount);
            mixKey(fg.signature, placement);
            mixKey(fg.signature, k);
        }
    }
    return true;
}

// Groups to merge again: the merging only reads the packed meshes, each on a thread.
// In a frame that may leave them out, large ones merge in the background, and none
// merges before every mesh is up (a model half up would be merged again for each page);
// meanwhile they draw their former buffers, if they have any.
void FramePlanner::mergeGroups(const FrameRequest& request, GpuCache& cache, BackgroundPreparation& preparation,
                               FramePlan& plan, FrameStats& stats, const SliceClock& clock)
{
    const bool meshesWaiting = std::find(plan.waiting.begin(), plan.waiting.end(), 1) != plan.waiting.end();
    // While any group merges in the background, so do the small ones: a group merged at once
    // would be shown before the others, and the groups merged before could no longer stand in
    // for theirs (see chooseGroups).
    std::vector<std::pair<std::size_t, FrameGroup*>> toMerge;
    bool background = false;
    for (auto& [key, fg] : frameGroups_) {
        fg.memberCount = fg.elements.size();
        if (fg.memberCount < 2)
            continue;
        const GroupEntry* ge = cache.group(key);
        if (ge && ge->id.signature == fg.signature)
            continue;
        if (preparation.mergePending(key) || cache.isStaged(key)) {
            background = true;
            continue;
        }
        toMerge.push_back({key, &fg});
        background = background || fg.indices >= kBackgroundMergeIndices;
    }
    if (meshesWaiting && !request.complete)
        return;  // a model half up would be merged again for each page
    std::vector<std::pair<std::size_t, FrameGroup*>> stale;
    std::size_t started = 0, later = 0;
    for (const auto& [key, fg] : toMerge) {
        if (request.complete || !background) {
            stale.push_back({key, fg});
        } else if (started == 0 || (started < kMergeMembersPerFrame && !clock.elapsed())) {
            // The copies handed to the threads are made over several frames: the frame after
            // these are up starts the next ones.
            started += fg->elements.size();
            std::vector<std::shared_ptr<const PackedMesh>> keep;
            std::vector<MergeMember> members = membersOf(*fg, plan, &keep);
            preparation.startMerging(key, identityOf(*fg), std::move(members), std::move(keep));
        } else {
            later += fg->elements.size();
        }
    }
    preparation.expectMerging(later);
    std::vector<std::future<MergedMesh>> merging;
    for (size_t k = 1; k < stale.size(); ++k)
        merging.push_back(std::async(std::launch::async | std::launch::deferred, [this, &plan, fg = stale[k].second] {
            return mergeMembers(membersOf(*fg, plan, nullptr), kChunkIndices);
        }));
    for (size_t k = 0; k < stale.size(); ++k) {
        MergedMesh mm = k == 0 ? mergeMembers(membersOf(*stale[k].second, plan, nullptr), kChunkIndices)
                               : merging[k - 1].get();
        cache.uploadGroup(stale[k].first, identityOf(*stale[k].second), std::move(mm));
        ++stats.groupsBuilt;
    }
}

std::vector<MergeMember> FramePlanner::membersOf(const FrameGroup& fg, const FramePlan& plan,
                                                 std::vector<std::shared_ptr<const PackedMesh>>* keep) const
{
    std::vector<MergeMember> members;
    members.reserve(fg.items.size());
    if (keep)
        keep->reserve(fg.items.size());
    for (size_t k = 0; k < fg.items.size(); ++k) {
        const size_t i = fg.items[k];
        const MeshEntry& m = *plan.itemMeshes[i];
        members.push_back({m.cpu.get(), fg.elementOfMesh[k], plan.placed[i], placedBounds(plan.placed[i], m.bounds)});
        if (keep)
            keep->push_back(m.cpu);
    }
    return members;
}

// The merged groups the frame draws: those merged for its groups as they are, and while others
// are merged again (a recoloured model changes the looks of thousands of elements), the groups
// merged before that stand for their members as they were, so that the frame keeps drawing a
// few merged buffers rather than thousands of elements on their own.
void FramePlanner::chooseGroups(GpuCache& cache, FramePlan& plan)
{
    const std::uint64_t frame = cache.frame();
    plan.drawnGroups.clear();
    plan.casterKey = 0;
    std::unordered_set<const GroupEntry*> used;
    auto draw = [&](GroupEntry& ge) {
        ge.lastUsed = frame;
        used.insert(&ge);
        plan.drawnGroups.push_back({&ge, &ge.id.look, ge.id.renderingOrder, Mat4::translation(ge.origin)});
        plan.casterKey += ge.id.membersSum;
    };
    std::vector<std::pair<std::size_t, FrameGroup*>> unready;
    for (auto& [key, fg] : frameGroups_) {
        if (fg.memberCount == 0)
            continue;
        GroupEntry* ge = fg.memberCount >= 2 ? cache.group(key) : nullptr;
        if (ge && ge->id.signature == fg.signature) {
            for (size_t e : fg.elements)
                plan.merged[e] = 1;
            draw(*ge);
        } else {
            unready.push_back({key, &fg});
        }
    }

    // Groups of the cache that this frame does not draw as they are: the former ones of groups
    // merged again, or of elements gone. A model that just came in has none.
    bool formers = false;
    if (!unready.empty())
        cache.forEachGroup([&](GroupEntry& ge) { formers = formers || !used.contains(&ge); });
    if (!unready.empty() && !formers) {
        // Nothing older to show: few enough members are drawn on their own meanwhile, the rest
        // waits for its group.
        std::size_t separate = 0;
        for (const auto& [key, fg] : unready) {
            if (fg->memberCount < 2)
                continue;
            if (separate + fg->elements.size() <= kSeparateMembers) {
                separate += fg->elements.size();
                continue;
            }
            for (size_t k = 0; k < fg->elements.size(); ++k) {
                plan.merged[fg->elements[k]] = 1;
                plan.waiting[fg->items[k]] = 1;
            }
        }
    } else if (!unready.empty()) {
        // A former group stands in only for all of its members at once, each still in the scene
        // where it was and not drawn otherwise.
        std::unordered_map<std::size_t, size_t> uncovered;  // member key -> flat element
        for (const auto& [key, fg] : unready)
            for (size_t k = 0; k < fg->keys.size(); ++k)
                uncovered.emplace(fg->keys[k], fg->elements[k]);
        std::unordered_set<std::size_t> covered;
        cache.forEachGroup([&](GroupEntry& ge) {
            if (used.contains(&ge) || ge.id.members.empty())
                return;
            for (std::size_t m : ge.id.members)
                if (!uncovered.contains(m))
                    return;
            for (std::size_t m : ge.id.members) {
                plan.merged[uncovered[m]] = 1;
                uncovered.erase(m);
                covered.insert(m);
            }
            draw(ge);
        });
        // Members of the groups drawn as they are, asked for only when a group's former
        // buffers could stand in for it.
        std::unordered_set<std::size_t> ready;
        bool readyKnown = false;
        auto formerOnlyOwn = [&](const GroupEntry& former, const FrameGroup& fg, const auto& covered,
                                 const auto& uncovered) {
            if (!readyKnown) {
                std::unordered_set<const FrameGroup*> notReady;
                for (const auto& u : unready)
                    notReady.insert(u.second);
                for (auto& [key, g] : frameGroups_)
                    if (g.memberCount >= 2 && !notReady.contains(&g))
                        ready.insert(g.keys.begin(), g.keys.end());
                readyKnown = true;
            }
            const std::unordered_set<std::size_t> own(fg.keys.begin(), fg.keys.end());
            return std::all_of(former.id.members.begin(), former.id.members.end(), [&](std::size_t m) {
                return !covered.contains(m) && !ready.contains(m) && (!uncovered.contains(m) || own.contains(m));
            });
        };
        std::size_t separate = 0;
        for (const auto& [key, fg] : unready) {
            if (fg->memberCount < 2)
                continue;  // nothing to gain: drawn on their own
            std::vector<size_t> left;  // indices into the group's members
            for (size_t k = 0; k < fg->keys.size(); ++k)
                if (uncovered.contains(fg->keys[k]))
                    left.push_back(k);
            if (left.empty())
                continue;
            // The group's former buffers, as they were, when none of their members is drawn
            // otherwise (an element hidden meanwhile shows until the merge, one added waits).
            GroupEntry* former = cache.group(key);
            if (former && !used.contains(former) && formerOnlyOwn(*former, *fg, covered, uncovered)) {
                for (size_t k : left)
                    plan.merged[fg->elements[k]] = 1;
                draw(*former);
                continue;
            }
            if (separate + left.size() <= kSeparateMembers) {
                separate += left.size();
                continue;  // few enough to draw on their own meanwhile
            }
            // Too many to draw on their own and nothing older to show.
            for (size_t k : left) {
                plan.merged[fg->elements[k]] = 1;
                plan.waiting[fg->items[k]] = 1;
            }
        }
    }
    cache.dropUnusedRetired();
}

void FramePlanner::standInForNew(GpuCache& cache, FramePlan& plan)
{
    plan.boxesForNew = false;
    if (!drawn_)
        return;
    const std::vector<const scene::Node*>& drawn = *drawn_;
    const auto isNew = [&](std::size_t i) {
        return !plan.waiting[i] && !std::binary_search(drawn.begin(), drawn.end(), plan.list.items[i].node);
    };
    std::size_t fresh = 0;
    for (std::size_t i = 0; i < plan.list.items.size() && fresh < kNewItemsAsBoxes; ++i)
        fresh += isNew(i) ? 1 : 0;
    if (fresh < kNewItemsAsBoxes)
        return;
    plan.boxesForNew = true;
    std::vector<std::size_t> boxed;
    // Groups drawn as they are that hold new items only; a group that holds an item drawn before
    // stays, new ones and all.
    std::unordered_set<const GroupEntry*> left;
    for (auto& [key, fg] : frameGroups_) {
        if (fg.memberCount < 2 || !std::all_of(fg.items.begin(), fg.items.end(), isNew))
            continue;
        const GroupEntry* ge = cache.group(key);
        if (!ge || ge->id.signature != fg.signature)
            continue;
        left.insert(ge);
        boxed.insert(boxed.end(), fg.items.begin(), fg.items.end());
    }
    std::erase_if(plan.drawnGroups, [&](const DrawnGroup& g) { return left.contains(g.entry); });
    // Items drawn on their own.
    for (std::size_t i = 0; i < plan.list.items.size(); ++i) {
        if (!isNew(i))
            continue;
        bool separate = false;
        for (std::size_t e = plan.elementBase[i]; e < plan.elementBase[i + 1]; ++e)
            if (!plan.merged[e]) {
                plan.merged[e] = 1;
                separate = true;
            }
        if (separate)
            boxed.push_back(i);
    }
    for (std::size_t i : boxed)
        plan.waiting[i] = 1;
    for (const GroupEntry* ge : left)
        plan.casterKey -= ge->id.membersSum;
}

// What is left out of this frame casts nothing yet: the shadow map is drawn once it is in.
// Meanwhile a box stands in for it.
bool FramePlanner::collectCasters(FramePlan& plan, const SliceClock& clock)
{
    if (cursor_ == 0) {
        plan.proxies.clear();
        plan.proxiedItems = 0;
        seeThroughProxies_.clear();
        haveProxyOrigin_ = false;
    }
    const std::size_t from = cursor_;
    for (; cursor_ < plan.list.items.size(); ++cursor_) {
        if (cursor_ > from && timeToPause(clock))
            return false;
        const size_t i = cursor_;
        if (plan.waiting[i]) {
            plan.casts[i] = 0;
            addProxy(plan, i);
        }
        if (!plan.casts[i])
            continue;
        const MeshEntry* m = plan.itemMeshes[i];
        // Each element the shadow map holds counts once, merged (in its group's members) or on
        // its own: an element recoloured out of its group leaves the shadows as they are.
        const DrawItem& item = plan.list.items[i];
        const std::size_t placement = placementHash(std::size_t(m->serial), plan.placed[i]);
        for (size_t k = 0; k < m->elements.size(); ++k) {
            const PackedElement& e = m->elements[k];
            if (e.lines || plan.merged[plan.elementBase[i] + k] || !materialOf(item, e).writesToDepthBuffer)
                continue;
            std::size_t member = placement;
            mixKey(member, k);
            plan.casterKey += member;
        }
        for (const Vec3& c : corners(m->bounds)) {
            const Vec3 w = plan.placed[i].transformPoint(c);
            if (!scene::isFinite(w))
                continue;
            if (!plan.haveCasters) {
                plan.casterBounds = {w, w};
                plan.haveCasters = true;
            }
            plan.casterBounds.min = {std::min(plan.casterBounds.min.x, w.x), std::min(plan.casterBounds.min.y, w.y),
                                     std::min(plan.casterBounds.min.z, w.z)};
            plan.casterBounds.max = {std::max(plan.casterBounds.max.x, w.x), std::max(plan.casterBounds.max.y, w.y),
                                     std::max(plan.casterBounds.max.z, w.z)};
        }
    }
    joinProxyBoxes(plan.proxies, kMostProxyBoxes);
    joinProxyBoxes(seeThroughProxies_, kMostProxyBoxes);
    plan.opaqueProxies = plan.proxies.size();
    plan.proxies.insert(plan.proxies.end(), seeThroughProxies_.begin(), seeThroughProxies_.end());
    seeThroughProxies_.clear();
    static std::atomic<std::uint64_t> serials{0};
    plan.proxySerial = ++serials;
    return true;
}

void FramePlanner::addProxy(FramePlan& plan, std::size_t i)
{
    const DrawItem& item = plan.list.items[i];
    // Overlays and what turns to the camera are small and come at once; only the model waits.
    if (item.renderingOrder != 0 || item.billboarded || !item.geometry || !item.geometry->hasBounds())
        return;
    const scene::Box box = placedBounds(item.world, item.geometry->localBounds());
    if (!scene::isFinite(box.min) || !scene::isFinite(box.max))
        return;
    if (!haveProxyOrigin_) {
        plan.proxyOrigin = box.center();
        haveProxyOrigin_ = true;
    }
    const scene::Material& look = materialOf(item, PackedElement{});
    if (invisible(look, item.opacity))
        return;
    const scene::Color c = look.diffuse.color() ? *look.diffuse.color() : scene::Color{0.7, 0.7, 0.7, 1};
    const double alpha = std::clamp(c.a * look.transparency * item.opacity, 0.0, 1.0);
    const Vec3 lo = box.min - plan.proxyOrigin, hi = box.max - plan.proxyOrigin;
    const ProxyBox proxy{{float(lo.x), float(lo.y), float(lo.z)},
                         {float(hi.x), float(hi.y), float(hi.z)},
                         {float(c.r), float(c.g), float(c.b), float(alpha)}};
    (alpha < 0.999 ? seeThroughProxies_ : plan.proxies).push_back(proxy);
    ++plan.proxiedItems;
}

void FramePlanner::sweep(std::uint64_t frame)
{
    for (auto it = tracks_.begin(); it != tracks_.end();)
        it = it->second.seen + 60 < frame ? tracks_.erase(it) : std::next(it);
}

}  // namespace render
