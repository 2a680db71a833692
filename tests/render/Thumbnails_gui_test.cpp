// Thumbnails drawn on the thumbnailer's own thread: the same pictures as those drawn here, in the
// order asked for, from the elements as they were when asked, while the GUI thread goes on.

#include "render/ThumbnailThread.h"
#include "render/Thumbnails.h"
#include "support/Esperar.h"
#include "support/TestScenes.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace rendertest;
using scene::Color;

namespace {

// Pictures asked for, one per case: what render() draws here is what renderLater() delivers.
struct Caso {
    const char* nombre;
    std::vector<render::ThumbnailItem> elementos;
    render::ThumbnailCamera camara;
};

struct Escena {
    scene::NodePtr muro = node(box(4, 0.2, 3, Color{0.5, 0.5, 0.5, 1}, scene::LightingModel::Phong));
    scene::NodePtr viga = node(box(0.3, 2, 0.4, Color{0.5, 0.5, 0.5, 1}, scene::LightingModel::Phong), {0, 0, 1});
    // A parent moved and turned, and a child of its own material: the copy keeps the child's.
    scene::NodePtr grupo = scene::Node::make();
    scene::NodePtr pieza = node(box(1, 1, 1, Color{0.2, 0.8, 0.2, 1}, scene::LightingModel::Phong), {0.5, 0, 0});
    scene::NodePtr hija = node(box(0.4, 0.4, 2, Color{0.9, 0.9, 0.1, 1}, scene::LightingModel::Phong), {0, 0, 1});

    Escena()
    {
        grupo->position = {3, -2, 1};
        grupo->setEulerAngles({0, 0, 0.6});
        grupo->addChild(pieza);
        pieza->addChild(hija);
    }

    std::vector<Caso> casos() const
    {
        render::ThumbnailCamera cerca;
        cerca.position = {5, 5, 4};
        cerca.target = {0, 0, 1};
        render::ThumbnailCamera grupoCamara;
        grupoCamara.position = {7, 2, 4};
        grupoCamara.target = {3, -2, 1.5};
        return {
            {"un elemento", {{muro.get(), {1, 0, 0, 1}}}, cerca},
            {"uno visto a traves del otro", {{muro.get(), {1, 0, 0, 1}}, {viga.get(), {0, 0, 1, 1}, 0.8}}, cerca},
            {"bajo un padre, con una hija", {{pieza.get(), {0, 0, 1, 1}}}, grupoCamara},
            {"nada", {}, cerca},
        };
    }
};

}  // namespace

TEST(Thumbnails, DrawnLaterInOrderAndLikeTheOnesDrawnHere)
{
    render::Thumbnailer t(render::Thumbnailer::Preparation::inBackground);
    if (!t.isValid())
        GTEST_SKIP() << "no OpenGL 3.3 context on this display";
    Escena e;
    const std::vector<Caso> casos = e.casos();
    std::vector<QImage> referencia;
    for (const Caso& c : casos)
        referencia.push_back(t.render(c.elementos, c.camara));

    QObject receptor;
    std::vector<std::pair<size_t, QImage>> llegadas;
    for (size_t i = 0; i < casos.size(); ++i)
        t.renderLater(casos[i].elementos, casos[i].camara, &receptor,
                      [&llegadas, i](QImage imagen) { llegadas.emplace_back(i, std::move(imagen)); });
    // The child's material is the live scene's: changed now, the pictures asked for keep its
    // looks as they were.
    scene::Material& material = *e.hija->geometry->materials.front();
    material.diffuse.contents = Color{1, 0, 1, 1};
    ESPERAR_QUE(llegadas.size() == casos.size());

    for (size_t k = 0; k < llegadas.size(); ++k) {
        const auto& [i, imagen] = llegadas[k];
        SCOPED_TRACE(casos[i].nombre);
        EXPECT_EQ(i, k);
        ASSERT_FALSE(imagen.isNull());
        EXPECT_EQ(imagen.size(), render::kThumbnailSize);
        EXPECT_EQ(imagen.format(), QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(referencia[i].format(), imagen.format());
        // Pixel for pixel.
        EXPECT_TRUE(imagen == referencia[i]);
    }
    // The change shows in the pictures drawn after it.
    const Caso& conHija = casos[2];
    std::optional<QImage> despues;
    t.renderLater(conHija.elementos, conHija.camara, &receptor, [&despues](QImage imagen) { despues = imagen; });
    ESPERAR_QUE(despues.has_value());
    EXPECT_TRUE(*despues == t.render(conHija.elementos, conHija.camara));
    EXPECT_FALSE(*despues == referencia[2]);
}

TEST(Thumbnails, GuiThreadGoesOnWhileAThumbnailIsDrawnAndAGoneReceiverGetsNothing)
{
    render::Thumbnailer t(render::Thumbnailer::Preparation::inBackground);
    if (!t.isValid())
        GTEST_SKIP() << "no OpenGL 3.3 context on this display";
    Escena e;
    const Caso c = e.casos()[1];

    render::ThumbnailThread::holdJobs(true);
    auto ido = std::make_unique<QObject>();
    bool entregadaAlIdo = false;
    t.renderLater(c.elementos, c.camara, ido.get(), [&](QImage) { entregadaAlIdo = true; });
    QObject receptor;
    std::optional<QImage> imagen;
    t.renderLater(c.elementos, c.camara, &receptor, [&](QImage i) { imagen = std::move(i); });
    ido.reset();

    // The event loop turns while the thumbnails wait to be drawn.
    int vueltas = 0;
    QTimer pulso;
    QObject::connect(&pulso, &QTimer::timeout, [&] { ++vueltas; });
    pulso.start(1);
    const bool turned = testsupport::esperarQue([&] { return vueltas >= 20; });
    render::ThumbnailThread::holdJobs(false);
    ASSERT_TRUE(turned);
    EXPECT_FALSE(imagen.has_value());

    ESPERAR_QUE(imagen.has_value());
    testsupport::entregarEventos();
    EXPECT_FALSE(entregadaAlIdo);
    EXPECT_EQ(imagen->size(), render::kThumbnailSize);
}
