/*
 * Builds the scenes the render benchmarks draw. `column` makes one closed cylinder with its own
 * Phong material. `BigScene` places 2,000 cylinders of varying height on a 50 x 40 grid, adds a
 * sun and an ambient light, and puts the camera on an orbit that `orbit` moves. `ManyElements`
 * stacks identical cylinders storey by storey under one root and keeps each one's material, so a
 * benchmark can reach them.
 */
#pragma once

// The large scene of the render benchmarks: 2,000 columns of 500 triangles each (1,000,000
// triangles) far from the origin, a sun with shadows and ambient light as the view's rig has.

#include "scene/Light.h"
#include "scene/Material.h"
#include "scene/Scene.h"

#include <cmath>
#include <vector>

namespace bench {

constexpr int kNodes = 2000;
// Each segment gives two side triangles and one triangle on each cap: 125 x 2 = 250 side and 125 x
// 2 = 250 cap, so 500 per node and 2,000 x 500 = 1,000,000 in all.
constexpr int kSegments = 125;  // 250 side + 250 cap triangles per node

inline scene::GeometryPtr column(double radius, double height, scene::Color colour, int segments = kSegments)
{
    std::vector<scene::Vec3f> pts, normals;
    std::vector<std::int32_t> idx;
    // Segment i puts its bottom vertex at index 2i and its top at 2i+1; the index arithmetic below
    // relies on this order.
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * scene::kPi * i / segments;
        const float c = float(std::cos(a)), s = float(std::sin(a));
        for (float z : {0.f, float(height)}) {
            pts.push_back({float(radius) * c, float(radius) * s, z});
            normals.push_back({c, s, 0});
        }
    }
    const int centreBottom = int(pts.size());
    pts.push_back({0, 0, 0});
    normals.push_back({0, 0, -1});
    const int centreTop = int(pts.size());
    pts.push_back({0, 0, float(height)});
    normals.push_back({0, 0, 1});
    for (int i = 0; i < segments; ++i) {
        // The modulo wraps the last segment back to vertex pair 0, which closes the ring.
        const int j = (i + 1) % segments;
        const int b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * j, t1 = 2 * j + 1;
        // The bottom fan lists b1, b0 where the top fan lists t0, t1, so the two caps are wound in
        // opposite orders.
        idx.insert(idx.end(), {b0, b1, t1, b0, t1, t0, centreBottom, b1, b0, centreTop, t0, t1});
    }
    auto g = scene::makeTriangleGeometry(pts, idx, normals);
    auto m = scene::makeMaterial();
    m->diffuse.contents = colour;
    m->lightingModel = scene::LightingModel::Phong;
    g->materials = {m};
    return g;
}

struct BigScene {
    scene::ScenePtr scene = scene::makeScene();
    scene::NodePtr camera = scene::Node::make();
    scene::Vec3 centre;
    std::vector<scene::NodePtr> nodes;

    BigScene()
    {
        const scene::Vec3 origin{500000, 7000000, 0};
        scene->background.contents = scene::Color{0.85, 0.85, 0.92, 1};
        for (int i = 0; i < kNodes; ++i) {
            // A 50 x 40 grid at 2 m spacing spans 98 x 78 m, whose middle is the (49, 39) used for
            // `centre`.
            const int x = i % 50, y = i / 50;
            // Heights run from 2 to 8 m; for example i = 1 gives 7919 % 13 = 2, so h = 3.
            const double h = 2 + (i * 7919 % 13) * 0.5;
            auto n = scene::Node::make(column(0.4, h, {0.5 + 0.01 * (i % 40), 0.6, 0.7, 1}));
            n->position = origin + scene::Vec3{x * 2.0, y * 2.0, 0};
            scene->rootNode()->addChild(n);
            nodes.push_back(n);
        }
        centre = origin + scene::Vec3{49.0, 39.0, 4};
        auto sun = scene::Node::make();
        sun->light = std::make_shared<scene::Light>();
        sun->light->intensity = 900;
        sun->light->castsShadow = true;
        sun->light->shadowRadius = 5;
        sun->light->shadowSampleCount = 16;
        sun->light->shadowColor = {0, 0, 0, 0.45};
        sun->light->orthographicScale = 150;
        sun->lookAt({0.5, 0.5, -0.7}, {0, 0, 1});
        scene->rootNode()->addChild(sun);
        auto ambient = scene::Node::make();
        ambient->light = std::make_shared<scene::Light>();
        ambient->light->type = scene::Light::Type::Ambient;
        ambient->light->intensity = 350;
        scene->rootNode()->addChild(ambient);
        camera->camera = std::make_shared<scene::Camera>();
        camera->camera->zNear = 0.1;
        camera->camera->zFar = 10000;
        orbit(0);
    }

    // The camera on a circle around the centre, looking at it.
    void orbit(double angle)
    {
        // The camera stays at a distance of about 173 m from the centre: 141 m out and 100 m up.
        camera->position = centre + scene::Vec3{141 * std::cos(angle), 141 * std::sin(angle), 100};
        camera->lookAt(centre, {0, 0, 1});
    }
};

// A model of many small elements, each with a geometry and a material of its own, as a converted
// building brings: `count` columns of `segments` sides on storeys of 30 x 40, far from the origin.
struct ManyElements {
    scene::NodePtr root = scene::Node::make();
    std::vector<scene::MaterialPtr> materials;
    scene::Vec3 centre;

    ManyElements(int count, int segments)
    {
        const scene::Vec3 origin{500000, 7000000, 0};
        constexpr int kPerStorey = 30 * 40;
        for (int i = 0; i < count; ++i) {
            // For example, i = 1230 gives storey 1 and k = 30, so the node sits at x 0, y 1.5 and
            // z 3.
            const int storey = i / kPerStorey, k = i % kPerStorey;
            auto n = scene::Node::make(column(0.3, 2.5, {0.7, 0.7, 0.7, 1}, segments));
            n->position = origin + scene::Vec3{(k % 30) * 1.5, (k / 30) * 1.5, storey * 3.0};
            materials.push_back(n->geometry->materials.front());
            root->addChild(n);
        }
        // Rounds up, so 1,201 elements make 2 storeys and the centre sits at z 3.
        const int storeys = (count + kPerStorey - 1) / kPerStorey;
        centre = origin + scene::Vec3{22, 30, storeys * 1.5};
    }
};

}  // namespace bench
