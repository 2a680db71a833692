#include "render/MergedMeshes.h"

#include "render/RenderMath.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace render {

namespace {

using scene::Box;
using scene::Vec3;

Box unite(const Box& a, const Box& b, bool aEmpty)
{
    if (aEmpty)
        return b;
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
}

// Welds the vertices of a chunk's triangles on a grid of `cell` and appends the triangles that
// keep three distinct corners. The corners of a cell share one place (the mean of its vertices),
// but a face keeps its own normal there: vertices are welded per cell and per direction of their
// normal, so that a thin slab's top, bottom and sides, welded into one cell, are each still lit as
// themselves. A welded triangle keeps the winding its source had against its normal (the shader
// turns the normals of faces seen from behind). The triangles keep their order: `ends` gets where
// each member of `sourceEnds` ends among them.
PackedElement weld(MergedMesh& out, const PackedElement& source, const std::vector<int>& sourceEnds, double cell,
                   std::vector<int>& ends)
{
    constexpr int F = PackedMesh::kFloatsPerVertex;
    struct Place {
        double p[3] = {0, 0, 0};
        int count = 0;
    };
    struct Corner {
        std::uint64_t cell = 0;
        double n[3] = {0, 0, 0}, uv[2] = {0, 0};
        int count = 0;
        std::uint32_t index = 0;
    };
    std::unordered_map<std::uint64_t, Place> places;
    std::unordered_map<std::uint64_t, Corner> corners;
    std::unordered_map<std::uint32_t, std::uint64_t> cornerOf;
    // 19 bits a coordinate: a chunk spans far fewer cells, and only its vertices are welded.
    auto cellKey = [cell](const float* v) {
        auto c = [cell](float x) { return std::uint64_t(std::int64_t(std::floor(double(x) / cell)) & 0x7ffff); };
        return c(v[0]) | c(v[1]) << 19 | c(v[2]) << 38;
    };
    // Normals a few tens of degrees apart fall in different directions (125 of them).
    auto direction = [](const float* n) {
        const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
        std::uint64_t d = 0;
        for (int c = 0; c < 3; ++c)
            d = d * 5 + std::uint64_t(std::lround(length > 0 ? 2.0 * n[c] / length : 0.0) + 2);
        return d;
    };
    for (int i = source.firstIndex; i < source.firstIndex + source.indexCount; ++i) {
        const std::uint32_t v = out.indices[size_t(i)];
        if (cornerOf.count(v))
            continue;
        const float* f = &out.vertices[size_t(v) * F];
        const std::uint64_t c = cellKey(f);
        const std::uint64_t k = c | direction(f + 3) << 57;
        cornerOf.emplace(v, k);
        Place& place = places[c];
        for (int a = 0; a < 3; ++a)
            place.p[a] += f[a];
        ++place.count;
        Corner& corner = corners[k];
        corner.cell = c;
        for (int a = 0; a < 3; ++a)
            corner.n[a] += f[3 + a];
        corner.uv[0] += f[6];
        corner.uv[1] += f[7];
        ++corner.count;
    }
    for (auto& [k, corner] : corners) {
        corner.index = std::uint32_t(out.vertices.size() / F);
        const Place& place = places[corner.cell];
        const double w = 1.0 / place.count, u = 1.0 / corner.count;
        out.vertices.insert(out.vertices.end(),
                            {float(place.p[0] * w), float(place.p[1] * w), float(place.p[2] * w),
                             float(corner.n[0] * u), float(corner.n[1] * u), float(corner.n[2] * u),
                             float(corner.uv[0] * u), float(corner.uv[1] * u)});
    }
    // Which side of a triangle its normals are on, against its winding.
    const auto facing = [&out](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const float* p = &out.vertices[size_t(a) * F];
        const float* q = &out.vertices[size_t(b) * F];
        const float* r = &out.vertices[size_t(c) * F];
        const Vec3 e1{q[0] - p[0], q[1] - p[1], q[2] - p[2]}, e2{r[0] - p[0], r[1] - p[1], r[2] - p[2]};
        const Vec3 n{double(p[3]) + q[3] + r[3], double(p[4]) + q[4] + r[4], double(p[5]) + q[5] + r[5]};
        return scene::dot(scene::cross(e1, e2), n);
    };
    PackedElement welded;
    welded.firstIndex = int(out.indices.size());
    ends.clear();
    ends.reserve(sourceEnds.size());
    auto end = sourceEnds.begin();
    for (int i = source.firstIndex; i + 2 < source.firstIndex + source.indexCount; i += 3) {
        for (; end != sourceEnds.end() && source.firstIndex + *end <= i; ++end)
            ends.push_back(int(out.indices.size()) - welded.firstIndex);
        const std::uint32_t sa = out.indices[size_t(i)], sb = out.indices[size_t(i) + 1],
                            sc = out.indices[size_t(i) + 2];
        const std::uint32_t a = corners[cornerOf[sa]].index;
        std::uint32_t b = corners[cornerOf[sb]].index;
        std::uint32_t c = corners[cornerOf[sc]].index;
        if (a == b || b == c || a == c)
            continue;
        if (facing(a, b, c) * facing(sa, sb, sc) < 0)
            std::swap(b, c);
        out.indices.insert(out.indices.end(), {a, b, c});
    }
    welded.indexCount = int(out.indices.size()) - welded.firstIndex;
    for (; end != sourceEnds.end(); ++end)
        ends.push_back(welded.indexCount);
    return welded;
}

}  // namespace

int leadingIndices(const std::vector<int>& memberEnds, double share)
{
    if (memberEnds.empty())
        return 0;
    const int all = memberEnds.back();
    if (share >= 1.0)
        return all;
    const int wanted = int(double(all) * std::max(share, 0.0));
    // The last member end within the share, the first member's at least.
    const auto after = std::upper_bound(memberEnds.begin(), memberEnds.end(), wanted);
    return after == memberEnds.begin() ? memberEnds.front() : *(after - 1);
}

MergedMesh mergeMembers(std::span<const MergeMember> members, int chunkIndices, const std::atomic<bool>* cancelled)
{
    const auto givenUp = [cancelled] { return cancelled && cancelled->load(std::memory_order_relaxed); };
    MergedMesh out;
    if (members.empty())
        return out;
    Box all = members[0].worldBounds;
    for (const MergeMember& m : members)
        all = unite(all, m.worldBounds, false);
    out.origin = all.center();

    // Morton order of the members' centres.
    const Vec3 size = all.size();
    auto cell = [](double t) { return std::uint64_t(std::clamp(t, 0.0, 1.0) * 2097151.0); };
    std::vector<std::uint64_t> code(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const Vec3 c = members[i].worldBounds.center() - all.min;
        code[i] = spreadEveryThirdBit(cell(size.x > 0 ? c.x / size.x : 0)) |
                  spreadEveryThirdBit(cell(size.y > 0 ? c.y / size.y : 0)) << 1 |
                  spreadEveryThirdBit(cell(size.z > 0 ? c.z / size.z : 0)) << 2;
    }
    std::vector<size_t> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return code[a] < code[b]; });
    // Cut into chunks along the curve, then the largest first within each.
    auto indexCount = [&](size_t k) { return members[k].mesh->elements[size_t(members[k].element)].indexCount; };
    auto diagonal = [&](size_t k) { return scene::length(members[k].worldBounds.size()); };
    std::vector<size_t> chunkEnds;  // in `order`
    for (size_t first = 0; first < order.size();) {
        size_t last = first;
        for (int indices = 0; last < order.size() && indices < chunkIndices; ++last)
            indices += indexCount(order[last]);
        std::stable_sort(order.begin() + std::ptrdiff_t(first), order.begin() + std::ptrdiff_t(last),
                         [&](size_t a, size_t b) { return diagonal(a) > diagonal(b); });
        chunkEnds.push_back(last);
        first = last;
    }

    constexpr int F = PackedMesh::kFloatsPerVertex;
    MergedChunk chunk;
    bool chunkEmpty = true;
    auto closeChunk = [&] {
        chunk.element.indexCount = int(out.indices.size()) - chunk.element.firstIndex;
        if (chunk.element.indexCount > 0)
            out.chunks.push_back(chunk);
        chunk = MergedChunk{};
        chunk.element.firstIndex = int(out.indices.size());
        chunkEmpty = true;
    };
    chunk.element.firstIndex = 0;
    auto chunkEnd = chunkEnds.begin();
    for (size_t position = 0; position < order.size(); ++position) {
        if (position % 4096 == 0 && givenUp())
            return {};
        const MergeMember& m = members[order[position]];
        const PackedMesh& mesh = *m.mesh;
        const PackedElement& e = mesh.elements[size_t(m.element)];
        chunk.element.lines = e.lines;
        // The rotation and scale part's inverse transpose turns normals; the shader normalises.
        const scene::Mat4 inv = m.placed.inverse();
        auto normal = [&inv](const Vec3& n) {
            return Vec3{inv.m[0][0] * n.x + inv.m[0][1] * n.y + inv.m[0][2] * n.z,
                        inv.m[1][0] * n.x + inv.m[1][1] * n.y + inv.m[1][2] * n.z,
                        inv.m[2][0] * n.x + inv.m[2][1] * n.y + inv.m[2][2] * n.z};
        };
        // Only the vertices this element uses, each once.
        std::vector<std::int64_t> remap(size_t(mesh.vertexCount()), -1);
        for (int i = e.firstIndex; i < e.firstIndex + e.indexCount; ++i) {
            const std::uint32_t v = mesh.indices[size_t(i)];
            if (remap[v] < 0) {
                remap[v] = std::int64_t(out.vertices.size() / F);
                const float* src = &mesh.vertices[size_t(v) * F];
                const Vec3 p = m.placed.transformPoint({src[0], src[1], src[2]}) - out.origin;
                const Vec3 n = normal({src[3], src[4], src[5]});
                out.vertices.insert(out.vertices.end(), {float(p.x), float(p.y), float(p.z), float(n.x), float(n.y),
                                                         float(n.z), src[6], src[7]});
            }
            out.indices.push_back(std::uint32_t(remap[v]));
        }
        chunk.memberEnds.push_back(int(out.indices.size()) - chunk.element.firstIndex);
        chunk.bounds = unite(chunk.bounds, {m.worldBounds.min - out.origin, m.worldBounds.max - out.origin},
                             chunkEmpty);
        chunkEmpty = false;
        if (chunkEnd != chunkEnds.end() && position + 1 == *chunkEnd) {
            closeChunk();
            ++chunkEnd;
        }
    }
    closeChunk();

    // Coarser levels of triangle chunks, kept while each halves the triangles at least.
    for (MergedChunk& c : out.chunks) {
        if (givenUp())
            return {};
        if (c.element.lines)
            continue;
        const double diagonal = scene::length(c.bounds.size());
        PackedElement previous = c.element;
        for (double fraction : {1.0 / 1024, 1.0 / 256, 1.0 / 64, 1.0 / 16}) {
            const double cell = diagonal * fraction;
            if (!(cell > 0) || !std::isfinite(cell))
                break;
            const size_t vertices = out.vertices.size(), indices = out.indices.size();
            std::vector<int> ends;
            const PackedElement welded = weld(out, c.element, c.memberEnds, cell, ends);
            if (welded.indexCount * 2 > previous.indexCount) {
                out.vertices.resize(vertices);  // not worth its memory
                out.indices.resize(indices);
                continue;
            }
            c.coarser.push_back(welded);
            c.cells.push_back(cell);
            c.coarserMemberEnds.push_back(std::move(ends));
            previous = welded;
        }
    }
    return out;
}

}  // namespace render
