// Which elements a clash thumbnail shows: a clash restored from a project finds them in the scene
// by name, and where a name repeats, the element at the clash.

#include "clash/MiniaturasClash.h"
#include "support/ParesClash.h"

#include <gtest/gtest.h>

using namespace quelva;
using testsupport::nodoCaja;

TEST(MiniaturasClash, ARestoredClashShowsTheElementsOfItsNamesThatStandAtIt)
{
    // Three mullions of one curtain wall share a name; the clash is between the second and a slab.
    auto escena = scene::makeScene();
    auto modelo = scene::Node::make();
    escena->rootNode()->addChild(modelo);
    std::vector<scene::NodePtr> montantes;
    for (double x : {0.0, 1.5, 3.0}) {
        montantes.push_back(nodoCaja({{x, 0, 0}, {x + 0.05, 0.05, 3}}, "Muro cortina:Montante"));
        modelo->addChild(montantes.back());
    }
    auto losa = nodoCaja({{1, -1, 2.8}, {6, 4, 3.1}}, "Losa");
    escena->rootNode()->addChild(losa);

    Interferencia restaurada;
    restaurada.nodoA = scene::Node::make();
    restaurada.nodoB = scene::Node::make();
    restaurada.nombreA = "Muro cortina:Montante";
    restaurada.nombreB = "Losa";
    restaurada.radio = 5;

    struct Caso {
        const char* nombre;
        scene::Vec3 objetivo;
        const scene::Node* a;
    };
    const Caso casos[] = {
        {"en el montante", {1.525, 0.025, 2.95}, montantes[1].get()},
        // The model was moved since: the nearest one.
        {"junto al montante", {3.2, 0.5, 2.95}, montantes[2].get()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        restaurada.viewpointTarget = c.objetivo;
        const VistaMiniatura v = vistaMiniatura(restaurada, escena.get());
        ASSERT_EQ(v.elementos.size(), 2u);
        EXPECT_EQ(v.elementos[0].node, c.a);
        EXPECT_EQ(v.elementos[1].node, losa.get());
    }
    // Without a point, the first of the name.
    EXPECT_EQ(buscarNodo("Muro cortina:Montante", *escena->rootNode()), montantes[0].get());

    // Names no longer in the scene: the recorded (empty) nodes.
    restaurada.nombreA = "Montante borrado";
    const VistaMiniatura v = vistaMiniatura(restaurada, escena.get());
    EXPECT_EQ(v.elementos[0].node, restaurada.nodoA.get());
    EXPECT_EQ(v.elementos[1].node, losa.get());
}
