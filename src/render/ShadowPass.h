#pragma once

// The shadow map of the one directional light that casts shadows.

#include "render/FramePlan.h"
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
    // Draws the map again when the casters, the light or the covered area changed (a frame
    // while moving keeps the one it has). The index of the shadow light among the plan's
    // directional lights, -1 when the frame has no shadows.
    int update(const FramePlan& plan, const FrameRequest& request, FrameStats& stats);
    GLuint texture() const { return texture_; }
    // World -> shadow map coordinates (0..1) and depth.
    const scene::Mat4& mapMatrix() const { return mapMatrix_; }

private:
    void ensureMap();
    void draw(const FramePlan& plan, const scene::Mat4& lightViewProjection, double texel);

    QOpenGLShaderProgram depth_;
    int depthMatrix_ = -1;
    bool usable_ = false;
    GLuint fbo_ = 0, texture_ = 0;
    std::size_t key_ = 0;
    bool valid_ = false;
    scene::Mat4 mapMatrix_;
    scene::Mat4 lightViewProjection_;  // the one the map was drawn with
};

}  // namespace render
