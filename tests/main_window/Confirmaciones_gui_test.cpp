// The confirmations of the main window, answered with their confirm button: what each one changes,
// and that none asked in one project outlives the opening of another.

#include "clash/Resaltado.h"
#include "comments/ui/HojaDetalleComentario.h"
#include "main_window/ContentView.h"
#include "support/Buscar.h"
#include "support/Esperar.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace quelva;
using testsupport::alertaVisible;

namespace {

// Builds a one-triangle node whose first material glows with the given emission colour.
scene::NodePtr elemento(const scene::Color& emision)
{
    auto n = scene::Node::make(scene::makeTriangleGeometry(std::vector<scene::Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                                           std::vector<std::int32_t>{0, 1, 2}));
    n->geometry->firstMaterial()->emission.contents = emision;
    return n;
}

scene::Color emision(const scene::NodePtr& n)
{
    // Dereferences the emission colour without checking it; this is only used on nodes built by
    // elemento.
    return *n->geometry->firstMaterial()->emission.color();
}

AnalisisInterferencias analisis(const char* nombre)
{
    AnalisisInterferencias a;
    a.nombre = QString::fromUtf8(nombre);
    return a;
}

// One confirmation scenario: preparar sets the state that makes an alert, mientras optionally
// changes things while it is up, and comprobar checks the state once it has been confirmed.
struct Caso {
    const char* descripcion;
    QString titulo;
    std::function<void(ContentView&)> preparar;       // sets the state and the pending field
    std::function<void(ContentView&)> mientras;       // runs while the alert is up
    std::function<void(const ContentView&)> comprobar;
};

}  // namespace

TEST(ConfirmacionesVentana, ConfirmingChangesWhatEachAlertSays)
{
    const scene::Color amarillo{1.0, 0.85, 0.0, 1.0};
    // enClash is also in a current clash and suelto is not, so after the history highlight is
    // cleared they end with different emissions.
    const scene::NodePtr enClash = elemento(amarillo);
    const scene::NodePtr suelto = elemento(amarillo);
    const scene::NodePtr otroLado = elemento(scene::Color::black());
    const scene::NodePtr muro = elemento(scene::Color::black());
    const scene::NodePtr base = scene::Node::make();
    const scene::NodePtr nuevo = scene::Node::make();

    const Caso casos[] = {
        {"deleting an analysis clears the history highlight first", QString::fromUtf8("Eliminar análisis"),
         [&](ContentView& v) {
             v.clashes.historialAnalisis = {analisis("Primero"), analisis("Segundo")};
             Interferencia i;
             i.nodoA = enClash;
             i.nodoB = otroLado;
             v.clashes.interferencias = {i};
             // Both nodes carry the history highlight before the deletion.
             v.clashes.nodosDestacadosHistorial = {enClash, suelto};
             v.clashes.analisisPendienteEliminar = 0;
         },
         nullptr,
         [&](const ContentView& v) {
             ASSERT_EQ(v.clashes.historialAnalisis.size(), 1u);
             EXPECT_EQ(v.clashes.historialAnalisis[0].nombre, "Segundo");
             // A node still in a current clash gets the clash highlight back, while suelto goes to
             // black.
             EXPECT_EQ(emision(enClash), colorResaltadoInterferencia());
             EXPECT_EQ(emision(suelto), scene::Color::black());
             EXPECT_TRUE(v.clashes.nodosDestacadosHistorial.empty());
             EXPECT_EQ(v.clashes.interferencias.size(), 1u);
         }},
        {"clearing the comparison hides both versions and brings the discipline colours back",
         QString::fromUtf8("Limpiar comparación TRELM"),
         [&](ContentView& v) {
             v.modificarEspecialidades([&](auto& tabla) {
                 EspecialidadBIM& arq = tabla.at("ARQ");
                 arq.nodoRaiz = scene::Node::make();
                 // The comparison had hidden the discipline root; clearing it must show the root
                 // again.
                 arq.nodoRaiz->hidden = true;  // as the comparison left it
                 ModeloVinculado m;
                 m.nombre = "muros.ifc";
                 m.nodo = scene::Node::make();
                 m.nodo->addChild(muro);
                 arq.nodoRaiz->addChild(m.nodo);
                 arq.modelos.push_back(m);
                 v.escena.scene->rootNode()->addChild(arq.nodoRaiz);
             });
             // After clearing, this green is expected to become the neutral grey of 0.85.
             muro->geometry->firstMaterial()->diffuse.contents = scene::Color{0, 1, 0, 1};  // a legend colour
             for (const scene::NodePtr& n : {base, nuevo})
                 v.escena.scene->rootNode()->addChild(n);
             v.federacion.modeloBase = base;
             v.federacion.modeloNuevo = nuevo;
             v.comparacion.trelmActivo = true;
             v.comparacion.resultadoTRELM = ResultadoTRELM{};
             // Non-default stats, so the check against EstadisticasTRELM{} proves they were reset.
             v.comparacion.trelmStats = {1, 2, 3, 4};
             v.comparacion.confirmarLimpiarTRELM = true;
         },
         nullptr,
         [&](const ContentView& v) {
             EXPECT_FALSE(v.comparacion.trelmActivo);
             EXPECT_FALSE(v.comparacion.resultadoTRELM);
             EXPECT_EQ(v.comparacion.trelmStats, EstadisticasTRELM{});
             for (const scene::NodePtr& n : {base, nuevo}) {
                 EXPECT_TRUE(n->hidden);
                 EXPECT_EQ(n->parent(), v.escena.scene->rootNode().get());
             }
             EXPECT_FALSE(v.federacion.especialidades.at("ARQ").nodoRaiz->hidden);
             const scene::Color* gris = muro->geometry->firstMaterial()->diffuse.color();
             ASSERT_TRUE(gris);
             EXPECT_NEAR(gris->r, 0.85, 1e-4);
             EXPECT_NEAR(gris->g, 0.85, 1e-4);
             EXPECT_FALSE(v.comparacion.confirmarLimpiarTRELM);
         }},
        {"an analysis index past the history deletes nothing", QString::fromUtf8("Eliminar análisis"),
         [&](ContentView& v) {
             v.clashes.historialAnalisis = {analisis("Primero"), analisis("Segundo")};
             // Index 7 is past the two analyses; confirming deletes nothing and clears the pending
             // index.
             v.clashes.analisisPendienteEliminar = 7;
         },
         nullptr,
         [&](const ContentView& v) {
             EXPECT_EQ(v.clashes.historialAnalisis.size(), 2u);
             EXPECT_FALSE(v.clashes.analisisPendienteEliminar);
         }},
        {"an analysis removed while the alert is up takes no other with it", QString::fromUtf8("Eliminar análisis"),
         [&](ContentView& v) {
             v.clashes.historialAnalisis = {analisis("Primero"), analisis("Segundo")};
             v.clashes.analisisPendienteEliminar = 0;
         },
         [&](ContentView& v) { v.clashes.historialAnalisis.erase(v.clashes.historialAnalisis.begin()); },
         [&](const ContentView& v) {
             ASSERT_EQ(v.clashes.historialAnalisis.size(), 1u);
             EXPECT_EQ(v.clashes.historialAnalisis[0].nombre, "Segundo");
             EXPECT_FALSE(v.clashes.analisisPendienteEliminar);
         }},
    };

    // Each case gets its own window, so no state carries over from the case before.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descripcion);
        ContentView v;
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
        c.preparar(v);
        // The refresh turns the pending state into a visible alert.
        v.refrescar();
        QMessageBox* alerta = nullptr;
        ESPERAR_QUE((alerta = alertaVisible()) != nullptr);
        EXPECT_EQ(alerta->windowTitle(), c.titulo);
        if (c.mientras)
            c.mientras(v);
        // The confirm button is found by its object name.
        QTest::mouseClick(alerta->findChild<QPushButton*>("botonConfirmar"), Qt::LeftButton);
        ESPERAR_QUE(alertaVisible() == nullptr);
        c.comprobar(v);
    }
}

// A confirmation asked in one project, shown or not yet, when another project opens: here the same
// file reopened, so the same ids and indices. It is dropped; answered anyway, it would delete in
// the project now open. The detail sheet of one of its comments goes too.
TEST(ConfirmacionesVentana, AnotherProjectOpeningDropsTheQuestionsAboutTheOneBefore)
{
    // The project document has three comments, two sections and three analyses, so the indices and
    // ids used below are valid.
    ProyectoQUELVA documento;
    documento.comentarios = std::vector<ComentarioMarkup>(3);
    documento.secciones = std::vector<SeccionGuardada>(2);
    for (const char* nombre : {"Primero", "Segundo", "Tercero"}) {
        AnalisisGuardado a;
        a.id = QUuid::createUuid();
        a.nombre = QString::fromUtf8(nombre);
        documento.historialAnalisis.push_back(a);
    }
    // Each request puts one pending question or the detail sheet into the window state.
    const std::pair<const char*, std::function<void(ContentView&)>> pedidos[] = {
        {"a comment", [](ContentView& v) { v.markup.comentarioPendElim = v.markup.comentarios.at(1).id; }},
        {"an analysis", [](ContentView& v) { v.clashes.analisisPendienteEliminar = 1; }},
        {"a section",
         [](ContentView& v) { v.secciones.seccionPendienteEliminar = v.secciones.seccionesGuardadas.at(0).id; }},
        {"a model",
         [](ContentView& v) {
             // A model address with a freshly made id, so it matches nothing in the document.
             v.modelosVinculados.modeloPendienteEliminar = DireccionModelo{"ARQ", QUuid::createUuid(), "muros.ifc"};
         }},
        {"a comment's detail sheet", [](ContentView& v) { v.markup.detalleComentario = v.markup.comentarios.at(1); }},
    };
    const auto hojaVisible = [](const ContentView& v) {
        const auto* hoja = v.window()->findChild<HojaDetalleComentario*>();
        return hoja && hoja->isVisible();
    };
    const auto ids = [](const auto& lista) {
        QStringList t;
        for (const auto& x : lista)
            t << x.id.toString();
        return t;
    };

    // Every request is tried with its alert shown and with it only pending, ten runs in all.
    for (const auto& [que, pedir] : pedidos)
        for (const bool mostrada : {true, false}) {
            SCOPED_TRACE(std::string(que) + (mostrada ? ", its alert up" : ", its alert not shown yet"));
            ContentView v;
            v.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
            v.restaurarProyecto(documento, std::nullopt);
            pedir(v);
            if (mostrada) {
                v.refrescar();
                ESPERAR_QUE(alertaVisible() != nullptr || hojaVisible(v));
            }
            // Reopening the same document gives the same ids and indices, so a leftover question
            // would hit real items.
            v.restaurarProyecto(documento, std::nullopt);
            EXPECT_EQ(alertaVisible(), nullptr);
            testsupport::entregarEventos();
            EXPECT_FALSE(hojaVisible(v));
            EXPECT_FALSE(v.markup.detalleComentario);
            // If an alert survived anyway, it is confirmed so that the checks below show whether
            // it deleted anything.
            if (QMessageBox* alerta = alertaVisible()) {
                QTest::mouseClick(alerta->findChild<QPushButton*>("botonConfirmar"), Qt::LeftButton);
                ESPERAR_QUE(alertaVisible() == nullptr);
            }
            testsupport::entregarEventos();
            // The comments, analyses and sections must match the document exactly.
            EXPECT_EQ(ids(v.markup.comentarios), ids(*documento.comentarios));
            EXPECT_EQ(ids(v.clashes.historialAnalisis), ids(documento.historialAnalisis));
            EXPECT_EQ(ids(v.secciones.seccionesGuardadas), ids(*documento.secciones));
            EXPECT_FALSE(v.markup.comentarioPendElim || v.clashes.analisisPendienteEliminar ||
                         v.secciones.seccionPendienteEliminar || v.modelosVinculados.modeloPendienteEliminar);
            // No dialog may remain active.
            EXPECT_EQ(v.dialogoActivo(), nullptr);
        }
}
