#include "render/ProxyBoxes.h"

#include <gtest/gtest.h>

#include <vector>

using render::ProxyBox;

namespace {

ProxyBox box(float x, float y, float z, float size, float red)
{
    return {{x, y, z}, {x + size, y + size, z + size}, {red, 0.5f, 0.5f, 1}};
}

bool inside(const ProxyBox& small, const ProxyBox& big)
{
    for (int a = 0; a < 3; ++a)
        if (small.min[a] < big.min[a] || small.max[a] > big.max[a])
            return false;
    return true;
}

}  // namespace

// Many boxes become few that hold every one of them, each coloured as the largest it holds; few
// stay as they are.
TEST(ProxyBoxes, ManyBoxesAreJoinedIntoFewThatHoldThemAll)
{
    std::vector<ProxyBox> boxes;
    for (int i = 0; i < 10000; ++i)
        boxes.push_back(box(float(i % 25), float(i / 25 % 20), float(i / 500), i % 7 == 0 ? 0.9f : 0.3f,
                            i % 7 == 0 ? 1.0f : 0.0f));
    std::vector<ProxyBox> joined = boxes;
    render::joinProxyBoxes(joined, 500);
    ASSERT_LE(joined.size(), 500u);
    ASSERT_GE(joined.size(), 250u);
    for (const ProxyBox& b : boxes) {
        bool held = false;
        for (const ProxyBox& j : joined)
            held = held || inside(b, j);
        ASSERT_TRUE(held);
    }
    // Close together: each joined box spans a small part of the model (25 x 20 x 20), not all of it.
    for (const ProxyBox& j : joined)
        EXPECT_LT((j.max[0] - j.min[0]) * (j.max[1] - j.min[1]) * (j.max[2] - j.min[2]), 1000.0f);
    // A run holding one of the larger boxes takes its colour.
    int red = 0;
    for (const ProxyBox& j : joined)
        red += j.color[0] == 1.0f;
    EXPECT_GT(red, int(joined.size()) / 2);

    std::vector<ProxyBox> few(boxes.begin(), boxes.begin() + 10);
    render::joinProxyBoxes(few, 500);
    EXPECT_EQ(few.size(), 10u);
}
