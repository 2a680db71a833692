/*
 * Puts each discipline's colour, and each linked model's opacity and visibility, onto the scene
 * nodes under that model. aplicarColoresModelos walks the disciplines in map key order and
 * converts each colour to sRGB once. For each model it sets the container's hidden flag, then
 * visits every descendant and writes through fijarVisibilidadModelo. The helpers share
 * primerMaterial, which yields the first material of a node's geometry, or null when there is no
 * geometry or no material.
 */
#include "federation/Apariencia.h"

namespace quelva {

namespace {

scene::Material* primerMaterial(scene::Node& nodo)
{
    // The pointer only, not a copy of it: colouring a model counts a hundred thousand of them.
    if (!nodo.geometry || nodo.geometry->materials.empty())
        return nullptr;
    return nodo.geometry->materials.front().get();
}

}  // namespace

std::optional<scene::Color> colorEspecialidadSRGB(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    const QColor srgb = color.toRgb();
    // Checked again after toRgb so that a colour whose conversion fails is also refused.
    if (!srgb.isValid())
        return std::nullopt;
    return scene::Color{srgb.redF(), srgb.greenF(), srgb.blueF(), srgb.alphaF()};
}

void fijarVisibilidadModelo(scene::Node& nodo, const scene::Color& color, double opacidad,
                            const ModeloVinculado& modelo)
{
    if (scene::Material* m = primerMaterial(nodo)) {
        m->diffuse.contents = color;
        m->transparency = opacidad;
        // The node's hidden flag changes only when a material was found, so nodes without one keep
        // their own flag.
        nodo.hidden = !modelo.isVisible;
    }
}

void aplicarMaterialRestaurado(scene::Node& nodo, const scene::Color& color, double opacidad)
{
    if (scene::Material* m = primerMaterial(nodo)) {
        m->diffuse.contents = color;
        m->transparency = opacidad;
    }
}

void aplicarColoresModelos(const std::map<QString, EspecialidadBIM>& especialidades,
                           const std::function<void(scene::Node&, const QColor&)>& alColorear)
{
    for (const auto& [key, esp] : especialidades) {
        const std::optional<scene::Color> color = colorEspecialidadSRGB(esp.colorOriginal);
        // A discipline with an invalid colour or no models is skipped entirely, and its nodes keep
        // their current appearance.
        if (!color || esp.modelos.empty())
            continue;
        // Built from the converted components, so the callback receives exactly the colour written
        // into the materials.
        const QColor colorQt = QColor::fromRgbF(float(color->r), float(color->g), float(color->b),
                                                float(color->a));
        for (const ModeloVinculado& modelo : esp.modelos) {
            if (!modelo.nodo)
                continue;
            modelo.nodo->hidden = !modelo.isVisible;
            // The value written is 1 minus the model's transparency; for example, 0.25 becomes
            // 0.75.
            const double opacidad = 1.0 - modelo.transparencia;
            modelo.nodo->visitDescendants([&](scene::Node& n) {
                if (primerMaterial(n)) {
                    fijarVisibilidadModelo(n, *color, opacidad, modelo);
                    if (alColorear)
                        alColorear(n, colorQt);
                }
                return false;
            });
        }
    }
}

}  // namespace quelva
