// The keyboard in the sidebar: Tab goes down the screen through every control of the cards, also
// once cards were rebuilt, and Shift+Tab back up; every control it stops on shows that it has the
// focus.

#include "app/QUELVAApp.h"

#include "clash/Interferencia.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "main_window/sidebar/Sidebar.h"
#include "support/Activar.h"
#include "support/Esperar.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QImage>
#include <QSet>
#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace quelva;

namespace {

// Where a widget is in the sidebar.
QRect enBarra(const QWidget& w, const QWidget& barra)
{
    return QRect(w.mapTo(&barra, QPoint(0, 0)), w.size());
}

// Whether `b` comes before `a` as one reads the screen: above it, or left of it on its line.
bool antes(const QRect& b, const QRect& a)
{
    const bool mismaLinea = b.top() <= a.bottom() && b.bottom() >= a.top();
    return b.bottom() < a.top() || (mismaLinea && b.right() < a.left());
}

Interferencia choque(const char* a, const char* b)
{
    Interferencia i;
    i.nombreA = a;
    i.nombreB = b;
    i.especialidadA = "ARQ";
    i.especialidadB = "EST";
    return i;
}

}  // namespace

TEST(TabulacionSidebar, TabGoesDownTheScreenThroughEveryControlOfRebuiltCardsAndEachShowsItsFocus)
{
    QUELVAApp app;
    ContentView& v = *app.contentView();
    // A card of each kind with controls: linked models, an analysis open on its clash rows, the
    // section on.
    v.modificarEspecialidades([](auto& tabla) {
        for (const char* clave : {"ARQ", "EST"}) {
            ModeloVinculado modelo;
            modelo.nombre = QString::fromLatin1(clave) + ".ifc";
            tabla.at(clave).nodoRaiz = scene::Node::make();
            tabla.at(clave).modelos.push_back(modelo);
        }
    });
    AnalisisInterferencias analisis;
    analisis.nombre = "Coordinación";
    analisis.interferencias = {choque("Muro", "Viga"), choque("Losa", "Pilar")};
    v.clashes.historialAnalisis = {analisis};
    v.clashes.analisisExpandidos = {analisis.id};
    v.secciones.seccionActiva = true;
    v.refrescar();
    QMainWindow& ventana = *app.ventanaPrincipal();
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, testsupport::kLimiteCuelgue));
    ACTIVAR_VENTANA_O_SALTAR(ventana);

    // Cards rebuilt alone, one after the other, the top one last: each new content is made after
    // every other control of the window.
    v.sidebar()->refrescarTarjetas(TarjetaSidebar::seccion);
    v.sidebar()->refrescarTarjetas(TarjetaSidebar::interferencias);
    v.sidebar()->refrescarTarjetas(TarjetaSidebar::federacion);
    testsupport::entregarEventos();
    // The pointer off the column: no control shows a hover.
    QTest::mouseMove(ventana.windowHandle(), QPoint(ventana.width() - 2, ventana.height() - 2));

    QWidget& barra = *v.sidebar();
    // Every control. A group of exclusive buttons (the section's axes) is one stop: the arrow
    // keys go along it.
    const auto parada = [](QWidget* w) -> const QObject* {
        auto* boton = qobject_cast<QAbstractButton*>(w);
        if (boton && boton->group() && boton->group()->exclusive())
            return boton->group();
        return w;
    };
    QList<QWidget*> paradas;
    QSet<const QObject*> esperadas;
    for (QWidget* w : barra.findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            paradas << w;
            esperadas << parada(w);
        }
    ASSERT_GE(paradas.size(), 12);
    // The first as one reads: none comes before it.
    const auto arriba = std::find_if(paradas.begin(), paradas.end(), [&](QWidget* w) {
        return std::none_of(paradas.begin(), paradas.end(),
                            [&](QWidget* o) { return antes(enBarra(*o, barra), enBarra(*w, barra)); });
    });
    ASSERT_NE(arriba, paradas.end());
    QWidget* primera = *arriba;

    const auto tecla = [&](Qt::Key k) {
        ASSERT_TRUE(testsupport::activarVentana(ventana));
        QTest::keyClick(ventana.focusWidget(), k);
    };
    // From the top control down, each control once; a widget of painted rows takes a Tab per row.
    primera->setFocus(Qt::TabFocusReason);
    testsupport::entregarEventos();
    QList<QWidget*> recorrido{primera};
    std::map<QWidget*, QImage> conFoco{{primera, primera->grab().toImage()}};
    for (int i = 0; i < 200; ++i) {
        tecla(Qt::Key_Tab);
        if (HasFatalFailure())
            return;
        QWidget* foco = ventana.focusWidget();
        if (!foco || !barra.isAncestorOf(foco))
            break;
        if (foco == recorrido.back())
            continue;
        EXPECT_FALSE(recorrido.contains(foco)) << foco->objectName().toStdString();
        recorrido << foco;
        conFoco[foco] = foco->grab().toImage();
    }
    QSet<const QObject*> alcanzadas;
    for (QWidget* w : recorrido)
        alcanzadas << parada(w);
    EXPECT_EQ(recorrido.size(), esperadas.size());
    for (QWidget* w : paradas)
        EXPECT_TRUE(alcanzadas.contains(parada(w))) << "never reached: " << w->objectName().toStdString();
    for (qsizetype i = 1; i < recorrido.size(); ++i) {
        const QWidget& a = *recorrido[i - 1];
        const QWidget& b = *recorrido[i];
        EXPECT_FALSE(antes(enBarra(b, barra), enBarra(a, barra)))
            << b.objectName().toStdString() << " after " << a.objectName().toStdString();
    }

    // Shift+Tab goes back up the same way.
    recorrido.back()->setFocus(Qt::BacktabFocusReason);
    QList<QWidget*> vuelta{recorrido.back()};
    for (int i = 0; i < 200; ++i) {
        tecla(Qt::Key_Backtab);
        if (HasFatalFailure())
            return;
        QWidget* foco = ventana.focusWidget();
        if (!foco || !barra.isAncestorOf(foco))
            break;
        if (foco != vuelta.back())
            vuelta << foco;
    }
    std::reverse(vuelta.begin(), vuelta.end());
    EXPECT_EQ(vuelta, recorrido);

    // Each control it stopped on looked otherwise with the focus.
    v.columnaViewport()->setFocus(Qt::OtherFocusReason);
    testsupport::entregarEventos();
    for (const auto& [w, imagen] : conFoco)
        EXPECT_NE(w->grab().toImage(), imagen) << "no focus shown: " << w->objectName().toStdString();
}
