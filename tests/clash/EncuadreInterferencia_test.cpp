// Where a clash is looked at from: outside both elements, the smaller one whole on screen, from
// the open side of a wall or slab, close to small elements.

#include "clash/EncuadreInterferencia.h"
#include "clash/MiniaturasClash.h"
#include "scene/Camera.h"
#include "scene/Projection.h"
#include "support/ParesClash.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace quelva;
using testsupport::ParClash;

namespace {

// The point in a view of `ancho` x `alto` seen from `e` with Z up: x, y in pixels, z the depth.
scene::Vec3 proyectar(const EncuadreInterferencia& e, double campo, double ancho, double alto, const scene::Vec3& p)
{
    auto camara = scene::Node::make();
    camara->camera = std::make_shared<scene::Camera>();
    camara->camera->fieldOfView = campo;
    camara->camera->zNear = 0.001;
    camara->camera->zFar = 1000;
    camara->position = e.posicion;
    camara->lookAt(e.objetivo, {0, 0, 1}, {0, 0, -1});
    return scene::projectPoint({camara.get(), QSizeF(ancho, alto)}, p);
}

bool enPantalla(const scene::Vec3& s, double ancho, double alto)
{
    return s.x >= 0 && s.x <= ancho && s.y >= 0 && s.y <= alto && s.z > 0 && s.z < 1;
}

// The middle one of the three sizes: what a beam shows across, or a wall turned towards the view.
double medianaDe(const scene::Vec3& t)
{
    return t.x + t.y + t.z - std::max({t.x, t.y, t.z}) - std::min({t.x, t.y, t.z});
}

// How wide the box looks on screen, in pixels: twice the area over the perimeter of the outline
// of its corners (a band seen edge-on is as wide as it is thick). None when a corner is behind
// the camera.
std::optional<double> anchoEnPantalla(const EncuadreInterferencia& e, double campo, double ancho, double alto,
                                      const scene::Box& caja)
{
    std::vector<QPointF> puntos;
    for (const scene::Vec3& p : testsupport::esquinas(caja)) {
        if (scene::dot(p - e.posicion, e.objetivo - e.posicion) <= 0)
            return std::nullopt;
        const scene::Vec3 s = proyectar(e, campo, ancho, alto, p);
        puntos.emplace_back(s.x, s.y);
    }
    // Convex outline, gift-wrapped.
    std::vector<QPointF> contorno;
    size_t inicio = 0;
    for (size_t i = 1; i < puntos.size(); ++i)
        if (puntos[i].x() < puntos[inicio].x())
            inicio = i;
    size_t actual = inicio;
    do {
        contorno.push_back(puntos[actual]);
        size_t siguiente = (actual + 1) % puntos.size();
        for (size_t i = 0; i < puntos.size(); ++i) {
            const QPointF u = puntos[siguiente] - puntos[actual], w = puntos[i] - puntos[actual];
            if (u.x() * w.y() - u.y() * w.x() < 0)
                siguiente = i;
        }
        actual = siguiente;
    } while (actual != inicio && contorno.size() <= puntos.size());
    double area = 0, perimetro = 0;
    for (size_t i = 0; i < contorno.size(); ++i) {
        const QPointF& p = contorno[i];
        const QPointF& q = contorno[(i + 1) % contorno.size()];
        area += p.x() * q.y() - q.x() * p.y();
        perimetro += std::hypot(q.x() - p.x(), q.y() - p.y());
    }
    return perimetro > 0 ? std::abs(area) / perimetro : 0.0;
}

}  // namespace

TEST(EncuadreInterferencia, OutsideBothWithTheSmallerElementWholeOnScreen)
{
    struct Vista {
        const char* nombre;
        OpcionesEncuadre opciones;
        double ancho, alto;
        bool foto;  // a still picture, which cannot be turned or zoomed
    };
    const Vista vistas[] = {{"miniatura", opcionesEncuadreMiniatura(), 460, 310, true},
                            {"vuelo", {60, 1.5, 1.5, 1.0, 0.1, {}}, 900, 600, false},
                            {"vuelo vertical", {45, 0.6, 1.5, 1.0, 0.1, {}}, 600, 1000, false}};
    for (const Vista& v : vistas) {
        for (const ParClash& par : testsupport::paresClash()) {
            SCOPED_TRACE(std::string(v.nombre) + ": " + par.nombre);
            const auto e = encuadrarInterferencia(par.a, par.b, v.opciones);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->transparenteA, par.transparenteA);
            EXPECT_FALSE(testsupport::dentro(e->posicion, par.a));
            EXPECT_FALSE(testsupport::dentro(e->posicion, par.b));
            const scene::Box& menor = par.transparenteA ? par.b : par.a;
            const bool deCerca = par.delgado && v.foto;
            if (!deCerca) {
                for (const scene::Vec3& p : testsupport::esquinas(menor)) {
                    const scene::Vec3 s = proyectar(*e, v.opciones.campoVertical, v.ancho, v.alto, p);
                    EXPECT_TRUE(enPantalla(s, v.ancho, v.alto)) << s.x << " " << s.y << " " << s.z;
                }
            }
            const scene::Vec3 desde = e->posicion - e->objetivo;
            const double distancia = scene::length(desde);
            EXPECT_GE(distancia, v.opciones.distanciaMinima - 1e-9);
            // Pictures are taken from above where they can be: undersides are in shadow.
            if (!(par.ladoAbierto == scene::Vec3{}) && !(par.ladoAbierto.z < 0 && v.opciones.costeDesdeAbajo > 0.5)) {
                EXPECT_GT(scene::dot(desde, par.ladoAbierto), 0.2 * distancia);
            }
            // Near and level with a small element: not from far above, through what is over it.
            if (scene::length(menor.size()) < 0.5) {
                EXPECT_LE(distancia, 2.5 * v.opciones.distanciaMinima);
                EXPECT_LT(desde.z, 0.6 * distancia);
            }
            // Pixels that `medida` spans across the view at `p`.
            const scene::Vec3 traves = scene::normalized(scene::cross(desde, {0, 0, 1}));
            auto enPixeles = [&](const scene::Vec3& p, double medida) {
                const scene::Vec3 s = proyectar(*e, v.opciones.campoVertical, v.ancho, v.alto, p);
                const scene::Vec3 otro = proyectar(*e, v.opciones.campoVertical, v.ancho, v.alto, p + traves * medida);
                return std::hypot(otro.x - s.x, otro.y - s.y);
            };
            if (v.foto) {
                // A still picture shows each element across, never edge-on as a sliver: at least a
                // third as wide as it would be turned towards the view.
                for (const scene::Box* c : {&par.a, &par.b}) {
                    const auto anchura = anchoEnPantalla(*e, v.opciones.campoVertical, v.ancho, v.alto, *c);
                    if (anchura) {
                        EXPECT_GE(*anchura, enPixeles(c->center(), medianaDe(c->size())) / 3) << (c == &par.a ? "A" : "B");
                    }
                }
            }
            if (deCerca) {
                // A thin element is seen close, at the overlap: there it is a band, not a line.
                const scene::Vec3 centro{(std::max(par.a.min.x, par.b.min.x) + std::min(par.a.max.x, par.b.max.x)) / 2,
                                         (std::max(par.a.min.y, par.b.min.y) + std::min(par.a.max.y, par.b.max.y)) / 2,
                                         (std::max(par.a.min.z, par.b.min.z) + std::min(par.a.max.z, par.b.max.z)) / 2};
                const scene::Vec3 s = proyectar(*e, v.opciones.campoVertical, v.ancho, v.alto, centro);
                EXPECT_TRUE(enPantalla(s, v.ancho, v.alto)) << s.x << " " << s.y << " " << s.z;
                EXPECT_GE(enPixeles(centro, medianaDe(menor.size())), 0.03 * v.alto);
            }
        }
    }
}

TEST(EncuadreInterferencia, BoxesThatAreNotFiniteGiveNoFraming)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const scene::Box buena{{0, 0, 0}, {1, 1, 1}};
    const scene::Box mala{{0, nan, 0}, {1, 1, std::numeric_limits<double>::infinity()}};
    EXPECT_FALSE(encuadrarInterferencia(buena, mala, {}));
    EXPECT_FALSE(encuadrarInterferencia(mala, buena, {}));
}
