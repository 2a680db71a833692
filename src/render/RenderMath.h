#pragma once

// Small helpers the renderer's passes share: matrices for OpenGL, culling, hashing and the
// material of a packed element.

#include "render/DrawList.h"
#include "render/MergedMeshes.h"
#include "render/MeshPacking.h"
#include "scene/Geometry.h"
#include "scene/Material.h"
#include "scene/Math.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace render {

std::array<float, 16> toGl(const scene::Mat4& m);
// Inverse transpose of the upper 3x3, column-major.
std::array<float, 9> normalMatrix(const scene::Mat4& mv);
std::array<scene::Vec3, 8> corners(const scene::Box& b);
// True when the box, seen through clip matrix `mvp`, lies wholly outside one clip plane.
bool outsideFrustum(const scene::Mat4& mvp, const scene::Box& local);
// The box around `local` placed by `m`; not finite when a corner is not.
scene::Box placedBounds(const scene::Mat4& m, const scene::Box& local);

// The low 21 bits of v spread over every third bit: three of them interleaved give a point's place
// along a space-filling curve (Morton order), which keeps what is close in space close in order.
std::uint64_t spreadEveryThirdBit(std::uint64_t v);

void mixHash(std::size_t& key, double v);
void mixKey(std::size_t& key, std::size_t v);
std::size_t placementHash(std::size_t seed, const scene::Mat4& m);

// Element i of a geometry uses material i modulo their number; none at all draws the default one.
const scene::Material& materialOf(const scene::Geometry& g, const PackedElement& e);
// The same from the looks the item was listed with.
const scene::Material& materialOf(const DrawItem& item, const PackedElement& e);
// A surface so transparent (at `opacity` of its node) that it shows nothing: it is neither drawn,
// nor stood in for while it is prepared, nor casts a shadow, since it would hide what lies behind.
bool invisible(const scene::Material& m, double opacity);

// The index of the coarsest welding of a merged chunk whose cell is below `largestCell` (scene
// units); -1, the chunk itself, when none is.
int coarsestLevel(const MergedChunk& c, double largestCell);

}  // namespace render
