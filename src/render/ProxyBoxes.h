#pragma once

// Boxes that stand in for items not ready to be drawn: the outline of a model while it is
// prepared.

#include <cstddef>
#include <vector>

namespace render {

// Corners relative to an origin of the caller's, in single precision, and the item's colour.
struct ProxyBox {
    float min[3];
    float max[3];
    float color[4];  // not premultiplied
};

// Brings `boxes` down to at most `most` (at least one each) by joining runs of boxes that lie
// close together (along a space-filling curve through their centres) into the box around them,
// coloured as the largest of the run. A software rasteriser fills every box on every pixel it
// covers: a building of a hundred thousand boxes lies many layers deep, a few thousand joined ones
// a few layers, and their outline is the same.
void joinProxyBoxes(std::vector<ProxyBox>& boxes, std::size_t most);

}  // namespace render
