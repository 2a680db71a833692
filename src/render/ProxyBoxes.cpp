/*
 * Cuts a list of proxy boxes down to a bounded count. Each box's centre is placed within the
 * bounds of all of them and given a Morton code, the boxes are ordered by that code, and each run
 * of consecutive boxes is merged into one enclosing box. The merged box takes the colour of the
 * run's box with the longest diagonal.
 */
#include "render/ProxyBoxes.h"

#include "render/RenderMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace render {

namespace {

// The squared length of the box's diagonal. Comparing squares orders boxes as their lengths would,
// without a square root.
float diagonal(const ProxyBox& b)
{
    const float x = b.max[0] - b.min[0], y = b.max[1] - b.min[1], z = b.max[2] - b.min[2];
    return x * x + y * y + z * z;
}

}  // namespace

void joinProxyBoxes(std::vector<ProxyBox>& boxes, std::size_t most)
{
    most = std::max<std::size_t>(most, 1);
    if (boxes.size() <= most)
        return;
    float lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = boxes[0].min[a];
        hi[a] = boxes[0].max[a];
    }
    for (const ProxyBox& b : boxes)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], b.min[a]);
            hi[a] = std::max(hi[a], b.max[a]);
        }
    std::vector<std::uint64_t> code(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::uint64_t c = 0;
        for (int a = 0; a < 3; ++a) {
            const float extent = hi[a] - lo[a];
            // The centre's place between lo and hi, 0..1. On an axis where every box is flat there
            // is no extent, so every box sits at 0.
            const float t = extent > 0 ? ((boxes[i].min[a] + boxes[i].max[a]) / 2 - lo[a]) / extent : 0;
            // The place is scaled to 21 bits (0..2097151), spread, and shifted by the axis, so the
            // bits of x, y and z alternate in the code.
            c |= spreadEveryThirdBit(std::uint64_t(std::clamp(t, 0.0f, 1.0f) * 2097151.0f)) << a;
        }
        code[i] = c;
    }
    std::vector<std::size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so boxes with equal codes stay in their input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return code[a] < code[b]; });

    // The run length is rounded up so that there are at most `most` runs: 10 boxes with most 3
    // give runs of 4, 4 and 2.
    const std::size_t run = (boxes.size() + most - 1) / most;
    std::vector<ProxyBox> joined;
    joined.reserve(most);
    for (std::size_t first = 0; first < order.size(); first += run) {
        const std::size_t last = std::min(order.size(), first + run);
        ProxyBox box = boxes[order[first]];
        float largest = diagonal(box);
        for (std::size_t k = first + 1; k < last; ++k) {
            const ProxyBox& b = boxes[order[k]];
            for (int a = 0; a < 3; ++a) {
                box.min[a] = std::min(box.min[a], b.min[a]);
                box.max[a] = std::max(box.max[a], b.max[a]);
            }
            // The first box of a run starts as the largest, and a tie keeps the earlier box's
            // colour.
            if (const float d = diagonal(b); d > largest) {
                largest = d;
                std::copy(std::begin(b.color), std::end(b.color), std::begin(box.color));
            }
        }
        joined.push_back(box);
    }
    boxes = std::move(joined);
}

}  // namespace render
