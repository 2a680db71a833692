// A clash thumbnail's camera stands outside the box of every element the picture draws, whatever
// the report holds of the clash: a sloped rafter through a steel profile, as detection records
// it, and as a project gives it back (empty nodes, the elements looked up by name), with either
// element no longer found. The recorded view alone stood inside the rafter, where the picture is
// a dark-red field.

#include "clash/DeteccionInterferencias.h"
#include "clash/MiniaturasClash.h"
#include "scene/Primitives.h"
#include "scene/Scene.h"
#include "support/ParesClash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace quelva;

namespace {

// A 12 m rafter, 8 x 25 cm, rising along (1, 0.6, 1): the way the recorded view looks from.
constexpr scene::Vec3 kCentro{3, 2, 4};
const scene::Vec3 kEjeCabio = scene::normalized({1, 0.6, 1});

scene::NodePtr cabio()
{
    auto n = scene::Node::make(scene::makeBox(12, 0.08, 0.25));
    n->name.emplace("Cabio 80x250");
    const scene::Vec3 x{1, 0, 0};
    n->orientation = scene::Quat::fromAxisAngle(scene::normalized(scene::cross(x, kEjeCabio)),
                                                std::acos(scene::dot(x, kEjeCabio)));
    n->position = kCentro;
    return n;
}

// A HEA 200 purlin across it, 6 m along Y.
scene::NodePtr perfil()
{
    auto n = scene::Node::make(scene::makeBox(0.2, 6, 0.19));
    n->name.emplace("HEA200");
    n->position = kCentro;
    return n;
}

// Inside the rafter itself, not only its box.
bool dentroDelCabio(const scene::Node& cabio, const scene::Vec3& p)
{
    const scene::Vec3 local = cabio.orientation.conjugate().rotate(p - cabio.position);
    return std::abs(local.x) < 6 && std::abs(local.y) < 0.04 && std::abs(local.z) < 0.125;
}

}  // namespace

TEST(CamaraMiniatura, StandsOutsideTheBoxOfEveryElementItDraws)
{
    // The federation as detection reads it: ARQ holds the rafter, EST the profile.
    auto escena = scene::makeScene();
    std::map<QString, EspecialidadBIM> especialidades;
    const scene::NodePtr a = cabio(), b = perfil();
    for (const auto& [clave, elemento] : {std::pair{"ARQ", a}, std::pair{"EST", b}}) {
        EspecialidadBIM& esp = especialidades[clave];
        esp.nodoRaiz = scene::Node::make();
        esp.nodoRaiz->addChild(elemento);
        escena->rootNode()->addChild(esp.nodoRaiz);
    }
    const std::vector<Interferencia> halladas = buscarInterferencias(
        recolectarNodos(especialidades, {"ARQ", "EST"}), {clavePar("ARQ", "EST")}, {}, 0.01);
    ASSERT_EQ(halladas.size(), 1u);
    const Interferencia& enVivo = halladas[0];
    ASSERT_EQ(enVivo.nodoA, a);

    // As a project gives it back: the names and the recorded view, empty nodes.
    Interferencia restaurada = enVivo;
    restaurada.nodoA = scene::Node::make();
    restaurada.nodoB = scene::Node::make();
    auto conNombres = [&](const char* nombreA, const char* nombreB) {
        Interferencia i = restaurada;
        i.nombreA = nombreA;
        i.nombreB = nombreB;
        return i;
    };

    // The recorded view: from the overlap along (1, 0.6, 1), 0.45 of the clash's size away.
    const double d = std::max(0.45 * enVivo.radio, 0.15);
    const scene::Vec3 vistaRegistrada = enVivo.viewpointTarget + scene::Vec3{d, 0.6 * d, d};
    ASSERT_TRUE(dentroDelCabio(*a, vistaRegistrada));

    const scene::Box cajaA = cajaMundo(*a), cajaB = cajaMundo(*b);
    const struct {
        const char* caso;
        Interferencia interferencia;
        const scene::Scene* escena;
        std::vector<const scene::Node*> dibujados;
    } casos[] = {
        {"as detected", enVivo, nullptr, {a.get(), b.get()}},
        {"restored, both found by name", conNombres("Cabio 80x250", "HEA200"), escena.get(), {a.get(), b.get()}},
        // The picture the fault gave: the rafter alone, from inside it.
        {"restored, the profile no longer found", conNombres("Cabio 80x250", "HEA 200 (renombrado)"), escena.get(),
         {a.get()}},
        {"restored, the rafter no longer found", conNombres("Cabio (renombrado)", "HEA200"), escena.get(), {b.get()}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const VistaMiniatura v = vistaMiniatura(c.interferencia, c.escena);
        ASSERT_EQ(v.elementos.size(), 2u);
        std::vector<const scene::Node*> dibujados;
        for (const render::ThumbnailItem& e : v.elementos)
            if (e.node && e.node->geometry)
                dibujados.push_back(e.node);
        EXPECT_EQ(dibujados, c.dibujados);
        for (const scene::Node* n : dibujados) {
            const scene::Box caja = n == a.get() ? cajaA : cajaB;
            EXPECT_FALSE(testsupport::dentro(v.camara.position, caja))
                << *n->name << ": camera at " << v.camara.position.x << ", " << v.camara.position.y << ", "
                << v.camara.position.z;
            // Near enough to see it, and the near plane short of it.
            const double distancia = scene::length(v.camara.position - v.camara.target);
            EXPECT_LT(v.camara.zNear, distancia);
            EXPECT_GT(v.camara.zFar, distancia + scene::length(caja.size()));
        }
        // It looks at what it draws.
        bool mira = false;
        for (const scene::Node* n : dibujados)
            mira = mira || testsupport::dentro(v.camara.target, n == a.get() ? cajaA : cajaB);
        EXPECT_TRUE(mira);
    }

    // Nothing that can be drawn: the recorded view is all there is.
    const VistaMiniatura nada = vistaMiniatura(conNombres("otro", "otro más"), escena.get());
    EXPECT_EQ(nada.camara.target, enVivo.viewpointTarget);
}
