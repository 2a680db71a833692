// The canvas tools driven by pointer, wheel and key events.

#include "sections/CorteSeccion.h"
#include "sections/ExportadorDXF.h"
#include "sections/Vista2DNSView.h"
#include "support/Esperar.h"
#include "support/Modelos.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quelva;

namespace {

// A shown 400 × 400 canvas at 100 px/m, origin at (200, 200), with one cut line "Muro" from
// (-1, 0) to (1, 0) and its hidden label anchored at (0, 0).
struct Lienzo {
    Vista2DNSView v;
    int pintados = 0;

    Lienzo()
    {
        // 400 × 400 px with the origin at the centre and 100 px per metre, so drawing (u, v) sits
        // at screen (200 + 100u, 200 - 100v).
        v.resize(400, 400);
        v.setSegmentos({Segmento2D{{-1, 0}, {1, 0}, "ARQ", Qt::black, true, "Muro"}});
        Etiqueta2D e;
        e.nombre = "Muro";
        e.key = "ARQ";
        e.dimensiones = "2.00 × 0.20 m";
        e.offsetTexto = {1.5f, 0};
        v.setEtiquetas({e});
        // The view is shown and waited on so that events and paints reach a mapped window.
        v.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    }

    void rueda(QPointF p, int delta)
    {
        // The wheel event is built by hand with a vertical angle delta and sent synchronously, so
        // its effect is visible at once.
        QWheelEvent ev(p, v.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(&v, &ev);
    }
    void clic(QPointF p) { QTest::mouseClick(&v, Qt::LeftButton, {}, p.toPoint()); }
    void arrastrar(QPointF desde, QPointF hasta)
    {
        QTest::mousePress(&v, Qt::LeftButton, {}, desde.toPoint());
        // The midway move makes the view see motion between press and release, which it needs to
        // treat the gesture as a drag and not a click.
        QTest::mouseMove(&v, ((desde + hasta) / 2).toPoint());
        QTest::mouseMove(&v, hasta.toPoint());
        QTest::mouseRelease(&v, Qt::LeftButton, {}, hasta.toPoint());
    }
    // Read afresh after each action, since the view may replace its label list.
    const Etiqueta2D& etiqueta() const { return v.etiquetas().front(); }
};

}  // namespace

TEST(Herramientas2D, ZoomAboutThePointerWithinItsLimits)
{
    Lienzo l;
    const QPointF p(130, 260);
    const Punto2D antes = l.v.aDibujo(p);
    // One 120 step multiplies the scale by 1.15, 100 to 115, and moves the pan so the drawing
    // point under the pointer stays put.
    l.rueda(p, 120);
    EXPECT_DOUBLE_EQ(l.v.escala, 115);
    EXPECT_NEAR(l.v.aDibujo(p).u, antes.u, 1e-5);
    EXPECT_NEAR(l.v.aDibujo(p).v, antes.v, 1e-5);
    l.rueda(p, -120);
    EXPECT_NEAR(l.v.escala, 100, 1e-9);
    EXPECT_NEAR(l.v.aDibujo(p).u, antes.u, 1e-5);

    const QPointF pan = l.v.panOffset;
    // A zero delta changes neither scale nor pan.
    l.rueda(p, 0);
    EXPECT_NEAR(l.v.escala, 100, 1e-9);
    EXPECT_EQ(l.v.panOffset, pan);

    struct Caso {
        double desde;
        int delta;
        double hasta;
    };
    // The scale is clamped to 4..4000: 3990 × 1.15 stops at 4000 and 4.2 / 1.15 stops at 4.
    const Caso casos[] = {{3990, 120, 4000}, {4000, 120, 4000}, {4.2, -120, 4}, {4, -120, 4}};
    for (const Caso& c : casos) {
        l.v.escala = c.desde;
        l.rueda(p, c.delta);
        EXPECT_DOUBLE_EQ(l.v.escala, c.hasta) << c.desde;
    }
}

TEST(Herramientas2D, NoRedrawWhenTheScaleCannotChange)
{
    Lienzo l;
    struct Contador : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } contador;
    l.v.escala = 4000;
    // Pending paints are flushed before the filter goes in, so only paints caused by the wheel are
    // counted.
    l.v.repaint();
    QApplication::processEvents();
    l.v.installEventFilter(&contador);
    // At the upper limit a zoom in cannot change the scale, and no paint event must follow.
    l.rueda(QPointF(100, 100), 120);
    QApplication::processEvents();
    EXPECT_EQ(contador.n, 0);
    l.rueda(QPointF(100, 100), -120);
    ESPERAR_QUE(contador.n > 0);
}

TEST(Herramientas2D, DimensionToolClicks)
{
    Lienzo l;
    l.v.setModoCota(true);
    // Two clicks on one spot: nothing, and no pending origin.
    l.clic({300, 300});
    ASSERT_TRUE(l.v.cotaP1Preview);
    l.clic({300, 300});
    EXPECT_TRUE(l.v.cotas().empty());
    EXPECT_FALSE(l.v.cotaP1Preview);

    // Snapped to the line's ends, left to right: 0.6 m to the right of the direction (below).
    l.clic({97, 203});
    l.clic({303, 198});
    ASSERT_EQ(l.v.cotas().size(), 1u);
    const Cota2D& c = l.v.cotas().front();
    EXPECT_EQ(c.p1, (Punto2D{-1, 0}));
    EXPECT_EQ(c.p2, (Punto2D{1, 0}));
    EXPECT_FLOAT_EQ(c.offsetLateral, 0.6f);
    l.v.setModoCota(false);
    // Screen y 260 is 0.6 m below the line at 100 px/m, where the dimension line is drawn, so the
    // hit test finds it.
    EXPECT_EQ(l.v.cotaEnPunto({200, 260}), c.id);

    // Escape drops a pending origin and stays in the tool; so does any reassignment of the tool.
    l.v.setModoCota(true);
    l.clic({250, 250});
    ASSERT_TRUE(l.v.cotaP1Preview);
    QTest::keyClick(&l.v, Qt::Key_Escape);
    EXPECT_FALSE(l.v.cotaP1Preview);
    EXPECT_TRUE(l.v.modoCota());
    // Reassigning the tool, even to the state it already has, clears a pending origin.
    l.clic({250, 250});
    l.v.setModoCota(true);
    EXPECT_FALSE(l.v.cotaP1Preview);
}

TEST(Herramientas2D, DraggingADimensionStopsAtATenthOfAMetre)
{
    Lienzo l;
    Cota2D c;
    c.p1 = {-1, 0};
    c.p2 = {1, 0};
    c.offsetLateral = 0.6f;
    l.v.setCotas({c});
    l.arrastrar({150, 260}, {150, 290});
    EXPECT_NEAR(l.v.cotas().front().offsetLateral, 0.9f, 1e-5);
    EXPECT_FALSE(l.v.cotaSeleccionadaId);  // moved: not a selection
    l.arrastrar({150, 290}, {150, 100});
    EXPECT_FLOAT_EQ(l.v.cotas().front().offsetLateral, 0.1f);
}

TEST(Herramientas2D, SelectHideAndDelete)
{
    Lienzo l;
    auto e = l.v.etiquetas();
    e[0].visible = true;
    l.v.setEtiquetas(e);
    const QRectF caja = l.v.cajaEtiqueta(l.etiqueta());
    // Clicking inside the label's box selects it; its hide square then hides it.
    l.clic(caja.center());
    ASSERT_EQ(l.v.etiquetaSeleccionadaId, l.etiqueta().id);
    l.clic(l.v.cuadradoOcultar(l.etiqueta()).center());
    EXPECT_FALSE(l.etiqueta().visible);

    // The label tool shows it again 80 px beside the click, away from the anchor.
    l.v.setModoEtiquetar(true);
    // Screen (260, 202) is drawing (0.6, -0.02); the text is placed 0.8 m further right, and the
    // offset is measured from the anchor at the origin.
    l.clic({260, 202});
    EXPECT_TRUE(l.etiqueta().visible);
    EXPECT_NEAR(l.etiqueta().offsetTexto.u, 0.6 + 0.8, 1e-5);
    EXPECT_NEAR(l.etiqueta().offsetTexto.v, -0.02, 1e-5);
    l.v.setModoEtiquetar(false);

    Cota2D c;
    c.p1 = {-1, 1};
    c.p2 = {1, 1};
    c.offsetLateral = 0.5f;
    l.v.setCotas({c});
    // The line at v 1 is screen y 100, and an offset of 0.5 puts the dimension line at y 150 below
    // it, where this click selects it.
    l.clic({120, 150});
    ASSERT_EQ(l.v.cotaSeleccionadaId, c.id);
    l.clic(l.v.cuadradoBorrar(c)->center());
    EXPECT_TRUE(l.v.cotas().empty());
    EXPECT_FALSE(l.v.cotaSeleccionadaId);
}

// Real models give many elements one name. A plan cut at 1.5 m through four walls all named "Muro":
// the label tool shows the label of the wall clicked, with its own size and anchor, and the DXF
// holds that label.
TEST(Herramientas2D, TheLabelToolShowsTheLabelOfTheWallClickedWhereNamesRepeat)
{
    using namespace seccionestest;
    Disciplina d = disciplina("Arquitectura", Qt::red);
    d.modelo->addChild(caja("Muro", {0, 0, 0}, {6, 0.3f, 3}));  // long, met first
    d.modelo->addChild(caja("Muro", {8, 0, 0}, {8.3f, 2.52f, 3}));  // short
    d.modelo->addChild(caja("Muro", {0, 5, 0}, {4, 5.2f, 3}));  // last
    // Its first node lies above the plane, so it has no label of its own, only cut lines.
    auto sinEtiqueta = scene::Node::make();
    sinEtiqueta->name = "Muro";
    sinEtiqueta->addChild(caja("", {10, 3, 4}, {12, 3.2f, 5}));
    sinEtiqueta->addChild(caja("", {10, 3, 0}, {12, 3.2f, 3}));
    d.modelo->addChild(sinEtiqueta);
    const auto tabla = tablaCon(d);
    const QStringList orden = {QStringLiteral("ARQ")};
    PropiedadesPorEspecialidad props;
    props["ARQ"]["Muro"] = {{"__tipoIFC", "IFCWALL"}};
    // Cut lines come from every wall, including the one whose first node lies above the plane.
    const auto segmentos = CorteSeccion::cortarModelos(tabla, orden, 2, 1.5, 0);
    const auto etiquetas = CorteSeccion::generarEtiquetas(tabla, orden, 2, props, 1.5);
    // Only the three walls whose first node crosses z 1.5 get a label.
    ASSERT_EQ(etiquetas.size(), 3u);

    struct Caso {
        const char* que;
        Punto2D clic;  // on a cut line
        const char* dimensiones;
        Punto2D ancla;
    };
    const Caso casos[] = {
        {"the long wall", {4.5f, 0}, "6.00 × 0.30 m", {3, 0.15f}},
        {"the short wall", {8.3f, 2}, "0.30 × 2.52 m", {8.15f, 1.26f}},
        {"the last wall", {1, 5.2f}, "4.00 × 0.20 m", {2, 5.1f}},
        {"a wall without a label: the one anchored nearest", {11, 3.2f}, "0.30 × 2.52 m", {8.15f, 1.26f}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Each case uses a fresh view, so exactly one label ends up visible.
        Vista2DNSView v;
        v.resize(600, 400);
        v.setSegmentos(segmentos);
        v.setEtiquetas(etiquetas);
        v.escala = 40;
        v.panOffset = QPointF(-6 * 40, 2.6 * 40);
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
        v.setModoEtiquetar(true);
        // aVista maps the drawing point to the screen, so the click falls on the chosen cut line.
        QTest::mouseClick(&v, Qt::LeftButton, {}, v.aVista(c.clic).toPoint());

        std::vector<Etiqueta2D> visibles;
        for (const Etiqueta2D& e : v.etiquetas())
            if (e.visible)
                visibles.push_back(e);
        ASSERT_EQ(visibles.size(), 1u);
        const Etiqueta2D& e = visibles[0];
        EXPECT_EQ(e.dimensiones.toStdString(), c.dimensiones);
        EXPECT_NEAR(e.ancla.u, c.ancla.u, 1e-5);
        EXPECT_NEAR(e.ancla.v, c.ancla.v, 1e-5);

        // The DXF holds that label: its size on the second text line, its leader ending at its anchor.
        const std::string dxf = ExportadorDXF::generarDXF(segmentos, v.etiquetas(), {});
        const std::string segunda =
            ExportadorDXF::textoASCII(QStringLiteral("Muro  ") + QString::fromUtf8(c.dimensiones));
        EXPECT_NE(dxf.find("\n1\n" + segunda + "\n"), std::string::npos) << segunda;
        const std::string finGuia =
            "\n" + ExportadorDXF::parNumero(11, e.ancla.u) + ExportadorDXF::parNumero(21, e.ancla.v);
        EXPECT_NE(dxf.find(finGuia), std::string::npos);
        size_t textos = 0;
        for (size_t i = dxf.find("\nTEXT\n"); i != std::string::npos; i = dxf.find("\nTEXT\n", i + 1))
            ++textos;
        // Hidden labels are not exported, so only the shown label's two texts appear.
        EXPECT_EQ(textos, 2u);  // one label: name and second line
    }
}

TEST(Herramientas2D, DoubleClickFitsOnlyWithoutATool)
{
    // 0 means no tool, 1 the dimension tool and 2 the label tool; a double click fits the view to
    // the drawing only in case 0.
    for (int herramienta : {0, 1, 2}) {
        Lienzo l;
        l.v.setSegmentos({Segmento2D{{-1, 0}, {1, 0}, "ARQ", Qt::black, true, "Muro"},
                          Segmento2D{{0, 0}, {0, 1}, "ARQ", Qt::black, true, "Pilar"}});
        l.v.setModoCota(herramienta == 1);
        l.v.setModoEtiquetar(herramienta == 2);
        QTest::mouseDClick(&l.v, Qt::LeftButton, {}, QPoint(350, 350));
        if (herramienta == 0)
            EXPECT_NE(l.v.escala, 100) << herramienta;
        else
            EXPECT_EQ(l.v.escala, 100) << herramienta;
    }
}

TEST(Herramientas2D, WithLabelsHiddenAPressWhereALabelWouldBePans)
{
    Lienzo l;
    auto e = l.v.etiquetas();
    e[0].visible = true;
    l.v.setEtiquetas(e);
    l.v.setMostrarEtiquetas(false);
    const QPointF centro = l.v.cajaEtiqueta(l.etiqueta()).center();
    // With labels hidden, a press on the spot where the label's box would be starts a pan by the
    // drag's 30, 10 px and leaves the label alone.
    l.arrastrar(centro, centro + QPointF(30, 10));
    EXPECT_EQ(l.v.panOffset, QPointF(30, 10));
    EXPECT_EQ(l.etiqueta().offsetTexto, (Punto2D{1.5f, 0}));

    // Shown, the same drag moves the label's text.
    l.v.setMostrarEtiquetas(true);
    const QPointF ahora = l.v.cajaEtiqueta(l.etiqueta()).center();
    // 20 px right and 10 px up at 100 px/m move the text by (0.2, 0.1), because screen y grows
    // downward while v grows upward.
    l.arrastrar(ahora, ahora + QPointF(20, -10));
    EXPECT_NEAR(l.etiqueta().offsetTexto.u, 1.7, 1e-5);
    EXPECT_NEAR(l.etiqueta().offsetTexto.v, 0.1, 1e-5);
    EXPECT_EQ(l.v.panOffset, QPointF(30, 10));
}

// The screen keeps the still drawing between pointer moves: after every kind of change it must
// still show exactly what a full redraw gives.
TEST(Herramientas2D, TheScreenNeverShowsAStaleDrawing)
{
    Lienzo l;
    auto e = l.v.etiquetas();
    e[0].visible = true;
    l.v.setEtiquetas(e);
    // pintar paints what the screen keeps, dibujar redraws everything, and after each step the two
    // must match pixel for pixel.
    const auto imagen = [&](bool pantalla) {
        QImage img(l.v.size(), QImage::Format_ARGB32_Premultiplied);
        // The image takes the view's logical DPI, at 0.0254 m per inch, so text is laid out at the
        // same size as on screen.
        img.setDotsPerMeterX(qRound(l.v.logicalDpiX() / 0.0254));
        img.setDotsPerMeterY(qRound(l.v.logicalDpiY() / 0.0254));
        QPainter p(&img);
        if (pantalla)
            l.v.pintar(p);
        else
            l.v.dibujar(p);
        return img;
    };
    struct Paso {
        const char* que;
        std::function<void()> hacer;
    };
    const Paso pasos[] = {
        {"pointer in the dimension tool", [&] { l.v.setModoCota(true); QTest::mouseMove(&l.v, QPoint(150, 230)); }},
        {"first click", [&] { l.clic({97, 203}); }},
        {"pointer with a pending origin", [&] { QTest::mouseMove(&l.v, QPoint(250, 210)); }},
        {"second click makes a dimension", [&] { l.clic({303, 198}); }},
        {"leaving the tool", [&] { l.v.setModoCota(false); }},
        {"selecting the label", [&] { l.clic(l.v.cajaEtiqueta(l.etiqueta()).center()); }},
        {"dragging the label", [&] { l.arrastrar(l.v.cajaEtiqueta(l.etiqueta()).center(), {330, 120}); }},
        {"dragging the dimension", [&] { l.arrastrar({150, 260}, {150, 300}); }},
        {"wheel zoom", [&] { l.rueda({120, 90}, 120); }},
        {"pan set from outside", [&] { l.v.panOffset += QPointF(13, -7); }},
        {"line weight", [&] { l.v.setGrosorCorte(2.5); }},
        {"labels hidden", [&] { l.v.setMostrarEtiquetas(false); }},
        {"resized", [&] { l.v.resize(420, 380); }},
    };
    for (const Paso& paso : pasos) {
        // Steps run in sequence on one canvas, so each starts from the state the previous ones
        // left.
        paso.hacer();
        QApplication::processEvents();
        EXPECT_TRUE(imagen(true) == imagen(false)) << paso.que;
    }
}
