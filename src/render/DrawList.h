#pragma once

#include "render/ChunkedList.h"
#include "scene/Light.h"
#include "scene/Math.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace render {

// A visible node with geometry, its world transform resolved (billboards turned to the camera).
// Looks as they were when the item was listed: the scene's materials may change meanwhile on the
// thread that owns the scene, and a list handed to the render thread is read there.
using FrozenLooks = std::vector<std::shared_ptr<const scene::Material>>;

struct DrawItem {
    const scene::Node* node = nullptr;  // a key only: a list handed over is never read through it
    scene::GeometryPtr geometry;  // held for the frame (its vertices and elements never change)
    FrozenLooks looks;            // the geometry's materials, copied
    scene::Mat4 world;
    double opacity = 1;           // product of the node's and its ancestors' opacity
    int renderingOrder = 0;
    bool billboarded = false;     // it or an ancestor is a billboard: depends on the camera
    // Hash of what the item was made from (the node and its ancestors as they were): a walk that
    // meets the node in the same place and state again keeps the item as it is.
    std::size_t stamp = 0;
};

struct LightItem {
    std::shared_ptr<const scene::Light> light;  // a copy
    scene::Mat4 world;
    scene::Vec3 direction() const;  // where a directional light shines (its node's -Z), unit length
};

// How the point of view sees: its world transform turns billboards; its field of view and the
// view's height in points size the nodes of fixed screen size.
struct DrawView {
    scene::Mat4 cameraWorld;
    double fieldOfView = 60;  // degrees, vertical
    double viewHeight = 0;    // points; 0 leaves fixed-size nodes at one world unit per point
};

struct DrawList {
    ChunkedList<DrawItem> items;
    std::vector<LightItem> lights;
    // Items whose world transform depends on the camera (billboards and nodes of fixed screen
    // size), their nodes held: the list holds for another camera once these are placed again.
    std::vector<std::pair<std::size_t, scene::NodePtr>> seenFromCamera;
    bool lightsSeenFromCamera = false;  // a light under such a node

    void clear();
    // Places the items that depend on the camera as seen from `view`, for a walk from `root`.
    void placeFor(const DrawView& view, const scene::Node* root);
};


// A node with more children than this has them visited after the rest of the tree: a walk meets
// what is small (the floor, lights, markers, other models) before a model of a hundred thousand
// elements, in every walk of the scene alike.
constexpr std::size_t kChildrenVisitedLast = 1024;

// Walks the tree under `root`, skipping hidden nodes and their subtrees, in steps of a bounded
// number of nodes: a scene of a hundred thousand nodes is walked over several paints. The nodes
// it has yet to visit are held until then. Depth first in the tree's order, but for the children
// of nodes with many (kChildrenVisitedLast), which come after the rest.
class DrawListWalk {
public:
    // Starts at `root`, appending to `out`. With `signature`, the walk also mixes into it what
    // sceneSignature() mixes of every node it visits (hidden ones too), in the same order.
    void start(const scene::NodePtr& root, const DrawView& view, DrawList& out, std::size_t* signature = nullptr);
    // Walks that follow one another over a scene keep the copies of looks that did not change
    // (a model's hundred thousand materials are not copied again at every walk); forgetUnseen()
    // then hands over those of materials the last walk no longer met.
    void keepCopies(bool keep) { keepCopies_ = keep; }
    std::vector<std::shared_ptr<const scene::Material>> forgetUnseen();
    // The walk started next keeps the items of `previous` (a list walked before from the same
    // root) that its nodes would make again as they are, and shares every block of `previous`
    // whose items all stay: after a change to a few nodes, the new list holds new items for those
    // only. `previous` must outlive the walk.
    void reuseFrom(const DrawList* previous) { previous_ = previous; }
    // Visits at most `nodes` more nodes, appending to `out`; returns how many it visited. The walk
    // is over once it is no longer underway().
    std::size_t step(std::size_t nodes, DrawList& out);
    bool underway() const { return !stack_.empty() || !later_.empty(); }
    // Writes out the items kept from the previous list so far: a list taken before the walk ends
    // holds every item listed.
    void writeKept(DrawList& out) { flushKept(out); }
    void reset()
    {
        stack_.clear();
        later_.clear();
    }
    // The rest of the tree is walked and the children of the nodes with many are next (a step
    // ends there) or under way; those nodes, in the order their children come.
    bool onlyLargeLeft() const { return inLargePass_ || (stack_.empty() && !later_.empty()); }
    const std::vector<const scene::Node*>& nodesWithMany() const { return withMany_; }

private:
    struct Open {
        scene::NodePtr node;
        scene::Mat4 world;
        double opacity = 1;
        bool billboarded = false;
        std::size_t stamp = 0;  // of the node and its ancestors
        std::size_t next = 0;   // child to visit next
    };
    void visit(const scene::NodePtr& node, const Open* parent, DrawList& out);
    FrozenLooks freeze(const scene::Geometry& geometry);
    std::shared_ptr<const scene::Material> sharedLook(const scene::Material& m, std::size_t look);
    // Item number `index` of the list, made from `node` as `stamp` says: kept from the previous
    // list when it holds that one, made by `make` otherwise.
    template <class Make>
    void addItem(const scene::Node& node, std::size_t stamp, DrawList& out, Make make);
    // Writes out the items kept from the previous list and not written yet.
    void flushKept(DrawList& out);
    // At the walk's end: the kept items at the end of the list.
    void finish(DrawList& out);
    // Notes the copies of the looks of a kept item's materials as met by this walk.
    void markMet(const scene::Geometry& geometry);

    // Opens a node for its children: now, or after the rest when it has many.
    void open(Open node);

    std::vector<Open> stack_;
    std::vector<Open> later_;  // nodes with many children, in the tree's order
    bool inLargePass_ = false;
    std::vector<const scene::Node*> withMany_;
    DrawView view_;
    std::size_t* signature_ = nullptr;
    // Copies made by this walk (or kept from the last ones), one per material, with the look they
    // copied and the walk that last met them.
    struct Frozen {
        std::size_t look = 0;
        std::uint64_t seen = 0;
        std::shared_ptr<const scene::Material> copy;
    };
    std::unordered_map<const scene::Material*, Frozen> frozen_;
    std::unordered_map<std::size_t, std::weak_ptr<const scene::Material>> looks_;  // by look
    bool keepCopies_ = false;
    const DrawList* previous_ = nullptr;
    // Items listed so far, of which the last `pending_` are kept from the previous list and not
    // written out yet: a block whose items all stay is shared rather than copied.
    std::size_t listed_ = 0;
    std::size_t pending_ = 0;
    bool written_ = false;  // the block under way is written item by item
    std::uint64_t walks_ = 0;
    std::size_t metThisWalk_ = 0;  // copies the walk under way has met: all of them leaves none to forget
};

// Walks the whole tree under `root` at once.
DrawList collectDrawList(const scene::Node& root, const DrawView& view);
// The same appended to `out`, whose memory is reused.
void collectDrawList(const scene::Node& root, const DrawView& view, DrawList& out);
inline DrawList collectDrawList(const scene::Node& root, const scene::Mat4& cameraWorld)
{
    return collectDrawList(root, DrawView{cameraWorld});
}

// A node's world transform as a walk from `root` resolves it (billboards turned to the camera,
// fixed-size nodes scaled), from its ancestors up.
scene::Mat4 worldSeenFrom(const scene::Node& node, const DrawView& view, const scene::Node* root);

// World units per view point at `world`'s depth in front of the camera.
double unitsPerPoint(const DrawView& view, const scene::Vec3& world);

// Hash of everything that changes how a scene looks from a point of view: the watchdog of the
// view compares it between frames.
std::size_t sceneSignature(const scene::Scene* scene, const scene::Node* pointOfView);
// The same of the scene alone (a camera outside it moving leaves it as it is), and that one
// completed with the point of view.
std::size_t sceneSignature(const scene::Scene* scene);
std::size_t withPointOfView(std::size_t sceneSignature, const scene::Node* pointOfView);

// What sceneSignature() starts from for `scene`, before its nodes.
std::size_t signatureSeed(const scene::Scene& scene);

// The scene's signature taken in steps of a bounded number of nodes: a scene of a hundred
// thousand nodes is walked over several calls. The nodes it has yet to visit are held until then;
// a scene changed meanwhile gives a signature of neither state, which the next walk corrects.
class SignatureWalk {
public:
    void start(const scene::Scene* scene);
    // Visits at most `nodes` more nodes; true once the walk is over and value() holds.
    bool step(std::size_t nodes);
    bool underway() const { return !stack_.empty() || !later_.empty(); }
    std::size_t value() const { return hash_; }

private:
    struct Open {
        scene::NodePtr node;
        std::size_t next = 0;  // child to visit next
    };
    void visit(const scene::NodePtr& node);

    std::vector<Open> stack_;
    std::vector<Open> later_;  // as DrawListWalk leaves them for last
    bool inLargePass_ = false;
    std::size_t hash_ = 0;
    std::size_t visited_ = 0;
};

}  // namespace render
