// A clash run over three discipline pairs in the program's window, with the real converter: nothing
// is painted on an empty picture while the sidebar grows, and the report makes every thumbnail.

#include "app/QUELVAApp.h"
#include "app/TemaVisual.h"
#include "clash/MiniaturasClash.h"
#include "main_window/ContentView.h"
#include "main_window/interferencias/HojaConfigAnalisis.h"
#include "main_window/interferencias/VentanaReporteAnalisis.h"
#include "platform/Resources.h"
#include "support/Buscar.h"
#include "support/Esperar.h"
#include "support/Fixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

using namespace quelva;
using testsupport::hijoVisible;

namespace {

// Counts the painter's complaints about a device it cannot paint on.
class AvisosDePintura {
public:
    AvisosDePintura()
    {
        cuenta_ = 0;
        previo_ = qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
            if (texto.startsWith(QStringLiteral("QPainter::begin")))
                ++cuenta_;
            previo_(tipo, contexto, texto);
        });
    }
    ~AvisosDePintura() { qInstallMessageHandler(previo_); }
    int cuenta() const { return cuenta_; }

private:
    static inline int cuenta_ = 0;
    static inline QtMessageHandler previo_ = nullptr;
};

VentanaReporteAnalisis* ventanaReporte()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* r = qobject_cast<VentanaReporteAnalisis*>(w); r && r->isVisible())
            return r;
    return nullptr;
}

}  // namespace

// Thirty pipes cross the wall: the clash card grows by thirty rows at once, far past the height the
// sidebar's cards had, and the federation card's model rows are drawn squeezed for a moment.
TEST(AnalisisTresPares, NothingIsPaintedOnAnEmptyPictureAndEveryThumbnailIsMade)
{
    platform::Resources::setBundleDir(testsupport::bundleDir());
    aplicarTemaVisual(*qApp);  // the program's style and fonts: what the rows are made of
    const AvisosDePintura avisos;
    QUELVAApp programa;
    programa.ventanaPrincipal()->resize(1280, 800);
    programa.ventanaPrincipal()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(programa.ventanaPrincipal(), testsupport::kLimiteCuelgue));
    ContentView& v = *programa.contentView();
    const struct { const char* clave; const char* archivo; } vinculos[] = {
        {"ARQ", "clash/arq_interferencias.ifc"},
        {"EST", "clash/est_interferencias.ifc"},
        {"MEP", "clash/mep_interferencias.ifc"}};
    for (const auto& l : vinculos) {
        v.federacion.seleccionActual = l.clave;
        v.seleccionarArchivoIFC({testsupport::fixturePath(l.archivo)});
        ESPERAR_QUE(!v.federacion.isProcessing && v.federacion.especialidades.at(l.clave).nodoRaiz);
        ASSERT_FALSE(v.federacion.showError) << v.federacion.errorMessage.value_or("").toStdString();
    }
    QPushButton* nueva = nullptr;
    ESPERAR_QUE((nueva = hijoVisible<QPushButton>(v, "nuevaDeteccion")) && nueva->isEnabled());
    QTest::mouseClick(nueva, Qt::LeftButton);
    HojaConfigAnalisis* hoja = nullptr;
    ESPERAR_QUE((hoja = v.findChild<HojaConfigAnalisis*>()) && hoja->isVisible());
    ASSERT_EQ(v.clashes.paresActivos.size(), 3u);
    hoja->campoNombre()->setText("Tres pares");
    QTest::mouseClick(hoja->botonIniciar(), Qt::LeftButton);
    ESPERAR_QUE(v.clashes.historialAnalisis.size() == 1 && !v.clashes.detectando);
    testsupport::entregarEventos();

    const AnalisisInterferencias& a = v.clashes.historialAnalisis[0];
    std::set<std::pair<QString, QString>> pares;
    for (const Interferencia& i : a.interferencias)
        pares.insert(std::minmax(i.especialidadA, i.especialidadB));
    EXPECT_EQ(pares.size(), 3u);
    EXPECT_EQ(a.interferencias.size(), 33u);  // 1 wall-beam, 30 pipe-wall, 2 pipe-beam
    EXPECT_EQ(avisos.cuenta(), 0);

    v.mostrarReporteAnalisis(a);
    VentanaReporteAnalisis* reporte = nullptr;
    ESPERAR_QUE((reporte = ventanaReporte()) && !reporte->generando());
    ASSERT_EQ(reporte->miniaturas().size(), a.interferencias.size());
    for (const Interferencia& i : a.interferencias) {
        const MiniaturaClash& m = reporte->miniaturas().at(i.id);
        SCOPED_TRACE(i.nombreA.toStdString() + " / " + i.nombreB.toStdString());
        EXPECT_FALSE(QImage::fromData(m.png, "PNG").isNull());
        EXPECT_FALSE(m.vista.isNull());
    }
    EXPECT_EQ(avisos.cuenta(), 0);
    reporte->close();
}
