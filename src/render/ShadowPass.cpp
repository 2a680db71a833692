/*
 * Keeps one kMapSize-square depth texture for the plan's shadow-casting directional light and
 * fills it over several time slices. prepare() runs first each frame. It builds an orthographic
 * light view around the casters and hashes that view with the casters and bias. It then keeps the
 * current map, lets the frame go without, or starts a new map by clearing it. drawSome() draws
 * casting meshes, then merged chunks, until the clock is spent, resuming from nextItem_,
 * nextGroup_ and nextChunk_. Only when it finishes does it publish key_, casterKey_ and
 * lightViewProjection_ and mark the map valid. Construction, use and destruction need the GL
 * context current.
 */
#include "render/ShadowPass.h"

#include "render/RenderMath.h"
#include "render/Shaders.h"

#include <QtDebug>
#include <algorithm>
#include <cmath>

namespace render {

namespace {

using scene::Mat4;
using scene::Vec3;

// For example, with a side of 100 the texel is 100/2048 ≈ 0.049, so chunks may use welding cells
// up to about 0.017 units.
constexpr double kMaxWeldTexels = 0.35;  // of the shadow map

}  // namespace

ShadowPass::ShadowPass()
{
    initializeOpenGLFunctions();
    // The && chain stops at the first failing compile or link, and any failure leaves the pass
    // unusable.
    usable_ = depth_.addShaderFromSourceCode(QOpenGLShader::Vertex, shaders::kDepthVertex) &&
              depth_.addShaderFromSourceCode(QOpenGLShader::Fragment, shaders::kDepthFragment) && depth_.link();
    if (!usable_) {
        qWarning() << "render: shader build failed:" << depth_.log();
        return;
    }
    depthMatrix_ = depth_.uniformLocation("uMatrix");
}

ShadowPass::~ShadowPass()
{
    // Zero ids mean ensureMap never ran, so there is nothing to delete.
    if (fbo_)
        glDeleteFramebuffers(1, &fbo_);
    if (texture_)
        glDeleteTextures(1, &texture_);
}

// Builds the map once; a nonzero fbo_ marks that it is done.
void ShadowPass::ensureMap()
{
    if (fbo_)
        return;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kMapSize, kMapSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Compare mode makes sampler2DShadow lookups return comparison results, filtered linearly
    // between texels. With LEQUAL, a reference at or nearer than the stored depth counts as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // With no draw or read buffer, the framebuffer is complete with only its depth attachment.
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
}

int ShadowPass::prepare(const FramePlan& plan, const FrameRequest& request, FrameStats& stats)
{
    drawing_ = false;
    const LightItem* shadowLight = plan.shadowLight;
    // A frame while moving with no valid map, where the request allows it, goes without shadows
    // and starts no drawing. A frame at rest draws the map.
    const bool waits = shadowLight && plan.haveCasters && !valid_ && request.moving && request.shadowMapMayWait;
    if (waits)
        stats.shadowMapStale = true;
    if (!shadowLight || !plan.haveCasters || waits)
        return -1;

    const scene::Box& casterBounds = plan.casterBounds;
    const Vec3 dir = shadowLight->direction();
    // Clamped so that texel and 2/side stay finite for a zero scale.
    const double side = std::max(shadowLight->light->orthographicScale, 1e-3);
    // The requested centre (what the user looks at) unless it lies away from everything,
    // as a target left at the origin while the model sits at its site coordinates.
    Vec3 centre = casterBounds.center();
    // The requested centre is accepted only inside the caster box grown by half the side on every
    // axis. With x bounds of 1000..1100 and a side of 200, x from 900 to 1200 passes.
    if (request.shadowCentre) {
        const Vec3& c = *request.shadowCentre;
        const double grow = side / 2;
        if (c.x >= casterBounds.min.x - grow && c.x <= casterBounds.max.x + grow &&
            c.y >= casterBounds.min.y - grow && c.y <= casterBounds.max.y + grow &&
            c.z >= casterBounds.min.z - grow && c.z <= casterBounds.max.z + grow)
            centre = c;
    }
    // Near-vertical light would make cross(dir, Z) vanish; at |dir.z| ≥ 0.99 the Y axis is used
    // instead.
    const Vec3 up = std::abs(dir.z) < 0.99 ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Vec3 right = scene::normalized(scene::cross(dir, up));
    const Vec3 top = scene::cross(right, dir);
    // Snap the centre to whole texels so panning does not make the shadow edges crawl.
    const double texel = side / kMapSize;
    const double cr = scene::dot(centre, right), cu = scene::dot(centre, top);
    // Moves the centre only in the map's plane, down to a whole texel. With a texel of 0.05 and cr
    // = 12.34, floor(246.8) = 246 gives 12.30, a shift of -0.04 along right. The depth along dir
    // is untouched.
    centre += right * (std::floor(cr / texel) * texel - cr) + top * (std::floor(cu / texel) * texel - cu);
    // The depth range covers every corner of the caster box, measured along dir from the snapped
    // centre.
    double dmin = 1e300, dmax = -1e300;
    for (const Vec3& c : corners(casterBounds)) {
        const double dd = scene::dot(c - centre, dir);
        dmin = std::min(dmin, dd);
        dmax = std::max(dmax, dd);
    }
    // At least one unit of slack at each end. Depths of -30..70 give a margin of 1, so n = -31 and
    // f = 71.
    const double margin = std::max(1.0, (dmax - dmin) * 0.01);
    const double n = dmin - margin, f = dmax + margin;
    Mat4 lightView;
    // m is indexed [column][row]: these fill the rows of the rotation, and m[3] holds the
    // translation. The third row, -dir, makes depth along dir come out as negative z, which the
    // ortho maps from n..f onto -1..1.
    const Vec3 rows[3] = {right, top, -dir};
    for (int r = 0; r < 3; ++r) {
        lightView.m[0][r] = rows[r].x;
        lightView.m[1][r] = rows[r].y;
        lightView.m[2][r] = rows[r].z;
        lightView.m[3][r] = -scene::dot(rows[r], centre);
    }
    Mat4 ortho;
    ortho.m[0][0] = 2.0 / side;
    ortho.m[1][1] = 2.0 / side;
    ortho.m[2][2] = -2.0 / (f - n);
    ortho.m[3][2] = -(f + n) / (f - n);
    const Mat4 lightViewProjection = ortho * lightView;

    // Any change in casters, placement or bias gives a new key, and with it a new map.
    std::size_t key = placementHash(plan.casterKey, lightViewProjection);
    mixHash(key, shadowLight->light->shadowBias);

    ensureMap();
    Mat4 used = lightViewProjection;
    // While moving, a map drawn for the same casters stays (only the area it covers would follow
    // the camera); one of casters that changed (a model hidden or moved) would show shadows of
    // what is no longer there: the frame goes without, and the frame at rest draws the new map.
    if (valid_ && key != key_ && request.moving) {
        stats.shadowMapStale = true;
        // A moving frame keeps the old map with its old matrix only for the same casters; changed
        // casters mean no shadows until the frame at rest.
        if (plan.casterKey != casterKey_)
            return -1;
        // Lookups must use the matrix the kept map was drawn with, not the new area's.
        used = lightViewProjection_;
    } else if (!valid_ || key != key_) {
        // The drawing state records what this map is for. key_ and valid_ change only when
        // drawSome finishes, and the clear leaves no depth from the previous map.
        drawing_ = true;
        valid_ = false;
        drawingKey_ = key;
        drawingCasterKey_ = plan.casterKey;
        drawingViewProjection_ = lightViewProjection;
        // Kept for the chunk welding limit in later slices, where the frame's texel is no longer
        // at hand.
        texel_ = texel;
        nextItem_ = nextGroup_ = nextChunk_ = 0;
        bindForDrawing(plan);
        glClearDepthf(1.0f);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // Maps clip -1..1 onto 0..1 for both texture coordinates and depth: x' = 0.5x + 0.5, so -1
    // becomes 0 and 1 becomes 1.
    Mat4 bias;
    bias.m[0][0] = bias.m[1][1] = bias.m[2][2] = 0.5;
    bias.m[3][0] = bias.m[3][1] = bias.m[3][2] = 0.5;
    mapMatrix_ = bias * used;
    // Gives the light's position among the plan's directional lights, or -1 when it is not listed
    // there.
    for (size_t i = 0; i < plan.directionals.size(); ++i)
        if (plan.directionals[i].item == shadowLight)
            return int(i);
    return -1;
}

void ShadowPass::abandon()
{
    // With drawing_ cleared, drawSome does nothing. The next prepare finds no valid map and starts
    // again from a clear.
    if (drawing_)
        valid_ = false;
    drawing_ = false;
}

// Repeated at the start of every slice, so the map's state does not depend on what was drawn in
// between.
void ShadowPass::bindForDrawing(const FramePlan& plan)
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, kMapSize, kMapSize);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Culling is off so that both faces cast.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    const float bias = float(std::max(plan.shadowLight->light->shadowBias, 0.0));
    // A negative bias counts as 0, which gives no offset. A bias of 1 gives a factor of 1.5 and 4
    // units.
    glPolygonOffset(1.5f * bias, 4.0f * bias);
    depth_.bind();
}

bool ShadowPass::drawSome(const FramePlan& plan, SliceClock& clock, FrameStats& stats)
{
    // Returns true when nothing is being drawn, so callers can call it every frame.
    if (!drawing_)
        return true;
    bindForDrawing(plan);
    const Mat4& lightViewProjection = drawingViewProjection_;
    bool stop = false;
    GLuint vao = 0;
    for (; nextItem_ < plan.list.items.size() && !stop; ++nextItem_) {
        const size_t i = nextItem_;
        const DrawItem& item = plan.list.items[i];
        const MeshEntry* m = plan.itemMeshes[i];
        // Items are skipped when they do not cast, lie outside the light frustum, or when their
        // elements are lines, are drawn through the merged groups, or do not write depth.
        if (!plan.casts[i])
            continue;
        const Mat4 lightMvp = lightViewProjection * plan.placed[i];
        if (outsideFrustum(lightMvp, m->bounds))
            continue;  // outside the shadow area
        const auto mvp = toGl(lightMvp);
        glUniformMatrix4fv(depthMatrix_, 1, GL_FALSE, mvp.data());
        if (m->vao != vao) {
            vao = m->vao;
            glBindVertexArray(vao);
        }
        bool drew = false;
        for (size_t k = 0; k < m->elements.size(); ++k) {
            const PackedElement& e = m->elements[k];
            if (e.lines || plan.merged[plan.elementBase[i] + k])
                continue;
            if (!materialOf(item, e).writesToDepthBuffer)
                continue;
            // Byte offset into the shared index buffer, from the mesh's first index plus the
            // element's; baseVertex shifts the indices to the mesh's vertices.
            glDrawElementsBaseVertex(
                GL_TRIANGLES, e.indexCount, GL_UNSIGNED_INT,
                reinterpret_cast<void*>((m->firstIndex + size_t(e.firstIndex)) * sizeof(std::uint32_t)),
                m->baseVertex);
            drew = true;
        }
        // The clock is checked only after an item that drew, so each slice draws at least one. The
        // loop's increment runs before the !stop test, so the item just drawn is not drawn again.
        stop = drew && clock.spent(*this);
    }
    for (; nextGroup_ < plan.drawnGroups.size() && !stop; ++nextGroup_, nextChunk_ = 0) {
        const DrawnGroup& dg = plan.drawnGroups[nextGroup_];
        const Mat4 lightMvp = lightViewProjection * dg.placed;
        const auto mvp = toGl(lightMvp);
        glUniformMatrix4fv(depthMatrix_, 1, GL_FALSE, mvp.data());
        glBindVertexArray(dg.entry->vao);
        for (; nextChunk_ < dg.entry->chunks.size() && !stop; ++nextChunk_) {
            const MergedChunk& c = dg.entry->chunks[nextChunk_];
            if (c.element.lines || outsideFrustum(lightMvp, c.bounds))
                continue;
            // The coarsest welding whose cell stays well within a texel of the map: the
            // depth barely changes, the vertices the rasteriser transforms drop by far.
            const int level = coarsestLevel(c, kMaxWeldTexels * texel_);
            // A negative level means no welding fits within the limit, and the full element is
            // drawn.
            const PackedElement& element = level < 0 ? c.element : c.coarser[size_t(level)];
            glDrawElements(GL_TRIANGLES, element.indexCount, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(element.firstIndex) * sizeof(std::uint32_t)));
            stop = clock.spent(*this);
        }
        // break skips the outer increment, which would reset nextChunk_, so the next slice resumes
        // this group at the chunk after the last one drawn.
        if (stop && nextChunk_ < dg.entry->chunks.size())
            break;  // the group goes on in the next slice
    }
    // Undone after every slice, finished or not; bindForDrawing sets both again.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    // Unfinished: drawing_ stays true, and the published key and map remain those of the last
    // finished map.
    if (nextItem_ < plan.list.items.size() || nextGroup_ < plan.drawnGroups.size())
        return false;
    drawing_ = false;
    key_ = drawingKey_;
    casterKey_ = drawingCasterKey_;
    valid_ = true;
    lightViewProjection_ = drawingViewProjection_;
    stats.shadowMapRendered = true;
    return true;
}

}  // namespace render
