/*
 * Keeps the GL objects of one context that outlive a frame: meshes packed into pages shared by
 * many geometries, merged groups in staged, current and retired slots, and textures keyed by
 * image. Lookups stamp entries with the frame counter. sweep() then deletes meshes whose geometry
 * is gone, textures unused for kUnusedFrames frames, and groups unused for that many frames and
 * for kUnusedGroupTime as well. Replacing a group retires its old buffers instead of deleting
 * them, and dropUnusedRetired() deletes those the current frame did not stamp. Weak pointers to
 * geometries and drawn images tell a reused address from the object first cached there.
 */
#include "render/GpuCache.h"

#include <QOpenGLContext>
#include <algorithm>
#include <variant>

namespace render {

namespace {

constexpr GLenum kMaxAnisotropy = 0x84FF;
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
constexpr double kDrawnImageScale = 2.0;
// A texture last used at frame 100 survives sweeps up to frame 160 and goes at the first sweep
// from frame 161, since sweep() tests lastUsed + kUnusedFrames < frame_.
constexpr std::uint64_t kUnusedFrames = 60;  // what was not used for this long goes
// Merged groups stay this long past that: a model hidden and shown again finds them, instead of
// waiting seconds for them to be merged anew.
constexpr auto kUnusedGroupTime = std::chrono::seconds(60);

}  // namespace

GpuCache::GpuCache()
{
    initializeOpenGLFunctions();
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    // Without either extension maxAnisotropy_ stays 0, and every anisotropy setting below is
    // skipped because each one tests for more than 1.
    if (ctx->hasExtension("GL_EXT_texture_filter_anisotropic") || ctx->hasExtension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(kMaxAnisotropy, &maxAnisotropy_);
    // Replaces the 4096 default; upload() scales larger images down to this.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
}

GpuCache::~GpuCache()
{
    // Meshes go through deleteMesh() so that a page shared by several meshes is deleted once, by
    // the last entry holding it.
    for (auto& [key, m] : meshes_)
        deleteMesh(m);
    for (auto& [key, e] : groups_)
        deleteBuffers(e->vao, e->vbo, e->ebo);
    for (auto& e : retired_)
        deleteBuffers(e->vao, e->vbo, e->ebo);
    for (auto& [key, e] : staged_)
        deleteBuffers(e->vao, e->vbo, e->ebo);
    for (auto& [key, t] : images_)
        glDeleteTextures(1, &t.id);
    for (auto& [key, t] : drawnImages_)
        glDeleteTextures(1, &t.id);
}

void GpuCache::deleteMesh(MeshEntry& m)
{
    // Only the last holder deletes the page's buffers: with three entries on one page, the first
    // two resets lower the count from 3 to 1, and the third finds use_count() 1 and deletes.
    if (m.page && m.page.use_count() == 1)
        deleteBuffers(m.page->vao, m.page->vbo, m.page->ebo);
    m.page.reset();
}

void GpuCache::deleteBuffers(GLuint& vao, GLuint& vbo, GLuint& ebo)
{
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
    // Zeroed handles mark an entry as having no buffers, which uploadGroup(), publishStaged() and
    // forEachGroup() test through vao.
    vao = vbo = ebo = 0;
}

void GpuCache::uploadBuffers(GLuint& vao, GLuint& vbo, GLuint& ebo, const std::vector<float>& vertices,
                             const std::vector<std::uint32_t>& indices)
{
    glGenVertexArrays(1, &vao);
    // The element buffer bound while this VAO is bound becomes part of its state, so a later draw
    // needs only the VAO.
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // Attributes 0, 1 and 2 take 3, 3 and 2 floats at offsets 0, 3 and 6 floats into each
    // interleaved vertex.
    const GLsizei stride = PackedMesh::kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbinding the VAO first keeps later element buffer binds from changing the one it recorded.
    glBindVertexArray(0);
}

const MeshEntry* GpuCache::cachedMesh(const scene::GeometryPtr& geometry)
{
    // The map is keyed by address, so a hit alone does not prove the geometry is the object the
    // mesh was made from.
    auto it = meshes_.find(geometry.get());
    if (it == meshes_.end())
        return nullptr;
    if (!it->second.owner.expired())
        return &it->second;
    // A new geometry at the address of one that is gone.
    deleteMesh(it->second);
    meshes_.erase(it);
    return nullptr;
}

void GpuCache::uploadPage(PackedPage& page, FrameStats& stats)
{
    // Nothing of it is shown any more (the model went while it was prepared).
    if (std::all_of(page.geometries.begin(), page.geometries.end(),
                    [](const scene::GeometryPtr& g) { return g.use_count() == 1; }))
        return;
    // One set of buffers for the whole page; every entry made below holds the same shared_ptr, so
    // the buffers live until the last of them is deleted.
    auto gpu = std::make_shared<MeshPage>();
    uploadBuffers(gpu->vao, gpu->vbo, gpu->ebo, page.vertices, page.indices);
    std::size_t floats = 0, indices = 0;
    for (size_t i = 0; i < page.geometries.size(); ++i) {
        const PackedMesh& p = *page.meshes[i];
        MeshEntry e;
        e.owner = page.geometries[i];
        e.page = gpu;
        e.vao = gpu->vao;
        // floats and indices sum the sizes of the meshes before this one, so each entry's base
        // vertex and first index point past them in the shared buffers; the base vertex counts
        // vertices, hence the division by the floats per vertex.
        e.baseVertex = GLint(floats / PackedMesh::kFloatsPerVertex);
        e.firstIndex = indices;
        e.elements = p.elements;
        // One counter serves meshes and groups, so no two uploads share a serial even when a new
        // geometry reuses an old address.
        e.serial = ++uploads_;
        e.origin = p.origin;
        e.bounds = {page.bounds[i].min - p.origin, page.bounds[i].max - p.origin};
        floats += p.vertices.size();
        indices += p.indices.size();
        // The packed CPU mesh moves into the entry, leaving page.meshes[i] empty.
        e.cpu = std::move(page.meshes[i]);
        MeshEntry& slot = meshes_[page.geometries[i].get()];
        // Deleting the slot's previous mesh first releases its page when that entry was the page's
        // last holder.
        deleteMesh(slot);
        slot = std::move(e);
        ++stats.meshesUploaded;
    }
}

void GpuCache::uploadGroup(std::size_t key, GroupIdentity id, MergedMesh&& mesh, bool staged)
{
    auto entry = std::make_unique<GroupEntry>();
    GroupEntry& ge = *entry;
    uploadBuffers(ge.vao, ge.vbo, ge.ebo, mesh.vertices, mesh.indices);
    ge.origin = mesh.origin;
    ge.chunks = std::move(mesh.chunks);
    ge.id = std::move(id);
    ge.serial = ++uploads_;
    ge.lastUsed = frame_;
    // A staged group replaces an earlier staged one for the same key outright, since that one was
    // never shown.
    if (staged) {
        std::unique_ptr<GroupEntry>& slot = staged_[key];
        if (slot)
            deleteBuffers(slot->vao, slot->vbo, slot->ebo);
        slot = std::move(entry);
        return;
    }
    std::unique_ptr<GroupEntry>& slot = groups_[key];
    // The current group is retired, not deleted, because the batches of a frame drawn in slices
    // may still point at it; a slot without buffers is simply overwritten.
    if (slot && slot->vao)
        retired_.push_back(std::move(slot));
    slot = std::move(entry);
}

void GpuCache::publishStaged()
{
    for (auto& [key, entry] : staged_) {
        std::unique_ptr<GroupEntry>& slot = groups_[key];
        if (slot && slot->vao)
            retired_.push_back(std::move(slot));
        // Stamped with the current frame so that the next sweep does not count the newly published
        // group as unused.
        entry->lastUsed = frame_;
        slot = std::move(entry);
    }
    // The loop left null pointers in staged_, so it is cleared before isStaged() or hasStaged()
    // can see them.
    staged_.clear();
}

GroupEntry* GpuCache::group(std::size_t key)
{
    auto it = groups_.find(key);
    return it == groups_.end() ? nullptr : it->second.get();
}

void GpuCache::dropUnusedRetired()
{
    for (auto it = retired_.begin(); it != retired_.end();) {
        // A retired group survives only while its lastUsed equals the current frame; any other is
        // deleted here.
        if ((*it)->lastUsed != frame_) {
            deleteBuffers((*it)->vao, (*it)->vbo, (*it)->ebo);
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint GpuCache::upload(const QImage& source, bool& translucent)
{
    // Row 0 of the texture is the image's bottom row: texture coordinate v grows upwards.
    QImage img = source.convertToFormat(QImage::Format_RGBA8888).mirrored();
    // Each side is clamped on its own, ignoring the aspect: with a limit of 4096, an 8192 by 2048
    // image becomes 4096 by 2048.
    if (img.width() > maxTextureSize_ || img.height() > maxTextureSize_)
        img = img.scaled(std::min(img.width(), maxTextureSize_), std::min(img.height(), maxTextureSize_),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    translucent = false;
    // Only sources with an alpha channel are scanned, and the scan stops at the first pixel whose
    // fourth byte, its alpha in RGBA8888, is below 255.
    if (source.hasAlphaChannel()) {
        for (int y = 0; y < img.height() && !translucent; ++y) {
            const uchar* row = img.constScanLine(y);
            for (int x = 0; x < img.width(); ++x)
                if (row[x * 4 + 3] != 255) {
                    translucent = true;
                    break;
                }
        }
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // RGBA8888 rows are whole multiples of four bytes, so an alignment of 4 matches every row
    // start.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.constBits());
    // The mipmaps are needed by the trilinear minifying filter set next.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Capped at kMaxAnisotropicTaps even where the hardware allows more; bindTexture() sets it
    // again on each use.
    if (maxAnisotropy_ > 1)
        glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, std::min(kMaxAnisotropicTaps, maxAnisotropy_));
    return id;
}

TexRef GpuCache::texture(const scene::MaterialProperty& p)
{
    if (const auto* drawn = std::get_if<scene::DrawnImagePtr>(&p.contents)) {
        // A null drawn image, like a render that yields a null QImage, gives a TexRef with id 0,
        // which callers treat as no texture.
        if (!*drawn)
            return {};
        auto it = drawnImages_.find(drawn->get());
        // An expired weak pointer means the address now belongs to another drawn image, so the old
        // texture is deleted and the new image rendered.
        if (it != drawnImages_.end() && it->second.drawn.expired()) {
            glDeleteTextures(1, &it->second.id);
            drawnImages_.erase(it);
            it = drawnImages_.end();
        }
        if (it == drawnImages_.end()) {
            const QImage img = (*drawn)->render(kDrawnImageScale);
            if (img.isNull())
                return {};
            TextureEntry e;
            e.id = upload(img, e.translucent);
            e.drawn = *drawn;
            it = drawnImages_.emplace(drawn->get(), e).first;
        }
        it->second.lastUsed = frame_;
        return {it->second.id, it->second.translucent};
    }
    if (const auto* image = std::get_if<QImage>(&p.contents)) {
        if (image->isNull())
            return {};
        // Copies of one QImage share its cacheKey and so one texture; an image changed in place
        // gets a new key and a new upload.
        auto it = images_.find(image->cacheKey());
        if (it == images_.end()) {
            TextureEntry e;
            e.id = upload(*image, e.translucent);
            it = images_.emplace(image->cacheKey(), e).first;
        }
        // Every lookup stamps the current frame, which keeps the texture out of sweep().
        it->second.lastUsed = frame_;
        return {it->second.id, it->second.translucent};
    }
    return {};
}

void GpuCache::bindTexture(int unit, GLuint id, const scene::MaterialProperty& p, bool anisotropic)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    // Wrap and anisotropy are texture object state, set on every bind because materials sharing
    // one image may ask for different wrap modes and filtering.
    glBindTexture(GL_TEXTURE_2D, id);
    if (maxAnisotropy_ > 1)
        glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy,
                        anisotropic ? std::min(kMaxAnisotropicTaps, maxAnisotropy_) : 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, p.wrapS == scene::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, p.wrapT == scene::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

void GpuCache::sweep()
{
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            deleteMesh(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    // One rule for both texture maps; the generic lambda takes either map type.
    auto sweepTextures = [this](auto& map) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->second.lastUsed + kUnusedFrames < frame_) {
                glDeleteTextures(1, &it->second.id);
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    };
    sweepTextures(images_);
    sweepTextures(drawnImages_);
    const auto now = std::chrono::steady_clock::now();
    for (auto it = groups_.begin(); it != groups_.end();) {
        GroupEntry& g = *it->second;
        // A group stale past kUnusedFrames is stamped with now at the first sweep that finds it
        // so; any use before deletion resets the stamp to the epoch.
        if (g.lastUsed + kUnusedFrames >= frame_) {
            g.unusedSince = {};
        } else if (g.unusedSince == std::chrono::steady_clock::time_point{}) {
            g.unusedSince = now;
        }
        // Deleted only when both hold: stale by frames, and stale for more than kUnusedGroupTime
        // since the first sweep that found it so.
        if (g.lastUsed + kUnusedFrames < frame_ && now - g.unusedSince > kUnusedGroupTime) {
            deleteBuffers(it->second->vao, it->second->vbo, it->second->ebo);
            it = groups_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace render
