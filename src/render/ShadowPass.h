#pragma once

// The shadow map of the one directional light that casts shadows.

#include "render/FramePlan.h"
#include "render/FrameSlicing.h"
#include "render/SceneRenderer.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>

namespace render {

class ShadowPass : public QOpenGLExtraFunctions {
public:
    static constexpr int kMapSize = 2048;

    ShadowPass();
    ~ShadowPass();

    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;

    bool isUsable() const { return usable_; }
    // Sets the map up for the frame: it is to be drawn again (drawSome) when the casters, the
    // light or the covered area changed (a frame while moving keeps the one it has). The index
    // of the shadow light among the plan's directional lights, -1 when the frame has no shadows.
    int prepare(const FramePlan& plan, const FrameRequest& request, FrameStats& stats);
    // Draws more of the map until `clock` runs out (at least one mesh or chunk); true once it is
    // all drawn, or when there was nothing to draw.
    bool drawSome(const FramePlan& plan, SliceClock& clock, FrameStats& stats);
    // A map left half drawn is drawn again by the next frame.
    void abandon();
    GLuint texture() const { return texture_; }
    // World -> shadow map coordinates (0..1) and depth.
    const scene::Mat4& mapMatrix() const { return mapMatrix_; }

private:
    void ensureMap();
    void bindForDrawing(const FramePlan& plan);

    QOpenGLShaderProgram depth_;
    int depthMatrix_ = -1;
    bool usable_ = false;
    GLuint fbo_ = 0, texture_ = 0;
    std::size_t key_ = 0;
    std::size_t casterKey_ = 0;  // of what the map was drawn with
    bool valid_ = false;
    scene::Mat4 mapMatrix_;
    scene::Mat4 lightViewProjection_;  // the one the map was drawn with

    // The map being drawn: for what, and how far.
    bool drawing_ = false;
    std::size_t drawingKey_ = 0;
    std::size_t drawingCasterKey_ = 0;
    scene::Mat4 drawingViewProjection_;
    double texel_ = 0;
    size_t nextItem_ = 0, nextGroup_ = 0, nextChunk_ = 0;
};

}  // namespace render
