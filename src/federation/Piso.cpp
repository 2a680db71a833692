/*
 * Places a semi-transparent floor plane under the scene's bounding box and sizes the directional
 * light's orthographic scale to that box. The floor's texture is one tile drawn by
 * dibujarTexturaGrilla and repeated. actualizarPiso removes any existing floor before placing a
 * new one, and ponerPiso leaves the scene unchanged for a degenerate box.
 */
#include "federation/Piso.h"

#include "scene/Image.h"
#include "scene/Primitives.h"
#include "viewport/NombresEscena.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <string>

namespace quelva {

namespace {
constexpr double kLadoPiso = 5000.0;
constexpr double kLadoTesela = 128.0;
}  // namespace

bool dibujarTexturaGrilla(QPainter& pintor, const QRectF& rect)
{
    pintor.fillRect(rect, QColor::fromRgbF(0.3f, 0.26f, 0.52f, 1.0f));
    QPen pen(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.5f));
    pen.setWidthF(1.5);
    pintor.setPen(pen);
    QPainterPath path;
    // Only the tile's left and top edges are drawn. Repeating the tile supplies the other two
    // edges, so the result is a full grid.
    path.moveTo(0, 0);
    path.lineTo(0, kLadoTesela);
    path.moveTo(0, 0);
    path.lineTo(kLadoTesela, 0);
    pintor.drawPath(path);
    return true;
}

void actualizarPiso(scene::Node& raiz)
{
    // The old floor is removed before measuring, so it does not enlarge the box and only one floor
    // remains.
    quitarPiso(raiz);
    ponerPiso(raiz, raiz.boundingBox());
}

void quitarPiso(scene::Node& raiz)
{
    if (const scene::NodePtr viejo = raiz.childNamed(kNombrePiso, false))
        viejo->removeFromParent();
}

void ponerPiso(scene::Node& raiz, const scene::Box& caja)
{
    // An empty or single-point box gets no floor and leaves the light's scale unchanged.
    if (caja.min == caja.max)
        return;

    scene::GeometryPtr plano = scene::makePlane(kLadoPiso, kLadoPiso);
    auto material = scene::makeMaterial();
    material->diffuse.contents = std::make_shared<scene::DrawnImage>(
        QSizeF(kLadoTesela, kLadoTesela), false, &dibujarTexturaGrilla);
    material->diffuse.wrapS = scene::WrapMode::Repeat;
    material->diffuse.wrapT = scene::WrapMode::Repeat;
    // The texture repeats 5000 times across a plane 5000 units wide, which makes one tile per
    // unit.
    material->diffuse.scaleS = kLadoPiso;
    material->diffuse.scaleT = kLadoPiso;
    material->lightingModel = scene::LightingModel::Lambert;
    material->transparency = 0.75;
    material->doubleSided = false;
    plano->materials = {material};

    scene::NodePtr piso = scene::Node::make(plano);
    piso->name = std::string(kNombrePiso);
    // Under the scene's middle, not on the origin: a georeferenced model lies kilometres from it,
    // and a floor at the origin would not be under it at all. Whole metres keep the grid's lines
    // on whole metres of the world.
    const scene::Vec3 medio = (caja.min + caja.max) * 0.5;
    piso->position = {std::round(medio.x), std::round(medio.y), caja.min.z - 0.01};
    raiz.addChild(piso);

    const scene::Vec3 lados = caja.size();
    const double extension = std::max({lados.x, lados.y, lados.z});
    const std::string nombreLuz(kNombreLuzDireccional);
    const scene::NodePtr luz = raiz.childNamed(nombreLuz, false);
    if (luz && luz->light) {
        // An extension of 20 gives 16, which is raised to 30. An extension of 100 gives 80.
        const double escala = 0.8 * extension;
        luz->light->orthographicScale = escala > 30.0 ? escala : 30.0;
    }
}

}  // namespace quelva
