#pragma once

// What the renderer keeps on the GPU between frames: meshes per geometry (in shared pages),
// merged groups per look, textures per image.

#include "render/MergedMeshes.h"
#include "render/MeshPacking.h"
#include "render/SceneRenderer.h"
#include "scene/Image.h"
#include "scene/Material.h"

#include <QImage>
#include <QOpenGLExtraFunctions>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace render {

// Most samples an anisotropic lookup takes along a texture's footprint, in the sampler or in the
// surface shader.
constexpr float kMaxAnisotropicTaps = 8.0f;

struct TexRef {
    GLuint id = 0;
    bool translucent = false;
};

// Buffers that hold the meshes uploaded together: one set of GL objects for many small meshes,
// released with the last of them.
struct MeshPage {
    GLuint vao = 0, vbo = 0, ebo = 0;
};

struct MeshEntry {
    std::weak_ptr<scene::Geometry> owner;
    std::shared_ptr<MeshPage> page;
    GLuint vao = 0;              // the page's
    GLint baseVertex = 0;        // where the mesh's vertices start in the page
    std::size_t firstIndex = 0;  // where its indices start
    std::vector<PackedElement> elements;
    std::uint64_t serial = 0;  // unique per upload, unlike addresses
    scene::Vec3 origin;  // the packed positions are relative to it
    scene::Box bounds;   // of the packed positions
    std::shared_ptr<const PackedMesh> cpu;  // kept for merging with other meshes
};

// What a merged group stands for: its members (each a placed element) and their look.
struct GroupIdentity {
    std::size_t signature = 0;          // of its members and their placements
    std::vector<std::size_t> members;   // key of each member (placement and element), sorted
    std::size_t membersSum = 0;         // of those keys: what the group adds to the shadows' key
    scene::Material look;               // a copy: the scene's materials change in place
    int renderingOrder = 0;
};

// Elements of many nodes that look the same, drawn from one buffer.
struct GroupEntry {
    GroupIdentity id;
    GLuint vao = 0, vbo = 0, ebo = 0;
    scene::Vec3 origin;
    std::vector<MergedChunk> chunks;
    std::uint64_t lastUsed = 0;
    std::uint64_t serial = 0;  // unique per upload: what the shadow map was drawn with
    // Since when the sweeps have found it unused (the epoch while it is used).
    std::chrono::steady_clock::time_point unusedSince{};
};

struct TextureEntry {
    GLuint id = 0;
    bool translucent = false;
    std::uint64_t lastUsed = 0;
    std::weak_ptr<scene::DrawnImage> drawn;
};

// Meshes packed together for one set of buffers (built on any thread).
struct PackedPage {
    std::vector<scene::GeometryPtr> geometries;
    std::vector<std::shared_ptr<const PackedMesh>> meshes;
    std::vector<scene::Box> bounds;  // of each geometry, in its own space
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    std::size_t bytes() const { return (vertices.size() + indices.size()) * 4; }
};

// The GPU objects of one context. Created and used with it current.
class GpuCache : public QOpenGLExtraFunctions {
public:
    GpuCache();
    ~GpuCache();

    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // The geometry's mesh when it is up (and the geometry at its address is the one it was made of).
    const MeshEntry* cachedMesh(const scene::GeometryPtr& geometry);
    int meshCount() const { return int(meshes_.size()); }
    // Puts the page's meshes up as one set of buffers, unless nothing of it is shown any more.
    void uploadPage(PackedPage& page, FrameStats& stats);
    // Puts up a merged mesh as the group `key`. What the group held before is retired, not
    // deleted: it still shows its members until a frame no longer needs it.
    // A group `staged` waits unseen until publishStaged(), so that groups merged together are
    // shown together.
    void uploadGroup(std::size_t key, GroupIdentity id, MergedMesh&& mesh, bool staged = false);
    bool isStaged(std::size_t key) const { return staged_.contains(key); }
    bool hasStaged() const { return !staged_.empty(); }
    void publishStaged();
    // The group of `key`, none when it was never merged.
    GroupEntry* group(std::size_t key);
    // Every group with buffers, current and retired.
    template <class F>
    void forEachGroup(F f)
    {
        for (auto& [key, e] : groups_)
            if (e->vao)
                f(*e);
        for (auto& e : retired_)
            f(*e);
    }
    // Deletes the retired groups that the frame did not use.
    void dropUnusedRetired();

    // The texture of a property holding an image (uploaded on first use), none otherwise.
    TexRef texture(const scene::MaterialProperty& p);
    // With `anisotropic` false the texture is sampled plainly (trilinear): while moving, and on a
    // software rasteriser, where the surface shader filters it itself (see MainPass).
    void bindTexture(int unit, GLuint id, const scene::MaterialProperty& p, bool anisotropic);

    // Counts frames: what is not used for a while goes at the next sweep.
    std::uint64_t frame() const { return frame_; }
    void nextFrame() { ++frame_; }
    // Textures and groups not used for a while and meshes whose geometry is gone.
    void sweep();

    // Interleaved vertices (PackedMesh layout) and 32-bit indices into new buffers.
    void uploadBuffers(GLuint& vao, GLuint& vbo, GLuint& ebo, const std::vector<float>& vertices,
                       const std::vector<std::uint32_t>& indices);
    void deleteBuffers(GLuint& vao, GLuint& vbo, GLuint& ebo);

private:
    void deleteMesh(MeshEntry& m);
    GLuint upload(const QImage& source, bool& translucent);

    std::unordered_map<const scene::Geometry*, MeshEntry> meshes_;
    // By look and part. Entries stay where they are while a frame drawn in slices points at them.
    std::unordered_map<std::size_t, std::unique_ptr<GroupEntry>> groups_;
    std::vector<std::unique_ptr<GroupEntry>> retired_;
    std::unordered_map<std::size_t, std::unique_ptr<GroupEntry>> staged_;
    std::unordered_map<qint64, TextureEntry> images_;
    std::unordered_map<const scene::DrawnImage*, TextureEntry> drawnImages_;
    std::uint64_t frame_ = 0;
    std::uint64_t uploads_ = 0;
    float maxAnisotropy_ = 0;
    int maxTextureSize_ = 4096;
};

}  // namespace render
