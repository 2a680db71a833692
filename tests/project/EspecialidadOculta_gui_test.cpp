// A discipline saved hidden comes back hidden, with the stand-in converter: after reopening the
// project file or the shareable package in a fresh window, what the sidebar's eye says, what the
// view draws (and a click can pick), what a section cuts, which disciplines the clash analysis
// takes and what the take-off measures are what they were when the project was saved; one press
// of the eye shows the discipline again.

#include "main_window/ContentView.h"

#include "clash/ControladorInterferencias.h"
#include "federation/ControladorFederacion.h"
#include "EntornoDosModelos.h"
#include "federation/EntornoConversor.h"
#include "federation/Transformacion.h"
#include "project/ConversionProyecto.h"
#include "project/PaqueteCompartible.h"
#include "qto/ConstruirGrupos.h"
#include "scene/HitTest.h"
#include "sections/CorteSeccion.h"
#include "support/Esperar.h"
#include "support/ZipArmado.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace quelva {
namespace {

using testsupport::escribirArchivo;
using testsupport::leerArchivo;

// What each part of the window makes of the disciplines.
struct Lectura {
    std::map<QString, QString> ojo;          // the sidebar eye's name, by discipline
    std::map<QString, int> dibujados;        // element nodes the view draws (no hidden node above)
    QString clic;                            // discipline of what a click on the walls picks
    std::map<QString, int> lineasSeccion;    // cut lines of a plan section, by discipline
    QStringList analizables;                 // disciplines the clash analysis takes
    std::map<QString, int> elementosQTO;     // take-off items, by discipline name

    bool operator==(const Lectura&) const = default;
};

void PrintTo(const Lectura& l, std::ostream* os)
{
    auto mapa = [os](const char* titulo, const auto& m) {
        *os << titulo << " {";
        for (const auto& [k, v] : m)
            *os << ' ' << k.toStdString() << '=' << QVariant(v).toString().toStdString();
        *os << " } ";
    };
    mapa("ojo", l.ojo);
    mapa("dibujados", l.dibujados);
    *os << "clic " << l.clic.toStdString() << ' ';
    mapa("seccion", l.lineasSeccion);
    *os << "analizables {" << l.analizables.join(' ').toStdString() << "} ";
    mapa("qto", l.elementosQTO);
}

bool dibujado(const scene::Node& n)
{
    for (const scene::Node* p = &n; p; p = p->parent())
        if (p->hidden)
            return false;
    return true;
}

QToolButton* ojo(const ContentView& v, const QString& key)
{
    const QWidget* bloque = v.findChild<QWidget*>("bloque_" + key);
    return bloque ? bloque->findChild<QToolButton*>("ojoEspecialidad") : nullptr;
}

Lectura leer(ContentView& v)
{
    testsupport::entregarEventos();
    Lectura l;
    const TablaEspecialidades& tabla = v.federacion.especialidades;
    for (const auto& [key, esp] : tabla) {
        if (QToolButton* b = ojo(v, key))
            l.ojo[key] = b->accessibleName();
        int n = 0;
        if (esp.nodoRaiz)
            esp.nodoRaiz->visitDescendants([&](scene::Node& e) {
                n += e.geometry && dibujado(e);
                return false;
            });
        l.dibujados[key] = n;
        if (v.controladorInterferencias().especialidadAnalizable(key))
            l.analizables.append(key);
    }
    // Both disciplines hold the same two walls: a click through them picks whichever is drawn.
    const scene::Node& raiz = *v.controladorFederacion().escena()->rootNode();
    const scene::Box caja = cajaTransformada(*tabla.at("ARQ").modelos.at(0).nodo);
    const scene::Vec3 centro = (caja.min + caja.max) * 0.5;
    scene::HitTestOptions sinCulling;
    sinCulling.backFaceCulling = false;
    for (const scene::Vec3 desde : {centro + scene::Vec3{0, -50, 0}, centro + scene::Vec3{0, 0, 50}})
        if (const auto hit = scene::rayCast(raiz, scene::Ray{desde, scene::normalized(centro - desde)}, sinCulling))
            if (const auto key = v.controladorFederacion().especialidadDeNodo(*hit->node)) {
                l.clic = *key;
                break;
            }
    // A plan section through the middle of the walls.
    if (const auto rango = CorteSeccion::rangoModelos(tabla, 2))
        for (const Segmento2D& s : CorteSeccion::cortarModelos(tabla, v.federacion.ordenEspecialidades, 2,
                                                               (rango->first + rango->second) / 2, 0))
            ++l.lineasSeccion[s.key];
    for (const GrupoQTO& g : construirGrupos(tabla, v.federacion.ordenEspecialidades, v.federacion.propiedadesIFC))
        l.elementosQTO[g.especialidad] += int(g.items.size());
    return l;
}

class EspecialidadOculta : public testproject::EntornoDosModelos {};

TEST_F(EspecialidadOculta, ADisciplineSavedHiddenReopensHiddenInTheViewAndEveryTool)
{
    enum class Via { proyecto, paquete };
    const struct {
        Via via;
        QString oculta;
        QString mostrada;
    } casos[] = {
        {Via::proyecto, "EST", "ARQ"},
        {Via::paquete, "EST", "ARQ"},
        {Via::proyecto, "ARQ", "EST"},
        {Via::paquete, "ARQ", "EST"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE((c.via == Via::proyecto ? "proyecto, " : "paquete, ") + c.oculta.toStdString() + " oculta");
        ContentView v;
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
        proyectoConDosModelos(v);
        const Lectura visible = leer(v);
        ASSERT_EQ(visible.dibujados.at(c.oculta), 2);
        ASSERT_EQ(visible.analizables, QStringList({"ARQ", "EST"}));

        // The eye, as the user presses it.
        ASSERT_TRUE(ojo(v, c.oculta));
        EXPECT_EQ(ojo(v, c.oculta)->accessibleName(), "Ocultar " + c.oculta);
        QTest::mouseClick(ojo(v, c.oculta), Qt::LeftButton);
        const Lectura oculta = leer(v);
        EXPECT_EQ(oculta.ojo.at(c.oculta), "Mostrar " + c.oculta);
        EXPECT_EQ(oculta.dibujados.at(c.oculta), 0);
        EXPECT_EQ(oculta.dibujados.at(c.mostrada), 2);
        EXPECT_EQ(oculta.clic, c.mostrada);
        EXPECT_FALSE(oculta.lineasSeccion.contains(c.oculta));
        EXPECT_EQ(oculta.lineasSeccion.at(c.mostrada), visible.lineasSeccion.at(c.mostrada));
        EXPECT_EQ(oculta.analizables, QStringList{c.mostrada});
        // The take-off measures every linked discipline, shown or hidden; its own filter picks one.
        EXPECT_EQ(oculta.elementosQTO, visible.elementosQTO);

        // Saved, and opened again in a fresh window.
        const QString destino = dir_.filePath(QString("obra%1").arg(++n));
        if (c.via == Via::proyecto) {
            v.escribirProyecto(destino + ".json");
            ASSERT_FALSE(v.federacion.showError) << v.federacion.errorMessage->toStdString();
        } else {
            const auto exportado =
                quelva::exportarPaquete(destino + ".quelvapkg", proyectoDesdeEstado(v.estadoAplicacion()));
            ASSERT_TRUE(std::holds_alternative<PaqueteExportado>(exportado));
        }
        ContentView w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kLimiteCuelgue));
        if (c.via == Via::proyecto)
            w.cargarProyecto(destino + ".json");
        else
            w.abrirPaquete(destino + ".quelvapkg");
        ESPERAR_QUE(modelosEnEscena(w) == 2);
        testfed::vaciarColas();
        ASSERT_FALSE(w.federacion.showError) << w.federacion.errorMessage->toStdString();
        EXPECT_TRUE(w.federacion.especialidades.at(c.oculta).nodoRaiz->hidden);
        EXPECT_EQ(leer(w), oculta);

        // One press of the eye shows it, everywhere.
        QTest::mouseClick(ojo(w, c.oculta), Qt::LeftButton);
        const Lectura mostrada = leer(w);
        EXPECT_EQ(mostrada.dibujados, visible.dibujados);
        EXPECT_EQ(mostrada.lineasSeccion, visible.lineasSeccion);
        EXPECT_EQ(mostrada.analizables, visible.analizables);
        EXPECT_EQ(mostrada.ojo, visible.ojo);
        EXPECT_EQ(mostrada.elementosQTO, visible.elementosQTO);
    }
}

}  // namespace
}  // namespace quelva
