// The markup panel's buttons (pen colours, tools, trash, save and cancel), on a dark panel, show
// the application's focus ring when they hold the keyboard focus, as the other controls do.

#include "app/AnilloFoco.h"

#include "comments/ControladorComentarios.h"
#include "comments/ui/PanelMarkup.h"
#include "support/Activar.h"
#include "support/Esperar.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quelva;

namespace {

// Pixels of the ring's colour on the edge of the button, in the panel as grabbed.
int pixelesDeAnillo(QWidget& panel, const QToolButton& boton)
{
    const QRect caja(boton.mapTo(&panel, QPoint(0, 0)), boton.size());
    const QImage imagen = panel.grab(caja).toImage().convertToFormat(QImage::Format_RGB32);
    const QColor anillo = boton.palette().color(QPalette::Active, QPalette::Highlight).lighter(150);
    constexpr int kBorde = 3;
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const bool enBorde = x < kBorde || y < kBorde || x >= imagen.width() - kBorde || y >= imagen.height() - kBorde;
            const QColor c(imagen.pixel(x, y));
            if (enBorde && std::abs(c.red() - anillo.red()) + std::abs(c.green() - anillo.green()) +
                                   std::abs(c.blue() - anillo.blue()) < 60)
                ++n;
        }
    return n;
}

}  // namespace

TEST(AnilloFoco, EachButtonOfTheMarkupPanelShowsTheRingWithTheFocus)
{
    AnilloFoco anillo;
    qApp->installEventFilter(&anillo);
    EstadoMarkup estado;
    ControladorComentarios controlador(estado, {});
    QWidget ventana;
    QPalette oscura = ventana.palette();
    oscura.setColor(QPalette::Window, QColor(30, 30, 32));
    ventana.setPalette(oscura);
    ventana.setAutoFillBackground(true);
    auto* col = new QVBoxLayout(&ventana);
    auto* panel = new PanelMarkup(controlador, &ventana);
    col->addWidget(panel);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, testsupport::kLimiteCuelgue));
    ASSERT_TRUE(testsupport::activarVentana(ventana));
    auto* autor = panel->findChild<QLineEdit*>("autor");
    ASSERT_TRUE(autor);

    for (const char* nombre : {"color0", "color1", "color2", "color3", "color4", "lapiz", "herramientaTexto", "limpiar",
                               "guardar", "cancelar"}) {
        SCOPED_TRACE(nombre);
        auto* boton = panel->findChild<QToolButton*>(nombre);
        ASSERT_TRUE(boton);
        ASSERT_TRUE(testsupport::activarVentana(ventana));
        autor->setFocus(Qt::TabFocusReason);
        testsupport::entregarEventos();
        EXPECT_LT(pixelesDeAnillo(*panel, *boton), 4);

        boton->setFocus(Qt::TabFocusReason);
        testsupport::entregarEventos();
        ASSERT_TRUE(boton->hasFocus());
        // Around its whole edge: the two sides and the top and bottom, most of their length.
        EXPECT_GT(pixelesDeAnillo(*panel, *boton), boton->width() + boton->height());
    }
    qApp->removeEventFilter(&anillo);
}
