/*
 * Walks a scene tree depth first to build a draw list and to hash the scene into a signature.
 * DrawListWalk resolves each node's world transform, opacity and a stamp that chains its
 * ancestors' hashes, and can run in bounded steps. Nodes with more than kChildrenVisitedLast
 * children are put aside and walked after the rest. An item whose node and stamp match the
 * previous list at the same index is reused, and whole blocks of such items are shared through
 * ChunkedList. Materials are frozen into copies shared among identical looks. SignatureWalk
 * follows the same order to give the same signature in steps.
 */
#include "render/DrawList.h"

#include "scene/Material.h"
#include "scene/Projection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <variant>

namespace render {

namespace {

// Folds v into h so that the result depends on the order of the calls: the same values mixed in
// another order give another hash.
void mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
void mixDouble(std::size_t& h, double d)
{
    // Copied through memcpy so that the hash follows the exact bits of the double: 0.0 and -0.0
    // hash differently.
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    mix(h, std::size_t(bits));
}
// Hashes the address, not the contents: an equal object at another address changes the hash.
void mixPtr(std::size_t& h, const void* p) { mix(h, std::size_t(reinterpret_cast<std::uintptr_t>(p))); }
void mixVec(std::size_t& h, const scene::Vec3& v)
{
    mixDouble(h, v.x);
    mixDouble(h, v.y);
    mixDouble(h, v.z);
}
void mixMat(std::size_t& h, const scene::Mat4& m)
{
    for (const auto& col : m.m)
        for (double d : col)
            mixDouble(h, d);
}
void mixColor(std::size_t& h, const scene::Color& c)
{
    mixDouble(h, c.r);
    mixDouble(h, c.g);
    mixDouble(h, c.b);
    mixDouble(h, c.a);
}
void mixProperty(std::size_t& h, const scene::MaterialProperty& p)
{
    // The variant's index is mixed first, so two properties holding different kinds of content
    // differ even when the rest matches.
    mix(h, p.contents.index());
    if (const auto* c = std::get_if<scene::Color>(&p.contents))
        mixColor(h, *c);
    else if (const auto* d = std::get_if<scene::DrawnImagePtr>(&p.contents))
        mixPtr(h, d->get());
    else if (const auto* i = std::get_if<QImage>(&p.contents))
        mix(h, std::size_t(i->cacheKey()));
    // Folds the pair of wrap modes into one number, e.g. wrapS 1 and wrapT 2 give 5.
    mix(h, std::size_t(p.wrapS) * 3 + std::size_t(p.wrapT));
    mixDouble(h, p.scaleS);
    mixDouble(h, p.scaleT);
}
void mixLight(std::size_t& h, const scene::Light& l)
{
    mix(h, std::size_t(l.type));
    mixDouble(h, l.intensity);
    mixColor(h, l.color);
    mix(h, l.castsShadow);
    mixDouble(h, l.orthographicScale);
    mixDouble(h, l.shadowRadius);
    mix(h, std::size_t(l.shadowSampleCount));
    mixDouble(h, l.shadowBias);
    mixColor(h, l.shadowColor);
}

// Compares exactly what mixProperty hashes, so properties found equal here also hash equal; images
// are compared by cache key, not by pixels.
bool sameProperty(const scene::MaterialProperty& a, const scene::MaterialProperty& b)
{
    if (a.contents.index() != b.contents.index() || a.wrapS != b.wrapS || a.wrapT != b.wrapT ||
        a.scaleS != b.scaleS || a.scaleT != b.scaleT)
        return false;
    if (const auto* c = std::get_if<scene::Color>(&a.contents))
        return *c == std::get<scene::Color>(b.contents);
    if (const auto* d = std::get_if<scene::DrawnImagePtr>(&a.contents))
        return *d == std::get<scene::DrawnImagePtr>(b.contents);
    if (const auto* i = std::get_if<QImage>(&a.contents))
        return i->cacheKey() == std::get<QImage>(b.contents).cacheKey();
    return true;
}

// Checks the fields mixMaterial hashes; sharedLook uses it to confirm a hash match, since two
// different looks may share a hash.
bool sameLook(const scene::Material& a, const scene::Material& b)
{
    return sameProperty(a.diffuse, b.diffuse) && sameProperty(a.emission, b.emission) &&
           sameProperty(a.transparent, b.transparent) && a.transparency == b.transparency &&
           a.lightingModel == b.lightingModel && a.doubleSided == b.doubleSided &&
           a.readsFromDepthBuffer == b.readsFromDepthBuffer && a.writesToDepthBuffer == b.writesToDepthBuffer;
}

void mixMaterial(std::size_t& h, const scene::Material& m)
{
    mixProperty(h, m.diffuse);
    mixProperty(h, m.emission);
    mixProperty(h, m.transparent);
    mixDouble(h, m.transparency);
    mix(h, std::size_t(m.lightingModel));
    // Packs the three flags into bits 0 to 2, e.g. doubleSided and writesToDepthBuffer set give 1
    // | 4 = 5.
    mix(h, std::size_t(m.doubleSided) | std::size_t(m.readsFromDepthBuffer) << 1 |
               std::size_t(m.writesToDepthBuffer) << 2);
}

// What of a node itself shows, before its children.
void mixNode(const scene::Node& node, std::size_t& h);

// The same on its own: what a walk mixes into the scene's signature for the node, and into the
// stamp of its items (which a child added or removed leaves as it is).
std::size_t nodeHash(const scene::Node& node)
{
    std::size_t h = 0x2545f491;
    mixNode(node, h);
    return h;
}

void mixNode(const scene::Node& node, std::size_t& h)
{
    // The node's address makes two nodes with equal fields in different places of the tree hash
    // differently.
    mixPtr(h, &node);
    mix(h, node.hidden);
    // A hidden node contributes only its address and the flag, so editing its other fields leaves
    // the hash unchanged until it is shown.
    if (node.hidden)
        return;
    mixDouble(h, node.opacity);
    mix(h, std::size_t(node.renderingOrder));
    mix(h, node.billboard);
    mix(h, node.fixedScreenSize);
    mixVec(h, node.position);
    mixVec(h, node.scale);
    mixDouble(h, node.orientation.x);
    mixDouble(h, node.orientation.y);
    mixDouble(h, node.orientation.z);
    mixDouble(h, node.orientation.w);
    // Each material is mixed by address and by contents, so recolouring a material in place
    // changes the hash.
    mixPtr(h, node.geometry.get());
    if (node.geometry)
        for (const auto& m : node.geometry->materials) {
            mixPtr(h, m.get());
            if (m)
                mixMaterial(h, *m);
        }
    if (node.light)
        mixLight(h, *node.light);
}

// What a walk mixes into the scene's signature for a node: the node and how many children it has.
void mixIntoSignature(std::size_t& signature, const scene::Node& node, std::size_t own)
{
    // The child count covers what nodeHash leaves out: adding or removing a child changes the
    // signature.
    mix(signature, own);
    if (!node.hidden)
        mix(signature, node.children().size());
}

}  // namespace

scene::Vec3 LightItem::direction() const
{
    // The node's local -Z axis taken to world space and normalized.
    return scene::normalized(world.transformDirection({0, 0, -1}));
}

DrawList collectDrawList(const scene::Node& root, const DrawView& view)
{
    DrawList out;
    collectDrawList(root, view, out);
    return out;
}

void collectDrawList(const scene::Node& root, const DrawView& view, DrawList& out)
{
    // The walk keeps its nodes alive; here the caller does.
    const scene::NodePtr unowned(std::shared_ptr<void>(), const_cast<scene::Node*>(&root));
    DrawListWalk walk;
    walk.start(unowned, view, out);
    // The largest count lets each step walk everything that is left.
    while (walk.underway())
        walk.step(std::size_t(-1), out);
}

scene::Mat4 worldSeenFrom(const scene::Node& node, const DrawView& view, const scene::Node* root)
{
    // Climbs parents until `root` or a node without parent; at `root` only its local transform
    // counts, matching a walk started there.
    scene::Mat4 world = &node != root && node.parent()
                            ? worldSeenFrom(*node.parent(), view, root) * node.localTransform()
                            : node.localTransform();
    if (node.billboard)
        world = scene::billboardTransform(world, view.cameraWorld);
    // With a view height of 0 the fixed-size scaling is skipped.
    if (node.fixedScreenSize && view.viewHeight > 0) {
        const double k = unitsPerPoint(view, world.translationPart());
        world = world * scene::Mat4::scaling({k, k, k});
    }
    return world;
}

void DrawList::clear()
{
    items.clear();
    lights.clear();
    seenFromCamera.clear();
    lightsSeenFromCamera = false;
}

void DrawList::placeFor(const DrawView& view, const scene::Node* root)
{
    // Only items recorded in seenFromCamera depend on the camera, so a camera move recomputes just
    // those by their index into items.
    for (const auto& [i, node] : seenFromCamera)
        items[i].world = worldSeenFrom(*node, view, root);
}

void DrawListWalk::open(Open node)
{
    // Outside the large pass, a node with many children is deferred to later_; inside it, every
    // node goes on the stack.
    if (!inLargePass_ && node.node->children().size() > kChildrenVisitedLast) {
        withMany_.push_back(node.node.get());
        later_.push_back(std::move(node));
    } else {
        stack_.push_back(std::move(node));
    }
}

void DrawListWalk::start(const scene::NodePtr& root, const DrawView& view, DrawList& out, std::size_t* signature)
{
    stack_.clear();
    later_.clear();
    inLargePass_ = false;
    withMany_.clear();
    if (!keepCopies_)
        frozen_.clear();
    ++walks_;
    metThisWalk_ = 0;
    signature_ = signature;
    view_ = view;
    listed_ = pending_ = 0;
    written_ = false;
    // Reuse compares positions with the previous list from index 0, so a list that already holds
    // items cannot reuse it.
    if (previous_ && !out.items.empty())
        previous_ = nullptr;  // kept items are written from the list's start only
    if (root)
        visit(root, nullptr, out);
    // A root with no children to walk finishes at once.
    if (!underway())
        finish(out);
}

template <class Make>
void DrawListWalk::addItem(const scene::Node& node, std::size_t stamp, DrawList& out, Make make)
{
    constexpr std::size_t kBlock = decltype(DrawList::items)::kBlockSize;
    const std::size_t index = listed_;
    // Each new block starts by holding kept items as pending, in case the whole block can be
    // shared.
    if (index % kBlock == 0)
        written_ = false;
    // An item is kept when the previous list holds the same node with the same stamp at the same
    // index.
    const bool keep = previous_ && index < previous_->items.size() && previous_->items[index].node == &node &&
                      previous_->items[index].stamp == stamp;
    if (keep) {
        markMet(*node.geometry);
        // Once the block has a new item, kept items are copied one by one.
        if (written_)
            out.items.push_back(previous_->items[index]);
        else
            ++pending_;
    } else {
        // Pending kept items are written before the new item so the list keeps the walk's order.
        flushKept(out);
        written_ = true;
        out.items.push_back(make());
    }
    ++listed_;
    // A block whose items all stay is the previous list's own.
    if (listed_ % kBlock == 0 && pending_ == kBlock) {
        out.items.appendBlockOf(previous_->items, index / kBlock);
        pending_ = 0;
    }
}

void DrawListWalk::flushKept(DrawList& out)
{
    for (std::size_t k = listed_ - pending_; k < listed_; ++k)
        out.items.push_back(previous_->items[k]);
    pending_ = 0;
}

void DrawListWalk::finish(DrawList& out)
{
    constexpr std::size_t kBlock = decltype(DrawList::items)::kBlockSize;
    // The last block, partly full, is shared when it is the previous list's last, as it was.
    if (pending_ > 0 && pending_ == listed_ % kBlock && previous_->items.size() == listed_) {
        out.items.appendBlockOf(previous_->items, (listed_ - 1) / kBlock);
        pending_ = 0;
    }
    flushKept(out);
}

void DrawListWalk::markMet(const scene::Geometry& geometry)
{
    if (!keepCopies_)
        return;
    for (const scene::MaterialPtr& m : geometry.materials) {
        if (!m)
            continue;
        const auto it = frozen_.find(m.get());
        // A material is counted once per walk, so metThisWalk_ counts the distinct materials met,
        // which lets forgetUnseen skip its scan.
        if (it != frozen_.end() && it->second.seen != walks_) {
            it->second.seen = walks_;
            ++metThisWalk_;
        }
    }
}

// Resolves a node's transform and opacity, notes its geometry and light, and opens it for its
// children: the order is the tree's, depth first.
void DrawListWalk::visit(const scene::NodePtr& node, const Open* parent, DrawList& out)
{
    const std::size_t own = nodeHash(*node);
    if (signature_)
        mixIntoSignature(*signature_, *node, own);
    if (node->hidden)
        return;
    scene::Mat4 world = parent ? parent->world * node->localTransform() : node->localTransform();
    // A descendant of a billboarded or fixed-size node also depends on the camera.
    const bool billboarded = (parent && parent->billboarded) || node->billboard || node->fixedScreenSize;
    if (node->billboard)
        world = scene::billboardTransform(world, view_.cameraWorld);
    if (node->fixedScreenSize && view_.viewHeight > 0) {
        const double k = unitsPerPoint(view_, world.translationPart());
        world = world * scene::Mat4::scaling({k, k, k});
    }
    // Opacity multiplies down the tree: 0.5 under 0.4 gives 0.2. A node at 0 lists no item, but
    // its children are still opened and their lights still collected.
    const double opacity = (parent ? parent->opacity : 1.0) * node->opacity;
    // The stamp chains the parent's stamp with the node's hash, so a change in any ancestor
    // changes the stamps below it and stops their reuse.
    std::size_t stamp = parent ? parent->stamp : 0x51a3f;
    mix(stamp, own);
    if (node->light) {
        // The light is copied, so later edits of the node's light leave this list as it is.
        out.lights.push_back({std::make_shared<const scene::Light>(*node->light), world});
        out.lightsSeenFromCamera = out.lightsSeenFromCamera || billboarded;
    }
    if (node->geometry && opacity > 0) {
        // listed_ is the index the item gets in the list, since addItem increments it afterwards.
        if (billboarded)
            out.seenFromCamera.emplace_back(listed_, node);
        addItem(*node, stamp, out, [&] {
            return DrawItem{node.get(), node->geometry, freeze(*node->geometry), world, opacity,
                            node->renderingOrder, billboarded, stamp};
        });
    }
    if (!node->children().empty())
        open({node, world, opacity, billboarded, stamp, 0});
}

FrozenLooks DrawListWalk::freeze(const scene::Geometry& geometry)
{
    FrozenLooks looks;
    looks.reserve(geometry.materials.size());
    for (const scene::MaterialPtr& m : geometry.materials) {
        if (!m) {
            looks.push_back(nullptr);
            continue;
        }
        // Keyed by the material's address; the copy is renewed only when the material's look hash
        // changes.
        Frozen& f = frozen_[m.get()];
        std::size_t look = 0;
        mixMaterial(look, *m);
        if (!f.copy || f.look != look) {
            f.copy = sharedLook(*m, look);
            f.look = look;
        }
        if (f.seen != walks_) {
            f.seen = walks_;
            ++metThisWalk_;
        }
        looks.push_back(f.copy);
    }
    return looks;
}

// Materials of many elements that look alike (a model recoloured at once) share one copy.
std::shared_ptr<const scene::Material> DrawListWalk::sharedLook(const scene::Material& m, std::size_t look)
{
    // Weak references keyed by look hash: a hit is used only if it is still alive and sameLook
    // confirms it; otherwise the entry is replaced by the new copy.
    std::weak_ptr<const scene::Material>& known = looks_[look];
    if (std::shared_ptr<const scene::Material> same = known.lock(); same && sameLook(*same, m))
        return same;
    auto copy = std::make_shared<const scene::Material>(m);
    known = copy;
    return copy;
}

std::vector<std::shared_ptr<const scene::Material>> DrawListWalk::forgetUnseen()
{
    std::vector<std::shared_ptr<const scene::Material>> gone;
    // Expired entries are pruned only once looks_ grows past twice frozen_ plus 1024.
    if (looks_.size() > 2 * frozen_.size() + 1024)
        std::erase_if(looks_, [](const auto& entry) { return entry.second.expired(); });
    // When every frozen material was met this walk there is nothing to drop.
    if (metThisWalk_ == frozen_.size())
        return gone;
    for (auto it = frozen_.begin(); it != frozen_.end();) {
        if (it->second.seen != walks_) {
            // The copies are returned so that the caller decides where their last reference goes.
            gone.push_back(std::move(it->second.copy));
            it = frozen_.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

std::size_t DrawListWalk::step(std::size_t nodes, DrawList& out)
{
    std::size_t visited = 0;
    if (stack_.empty() && !later_.empty()) {
        // The rest is walked (the last step ended there): the nodes with many children now, in
        // the tree's order.
        inLargePass_ = true;
        // Pushed in reverse so that the first deferred node ends on top and is walked first,
        // keeping the tree's order.
        for (auto it = later_.rbegin(); it != later_.rend(); ++it)
            stack_.push_back(std::move(*it));
        later_.clear();
    }
    while (!stack_.empty() && visited < nodes) {
        Open& top = stack_.back();
        const std::vector<scene::NodePtr>& children = top.node->children();
        if (top.next >= children.size()) {
            stack_.pop_back();
            continue;
        }
        const scene::NodePtr& child = children[top.next++];
        // Null children are skipped and do not count against `nodes`.
        if (!child)
            continue;
        ++visited;
        // `top` moves when the stack grows.
        const Open parent{nullptr, top.world, top.opacity, top.billboarded, top.stamp, 0};
        visit(child, &parent, out);
    }
    if (!underway())
        finish(out);
    return visited;
}

double unitsPerPoint(const DrawView& view, const scene::Vec3& world)
{
    const scene::Vec3 eye = view.cameraWorld.translationPart();
    const scene::Vec3 forward = scene::normalized(view.cameraWorld.transformDirection({0, 0, -1}));
    // Behind or at the eye it is not drawn anyway; a tiny depth keeps the scale finite.
    const double depth = std::max(scene::dot(world - eye, forward), 1e-6);
    // E.g. depth 10, field of view 60 degrees and view height 500 give 2 × 10 × tan 30° / 500 ≈
    // 0.023 units per point.
    const double k = 2.0 * depth * std::tan(scene::degToRad(view.fieldOfView) / 2) / std::max(view.viewHeight, 1.0);
    // If the result is not finite or positive, 1.0 keeps the node at its own scale.
    return std::isfinite(k) && k > 0 ? k : 1.0;
}

std::size_t signatureSeed(const scene::Scene& scene)
{
    std::size_t h = 0;
    // The background is part of the seed, so changing it changes the signature.
    mixProperty(h, scene.background);
    return h;
}

void SignatureWalk::start(const scene::Scene* scene)
{
    stack_.clear();
    later_.clear();
    inLargePass_ = false;
    hash_ = 0;
    visited_ = 0;
    if (!scene)
        return;
    hash_ = signatureSeed(*scene);
    if (scene->rootNode())
        visit(scene->rootNode());
}

void SignatureWalk::visit(const scene::NodePtr& node)
{
    ++visited_;
    mixIntoSignature(hash_, *node, nodeHash(*node));
    if (node->hidden || node->children().empty())
        return;
    if (!inLargePass_ && node->children().size() > kChildrenVisitedLast)
        later_.push_back({node, 0});
    else
        stack_.push_back({node, 0});
}

bool SignatureWalk::step(std::size_t nodes)
{
    // Caps the target so that visited_ plus `nodes` cannot overflow when `nodes` is the largest
    // size_t.
    const std::size_t until = visited_ + std::min(nodes, std::size_t(-1) - visited_);
    while (underway() && visited_ < until) {
        if (stack_.empty()) {
            inLargePass_ = true;
            // Reversed for the same reason as in DrawListWalk::step: the first deferred node is
            // walked first.
            stack_.assign(std::make_move_iterator(later_.rbegin()), std::make_move_iterator(later_.rend()));
            later_.clear();
        }
        Open& top = stack_.back();
        const std::vector<scene::NodePtr>& children = top.node->children();
        if (top.next >= children.size()) {
            stack_.pop_back();
            continue;
        }
        // `top` moves when the stack grows.
        const scene::NodePtr child = children[top.next++];
        if (child)
            visit(child);
    }
    return !underway();
}

std::size_t sceneSignature(const scene::Scene* scene)
{
    SignatureWalk walk;
    walk.start(scene);
    walk.step(std::size_t(-1));
    return walk.value();
}

std::size_t sceneSignature(const scene::Scene* scene, const scene::Node* pointOfView)
{
    return withPointOfView(sceneSignature(scene), pointOfView);
}

std::size_t withPointOfView(std::size_t sceneSignature, const scene::Node* pointOfView)
{
    std::size_t h = sceneSignature;
    if (pointOfView) {
        // The point of view's world transform and its camera's field of view and clipping planes
        // are mixed in, so moving or changing the camera changes the result.
        mixMat(h, pointOfView->worldTransform());
        if (pointOfView->camera) {
            mixDouble(h, pointOfView->camera->fieldOfView);
            mixDouble(h, pointOfView->camera->zNear);
            mixDouble(h, pointOfView->camera->zFar);
        }
    }
    return h;
}

}  // namespace render
