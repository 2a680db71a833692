// Qt's global pool beside the threads that run below the GUI thread: Qt's raster engine splits a
// large image conversion or fill over that pool and waits for the parts, on whatever thread asked
// (the GUI thread as it paints), so none of its threads may run below the GUI thread.

#include "platform/ThreadPriority.h"
#include "support/PoolQtAlNivel.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A thread below the GUI thread converts a large image and fills one with a translucent colour,
// as a drawing thread does with a texture: the parts it hands Qt's global pool while the pool has
// no idle thread would make one there, at its nice value.
void usarElPoolDesdeAbajo()
{
    std::thread([] {
        platform::runBelowGui();
        QImage leida(1500, 950, QImage::Format_RGBA8888);
        leida.fill(Qt::red);
        const QImage convertida = leida.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(convertida.pixelColor(7, 7), QColor(Qt::red));
        QImage lienzo(1500, 950, QImage::Format_ARGB32_Premultiplied);
        lienzo.fill(Qt::white);
        QPainter(&lienzo).fillRect(lienzo.rect(), QColor(0, 0, 255, 100));
        EXPECT_NE(lienzo.pixelColor(7, 7), QColor(Qt::white));
    }).join();
}

TEST(QtGlobalPool, EveryThreadRunsLevelWithTheGuiThreadAfterThreadsBelowItUsedThePool)
{
    const int gui = platform::threadNiceValue();
    usarElPoolDesdeAbajo();
    usarElPoolDesdeAbajo();
    testsupport::comprobarPoolQtAlNivel(gui);
    EXPECT_LT(QThreadPool::globalInstance()->expiryTimeout(), 0) << "kept: none expires to be made again elsewhere";
}

}  // namespace
