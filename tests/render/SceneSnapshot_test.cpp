#include "render/DrawList.h"
#include "render/SceneSnapshot.h"
#include "scene/Light.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace render;

namespace {

scene::GeometryPtr triangle(scene::Color colour)
{
    const std::vector<scene::Vec3f> pts{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<std::int32_t> idx{0, 1, 2};
    auto g = scene::makeTriangleGeometry(pts, idx);
    g->materials = {scene::makeMaterial()};
    g->materials[0]->diffuse.contents = colour;
    return g;
}

// A scene with what a walk may skip or turn: a hidden subtree, an empty group, a light, a
// billboard, a node of fixed screen size, a shared material.
scene::ScenePtr sample()
{
    auto s = scene::makeScene();
    s->background.contents = scene::Color{0.2, 0.3, 0.4, 1};
    auto root = s->rootNode();
    auto group = scene::Node::make();
    group->position = {3, 0, 0};
    for (int i = 0; i < 50; ++i) {
        auto n = scene::Node::make(triangle({0.1 * (i % 10), 0.5, 0.5, 1}));
        n->position = {double(i), 1, 0};
        group->addChild(n);
    }
    root->addChild(group);
    auto hidden = scene::Node::make();
    hidden->hidden = true;
    hidden->addChild(scene::Node::make(triangle({1, 0, 0, 1})));
    root->addChild(hidden);
    root->addChild(scene::Node::make());
    auto sun = scene::Node::make();
    sun->light = std::make_shared<scene::Light>();
    sun->light->type = scene::Light::Type::Directional;
    root->addChild(sun);
    auto label = scene::Node::make(triangle({0, 0, 1, 1}));
    label->billboard = true;
    label->position = {0, 0, 5};
    root->addChild(label);
    auto marker = scene::Node::make(triangle({0, 1, 0, 1}));
    marker->fixedScreenSize = true;
    root->addChild(marker);
    return s;
}

DrawView from(scene::Vec3 eye)
{
    auto camera = scene::Node::make();
    camera->position = eye;
    camera->lookAt({0, 0, 0}, {0, 0, 1});
    return {camera->worldTransform(), 60, 600};
}

std::shared_ptr<const SceneSnapshot> signedSnapshot(const scene::ScenePtr& s, const DrawView& view, std::size_t step)
{
    SnapshotWalk walk;
    walk.start(s, view);
    while (!walk.step(step)) {
    }
    return walk.take();
}

}  // namespace

// A snapshot signed as it is walked carries the scene's signature, whatever the steps: the view
// compares the two to tell whether the scene changed.
TEST(SceneSnapshot, ASignedSnapshotCarriesTheScenesSignatureAndItsItemsInAnySteps)
{
    const auto s = sample();
    const DrawView view = from({10, -10, 8});
    const DrawList whole = collectDrawList(*s->rootNode(), view);
    for (std::size_t step : {std::size_t(1), std::size_t(3), std::size_t(17), std::size_t(-1)}) {
        SCOPED_TRACE(step);
        const auto snap = signedSnapshot(s, view, step);
        ASSERT_TRUE(snap);
        EXPECT_EQ(snap->version, sceneSignature(s.get()));
        EXPECT_EQ(snap->root, s->rootNode().get());
        ASSERT_EQ(snap->list.items.size(), whole.items.size());
        for (std::size_t i = 0; i < whole.items.size(); ++i) {
            EXPECT_EQ(snap->list.items[i].node, whole.items[i].node);
            EXPECT_EQ(snap->list.items[i].world.translationPart(), whole.items[i].world.translationPart());
        }
        EXPECT_EQ(snap->list.lights.size(), 1u);
        // The nodes that turn to the camera stay with the walk: the snapshot lists their places only.
        ASSERT_EQ(snap->list.seenFromCamera.size(), 2u);
        for (const auto& [i, node] : snap->list.seenFromCamera)
            EXPECT_EQ(node, nullptr);
    }
    const std::size_t before = sceneSignature(s.get());
    s->rootNode()->children()[0]->children()[7]->hidden = true;
    EXPECT_NE(sceneSignature(s.get()), before);
    EXPECT_EQ(signedSnapshot(s, view, 5)->version, sceneSignature(s.get()));
}

// What a snapshot holds does not change with the scene after it: looks and lights are copies,
// so the render thread reads nothing the scene's thread changes.
TEST(SceneSnapshot, LooksAndLightsAreThoseOfTheMomentItWasTaken)
{
    const auto s = sample();
    const auto snap = signedSnapshot(s, from({10, -10, 8}), 4);
    const scene::NodePtr first = s->rootNode()->children()[0]->children()[0];
    first->geometry->materials[0]->diffuse.contents = scene::Color{1, 1, 1, 1};
    first->geometry->materials.push_back(scene::makeMaterial());
    s->rootNode()->children()[3]->light->intensity = 5;
    const DrawItem& item = snap->list.items[0];
    ASSERT_EQ(item.node, first.get());
    ASSERT_EQ(item.looks.size(), 1u);
    EXPECT_EQ(*item.looks[0]->diffuse.color(), (scene::Color{0, 0.5, 0.5, 1}));
    EXPECT_NE(snap->list.lights[0].light->intensity, 5);
}

// The items that turn to the camera are placed for each camera by the walk that took them, as a
// walk from that camera places them.
TEST(SceneSnapshot, PlacementsForAnotherCameraAreThoseAWalkFromItGives)
{
    const auto s = sample();
    SnapshotWalk walk;
    walk.start(s, from({10, -10, 8}));
    walk.step(std::size_t(-1));
    const auto snap = walk.take();
    const DrawView other = from({-20, 5, 3});
    const auto placements = walk.placements(other);
    ASSERT_TRUE(placements);
    const DrawList seen = collectDrawList(*s->rootNode(), other);
    ASSERT_EQ(placements->size(), 2u);
    for (const auto& [i, world] : *placements)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(world.m[c][r], seen.items[i].world.m[c][r], 1e-9);
}

// A snapshot taken after a change keeps the items of the last one that did not change, sharing
// their blocks, and holds what a walk anew lists: the render thread is handed the changed block,
// not a copy of everything.
TEST(SceneSnapshot, ASnapshotAfterAChangeSharesWhatDidNotChangeWithTheLastOne)
{
    constexpr std::size_t kBlock = decltype(DrawList::items)::kBlockSize;
    constexpr int kNodes = 3 * int(kBlock) + 100;
    const DrawView view = from({10, -10, 8});
    struct Case {
        const char* change;
        std::function<void(scene::Node& root)> apply;
        std::size_t sharedBlocks;  // at least, of the four
    };
    const std::vector<Case> cases{
        {"recolour one", [](scene::Node& r) { r.children()[kBlock + 7]->geometry->materials[0]->diffuse.contents = scene::Color{1, 0, 0, 1}; }, 3},
        {"move one", [](scene::Node& r) { r.children()[2 * kBlock + 3]->position.z += 1; }, 3},
        {"add a marker", [](scene::Node& r) { r.addChild(scene::Node::make(triangle({0, 1, 0, 1}))); }, 3},
        {"hide one", [](scene::Node& r) { r.children()[2 * kBlock + 50]->hidden = true; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        auto s = scene::makeScene();
        for (int i = 0; i < kNodes; ++i) {
            auto n = scene::Node::make(triangle({0.5, 0.5, 0.5, 1}));
            n->position = {double(i % 100), double(i / 100), 0};
            s->rootNode()->addChild(n);
        }
        SnapshotWalk walk;
        walk.start(s, view);
        walk.step(std::size_t(-1));
        const auto before = walk.take();
        c.apply(*s->rootNode());
        walk.start(s, view);
        while (!walk.step(1000)) {
        }
        const auto after = walk.take();

        EXPECT_EQ(after->version, sceneSignature(s.get()));
        const DrawList anew = collectDrawList(*s->rootNode(), view);
        ASSERT_EQ(after->list.items.size(), anew.items.size());
        for (std::size_t i = 0; i < anew.items.size(); ++i) {
            const DrawItem& a = after->list.items[i];
            const DrawItem& b = anew.items[i];
            ASSERT_EQ(a.node, b.node) << i;
            EXPECT_EQ(a.world.translationPart(), b.world.translationPart()) << i;
            ASSERT_EQ(a.looks.size(), 1u);
            EXPECT_EQ(*a.looks[0]->diffuse.color(), *b.looks[0]->diffuse.color()) << i;
        }
        std::size_t shared = 0;
        for (std::size_t i = 0; i < after->list.items.size(); i += kBlock)
            shared += after->list.items.sharesBlockWith(before->list.items, i) ? 1 : 0;
        EXPECT_GE(shared, c.sharedBlocks);
        EXPECT_LT(shared, 4u);
    }
}

// A model of many elements is walked after the rest of the scene: when it is new, the snapshot
// of the rest (the floor, what was there) can be drawn before the whole one; when it was there
// before, no snapshot leaves it out.
TEST(SceneSnapshot, ANewLargeModelComesAfterTheRestOfTheScene)
{
    const DrawView view = from({10, -10, 8});
    auto s = scene::makeScene();
    auto floor = scene::Node::make(triangle({0.2, 0.6, 0.2, 1}));
    auto model = scene::Node::make();
    for (std::size_t i = 0; i < 2 * kChildrenVisitedLast; ++i)
        model->addChild(scene::Node::make(triangle({0.5, 0.5, 0.5, 1})));
    auto discipline = scene::Node::make();
    s->rootNode()->addChild(discipline);
    SnapshotWalk walk;
    walk.start(s, view);
    walk.step(std::size_t(-1));
    walk.take();

    // Linked: the model under its discipline, the floor after it.
    discipline->addChild(model);
    s->rootNode()->addChild(floor);
    std::shared_ptr<const SceneSnapshot> partial;
    walk.start(s, view);
    while (!walk.step(100))
        if (!partial)
            partial = walk.takePartial();
    const auto whole = walk.take();
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->partial);
    ASSERT_EQ(partial->list.items.size(), 1u);
    EXPECT_EQ(partial->list.items[0].node, floor.get());
    EXPECT_NE(partial->version, whole->version);
    EXPECT_FALSE(whole->partial);
    EXPECT_EQ(whole->version, sceneSignature(s.get()));
    EXPECT_EQ(whole->list.items.size(), 1 + 2 * kChildrenVisitedLast);

    // A change elsewhere, the model there before: no snapshot without it.
    floor->position.z = 1;
    walk.start(s, view);
    while (!walk.step(100))
        EXPECT_FALSE(walk.partialReady());
    EXPECT_EQ(walk.take()->list.items.size(), 1 + 2 * kChildrenVisitedLast);

    // Hidden, then shown again: the snapshot without it holds the floor, kept from the last one.
    model->hidden = true;
    walk.start(s, view);
    walk.step(std::size_t(-1));
    walk.take();
    model->hidden = false;
    std::shared_ptr<const SceneSnapshot> shownAgain;
    walk.start(s, view);
    while (!walk.step(100))
        if (!shownAgain)
            shownAgain = walk.takePartial();
    ASSERT_TRUE(shownAgain);
    ASSERT_EQ(shownAgain->list.items.size(), 1u);
    EXPECT_EQ(shownAgain->list.items[0].node, floor.get());
    const auto wholeAgain = walk.take();
    ASSERT_EQ(wholeAgain->list.items.size(), 1 + 2 * kChildrenVisitedLast);
    EXPECT_EQ(wholeAgain->list.items[0].node, floor.get());
}
