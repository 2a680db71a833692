#include "render/MergedMeshes.h"

#include "scene/Geometry.h"
#include "scene/Primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using render::MergeMember;
using render::PackedMesh;
using scene::Mat4;
using scene::Vec3;
using scene::Vec3f;

namespace {

// A unit right triangle in the XY plane facing +Z, plus a line element.
PackedMesh triangle()
{
    const std::vector<Vec3f> p{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Vec3f> n{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const std::vector<std::int32_t> idx{0, 1, 2};
    return render::packGeometry(*scene::makeTriangleGeometry(p, idx, n));
}

Vec3 position(const render::MergedMesh& m, std::uint32_t v)
{
    const float* f = &m.vertices[size_t(v) * PackedMesh::kFloatsPerVertex];
    return Vec3{f[0], f[1], f[2]} + m.origin;
}

Vec3 normal(const render::MergedMesh& m, std::uint32_t v)
{
    const float* f = &m.vertices[size_t(v) * PackedMesh::kFloatsPerVertex + 3];
    return scene::normalized({f[0], f[1], f[2]});
}

scene::Box boundsOf(const PackedMesh& mesh, const Mat4& placed)
{
    scene::Box b{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
    for (int i = 0; i < mesh.vertexCount(); ++i) {
        const float* f = &mesh.vertices[size_t(i) * PackedMesh::kFloatsPerVertex];
        const Vec3 w = placed.transformPoint({f[0], f[1], f[2]});
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
    }
    return b;
}

}  // namespace

// Members far from the origin keep their world places to the millimetre, normals turn with
// their node, and each member's indices point at its own vertices.
TEST(MergedMeshes, PlacesEveryMemberInWorldSpaceAroundOneOrigin)
{
    const PackedMesh mesh = triangle();
    const Mat4 a = Mat4::translation({500000, 7000000, 0}) * Mat4::translation(mesh.origin);
    const Mat4 b = Mat4::compose({500010, 7000000, 5}, scene::Quat::fromAxisAngle({1, 0, 0}, scene::kPi / 2),
                                 {2, 2, 2}) *
                   Mat4::translation(mesh.origin);
    const std::vector<MergeMember> members{{&mesh, 0, a, boundsOf(mesh, a)}, {&mesh, 0, b, boundsOf(mesh, b)}};
    const render::MergedMesh m = render::mergeMembers(members, 1000);

    ASSERT_EQ(m.indices.size(), 6u);
    ASSERT_EQ(m.vertices.size(), 6u * PackedMesh::kFloatsPerVertex);
    ASSERT_EQ(m.chunks.size(), 1u);
    EXPECT_EQ(m.chunks[0].element.indexCount, 6);
    // The two triangles, in whatever order the space-filling curve put them.
    int seenA = 0, seenB = 0;
    for (size_t t = 0; t < 2; ++t) {
        const Vec3 p0 = position(m, m.indices[t * 3]), p1 = position(m, m.indices[t * 3 + 1]);
        const Vec3 n = normal(m, m.indices[t * 3]);
        if (p0.z < 1) {
            ++seenA;
            EXPECT_NEAR(p0.x, 500000, 1e-3);
            EXPECT_NEAR(p1.x, 500001, 1e-3);
            EXPECT_NEAR(n.z, 1, 1e-6);
        } else {
            ++seenB;
            EXPECT_NEAR(p0.x, 500010, 1e-3);
            EXPECT_NEAR(p1.x, 500012, 1e-3);  // scaled by 2
            EXPECT_NEAR(n.y, -1, 1e-6);       // +Z turned a quarter about X
        }
    }
    EXPECT_EQ(seenA, 1);
    EXPECT_EQ(seenB, 1);
}

// Small chunks: every member lands in exactly one chunk, whose bounds hold it.
TEST(MergedMeshes, ChunksCoverTheMembersAndBoundWhatTheyHold)
{
    const PackedMesh mesh = triangle();
    std::vector<MergeMember> members;
    for (int i = 0; i < 10; ++i) {
        const Mat4 placed = Mat4::translation({double(i % 5) * 10, double(i / 5) * 10, 0}) *
                            Mat4::translation(mesh.origin);
        members.push_back({&mesh, 0, placed, boundsOf(mesh, placed)});
    }
    const render::MergedMesh m = render::mergeMembers(members, 6);  // two triangles a chunk
    ASSERT_EQ(m.chunks.size(), 5u);
    int total = 0;
    for (const render::MergedChunk& c : m.chunks) {
        EXPECT_EQ(c.element.firstIndex, total);
        total += c.element.indexCount;
        for (int i = c.element.firstIndex; i < c.element.firstIndex + c.element.indexCount; ++i) {
            const Vec3 p = position(m, m.indices[size_t(i)]) - m.origin;
            EXPECT_GE(p.x, c.bounds.min.x - 1e-4);
            EXPECT_LE(p.x, c.bounds.max.x + 1e-4);
            EXPECT_GE(p.y, c.bounds.min.y - 1e-4);
            EXPECT_LE(p.y, c.bounds.max.y + 1e-4);
        }
    }
    EXPECT_EQ(total, 30);
    EXPECT_TRUE(render::mergeMembers({}, 6).chunks.empty());
}

// A dense mesh gets coarser levels: each has at most half the triangles of the one before, its
// corners stay within a cell of the chunk, and every index names a vertex of the buffer.
TEST(MergedMeshes, DenseChunksGetCoarserLevelsThatStayInPlace)
{
    const PackedMesh sphere = render::packGeometry(*scene::makeSphere(1.0, 96));
    std::vector<MergeMember> members;
    for (int i = 0; i < 2; ++i) {
        const Mat4 placed = Mat4::translation({i * 3.0, 0, 0}) * Mat4::translation(sphere.origin);
        members.push_back({&sphere, 0, placed, boundsOf(sphere, placed)});
    }
    const render::MergedMesh m = render::mergeMembers(members, 1 << 30);
    ASSERT_EQ(m.chunks.size(), 1u);
    const render::MergedChunk& c = m.chunks[0];
    ASSERT_FALSE(c.coarser.empty());
    ASSERT_EQ(c.coarser.size(), c.cells.size());
    int before = c.element.indexCount;
    const size_t vertexCount = m.vertices.size() / PackedMesh::kFloatsPerVertex;
    for (size_t k = 0; k < c.coarser.size(); ++k) {
        const render::PackedElement& e = c.coarser[k];
        EXPECT_LE(e.indexCount * 2, before);
        EXPECT_GT(e.indexCount, 0);
        EXPECT_EQ(e.indexCount % 3, 0);
        before = e.indexCount;
        for (int i = e.firstIndex; i < e.firstIndex + e.indexCount; ++i) {
            ASSERT_LT(m.indices[size_t(i)], vertexCount);
            const Vec3 p = position(m, m.indices[size_t(i)]) - m.origin;
            EXPECT_GE(p.x, c.bounds.min.x - c.cells[k]);
            EXPECT_LE(p.x, c.bounds.max.x + c.cells[k]);
            EXPECT_GE(p.z, c.bounds.min.z - c.cells[k]);
            EXPECT_LE(p.z, c.bounds.max.z + c.cells[k]);
        }
    }
}

// Within a chunk the largest members come first, so that a leading share of every chunk (what a
// frame while moving draws) holds the largest members and whole ones only.
TEST(MergedMeshes, AChunkListsItsLargestMembersFirstAndItsLeadingShareEndsOnAMember)
{
    const PackedMesh mesh = triangle();
    const std::vector<double> scales{1, 6, 2, 8, 3};
    std::vector<MergeMember> members;
    for (size_t i = 0; i < scales.size(); ++i) {
        const Mat4 placed = Mat4::compose({double(i), 0, 0}, {}, {scales[i], scales[i], 1}) *
                            Mat4::translation(mesh.origin);
        members.push_back({&mesh, 0, placed, boundsOf(mesh, placed)});
    }
    const render::MergedMesh m = render::mergeMembers(members, 1 << 30);
    ASSERT_EQ(m.chunks.size(), 1u);
    const render::MergedChunk& c = m.chunks[0];
    ASSERT_EQ(c.memberEnds.size(), scales.size());
    EXPECT_EQ(c.memberEnds.back(), c.element.indexCount);
    // Each member's triangle, in the chunk's order: its extent along X is its scale.
    std::vector<double> extents;
    for (size_t k = 0, begin = 0; k < c.memberEnds.size(); begin = size_t(c.memberEnds[k++])) {
        double lo = 1e300, hi = -1e300;
        for (size_t i = begin; i < size_t(c.memberEnds[k]); ++i) {
            const double x = position(m, m.indices[size_t(c.element.firstIndex) + i]).x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        extents.push_back(hi - lo);
    }
    EXPECT_NEAR(extents[0], 8, 1e-4);
    EXPECT_TRUE(std::is_sorted(extents.rbegin(), extents.rend())) << "largest first";

    const struct {
        double share;
        int indices;
    } cases[] = {{1.0, 15}, {0.0, 3}, {0.5, 6}, {0.79, 9}, {0.8, 12}, {2.0, 15}};
    for (const auto& k : cases)
        EXPECT_EQ(render::leadingIndices(c.memberEnds, k.share), k.indices) << k.share;
    EXPECT_EQ(render::leadingIndices({}, 0.5), 0);
}

// The coarser levels keep the members' order: their ends rise to the level's whole.
TEST(MergedMeshes, CoarserLevelsEndTheirMembersInTheSameOrder)
{
    const PackedMesh sphere = render::packGeometry(*scene::makeSphere(1.0, 96));
    std::vector<MergeMember> members;
    for (int i = 0; i < 3; ++i) {
        const Mat4 placed = Mat4::compose({i * 3.0, 0, 0}, {}, {1.0 + i, 1.0 + i, 1.0 + i}) *
                            Mat4::translation(sphere.origin);
        members.push_back({&sphere, 0, placed, boundsOf(sphere, placed)});
    }
    const render::MergedMesh m = render::mergeMembers(members, 1 << 30);
    ASSERT_EQ(m.chunks.size(), 1u);
    const render::MergedChunk& c = m.chunks[0];
    ASSERT_FALSE(c.coarser.empty());
    ASSERT_EQ(c.coarserMemberEnds.size(), c.coarser.size());
    for (size_t k = 0; k < c.coarser.size(); ++k) {
        const std::vector<int>& ends = c.coarserMemberEnds[k];
        ASSERT_EQ(ends.size(), c.memberEnds.size());
        EXPECT_TRUE(std::is_sorted(ends.begin(), ends.end()));
        EXPECT_EQ(ends.back(), c.coarser[k].indexCount);
        EXPECT_GT(ends.front(), 0) << "the largest sphere keeps triangles at every level";
        for (int e : ends)
            EXPECT_EQ(e % 3, 0);
    }
}

namespace {

// A flat slab 0.25 thick of 0.5 m tiles, 40 by 40, with square openings: every face carries its
// own vertices and normal, as converted models do.
PackedMesh slabWithOpenings()
{
    std::vector<Vec3f> p, n;
    std::vector<std::int32_t> idx;
    // A quad a, b, c, d, counter-clockwise seen from the side its normal points to.
    auto quad = [&](Vec3f a, Vec3f b, Vec3f c, Vec3f d, Vec3f normal) {
        const auto first = std::int32_t(p.size());
        for (const Vec3f& v : {a, b, c, d}) {
            p.push_back(v);
            n.push_back(normal);
        }
        for (int k : {0, 1, 2, 0, 2, 3})
            idx.push_back(first + k);
    };
    constexpr int kTiles = 40;
    constexpr float kTile = 0.5f, kTop = 0.25f;
    auto opening = [](int i, int j) { return (i % 10 >= 4 && i % 10 < 6) && (j % 10 >= 4 && j % 10 < 6); };
    auto solid = [&](int i, int j) { return i >= 0 && j >= 0 && i < kTiles && j < kTiles && !opening(i, j); };
    for (int i = 0; i < kTiles; ++i)
        for (int j = 0; j < kTiles; ++j) {
            if (!solid(i, j))
                continue;
            const float x0 = i * kTile, x1 = x0 + kTile, y0 = j * kTile, y1 = y0 + kTile;
            quad({x0, y0, kTop}, {x1, y0, kTop}, {x1, y1, kTop}, {x0, y1, kTop}, {0, 0, 1});
            quad({x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {0, 0, -1});
            // Sides where the slab ends: its edge or an opening.
            if (!solid(i - 1, j))
                quad({x0, y0, 0}, {x0, y0, kTop}, {x0, y1, kTop}, {x0, y1, 0}, {-1, 0, 0});
            if (!solid(i + 1, j))
                quad({x1, y0, 0}, {x1, y1, 0}, {x1, y1, kTop}, {x1, y0, kTop}, {1, 0, 0});
            if (!solid(i, j - 1))
                quad({x0, y0, 0}, {x1, y0, 0}, {x1, y0, kTop}, {x0, y0, kTop}, {0, -1, 0});
            if (!solid(i, j + 1))
                quad({x0, y1, 0}, {x0, y1, kTop}, {x1, y1, kTop}, {x1, y1, 0}, {0, 1, 0});
        }
    return render::packGeometry(*scene::makeTriangleGeometry(p, idx, n));
}

}  // namespace

// Coarser levels may leave detail out, but never shading the surfaces do not have: where the
// slab's top, bottom and the sides of its openings weld into one cell, each welded face keeps the
// normal of the face it stands for, all over the face, and faces the way its source did.
TEST(MergedMeshes, ACoarserLevelOfAFlatSlabWithOpeningsIsShadedAsTheSlab)
{
    const PackedMesh slab = slabWithOpenings();
    const Mat4 placed = Mat4::translation(slab.origin);
    const std::vector<MergeMember> members{{&slab, 0, placed, boundsOf(slab, placed)}};
    const render::MergedMesh m = render::mergeMembers(members, 1 << 30);
    ASSERT_EQ(m.chunks.size(), 1u);
    const render::MergedChunk& c = m.chunks[0];
    ASSERT_FALSE(c.coarser.empty());
    EXPECT_GT(c.cells.back(), 0.25) << "the coarsest level welds the slab's top and bottom together";
    const std::vector<Vec3> faces{{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (size_t k = 0; k < c.coarser.size(); ++k) {
        const render::PackedElement& e = c.coarser[k];
        int wrong = 0, turned = 0;
        for (int i = e.firstIndex; i < e.firstIndex + e.indexCount; i += 3) {
            const Vec3 n0 = normal(m, m.indices[size_t(i)]);
            const bool ofAFace = std::any_of(faces.begin(), faces.end(), [&](const Vec3& f) {
                for (int corner = 0; corner < 3; ++corner)
                    if (scene::dot(normal(m, m.indices[size_t(i + corner)]), f) < 0.999)
                        return false;
                return true;
            });
            wrong += ofAFace ? 0 : 1;
            const Vec3 p0 = position(m, m.indices[size_t(i)]), p1 = position(m, m.indices[size_t(i) + 1]),
                       p2 = position(m, m.indices[size_t(i) + 2]);
            const Vec3 area = scene::cross(p1 - p0, p2 - p0);
            if (scene::length(area) > 1e-6 && scene::dot(area, n0) < 0)
                ++turned;
        }
        EXPECT_EQ(wrong, 0) << "level " << k << " (cell " << c.cells[k] << ") has faces shaded as no face of the slab";
        EXPECT_EQ(turned, 0) << "level " << k << " has faces turned away from their normal";
    }
}

// A merge whose renderer went away gives up: told before it starts, it merges nothing of the
// members it was given.
TEST(MergedMeshes, ACancelledMergeGivesNothing)
{
    const PackedMesh mesh = triangle();
    std::vector<MergeMember> members;
    for (int i = 0; i < 20000; ++i) {
        const Mat4 placed = Mat4::translation({double(i % 100), double(i / 100), 0}) * Mat4::translation(mesh.origin);
        members.push_back({&mesh, 0, placed, boundsOf(mesh, placed)});
    }
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "not cancelled");
        const std::atomic<bool> token{cancelled};
        const render::MergedMesh m = render::mergeMembers(members, 3000, &token);
        std::size_t merged = 0;
        for (const render::MergedChunk& c : m.chunks)
            merged += std::size_t(c.element.indexCount);
        EXPECT_EQ(merged, cancelled ? 0u : 3u * members.size());
        EXPECT_EQ(m.vertices.empty(), cancelled);
    }
}
