// The sidebar cards: order and titles, long cards shown once styled and never with the rows of
// the project before, whole at the sidebar's narrowest, the timeline summary and launcher, the
// model row menu, a name for every button.

#include "app/TemaVisual.h"
#include "clash/Interferencia.h"
#include "comments/ui/FilasComentarios.h"
#include "main_window/ContentView.h"
#include "main_window/interferencias/CabeceraAnalisis.h"
#include "main_window/sidebar/Sidebar.h"
#include "main_window/sidebar/TarjetaFederacion.h"
#include "main_window/sidebar/TarjetaSeccion.h"
#include "platform/SystemColors.h"
#include "support/Buscar.h"
#include "support/CajaEnVentana.h"
#include "support/Esperar.h"
#include "support/TextosCortados.h"
#include "timeline/TimeLinerStore.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelva;
using testsupport::hijoVisible;

namespace {

PaqueteAWP paquete(NivelAWP nivel, double progreso)
{
    PaqueteAWP p;
    p.nivel = nivel;
    p.progreso = progreso;
    return p;
}

std::vector<ComentarioMarkup> comentarios(int cuantos, const QString& prefijo)
{
    std::vector<ComentarioMarkup> lista(static_cast<std::size_t>(cuantos));
    for (int i = 0; i < cuantos; ++i)
        lista[std::size_t(i)].tag = prefijo + QString::number(i);
    return lista;
}

QStringList tags(const QString& prefijo, int cuantos)
{
    QStringList t;
    for (int i = 0; i < cuantos; ++i)
        t << prefijo + QString::number(i);
    return t;
}

// The tags of the comment rows on show, top to bottom.
QStringList tagsVisibles(ContentView& v)
{
    QStringList t;
    for (FilasComentarios* filas : v.sidebar()->findChildren<FilasComentarios*>())
        if (filas->isVisible())
            for (int i = 0; i < filas->cantidad(); ++i)
                t << filas->texto(i, FilasComentarios::Parte::tag);
    return t;
}

// The window shown at a size that lays the sidebar out as a user sees it.
bool enPantalla(ContentView& v)
{
    v.resize(1440, 900);
    v.show();
    return QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue);
}

// The names of the analysis headers on show, top to bottom.
QStringList analisisVisibles(ContentView& v)
{
    QStringList n;
    for (CabeceraAnalisis* c : v.sidebar()->findChildren<CabeceraAnalisis*>())
        if (c->isVisible())
            n << c->nombre();
    return n;
}

FilasComentarios* filasVisibles(ContentView& v)
{
    for (FilasComentarios* filas : v.sidebar()->findChildren<FilasComentarios*>())
        if (filas->isVisible())
            return filas;
    return nullptr;
}

// A project whose comment tags and analysis names are `prefijo` and their number.
ProyectoQUELVA proyecto(const QString& prefijo, int cuantosComentarios, int cuantosAnalisis)
{
    ProyectoQUELVA p;
    p.comentarios = comentarios(cuantosComentarios, prefijo);
    for (const QString& nombre : tags(prefijo, cuantosAnalisis)) {
        AnalisisGuardado a;
        a.id = QUuid::createUuid();
        a.nombre = nombre;
        p.historialAnalisis.push_back(a);
    }
    return p;
}

// Comment rows in the sidebar, shown or not.
int filasComentario(ContentView& v)
{
    int n = 0;
    for (FilasComentarios* filas : v.sidebar()->findChildren<FilasComentarios*>())
        n += filas->cantidad();
    return n;
}

}  // namespace

TEST(TarjetasSidebar, SevenCardsInOrderAndOnlyTheTakeOffCardUntitled)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    QStringList titulos;
    for (TarjetaSeccion* t : v.sidebar()->findChildren<TarjetaSeccion*>())
        titulos << t->titulo().value_or(QStringLiteral("<sin título>"));
    EXPECT_EQ(titulos, (QStringList{QString::fromUtf8("Federación de Modelos"), "<sin título>",
                                    QString::fromUtf8("Comparación TRELM"), "Interferencias",
                                    QString::fromUtf8("Sección"), "Comentarios", "Timeline / Control de Obra"}));
    // Titles show upper-case while the title text keeps its case.
    auto* titulo = v.sidebar()->findChild<QLabel*>("tituloTarjeta");
    ASSERT_TRUE(titulo);
    EXPECT_EQ(titulo->text(), QString::fromUtf8("FEDERACIÓN DE MODELOS"));
}

TEST(TarjetasSidebar, ALongCardKeepsItsRowsOnShowUntilTheLatestStateIsStyledWhole)
{
    ContentView v;
    ASSERT_TRUE(enPantalla(v));
    // A few rows go in at once.
    v.markup.comentarios = comentarios(3, "A-");
    v.refrescar();
    EXPECT_EQ(tagsVisibles(v), tags("A-", 3));

    // A hundred and more are styled over several turns; meanwhile the card shows what it showed.
    v.markup.comentarios = comentarios(120, "B-");
    v.refrescar();
    EXPECT_EQ(tagsVisibles(v), tags("A-", 3));
    // A newer state while they are styled replaces them: only its rows ever show.
    v.markup.comentarios = comentarios(110, "C-");
    v.refrescar();
    EXPECT_EQ(tagsVisibles(v), tags("A-", 3));
    ESPERAR_QUE(tagsVisibles(v) != tags("A-", 3));
    EXPECT_EQ(tagsVisibles(v), tags("C-", 110));
    testsupport::entregarEventos();
    EXPECT_EQ(filasComentario(v), 110);
}

TEST(TarjetasSidebar, AtItsNarrowestTheSidebarShowsEveryCardWhole)
{
    const QPalette paleta = QApplication::palette();
    aplicarTemaVisual(*qApp);  // the program's style and fonts: what the widths are made of
    ContentView v;
    v.resize(1440, 900);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    // Every card with what it shows at its widest, names as long as real ones.
    const QString largo = QStringLiteral("IFC-apconstructie_dakkapellen_platdak_noordgevel_rev07.ifc");
    testsupport::agregarCaja(v, "IfcWall/Muro", {0, 0, 0}, {2, 1, 3});
    v.modificarEspecialidades([&](auto& tabla) {
        EspecialidadBIM& arq = tabla.at(QStringLiteral("ARQ"));
        arq.nombre = QStringLiteral("Arquitectura y paisajismo del conjunto habitacional");
        ModeloVinculado m;
        m.nombre = largo;
        m.nodo = arq.nodoRaiz->children().front();
        arq.modelos.push_back(m);
    });
    v.federacion.fileNameBase = largo;
    v.federacion.fileNameNuevo = largo;
    v.federacion.modeloBase = scene::Node::make();
    AnalisisInterferencias analisis;
    analisis.nombre = QStringLiteral("Estructura vs Instalaciones sanitarias y climatización, nivel 3");
    analisis.fecha = QDateTime::currentDateTime();
    v.clashes.historialAnalisis.push_back(analisis);
    v.secciones.seccionActiva = true;
    v.secciones.seccionModoProfundidad = 1;
    SeccionGuardada guardada;
    guardada.nombre = QStringLiteral("Corte longitudinal por el eje de la escalera principal");
    v.secciones.seccionesGuardadas.push_back(guardada);
    ComentarioMarkup c;
    c.tag = QStringLiteral("Revisión");
    c.autor = QStringLiteral("Coordinación BIM");
    c.descripcion = largo;
    v.markup.comentarios.push_back(c);
    v.timeLinerStore()->modificar([](TimeLinerConfig& config) { config.paquetes = {paquete(NivelAWP::iwp, 0.5)}; });
    v.refrescar();
    testsupport::entregarEventos();

    // The splitter between the sidebar and the 3D view dragged fully to the left.
    auto* columnas = v.findChild<QSplitter*>();
    ASSERT_NE(columnas, nullptr);
    QWidget* asa = columnas->handle(1);
    const QPoint medio(asa->width() / 2, asa->height() / 2);
    QTest::mousePress(asa, Qt::LeftButton, {}, medio);
    QTest::mouseMove(asa, medio - QPoint(v.width(), 0));
    QTest::mouseRelease(asa, Qt::LeftButton, {}, medio - QPoint(v.width(), 0));
    testsupport::entregarEventos();
    ASSERT_EQ(v.sidebar()->width(), v.sidebar()->minimumWidth());

    auto* desplazable = v.sidebar()->findChild<QScrollArea*>();
    ASSERT_NE(desplazable, nullptr);
    const QWidget* vista = desplazable->viewport();
    EXPECT_LE(desplazable->widget()->width(), vista->width());
    const QList<TarjetaSeccion*> tarjetas = v.sidebar()->findChildren<TarjetaSeccion*>();
    ASSERT_EQ(tarjetas.size(), 7);
    for (TarjetaSeccion* tarjeta : tarjetas) {
        SCOPED_TRACE(tarjeta->titulo().value_or(QStringLiteral("<sin título>")).toStdString());
        // Titles, switches, buttons and icons inside the column as far as it shows.
        QList<QWidget*> partes = tarjeta->findChildren<QWidget*>();
        partes.prepend(tarjeta);
        QStringList fuera;
        for (QWidget* w : partes) {
            const QRect r(w->mapTo(vista, QPoint(0, 0)), w->size());
            if (w->isVisible() && (r.left() < 0 || r.right() >= vista->width()))
                fuera << QStringLiteral("%1 %2: %3..%4")
                             .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                             .arg(r.left())
                             .arg(r.right());
        }
        EXPECT_TRUE(fuera.isEmpty()) << "visible 0.." << vista->width() - 1 << ": " << fuera.join(", ").toStdString();
        // Fixed texts whole; names the user or the files bring end in "…".
        const auto cortados = testsupport::textosCortados(
            *tarjeta, {"nombreEspecialidad", "nombreModelo", "archivoBASE", "archivoNUEVO", "nombreSeccionGuardada"});
        EXPECT_TRUE(cortados.empty()) << testsupport::describir(cortados).toStdString();
    }
    QApplication::setPalette(paleta);
}

// Another project opens while the long cards show a big one: from the moment its state is in,
// they show nothing of the project before, and a press where its rows were acts on nothing, until
// the new rows are shown.
TEST(TarjetasSidebar, OnceAnotherProjectIsInNothingOfTheOneBeforeShowsOrTakesAPress)
{
    ContentView v;
    ASSERT_TRUE(enPantalla(v));
    v.restaurarProyecto(proyecto("A-", 175, 55), std::nullopt);
    ESPERAR_QUE(tagsVisibles(v).size() == 175 && analisisVisibles(v).size() == 55);

    // Where a comment's minus and an analysis header are in the column.
    auto* columna = v.sidebar()->findChild<QWidget*>("tarjetasSidebar");
    ASSERT_TRUE(columna);
    FilasComentarios* filas = filasVisibles(v);
    ASSERT_TRUE(filas);
    CabeceraAnalisis* cabecera = nullptr;
    for (CabeceraAnalisis* c : v.sidebar()->findChildren<CabeceraAnalisis*>())
        if (c->isVisible() && c->nombre() == "A-3")
            cabecera = c;
    ASSERT_TRUE(cabecera);
    const QPoint puntos[] = {filas->mapTo(columna, filas->rectParte(3, FilasComentarios::Parte::eliminar).center()),
                             cabecera->mapTo(columna, cabecera->rect().center())};

    // No turn of the event loop between the new state and the checks.
    v.restaurarProyecto(proyecto("B-", 170, 50), std::nullopt);
    EXPECT_TRUE(tagsVisibles(v).filter("A-").isEmpty());
    EXPECT_TRUE(analisisVisibles(v).filter("A-").isEmpty());
    for (const QPoint& punto : puntos) {
        QWidget* aqui = columna->childAt(punto);
        if (!aqui)
            aqui = columna;
        QTest::mouseClick(aqui, Qt::LeftButton, {}, aqui->mapFrom(columna, punto));
    }
    EXPECT_FALSE(v.markup.comentarioPendElim);
    EXPECT_TRUE(v.clashes.analisisExpandidos.isEmpty());
    EXPECT_EQ(v.dialogoActivo(), nullptr);

    ESPERAR_QUE(tagsVisibles(v).size() == 170 && analisisVisibles(v).size() == 50);
    EXPECT_EQ(tagsVisibles(v), tags("B-", 170));
    EXPECT_EQ(analisisVisibles(v), tags("B-", 50));
    EXPECT_EQ(v.markup.comentarios.size(), 170u);
}

// Rows still on show while a long card is rebuilt: the minus of a comment already deleted asks
// nothing.
TEST(TarjetasSidebar, TheMinusOfACommentTheProjectNoLongerHasAsksNothing)
{
    ContentView v;
    ASSERT_TRUE(enPantalla(v));
    v.markup.comentarios = comentarios(120, "A-");
    v.refrescar();
    ESPERAR_QUE(tagsVisibles(v).size() == 120);
    FilasComentarios* filas = filasVisibles(v);
    ASSERT_TRUE(filas);

    v.eliminarComentario(v.markup.comentarios.at(5).id);
    v.refrescar();
    ASSERT_EQ(tagsVisibles(v), tags("A-", 120));
    QTest::mouseClick(filas, Qt::LeftButton, {}, filas->rectParte(5, FilasComentarios::Parte::eliminar).center());
    EXPECT_FALSE(v.markup.comentarioPendElim);
    EXPECT_EQ(v.dialogoActivo(), nullptr);
}

TEST(TarjetasSidebar, TimelineSummaryAveragesIwpProgress)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    ESPERAR_QUE(hijoVisible<QPushButton>(v, "botonAbrirTimeline") != nullptr);
    // Only CWAs: no summary.
    TimeLinerConfig config = v.timeLinerStore()->config();
    config.paquetes = {paquete(NivelAWP::cwa, 0)};
    v.timeLinerStore()->setConfig(config);
    testsupport::entregarEventos();
    EXPECT_EQ(hijoVisible<QWidget>(v, "resumenTimeLiner"), nullptr);

    const struct {
        std::vector<double> progresos;
        const char* texto;
        bool verde;
    } casos[] = {{{0.5, 1.0}, "Avance: 75%", false}, {{1.0, 1.0}, "Avance: 100%", true}, {{0.456}, "Avance: 46%", false}};
    for (const auto& c : casos) {
        config.paquetes = {paquete(NivelAWP::cwa, 0)};
        for (double p : c.progresos)
            config.paquetes.push_back(paquete(NivelAWP::iwp, p));
        v.timeLinerStore()->setConfig(config);
        QLabel* avance = nullptr;
        ESPERAR_QUE((avance = hijoVisible<QLabel>(v, "avance")) != nullptr);
        EXPECT_EQ(avance->text(), c.texto);
        EXPECT_EQ(hijoVisible<QLabel>(v, "conteo")->text(),
                  QString::number(c.progresos.size()) + QString::fromUtf8(" IWP · 1 CWA"));
        const QString verde = platform::systemColor(platform::SystemColor::green).name();
        EXPECT_EQ(hijoVisible<QProgressBar>(v, "barraAvance")->property("tinte").toString() == verde, c.verde);
    }
}

TEST(TarjetasSidebar, TimelineButtonRaisesTheOpenWindowAndReplacesAClosedOne)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    v.abrirVentanaTimeLiner();
    v.abrirVentanaTimeLiner();
    ASSERT_EQ(v.timeline.timeLinerWindows.size(), 1);
    QPointer<QWidget> primera = v.timeline.timeLinerWindows.first();
    EXPECT_EQ(primera->windowTitle(), QString::fromUtf8("Timeline / Control de Obra — QUELVA"));
    EXPECT_EQ(primera->size(), QSize(1200, 720));

    primera->close();
    v.abrirVentanaTimeLiner();
    ASSERT_EQ(v.timeline.timeLinerWindows.size(), 1);
    EXPECT_NE(v.timeline.timeLinerWindows.first().data(), primera.data());
}

TEST(TarjetasSidebar, ModelMenuMarksTheCurrentTransparencyAndAppliesAChoice)
{
    ContentView v;
    auto contenedor = scene::Node::make();
    auto elemento = scene::Node::make(scene::makeTriangleGeometry(
        std::vector<scene::Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<std::int32_t>{0, 1, 2}));
    elemento->name = "Muro";
    contenedor->addChild(elemento);
    ModeloVinculado modelo;
    modelo.nombre = "A.ifc";
    modelo.nodo = contenedor;
    v.modificarEspecialidades([&](auto& tabla) {
        tabla.at("ARQ").nodoRaiz = scene::Node::make();
        tabla.at("ARQ").modelos.push_back(modelo);
    });

    auto textos = [&] {
        QMenu menu;
        TarjetaFederacion::llenarMenuModelo(menu, v, "ARQ", v.federacion.especialidades.at("ARQ").modelos.front());
        QStringList t;
        for (QAction* a : menu.actions())
            t << (a->isSeparator() ? QStringLiteral("--") : a->text());
        return std::pair{t, menu.actions()};
    };
    EXPECT_EQ(textos().first, (QStringList{"A.ifc", "--", "Transparencia", QString::fromUtf8("Opaco ✓"), "25%", "50%",
                                           "75%", "--", QString::fromUtf8("Transformación del modelo…"), "--",
                                           "Desvincular"}));

    QMenu menu;
    TarjetaFederacion::llenarMenuModelo(menu, v, "ARQ", v.federacion.especialidades.at("ARQ").modelos.front());
    menu.actions().at(5)->trigger();  // "50%"
    EXPECT_DOUBLE_EQ(v.federacion.especialidades.at("ARQ").modelos.front().transparencia, 0.5);
    EXPECT_DOUBLE_EQ(elemento->geometry->firstMaterial()->transparency, 0.5);
    EXPECT_EQ(textos().first.at(5), QString::fromUtf8("50% ✓"));

    // The discipline menu is empty until the discipline has a root node.
    QMenu vacio;
    TarjetaFederacion::llenarMenuEspecialidad(vacio, v, "EST");
    EXPECT_TRUE(vacio.isEmpty());
    QMenu lleno;
    TarjetaFederacion::llenarMenuEspecialidad(lleno, v, "ARQ");
    EXPECT_EQ(lleno.actions().size(), 4);
}

TEST(TarjetasSidebar, EveryButtonHasANameAScreenReaderSays)
{
    ContentView v;
    // Architecture shown with a shown model, structure hidden with a hidden one, an analysis open
    // on its action bar.
    ModeloVinculado muros;
    muros.nombre = "Muros.ifc";
    ModeloVinculado vigas;
    vigas.nombre = "Vigas.ifc";
    vigas.isVisible = false;
    v.modificarEspecialidades([&](auto& tabla) {
        tabla.at("ARQ").nodoRaiz = scene::Node::make();
        tabla.at("ARQ").modelos.push_back(muros);
        tabla.at("EST").nodoRaiz = scene::Node::make();
        tabla.at("EST").isVisible = false;
        tabla.at("EST").modelos.push_back(vigas);
    });
    AnalisisInterferencias analisis;
    analisis.nombre = "Coordinación";
    v.clashes.historialAnalisis = {analisis};
    v.clashes.analisisExpandidos = {analisis.id};
    v.resize(1200, 900);
    v.show();
    v.refrescar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    QWidget& barra = *v.sidebar();

    const auto dentro = [&](const QString& bloque, const char* nombre) -> QWidget* {
        QWidget* b = hijoVisible<QWidget>(barra, bloque);
        return b ? hijoVisible<QWidget>(*b, nombre) : nullptr;
    };
    const auto filaDe = [&](const ModeloVinculado& modelo, const char* nombre) -> QWidget* {
        for (QWidget* fila : barra.findChildren<QWidget*>("filaModelo"))
            if (fila->isVisible() && fila->property("modeloId").toString() == modelo.id.toString())
                return hijoVisible<QWidget>(*fila, nombre);
        return nullptr;
    };
    const struct {
        const char* boton;
        QWidget* w;
        QString nombre;
    } botones[] = {
        {"ojo de Arquitectura", dentro("bloque_ARQ", "ojoEspecialidad"), "Ocultar Arquitectura"},
        {"ojo de Estructura", dentro("bloque_EST", "ojoEspecialidad"), "Mostrar Estructura"},
        {"ojo de un modelo visible", filaDe(muros, "ojoModelo"), "Ocultar Muros.ifc"},
        {"ojo de un modelo oculto", filaDe(vigas, "ojoModelo"), "Mostrar Vigas.ifc"},
        {"menos de un modelo", filaDe(muros, "botonEliminarModelo"), "Eliminar modelo"},
        {"papelera de un análisis", hijoVisible<QWidget>(barra, "eliminarAnalisis"), QString::fromUtf8("Eliminar análisis")},
        {"interruptor del corte", hijoVisible<QWidget>(barra, "activarCorte"), "Activar corte"},
    };
    for (const auto& b : botones) {
        SCOPED_TRACE(b.boton);
        ASSERT_NE(b.w, nullptr);
        QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(b.w);
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->text(QAccessible::Name), b.nombre);
    }
    // A symbol alone says nothing to the pointer either.
    EXPECT_EQ(hijoVisible<QWidget>(barra, "eliminarAnalisis")->toolTip(), QString::fromUtf8("Eliminar análisis"));

    // And no button of the sidebar goes without a name.
    for (QAbstractButton* b : barra.findChildren<QAbstractButton*>()) {
        if (!b->isVisible())
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name).trimmed().isEmpty());
    }
}
