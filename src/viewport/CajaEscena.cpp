#include "viewport/CajaEscena.h"

#include "viewport/NombresEscena.h"

#include <algorithm>
#include <cmath>

namespace quelva {

namespace {

void unir(std::optional<scene::Box>& caja, const scene::Vec3& p)
{
    if (!scene::isFinite(p))
        return;
    if (!caja) {
        caja = scene::Box{p, p};
        return;
    }
    caja->min = {std::min(caja->min.x, p.x), std::min(caja->min.y, p.y), std::min(caja->min.z, p.z)};
    caja->max = {std::max(caja->max.x, p.x), std::max(caja->max.y, p.y), std::max(caja->max.z, p.z)};
}

// The floor, the section plane, the lights and the grid axes: what the app draws around the
// linked models is not part of them. Measurement drawings, the snap ring and the hover preview
// carry no name, and lie on the model's surfaces anyway.
bool esAuxiliar(const scene::Node& nodo)
{
    return nodo.name && (nodo.name->starts_with(kPrefijoAuxiliar) || *nodo.name == kNombreGrillas);
}

// `mundo` is the node's own transform to the world, carried down the walk: a model that comes in
// is measured over its hundred thousand elements while the window waits.
void acumular(const scene::Node& nodo, const scene::Mat4& mundo, std::optional<scene::Box>& caja)
{
    if (esAuxiliar(nodo))
        return;
    // No box without a finite vertex that an element uses: an empty geometry adds nothing.
    if (nodo.geometry && nodo.geometry->hasBounds())
        scene::forEachCarriedCorner(nodo.geometry->localBounds(), mundo,
                                    [&](const scene::Vec3& p) { unir(caja, p); });
    for (const auto& hijo : nodo.children()) {
        const scene::Mat4 local = hijo->localTransform();
        acumular(*hijo, local.isTranslation() && local.translationPart() == scene::Vec3{} ? mundo : mundo * local,
                 caja);
    }
}

}  // namespace

std::optional<scene::Box> cajaModelo(const scene::Node& raiz)
{
    std::optional<scene::Box> caja;
    acumular(raiz, raiz.worldTransform(), caja);
    return caja;
}

double ladoMayor(const scene::Box& caja)
{
    const scene::Vec3 lado = caja.size();
    const double s = std::max({lado.x, lado.y, lado.z});
    return std::isfinite(s) ? s : 0.0;
}

double distanciaNearAutomatica(const scene::Node* raiz)
{
    if (!raiz)
        return 0.01;
    const auto caja = cajaModelo(*raiz);
    const float s = caja ? float(ladoMayor(*caja)) : 0.0f;
    if (!(s > 0) || !std::isfinite(s))
        return 0.01;
    return std::max(double(s * 0.001f), 0.01);
}

}  // namespace quelva
