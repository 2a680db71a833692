/*
 * Geometry, hashing and material helpers shared by the render passes. Matrices are read as
 * m[column][row] throughout, with the translation in column 3, and toGl lays the columns out one
 * after another in OpenGL's column-major order. Culling and bounds both work on a box's eight
 * corners. The hash helpers fold values into a running key whose result depends on the order in
 * which values are mixed.
 */
#include "render/RenderMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace render {

using scene::Mat4;
using scene::Vec3;

namespace {

// Applies m to p with w = 1 and returns x, y, z undivided, handing w back for the clip-plane
// tests.
Vec3 transformW(const Mat4& m, const Vec3& p, double& w)
{
    const auto& a = m.m;
    w = a[0][3] * p.x + a[1][3] * p.y + a[2][3] * p.z + a[3][3];
    return {a[0][0] * p.x + a[1][0] * p.y + a[2][0] * p.z + a[3][0],
            a[0][1] * p.x + a[1][1] * p.y + a[2][1] * p.z + a[3][1],
            a[0][2] * p.x + a[1][2] * p.y + a[2][2] * p.z + a[3][2]};
}

// Built once, on first use, and shared by every lookup that finds no material.
const scene::Material& defaultMaterial()
{
    static const scene::Material m;
    return m;
}

}  // namespace

std::array<float, 16> toGl(const Mat4& m)
{
    std::array<float, 16> out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[size_t(c * 4 + r)] = float(m.m[c][r]);
    return out;
}

std::array<float, 9> normalMatrix(const Mat4& mv)
{
    const auto& m = mv.m;
    const double a = m[0][0], b = m[1][0], c = m[2][0];
    const double d = m[0][1], e = m[1][1], f = m[2][1];
    const double g = m[0][2], h = m[1][2], i = m[2][2];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    const double G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    double det = a * A + b * B + c * C;
    // For a near-singular matrix the cofactors are returned unscaled instead of being divided by
    // zero.
    if (std::abs(det) < 1e-300)
        det = 1;
    // Cofactor matrix / det is the inverse transpose (A B C its first row); stored column-major.
    return {float(A / det), float(D / det), float(G / det), float(B / det), float(E / det),
            float(H / det), float(C / det), float(F / det), float(I / det)};
}

std::array<Vec3, 8> corners(const scene::Box& b)
{
    return {Vec3{b.min.x, b.min.y, b.min.z}, Vec3{b.max.x, b.min.y, b.min.z}, Vec3{b.min.x, b.max.y, b.min.z},
            Vec3{b.max.x, b.max.y, b.min.z}, Vec3{b.min.x, b.min.y, b.max.z}, Vec3{b.max.x, b.min.y, b.max.z},
            Vec3{b.min.x, b.max.y, b.max.z}, Vec3{b.max.x, b.max.y, b.max.z}};
}

bool outsideFrustum(const Mat4& mvp, const scene::Box& local)
{
    int out[6] = {0, 0, 0, 0, 0, 0};
    // Counts, for each of the six clip planes, how many corners lie beyond it.
    for (const Vec3& c : corners(local)) {
        double w;
        const Vec3 p = transformW(mvp, c, w);
        out[0] += p.x < -w;
        out[1] += p.x > w;
        out[2] += p.y < -w;
        out[3] += p.y > w;
        out[4] += p.z < -w;
        out[5] += p.z > w;
    }
    // A box is culled only when all 8 corners lie beyond one and the same plane; a box whose
    // corners lie beyond different planes counts as inside.
    for (int n : out)
        if (n == 8)
            return true;
    return false;
}

scene::Box placedBounds(const Mat4& m, const scene::Box& local)
{
    scene::Box world;
    bool first = true;
    // Every corner is placed, since after a rotation any of them may be an extreme; the first
    // corner seeds the box.
    for (const Vec3& c : corners(local)) {
        const Vec3 w = m.transformPoint(c);
        world = first ? scene::Box{w, w}
                      : scene::Box{{std::min(world.min.x, w.x), std::min(world.min.y, w.y), std::min(world.min.z, w.z)},
                                   {std::max(world.max.x, w.x), std::max(world.max.y, w.y), std::max(world.max.z, w.z)}};
        first = false;
    }
    return world;
}

void mixHash(std::size_t& key, double v)
{
    std::uint64_t bits;
    // The double's bit pattern is hashed, so 0.0 and -0.0 give different keys.
    std::memcpy(&bits, &v, sizeof bits);
    key ^= std::size_t(bits) + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
}

void mixKey(std::size_t& key, std::size_t v)
{
    key ^= v + 0x9e3779b97f4a7c15ull + (key << 6) + (key >> 2);
}

std::size_t placementHash(std::size_t seed, const Mat4& m)
{
    for (const auto& col : m.m)
        for (double v : col)
            mixHash(seed, v);
    return seed;
}

const scene::Material& materialOf(const DrawItem& item, const PackedElement& e)
{
    const FrozenLooks& looks = item.looks;
    if (looks.empty())
        return defaultMaterial();
    // Indices wrap: with 5 looks, material index 7 uses look 2. An empty entry falls back to the
    // default.
    const std::shared_ptr<const scene::Material>& m = looks[size_t(e.materialIndex) % looks.size()];
    return m ? *m : defaultMaterial();
}

const scene::Material& materialOf(const scene::Geometry& g, const PackedElement& e)
{
    const auto& mats = g.materials;
    if (mats.empty())
        return defaultMaterial();
    const scene::MaterialPtr& m = mats[size_t(e.materialIndex) % mats.size()];
    return m ? *m : defaultMaterial();
}

bool invisible(const scene::Material& m, double opacity)
{
    const double alpha = m.diffuse.color() ? m.diffuse.color()->a : 1.0;
    // With no diffuse colour, alpha counts as 1. For example, transparency 1, opacity 0.001 and
    // alpha 1 give 0.001, which is below 1/512 (about 0.00195), so the surface is invisible.
    return m.transparency * opacity * alpha < 1.0 / 512;
}

std::uint64_t spreadEveryThirdBit(std::uint64_t v)
{
    v &= 0x1fffff;
    v = (v | v << 32) & 0x1f00000000ffffull;
    v = (v | v << 16) & 0x1f0000ff0000ffull;
    v = (v | v << 8) & 0x100f00f00f00f00full;
    v = (v | v << 4) & 0x10c30c30c30c30c3ull;
    v = (v | v << 2) & 0x1249249249249249ull;
    return v;
}

int coarsestLevel(const MergedChunk& c, double largestCell)
{
    int level = -1;
    // Each qualifying index overwrites the last, so the highest k wins: cells 0.1, 0.5 and 2 with
    // largestCell 1 give 1.
    for (size_t k = 0; k < c.coarser.size(); ++k)
        if (c.cells[k] < largestCell)
            level = int(k);
    return level;
}

}  // namespace render
