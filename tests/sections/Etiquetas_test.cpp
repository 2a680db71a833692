// Labels of the cut elements, their layout and merge, grid lines, titles, ranges and hiding.

#include "sections/CorteSeccion.h"
#include "support/Modelos.h"

#include <gtest/gtest.h>

using namespace quelva;
using namespace seccionestest;

namespace {

// Order of discipline keys handed to the functions under test; every label built here carries the
// key "ARQ", as the assertions check.
const QStringList kOrden = {QStringLiteral("ARQ")};

// Linear search by name that returns the first match or nullptr, so callers check the pointer with
// ASSERT_TRUE before reading through it.
const Etiqueta2D* buscar(const std::vector<Etiqueta2D>& l, const QString& nombre)
{
    for (const Etiqueta2D& e : l)
        if (e.nombre == nombre)
            return &e;
    return nullptr;
}

}  // namespace

TEST(GenerarEtiquetas, TextsFromThePropertyTable)
{
    Disciplina d = disciplina("Arquitectura", Qt::red);
    d.modelo->addChild(caja("Muro 1", {0, 0, 0}, {4, 0.2f, 3}));
    d.modelo->addChild(caja("Valvula", {5, 0, 0}, {6, 1, 1}));
    d.modelo->addChild(caja("Sin tipo", {7, 0, 0}, {8, 1, 1}));
    d.modelo->addChild(caja("Silla", {9, 0, 0}, {10, 1, 1}));
    PropiedadesPorEspecialidad props;
    props["ARQ"]["Muro 1"] = {{"__tipoIFC", "IFCWALL"},
                              {"__material", "no"},
                              {"Pset_Material › Name", "Hormigón"},
                              {"Pset_Z › Material", "Otro"},
                              {"Base › Nivel", "Piso 1"},
                              {"Zona › Level", "L2"}};
    props["ARQ"]["Valvula"] = {{"__tipoIFC", "IFCFLOWCONTROLLER"}, {"__storey", "no"}};
    props["ARQ"]["Silla"] = {{"__tipoIFC", "IFCFURNITURE"}};  // as IFC 4 writes furniture
    // Axis 2 cuts across Z at 0.5, and every box spans z 0 to at least 1, so all four elements
    // cross the plane and get a label.
    const auto l = CorteSeccion::generarEtiquetas(tablaCon(d), kOrden, 2, props, 0.5);
    ASSERT_EQ(l.size(), 4u);
    const Etiqueta2D* muro = buscar(l, "Muro 1");
    ASSERT_TRUE(muro);
    EXPECT_EQ(muro->tipoIFC, "Muro");
    // Keys starting with "__" are left out, so "__material" is ignored and the choice falls
    // between the two "Material"/"Name" keys.
    EXPECT_EQ(muro->material, QString::fromUtf8("Hormigón"));  // first matching key in key order
    EXPECT_EQ(muro->nivel, "Piso 1");
    // The size is the box extent along the two in-plane axes, x 4 and y 0.2, written with two
    // decimals.
    EXPECT_EQ(muro->dimensiones, QString::fromUtf8("4.00 × 0.20 m"));
    // The anchor is the box centre in the plane: x (0+4)/2 = 2 and y (0+0.2)/2 = 0.1.
    EXPECT_EQ(muro->ancla, (Punto2D{2, 0.1f}));
    // Labels are built hidden; the user shows them later.
    EXPECT_FALSE(muro->visible);
    EXPECT_EQ(muro->key, "ARQ");
    EXPECT_EQ(muro->color, QColor(Qt::red));
    const Etiqueta2D* valvula = buscar(l, "Valvula");
    ASSERT_TRUE(valvula);
    // IFCFLOWCONTROLLER gets no Spanish name, so the type is the IFC name without its prefix,
    // first letter kept upper case.
    EXPECT_EQ(valvula->tipoIFC, "Flowcontroller");
    EXPECT_TRUE(valvula->material.isEmpty());  // "__" keys are never taken
    EXPECT_TRUE(valvula->nivel.isEmpty());
    // An element with no entry in the property table gets an empty type.
    EXPECT_TRUE(buscar(l, "Sin tipo")->tipoIFC.isEmpty());
    EXPECT_EQ(buscar(l, "Silla")->tipoIFC, "Mobiliario");
}

TEST(GenerarEtiquetas, TheFirstNodeOfAnElementDecides)
{
    Disciplina d = disciplina("Arquitectura", Qt::red);
    auto losa = scene::Node::make();
    losa->name = "Losa";
    // This child spans z 5 to 6 and misses the plane at 0.5, yet it decides for the whole element
    // because it is met first.
    losa->addChild(caja("", {0, 0, 5}, {1, 1, 6}));  // off the plane, met first
    losa->addChild(caja("", {0, 0, 0}, {1, 1, 1}));  // crosses it
    d.modelo->addChild(losa);
    d.esp.nodoRaiz->addChild(caja("", {2, 0, 0}, {3, 1, 1}));  // no name below the root: no label
    // Neither the off-plane "Losa" nor the unnamed box under the root yields a label.
    EXPECT_TRUE(CorteSeccion::generarEtiquetas(tablaCon(d), kOrden, 2, {}, 0.5).empty());
    // Another element of the same name is an element of its own.
    d.modelo->addChild(caja("Losa", {4, 0, 0}, {6, 1, 1}));
    const auto l = CorteSeccion::generarEtiquetas(tablaCon(d), kOrden, 2, {}, 0.5);
    ASSERT_EQ(l.size(), 1u);
    // Only the new box spanning x 4..6 and y 0..1 is labelled, at its centre (5, 0.5).
    EXPECT_EQ(l[0].ancla, (Punto2D{5, 0.5f}));
    // Both bounds of the box count.
    Disciplina b = disciplina("Arquitectura", Qt::red);
    b.modelo->addChild(caja("Borde", {0, 0, 0}, {1, 1, 1}));
    // A plane at z 1.0 or 0.0 touches the box exactly at its top or bottom, and both count as
    // crossing.
    EXPECT_EQ(CorteSeccion::generarEtiquetas(tablaCon(b), kOrden, 2, {}, 1.0).size(), 1u);
    EXPECT_EQ(CorteSeccion::generarEtiquetas(tablaCon(b), kOrden, 2, {}, 0.0).size(), 1u);
}

TEST(GenerarEtiquetas, TwoColumnsAroundTheMeanAnchor)
{
    struct Caso {
        const char* nombre;
        std::vector<std::pair<float, float>> anclas;  // (u, v) centres
        std::vector<Punto2D> offsets;
    };
    // Anchors whose u is below the mean u go to a left column at u offset -4, the rest to a right
    // column at 1.5. In case two the mean is 9/4 = 2.25, and the left anchors at v 3, 2 and 1 get
    // v offsets -1.5, 0 and 1.5. In case three the mean is 5, so the anchor at u 5 goes right.
    const Caso casos[] = {
        {"one each side: both at v 0", {{0, 0}, {10, 5}}, {{-4, 0}, {1.5f, 0}}},
        {"three on the left (highest first)", {{0, 1}, {0, 3}, {0, 2}, {9, 0}},
         {{-4, 1.5f}, {-4, -1.5f}, {-4, 0}, {1.5f, 0}}},
        {"equal to the mean goes right", {{0, 0}, {5, 0}, {10, 0}}, {{-4, 0}, {1.5f, -1.5f}, {1.5f, 0}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Disciplina d = disciplina("Arquitectura", Qt::red);
        int i = 0;
        for (const auto& [u, v] : c.anclas) {
            // A 1 × 1 box centred on (u, v) and spanning z 0..1 is cut by the plane at 0.5, so its
            // anchor is exactly (u, v).
            d.modelo->addChild(caja("E" + std::to_string(i++), {u - 0.5f, v - 0.5f, 0}, {u + 0.5f, v + 0.5f, 1}));
        }
        const auto l = CorteSeccion::generarEtiquetas(tablaCon(d), kOrden, 2, {}, 0.5);
        ASSERT_EQ(l.size(), c.offsets.size());
        for (size_t k = 0; k < l.size(); ++k) {
            SCOPED_TRACE(k);
            // The labels come back in the order the elements were added, so l[k] belongs to
            // anclas[k].
            EXPECT_FLOAT_EQ(l[k].offsetTexto.u, c.offsets[k].u);
            EXPECT_FLOAT_EQ(l[k].offsetTexto.v, c.offsets[k].v);
        }
    }
}

TEST(AplicarEtiquetasGuardadas, RestoresVisibilityAndOffsetUnderNewIds)
{
    Etiqueta2D nueva;
    nueva.nombre = "Muro";
    nueva.key = "ARQ";
    nueva.offsetTexto = {1.5f, 0};
    nueva.tipoIFC = "Muro";
    Etiqueta2D otra = nueva;
    otra.id = QUuid::createUuid();
    otra.key = "EST";
    Etiqueta2D guardada;
    guardada.nombre = "Muro";
    guardada.key = "ARQ";
    guardada.visible = true;
    guardada.offsetTexto = {-3, 2};
    Etiqueta2D repetida = guardada;
    repetida.offsetTexto = {9, 9};
    // Stored labels are matched by name and discipline key; "repetida" shares both with "guardada"
    // but finds no second new label, so only the first stored state is used.
    const auto r = CorteSeccion::aplicarEtiquetasGuardadas({nueva, otra}, {guardada, repetida});
    ASSERT_EQ(r.size(), 2u);
    // The id stays that of the freshly built label, and so does tipoIFC; only visibility and text
    // offset come from the stored one.
    EXPECT_EQ(r[0].id, nueva.id);
    EXPECT_TRUE(r[0].visible);
    EXPECT_EQ(r[0].offsetTexto, (Punto2D{-3, 2}));
    EXPECT_EQ(r[0].tipoIFC, "Muro");
    EXPECT_FALSE(r[1].visible);  // same name, other discipline
    EXPECT_EQ(r[1].offsetTexto, (Punto2D{1.5f, 0}));
}

TEST(AplicarEtiquetasGuardadas, ElementsSharingANameTakeTheStatesInTheirOrder)
{
    const auto etiqueta = [](bool visible, Punto2D offset) {
        Etiqueta2D e;
        e.nombre = "Muro";
        e.key = "ARQ";
        e.visible = visible;
        e.offsetTexto = offset;
        return e;
    };
    const std::vector<Etiqueta2D> nuevas = {etiqueta(false, {1.5f, 0}), etiqueta(false, {1.5f, 1.5f}),
                                            etiqueta(false, {-4, 0})};
    struct Caso {
        const char* nombre;
        std::vector<Etiqueta2D> guardadas;
        bool visibles[3];
        Punto2D offsets[3];
    };
    const Caso casos[] = {
        {"the second one shown and moved",
         {etiqueta(false, {1.5f, 0}), etiqueta(true, {3, 2}), etiqueta(false, {-4, 0})},
         {false, true, false},
         {{1.5f, 0}, {3, 2}, {-4, 0}}},
        {"fewer stored than built: the rest stay as built",
         {etiqueta(true, {7, 7})},
         {true, false, false},
         {{7, 7}, {1.5f, 1.5f}, {-4, 0}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The k-th new label with a given name and key takes the k-th stored state with that name
        // and key.
        const auto r = CorteSeccion::aplicarEtiquetasGuardadas(nuevas, c.guardadas);
        ASSERT_EQ(r.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(r[k].visible, c.visibles[k]) << k;
            EXPECT_EQ(r[k].offsetTexto, c.offsets[k]) << k;
        }
    }
}

TEST(SegmentosGrilla, ConsecutivePointsProjectedByAxis)
{
    EjeGrilla a;
    a.tag = "A";
    a.puntos = {{0, 0, 0}, {10, 0, 0}, {10, 5, 2}};
    EjeGrilla solo;
    solo.tag = "B";
    solo.puntos = {{1, 1, 1}};
    // Axis 1 drops y, so each point maps to (x, z): (10, 5, 2) becomes (10, 2). Three points give
    // two segments, and the axis with one point gives none.
    const auto s = CorteSeccion::segmentosGrilla({a, solo}, 1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].p1, (Punto2D{0, 0}));
    EXPECT_EQ(s[0].p2, (Punto2D{10, 0}));
    EXPECT_EQ(s[1].p2, (Punto2D{10, 2}));
    EXPECT_EQ(s[0].key, "GRILLA");
    EXPECT_EQ(s[0].nombreElemento, "A");
    EXPECT_FALSE(s[0].esCorte);
    // Grid lines are drawn translucent, with alpha near 0.55.
    EXPECT_NEAR(s[0].color.alphaF(), 0.55, 0.01);
    EXPECT_TRUE(CorteSeccion::segmentosGrilla({}, 2).empty());
}

TEST(TituloPlano, AxisPositionAndDepthSuffix)
{
    // Axis 2 reads Z; depth mode 1 adds the depth with one decimal, mode 2 adds "ilimitado", mode
    // 0 adds nothing.
    EXPECT_EQ(CorteSeccion::tituloPlano(2, 3.0, 1, 2.0), QString::fromUtf8("Plano 2D — Eje Z = 3.00 m · 2.0 m prof."));
    EXPECT_EQ(CorteSeccion::tituloPlano(0, -1.25, 2, 7), QString::fromUtf8("Plano 2D — Eje X = -1.25 m · ilimitado"));
    EXPECT_EQ(CorteSeccion::tituloPlano(1, 1.5, 0, 7), QString::fromUtf8("Plano 2D — Eje Y = 1.50 m"));
}

TEST(NombreSeccionNueva, TrimsNumbersBlankAndTakenNames)
{
    const auto guardada = [](const char* n) {
        SeccionGuardada s;
        s.nombre = QString::fromUtf8(n);
        return s;
    };
    struct Caso {
        std::vector<SeccionGuardada> lista;
        const char* nombre;
        const char* esperado;
    };
    const Caso casos[] = {
        {{}, "   ", "Sección 1"},
        {{guardada("a"), guardada("b")}, "\t", "Sección 3"},
        {{guardada("Otra")}, " Planta ", "Planta"},
        {{guardada("Otra"), guardada("Planta")}, "Planta", "Planta 3"},
        {{guardada("Planta"), guardada("Planta 2")}, "Planta", "Planta 3"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CorteSeccion::nombreSeccionNueva(c.lista, QString::fromUtf8(c.nombre)), QString::fromUtf8(c.esperado));
}

// Walls based at the level of the cut, as a conversion and a placement leave them: a hair above
// it, or exactly on it, they stay; only what starts clearly above goes.
TEST(OcultarMasAllaDelCorte, AnElementStandingOnThePlaneStays)
{
    // A base 0.0005 above the plane stays and one 0.02 above is hidden, so the tolerance lies
    // between those two values.
    const struct {
        float base;
        double plano;
        bool oculto;
    } casos[] = {
        {0.0f, 0.0, false},
        {4.7e-8f, 0.0, false},       // -1.55f + 1.55
        {3.1f, 3.1, false},          // the second storey at a slider step
        {3.1000023f, 3.1, false},    // rounding after a placement
        {0.0005f, 0.0, false},
        {0.02f, 0.0, true},
        {3.12f, 3.1, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.base << " / " << c.plano);
        Disciplina d = disciplina("Arquitectura", Qt::red);
        // Each wall rises 3 m from its base along Z, the axis of the cut.
        auto muro = caja("Muro", {0, 0, c.base}, {1, 1, c.base + 3});
        d.modelo->addChild(muro);
        auto t = tablaCon(d);
        CorteSeccion::ocultarMasAllaDelCorte(t, true, 2, c.plano);
        EXPECT_EQ(muro->hidden, c.oculto);
    }
}

TEST(OcultarMasAllaDelCorte, HidesWhatLiesWhollyBeyondAndShowsAgain)
{
    Disciplina d = disciplina("Arquitectura", Qt::red);
    // At plane z 3 "Cruza" (2..4) crosses it, "Encima" starts 0.5 above it and goes, and "Toca"
    // starts exactly on it and stays.
    auto cruza = caja("Cruza", {0, 0, 2}, {1, 1, 4});
    auto encima = caja("Encima", {0, 0, 3.5f}, {1, 1, 6});
    auto toca = caja("Toca", {0, 0, 3}, {1, 1, 5});
    for (auto& n : {cruza, encima, toca})
        d.modelo->addChild(n);
    d.modelo->hidden = true;  // switched off by the user
    auto t = tablaCon(d);
    t["ARQ"].isVisible = false;  // hidden disciplines are hidden by the rule too
    CorteSeccion::ocultarMasAllaDelCorte(t, true, 2, 3.0);
    EXPECT_FALSE(cruza->hidden);
    EXPECT_TRUE(encima->hidden);
    EXPECT_FALSE(toca->hidden);
    // Along X every box starts at 0.
    CorteSeccion::ocultarMasAllaDelCorte(t, true, 0, -0.5);
    EXPECT_TRUE(cruza->hidden);
    // Turning the rule off shows every element again, but the model node's own hidden flag, set by
    // the user, is left as it was.
    CorteSeccion::ocultarMasAllaDelCorte(t, false, 2, 3.0);
    EXPECT_FALSE(cruza->hidden);
    EXPECT_FALSE(encima->hidden);
    EXPECT_TRUE(d.modelo->hidden);
}

TEST(RangoModelos, PerAxisOverVisibleDisciplines)
{
    Disciplina d = disciplina("Arquitectura", Qt::red);
    d.modelo->addChild(caja("A", {-1, 2, 3}, {4, 5, 6}));
    d.modelo->addChild(caja("B", {0, -2, 1}, {1, 0, 9}));
    auto t = tablaCon(d);
    // Per axis, the minimum and maximum over both boxes: x -1..4, y -2..5, z 1..9.
    const std::pair<float, float> esperado[] = {{-1, 4}, {-2, 5}, {1, 9}};
    for (int eje = 0; eje < 3; ++eje)
        EXPECT_EQ(CorteSeccion::rangoModelos(t, eje), esperado[eje]);
    t["ARQ"].isVisible = false;
    // With the only discipline invisible there is nothing to measure, and the result holds no
    // value.
    EXPECT_FALSE(CorteSeccion::rangoModelos(t, 2));
}
