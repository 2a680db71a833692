/*
 * Tests that collecting a draw list from a node tree skips hidden subtrees, combines each item's
 * opacity and transform with those of its ancestors, and turns billboards toward the camera. They
 * also check that a scene signature changes when a material or camera setting changes, and that
 * walking it in steps gives the same value as walking it at once. The last test checks that
 * re-placing camera-dependent items for a new view matches a list collected freshly from that
 * view.
 */
#include "render/DrawList.h"

#include <gtest/gtest.h>

using namespace render;
using scene::Vec3;

namespace {

// A three-vertex, one-triangle geometry that gives each test node something to draw.
scene::GeometryPtr triangle()
{
    const std::vector<scene::Vec3f> pts{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<std::int32_t> idx{0, 1, 2};
    return scene::makeTriangleGeometry(pts, idx);
}

}  // namespace

TEST(DrawList, SkipsHiddenSubtreesAndMultipliesOpacityDownTheTree)
{
    auto root = scene::Node::make();
    auto group = scene::Node::make();
    group->opacity = 0.5;
    group->position = {10, 0, 0};
    auto child = scene::Node::make(triangle());
    child->opacity = 0.4;
    child->position = {0, 2, 0};
    auto hiddenGroup = scene::Node::make();
    // The hidden flag sits on the group, not on its child, so the child must be dropped because of
    // its ancestor.
    hiddenGroup->hidden = true;
    hiddenGroup->addChild(scene::Node::make(triangle()));
    root->addChild(group);
    group->addChild(child);
    root->addChild(hiddenGroup);

    const DrawList list = collectDrawList(*root, scene::Mat4::identity());
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].node, child.get());
    // Opacities multiply along the path: 0.5 for the group times 0.4 for the child gives 0.2.
    EXPECT_NEAR(list.items[0].opacity, 0.2, 1e-12);
    // Positions add up through the parents: group {10,0,0} plus child {0,2,0} gives {10,2,0}.
    EXPECT_EQ(list.items[0].world.translationPart(), (Vec3{10, 2, 0}));
}

TEST(DrawList, BillboardTakesTheCamerasAxesAndKeepsItsPositionAndScale)
{
    auto root = scene::Node::make();
    auto label = scene::Node::make(triangle());
    label->billboard = true;
    label->position = {3, 4, 5};
    label->scale = {2, 2, 2};
    root->addChild(label);
    auto cam = scene::Node::make();
    // The camera sits on the label's -Y side, so the direction back toward it is {0,-1,0}.
    cam->position = {3, -10, 5};
    cam->lookAt({3, 4, 5}, {0, 0, 1});

    const DrawList list = collectDrawList(*root, cam->worldTransform());
    ASSERT_EQ(list.items.size(), 1u);
    const scene::Mat4& w = list.items[0].world;
    EXPECT_EQ(w.translationPart(), (Vec3{3, 4, 5}));
    const Vec3 z = w.transformDirection({0, 0, 1});
    // The length of the turned +Z axis is 2 because the label's scale of 2 survives the billboard
    // rotation.
    EXPECT_NEAR(scene::length(z), 2.0, 1e-9);
    EXPECT_NEAR(scene::dot(scene::normalized(z), Vec3{0, -1, 0}), 1.0, 1e-9);  // +Z back at the camera
    EXPECT_TRUE(list.items[0].billboarded);
}

TEST(DrawList, SignatureChangesWithWhatIsSeenOnly)
{
    auto s = scene::makeScene();
    auto n = scene::Node::make(triangle());
    s->rootNode()->addChild(n);
    auto cam = scene::Node::make();
    cam->camera = std::make_shared<scene::Camera>();
    // Calling twice with nothing changed must give the same value.
    const std::size_t a = sceneSignature(s.get(), cam.get());
    EXPECT_EQ(sceneSignature(s.get(), cam.get()), a);
    n->geometry->firstMaterial()->emission.contents = scene::Color{1, 0.85, 0, 1};
    const std::size_t b = sceneSignature(s.get(), cam.get());
    EXPECT_NE(b, a);
    // A camera setting, not only scene content, must feed the signature.
    cam->camera->zNear = 0.5;
    EXPECT_NE(sceneSignature(s.get(), cam.get()), b);
}

// The poll of a large scene walks its signature over several calls: whatever the steps, it comes
// to the signature walked at once, which leaves out a camera outside the scene.
TEST(DrawList, ASignatureWalkedInStepsIsTheOneWalkedAtOnce)
{
    auto s = scene::makeScene();
    auto group = scene::Node::make();
    group->position = {1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        auto leaf = scene::Node::make(triangle());
        leaf->position = {double(i), 0, 0};
        auto inner = scene::Node::make();
        inner->addChild(leaf);
        group->addChild(inner);
    }
    auto hidden = scene::Node::make();
    hidden->hidden = true;
    hidden->addChild(scene::Node::make(triangle()));
    s->rootNode()->addChild(group);
    s->rootNode()->addChild(hidden);
    auto cam = scene::Node::make();
    cam->camera = std::make_shared<scene::Camera>();

    // This signature is walked without a camera, which withPointOfView then combines with the
    // camera's signature.
    const std::size_t whole = sceneSignature(s.get());
    EXPECT_EQ(withPointOfView(whole, cam.get()), sceneSignature(s.get(), cam.get()));
    // std::size_t(-1) is the largest step, so the walk finishes in a single call; steps of 1 must
    // take more than ten calls over these nodes.
    for (std::size_t step : {std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(-1)}) {
        SCOPED_TRACE(step);
        SignatureWalk walk;
        walk.start(s.get());
        int calls = 1;
        while (!walk.step(step))
            ++calls;
        EXPECT_EQ(walk.value(), whole);
        EXPECT_FALSE(walk.underway());
        if (step == 1) {
            EXPECT_GT(calls, 10);
        }
    }

    // The camera node is not in the scene, so moving it leaves the scene signature unchanged.
    cam->position = {0, -5, 0};
    EXPECT_EQ(sceneSignature(s.get()), whole);
    // Moving a leaf two levels down must still change the signature.
    group->children()[3]->children()[0]->position.z = 1;
    EXPECT_NE(sceneSignature(s.get()), whole);
}

// A list walked from one camera, its camera-facing items placed again for another, is the list
// walked from that one.
TEST(DrawList, AListPlacedForAnotherCameraIsTheListWalkedFromIt)
{
    auto root = scene::Node::make();
    auto group = scene::Node::make();
    group->position = {5, 0, 0};
    group->scale = {2, 2, 2};
    auto label = scene::Node::make(triangle());
    label->billboard = true;
    label->position = {3, 4, 5};
    auto marker = scene::Node::make(triangle());
    marker->fixedScreenSize = true;
    marker->position = {0, 6, 1};
    auto underLabel = scene::Node::make(triangle());
    underLabel->position = {0, 1, 0};
    label->addChild(underLabel);
    group->addChild(label);
    group->addChild(marker);
    root->addChild(group);
    root->addChild(scene::Node::make(triangle()));

    auto from = [](Vec3 eye) {
        auto cam = scene::Node::make();
        cam->position = eye;
        cam->lookAt({8, 4, 3}, {0, 0, 1});
        return DrawView{cam->worldTransform(), 50, 600};
    };
    const DrawView a = from({0, -20, 10}), b = from({30, 25, 40});
    DrawList list = collectDrawList(*root, a);
    // Three items depend on the camera: the billboard, the fixed-screen-size marker, and the child
    // under the billboard, which inherits its rotation. The plain triangle under root does not.
    EXPECT_EQ(list.seenFromCamera.size(), 3u);
    list.placeFor(b, root.get());
    const DrawList fromB = collectDrawList(*root, b);
    ASSERT_EQ(list.items.size(), fromB.items.size());
    // Matrices are compared entry by entry, to within 1e-9, because transforms recomputed along
    // different paths differ by rounding.
    for (size_t i = 0; i < list.items.size(); ++i)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_NEAR(list.items[i].world.m[c][r], fromB.items[i].world.m[c][r], 1e-9) << i;
}
