/*
 * Hit-test index of one node's subtree, kept in the node's hitIndex_ slot. A preorder walk records
 * every node with its fingerprint and childrenVersion_ (the entries matches() compares to tell the
 * index is stale), the triangle-bearing nodes as items boxed in the owner's space, and billboards
 * and nested indexed subtrees with their inverse transforms; buildTree puts a box hierarchy over
 * the items. rebuild makes it at once when closestHit finds it stale; prepareSome makes it in
 * budgeted steps, builds the hierarchy on the background queue and installs it on the main queue
 * unless a generation bump shows a rebuild came first.
 */
#include "scene/SubtreeIndex.h"

#include "platform/Queues.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace scene {

// Gives this file the node's hitIndex_ slot and its childrenVersion_ counter, which each change to
// the child list bumps.
struct NodeInternals {
    static std::shared_ptr<void>& hitIndex(const Node& n) { return n.hitIndex_; }
    static std::uint64_t childrenVersion(const Node& n) { return n.childrenVersion_; }
};

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Slab test: returns where the ray enters the box, clipped to [tMin, tMax], or kInf on a miss. Box
// [0, 1]^3, origin {-1, 0.5, 0.5}, direction {1, 0, 0}, tMin 0: x gives [1, 2], y and z with their
// huge reciprocals bind nothing, so 1 comes back.
double slab(const Box& box, const Vec3& o, const Vec3& inv, double tMin, double tMax)
{
    const double lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    const double oo[3] = {o.x, o.y, o.z}, ii[3] = {inv.x, inv.y, inv.z};
    for (int a = 0; a < 3; ++a) {
        double t0 = (lo[a] - oo[a]) * ii[a], t1 = (hi[a] - oo[a]) * ii[a];
        if (t0 > t1)
            std::swap(t0, t1);
        tMin = t0 > tMin ? t0 : tMin;
        tMax = t1 < tMax ? t1 : tMax;
        if (tMin > tMax)
            return kInf;
    }
    return tMin;
}

Vec3 reciprocal(const Vec3& d)
{
    // Near-zero components become ±1e-300 with their sign kept, so the reciprocal stays finite and
    // slab() never multiplies zero by infinity when the origin lies on a box face.
    auto r = [](double v) { return 1.0 / (std::abs(v) < 1e-300 ? std::copysign(1e-300, v) : v); };
    return {r(d.x), r(d.y), r(d.z)};
}

// Determinant of the 3x3 linear part: zero means the transform cannot be inverted, negative that
// it mirrors.
double determinant3(const Mat4& m)
{
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[2][1] * m.m[1][2]) -
           m.m[1][0] * (m.m[0][1] * m.m[2][2] - m.m[2][1] * m.m[0][2]) +
           m.m[2][0] * (m.m[0][1] * m.m[1][2] - m.m[1][1] * m.m[0][2]);
}

bool hasTriangles(const Geometry& g)
{
    for (const auto& e : g.elements())
        if (e.primitive == GeometryElement::Primitive::Triangles && e.indices.size() >= 3)
            return true;
    return false;
}

Box unite(const Box& a, const Box& b)
{
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

}  // namespace

SubtreeIndex& SubtreeIndex::of(const Node& owner)
{
    // Made under a process-wide lock once per node; afterwards the node keeps it.
    static std::mutex creation;
    std::lock_guard lock(creation);
    auto& slot = NodeInternals::hitIndex(owner);
    if (!slot)
        slot = std::make_shared<SubtreeIndex>();
    return *static_cast<SubtreeIndex*>(slot.get());
}

bool SubtreeIndex::matches(const Node& owner) const
{
    if (!built_ || entries_.empty() || entries_[0].node != &owner)
        return false;
    // Preorder: a node is only read after its parent's child list was found unchanged (compared
    // exactly), so it is alive. Every field read lies in the node's first two cache lines.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) {
            // Bound by memory latency: fetch the nodes further on now.
            const Node* ahead = entries_[i + 8].node;
            __builtin_prefetch(&ahead->geometry);
            __builtin_prefetch(&ahead->orientation);
        }
        const Entry& e = entries_[i];
        // The owner's own fingerprint is not compared (i > 0): items are stored in its space, so
        // moving the owner leaves them right.
        if (NodeInternals::childrenVersion(*e.node) != e.childrenVersion ||
            (i > 0 && fingerprint(*e.node) != e.fingerprint))
            return false;
    }
    return true;
}

std::uint64_t SubtreeIndex::fingerprint(const Node& node)
{
    // A sum of the fields' bits times distinct odd constants: a change in any one field always
    // changes it, and changes in several cancel out only by a 2^-64 chance.
    auto bits = [](double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        return u;
    };
    // Geometry is taken by address: swapping the geometry object changes the fingerprint, editing
    // it in place does not. Opacity, name and rendering order are left out, so changing them keeps
    // the index.
    std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(node.geometry.get())) * 0xC2B2AE3D27D4EB4Full;
    // The flags term runs from 8 to 15, one bit per flag, so hiding or showing a node makes the
    // index stale.
    h += std::uint64_t(8 + (node.hidden ? 1 : 0) + (node.billboard ? 2 : 0) + (node.fixedScreenSize ? 4 : 0)) *
         0x165667B19E3779F9ull;
    h += bits(node.position.x) * 0xD6E8FEB86659FD93ull + bits(node.position.y) * 0xA0761D6478BD642Full +
         bits(node.position.z) * 0xE7037ED1A0B428DBull;
    h += bits(node.scale.x) * 0x8EBC6AF09C88C6E3ull + bits(node.scale.y) * 0x589965CC75374CC3ull +
         bits(node.scale.z) * 0x1D8E4E27C47D124Full;
    h += bits(node.orientation.x) * 0xFF51AFD7ED558CCDull + bits(node.orientation.y) * 0xC4CEB9FE1A85EC53ull +
         bits(node.orientation.z) * 0x94D049BB133111EBull + bits(node.orientation.w) * 0xBF58476D1CE4E5B9ull;
    return h;
}

// The walk of the subtree in preorder, over one call or several: the nodes whose children it
// goes through are held until then, with the next child to visit (a model's node has a hundred
// thousand of them).
struct SubtreeIndex::Walk {
    struct Open {
        NodePtr keep;  // none for the owner, which its caller holds
        const Node* node;
        Mat4 toOwner;
        std::size_t next = 0;
    };
    std::vector<Open> stack;
    std::vector<Entry> entries;
    std::vector<Item> items;
    std::vector<Nested> nested, billboards;
    std::vector<NodePtr> nestedNodes;

    explicit Walk(const Node& owner)
    {
        // A model's elements are its node's children: its lists never grow by copying megabytes
        // within one step of a walk in steps.
        entries.reserve(owner.children().size() + 1);
        items.reserve(owner.children().size());
        entries.push_back({&owner, 0, NodeInternals::childrenVersion(owner)});
        // The owner's entry has fingerprint 0 and the identity as its transform to the owner's
        // space.
        stack.push_back({nullptr, &owner, Mat4::identity()});
    }

    // Visits at most `budget` more nodes, counting them off; true once the walk is over.
    bool step(std::size_t& budget)
    {
        // Each child taken counts one against the budget, whether or not it is entered; a node
        // stays open across calls with its next index, so a hundred-thousand-child list resumes
        // where it stopped.
        while (!stack.empty() && budget > 0) {
            Open& open = stack.back();
            if (open.next >= open.node->children().size()) {
                stack.pop_back();
                continue;
            }
            NodePtr child = open.node->children()[open.next++];
            const Mat4 toOwner = open.toOwner * child->localTransform();
            --budget;
            if (visit(child, toOwner)) {
                const Node* node = child.get();
                stack.push_back({std::move(child), node, toOwner});
            }
        }
        return stack.empty();
    }

    // Notes a descendant; true when its children are to be visited.
    bool visit(const NodePtr& keep, const Mat4& toOwner)
    {
        const Node& node = *keep;
        // Every node gets an entry, hidden ones too, so showing one later changes its fingerprint.
        entries.push_back({&node, fingerprint(node), NodeInternals::childrenVersion(node)});
        // Hidden and fixed-screen-size subtrees are not entered and get no items.
        if (node.hidden || node.fixedScreenSize)
            return false;
        const double det = determinant3(toOwner);
        const bool invertible = det != 0 && std::isfinite(det);
        // Billboards are kept for the caller's BillboardSearch with their inverse transform, not
        // entered.
        if (node.billboard) {
            if (invertible)
                billboards.push_back({&node, toOwner.inverse(), det < 0});
            return false;
        }
        // A non-invertible transform gives no item, since the ray could not be carried into the
        // node's space.
        if (invertible && node.geometry && node.geometry->hasBounds() && hasTriangles(*node.geometry)) {
            const Box local = node.geometry->localBounds();
            Box box{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
            // The eight corners of the local box, bit 0 choosing x, bit 1 y and bit 2 z, carried
            // into the owner's space; their bounds make the item's box.
            for (int i = 0; i < 8; ++i) {
                const Vec3 c = toOwner.transformPoint({i & 1 ? local.max.x : local.min.x,
                                                       i & 2 ? local.max.y : local.min.y,
                                                       i & 4 ? local.max.z : local.min.z});
                box = unite(box, {c, c});
            }
            if (isFinite(box.min) && isFinite(box.max))
                items.push_back({box, &node, toOwner.inverse(), det < 0});
        }
        // A node that wants its own index is a nested entry: its own geometry is an item here, its
        // children belong to its index, and prepareSome hands its NodePtr back for preparing.
        if (wanted(node)) {
            if (invertible) {
                nested.push_back({&node, toOwner.inverse(), det < 0});
                nestedNodes.push_back(keep);
            }
            return false;
        }
        return !node.children().empty();
    }
};

namespace {

// Box hierarchy over the items: median splits along the widest axis of the centres. Reads their
// boxes only (it may run on any thread) and reorders them.
template <class Item, class TreeNode>
std::vector<TreeNode> buildTree(std::vector<Item>& items)
{
    std::vector<TreeNode> tree;
    if (items.empty())
        return tree;
    struct Task {
        int node, begin, end;
    };
    tree.push_back({});
    std::vector<Task> tasks{{0, 0, int(items.size())}};
    while (!tasks.empty()) {
        const Task t = tasks.back();
        tasks.pop_back();
        Box box = items[size_t(t.begin)].box;
        Box centres{box.center(), box.center()};
        for (int i = t.begin + 1; i < t.end; ++i) {
            box = unite(box, items[size_t(i)].box);
            const Vec3 c = items[size_t(i)].box.center();
            centres = unite(centres, {c, c});
        }
        tree[size_t(t.node)].box = box;
        // Up to two items make a leaf (first = item index, count > 0); an inner node has count 0
        // and its children at first and first + 1. Five items: [0, 2) is a leaf, [2, 5) splits
        // into [2, 3) and [3, 5).
        if (t.end - t.begin <= 2) {
            tree[size_t(t.node)].first = t.begin;
            tree[size_t(t.node)].count = t.end - t.begin;
            continue;
        }
        const Vec3 ext = centres.size();
        const int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
        const int mid = t.begin + (t.end - t.begin) / 2;
        std::nth_element(items.begin() + t.begin, items.begin() + mid, items.begin() + t.end,
                         [axis](const Item& a, const Item& b) {
                             const Vec3 ca = a.box.center(), cb = b.box.center();
                             return axis == 0 ? ca.x < cb.x : axis == 1 ? ca.y < cb.y : ca.z < cb.z;
                         });
        // tree is indexed, not referenced, since push_back may move it.
        const int left = int(tree.size());
        tree.push_back({});
        tree.push_back({});
        tree[size_t(t.node)].first = left;
        tree[size_t(t.node)].count = 0;
        // The left task is pushed last so it is split next.
        tasks.push_back({left + 1, mid, t.end});
        tasks.push_back({left, t.begin, mid});
    }
    return tree;
}

}  // namespace

// An index made elsewhere, to be put in place.
struct SubtreeIndex::Built {
    // generation_ when the walk ended; install() drops the result if it changed meanwhile.
    std::uint64_t generation = 0;
    std::vector<Entry> entries;
    std::vector<Item> items;
    std::vector<Nested> nested, billboards;
    std::vector<TreeNode> tree;
};

SubtreeIndex::SubtreeIndex() = default;
SubtreeIndex::~SubtreeIndex() = default;

void SubtreeIndex::rebuild(const Node& owner)
{
    Walk walk(owner);
    std::size_t all = std::size_t(-1);
    walk.step(all);
    entries_ = std::move(walk.entries);
    items_ = std::move(walk.items);
    nested_ = std::move(walk.nested);
    billboards_ = std::move(walk.billboards);
    tree_ = buildTree<Item, TreeNode>(items_);
    built_ = true;
    // What a preparation had under way is of an older state.
    preparing_.reset();
    // Bumping the generation makes install() drop any build still in flight.
    ++generation_;
}

bool SubtreeIndex::ready(const Node& owner)
{
    SubtreeIndex& index = of(owner);
    std::lock_guard lock(index.mutex_);
    return index.built_ && index.matches(owner);
}

// Returns false when the budget ran out mid-walk, leaving the walk in preparing_ for the next
// call; true when the index matches, a build is in flight, or the walk just ended and went to the
// background queue. nodes is counted down only by walking.
bool SubtreeIndex::prepareSome(const NodePtr& owner, std::size_t& nodes, std::vector<NodePtr>& nested)
{
    std::lock_guard lock(mutex_);
    if (building_ || (!preparing_ && built_ && matches(*owner)))
        return true;
    if (!preparing_)
        preparing_ = std::make_unique<Walk>(*owner);
    if (!preparing_->step(nodes))
        return false;
    std::unique_ptr<Walk> walk = std::move(preparing_);
    // The nested subtrees go back to the caller, which prepares their own indexes.
    nested = std::move(walk->nestedNodes);
    auto built = std::make_shared<Built>();
    built->generation = generation_;
    built->entries = std::move(walk->entries);
    built->items = std::move(walk->items);
    built->nested = std::move(walk->nested);
    built->billboards = std::move(walk->billboards);
    building_ = true;
    // The index lives with its node: what comes back finds it, or finds it gone.
    std::weak_ptr<SubtreeIndex> self =
        std::static_pointer_cast<SubtreeIndex>(NodeInternals::hitIndex(*owner));
    // The hierarchy is built off this thread from the moved items; only the installed result
    // touches the index, under its mutex, on the main queue.
    platform::BackgroundQueue::post([built, self] {
        built->tree = buildTree<Item, TreeNode>(built->items);
        platform::MainQueue::post([built, self] {
            if (const std::shared_ptr<SubtreeIndex> index = self.lock())
                index->install(std::move(*built));
        });
    });
    return true;
}

void SubtreeIndex::install(Built&& built)
{
    std::lock_guard lock(mutex_);
    // building_ is cleared even for a dropped result, so preparation may start over.
    building_ = false;
    if (built.generation != generation_)
        return;  // rebuilt meanwhile, for a hit test that could not wait
    entries_ = std::move(built.entries);
    items_ = std::move(built.items);
    nested_ = std::move(built.nested);
    billboards_ = std::move(built.billboards);
    tree_ = std::move(built.tree);
    built_ = true;
    ++generation_;
}

std::optional<SubtreeIndex::Result> SubtreeIndex::closestHit(const Node& owner, const Vec3& origin,
                                                             const Vec3& direction, bool cullBackFaces,
                                                             bool mirrored, double tMin, double tMax,
                                                             const BillboardSearch& billboards)
{
    std::lock_guard lock(mutex_);
    // A stale index is rebuilt here while the caller waits.
    if (!matches(owner))
        rebuild(owner);
    const Vec3 inv = reciprocal(direction);
    double best = tMax;
    std::optional<Result> result;
    // Each billboard gets the ray in its own space; mirrored is flipped when its transform
    // mirrors.
    if (billboards)
        for (const Nested& b : billboards_)
            billboards(*b.node, b.toLocal.transformPoint(origin), b.toLocal.transformDirection(direction),
                       mirrored != b.mirrored);
    // Nested indexes go first, each searched recursively with best as its far limit, so their hits
    // narrow the box search below. The direction is carried without renormalising, so t names the
    // same point in every space.
    for (const Nested& n : nested_) {
        const Vec3 o = n.toLocal.transformPoint(origin);
        const Vec3 d = n.toLocal.transformDirection(direction);
        auto hit = of(*n.node).closestHit(*n.node, o, d, cullBackFaces, mirrored != n.mirrored, tMin, best,
                                          billboards);
        if (hit && hit->t < best) {
            best = hit->t;
            result = hit;
        }
    }
    std::vector<int> stack;
    stack.reserve(64);
    if (!tree_.empty() && slab(tree_[0].box, origin, inv, tMin, best) != kInf)
        stack.push_back(0);
    while (!stack.empty()) {
        const TreeNode& tn = tree_[size_t(stack.back())];
        stack.pop_back();
        if (tn.count > 0) {
            for (int i = tn.first; i < tn.first + tn.count; ++i) {
                const Item& item = items_[size_t(i)];
                if (slab(item.box, origin, inv, tMin, best) == kInf)
                    continue;
                const Vec3 o = item.toLocal.transformPoint(origin);
                const Vec3 d = item.toLocal.transformDirection(direction);
                Bvh::Query q;
                q.cullBackFaces = cullBackFaces;
                q.mirrored = mirrored != item.mirrored;
                q.tMin = tMin;
                q.tMax = best;
                if (auto hit = item.node->geometry->bvh().closestHit(o, d, q); hit && hit->t < best) {
                    best = hit->t;
                    result = Result{hit->t, item.node, o, d, *hit};
                }
            }
            continue;
        }
        const int l = tn.first, r = tn.first + 1;
        const double tl = slab(tree_[size_t(l)].box, origin, inv, tMin, best);
        const double tr = slab(tree_[size_t(r)].box, origin, inv, tMin, best);
        // Both children hit: the nearer is pushed last and popped first, so a close hit prunes the
        // far one.
        if (tl != kInf && tr != kInf) {
            stack.push_back(tl < tr ? r : l);
            stack.push_back(tl < tr ? l : r);
        } else if (tl != kInf) {
            stack.push_back(l);
        } else if (tr != kInf) {
            stack.push_back(r);
        }
    }
    return result;
}

}  // namespace scene
