// The drawing threads run below the GUI thread and paint with Qt's raster engine: a drawn texture
// (the floor's grid is one) is painted where it is first drawn, and Qt splits a large fill over
// its global pool. The GUI thread waits on that pool whenever it paints, so none of its threads
// may run below it, whoever used the pool first.

#include "platform/ThreadPriority.h"
#include "support/PoolQtAlNivel.h"
#include "render/Thumbnails.h"
#include "scene/Image.h"
#include "support/Esperar.h"
#include "support/TestScenes.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace rendertest;
using scene::Color;

TEST(QtGlobalPool, AfterTheThumbnailThreadPaintedATextureEveryPoolThreadRunsLevelWithTheGuiThread)
{
    const int gui = platform::threadNiceValue();
    // No window: the thumbnail thread is the first to paint in this process.
    render::Thumbnailer miniaturas(render::Thumbnailer::Preparation::inBackground);
    if (!miniaturas.isValid())
        GTEST_SKIP() << "no OpenGL 3.3 context on this display";
    // A square under a texture of 256 x 256 pixels painted with a translucent fill, as the floor's is.
    scene::NodePtr grupo = scene::Node::make();
    scene::NodePtr suelo = node(quad(4, Color{1, 1, 1, 1}, scene::LightingModel::Lambert));
    suelo->geometry->materials.front()->diffuse.contents = std::make_shared<scene::DrawnImage>(
        QSizeF(128, 128), false, [](QPainter& pintor, const QRectF& rect) {
            pintor.fillRect(rect, QColor(80, 60, 140, 200));
            return true;
        });
    grupo->addChild(suelo);
    render::ThumbnailCamera camara;
    camara.position = {0, -3, 5};
    camara.target = {0, 0, 0};

    QObject receptor;
    std::optional<QImage> imagen;
    miniaturas.renderLater({{grupo.get(), Color{1, 0, 0, 1}}}, camara, &receptor,
                           [&imagen](QImage i) { imagen = std::move(i); });
    ESPERAR_QUE(imagen.has_value());
    ASSERT_FALSE(imagen->isNull());
    // The texture shows: the middle of the picture is the fill's colour, lit.
    const QColor centro = pixel(*imagen, imagen->width() / 2, imagen->height() / 2);
    EXPECT_GT(centro.blue(), centro.green()) << describe(centro).toStdString();

    testsupport::comprobarPoolQtAlNivel(gui);
}
