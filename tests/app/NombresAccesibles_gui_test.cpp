// What a screen reader says of each control in the windows a coordinator works in: every button,
// check box, slider, spin box and combo box has a name of its own, not only what kind of control
// it is; a value control is named by the label beside it; the play button says what it will do.

#include "app/QUELVAApp.h"

#include "clash/ControladorInterferencias.h"
#include "clash/Interferencia.h"
#include "comments/ControladorComentarios.h"
#include "main_window/ContentView.h"
#include "main_window/interferencias/HojaConfigAnalisis.h"
#include "qto/ui/VentanaQTO.h"
#include "sections/Ventana2D.h"
#include "sections/Vista2DView.h"
#include "timeline/ControladorTimeLiner.h"
#include "timeline/HojasTimeLiner.h"
#include "timeline/TimeLinerStore.h"
#include "timeline/detector/ui/DetectorAWPView.h"
#include "timeline/editor/ui/EditorPaqueteView.h"
#include "timeline/impresion/RegistroImpresion.h"
#include "timeline/ui/TimeLinerView.h"
#include "viewport/BotonCorteCamara.h"
#include "viewport/ModoMedicion3D.h"
#include "viewport/PopoverCorteCamara.h"
#include "support/CajaEnVentana.h"
#include "support/Esperar.h"
#include "support/VentanasHerramientas.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace quelva;

namespace {

// The controls a screen reader announces by their kind and then their name.
bool esControl(QAccessible::Role rol)
{
    switch (rol) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
        return true;
    default:
        return false;
    }
}

// A name that only repeats the kind of control tells nothing more than no name.
bool soloDiceElTipo(const QString& nombre)
{
    static const QStringList tipos = {
        "button",   "push button", "toggle button", "check box", "checkbox",   "radio button",
        "slider",   "spin box",    "spinbox",       "combo box", "combobox",   "botón",
        "casilla",  "deslizador",  "selector",      "control",   "date",       "fecha",
    };
    return tipos.contains(nombre.trimmed(), Qt::CaseInsensitive);
}

QString ruta(const QObject* o)
{
    QStringList partes;
    for (; o; o = o->parent())
        partes.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                 : o->objectName());
    return partes.join(QLatin1Char('/'));
}

struct Lectura {
    int controles = 0;     // controls shown
    QStringList sinNombre;  // those read out without a name
};

// Walks the accessible tree from `nodo` as a screen reader does, through what is shown.
void leer(QAccessibleInterface* nodo, QSet<QAccessibleInterface*>& vistos, Lectura& lectura)
{
    if (!nodo || !nodo->isValid() || vistos.contains(nodo) || nodo->state().invisible)
        return;
    vistos.insert(nodo);
    if (esControl(nodo->role())) {
        ++lectura.controles;
        const QString nombre = nodo->text(QAccessible::Name);
        if (nombre.trimmed().isEmpty() || soloDiceElTipo(nombre))
            lectura.sinNombre << QStringLiteral("%1 (rol %2) «%3»")
                                     .arg(ruta(nodo->object()))
                                     .arg(int(nodo->role()))
                                     .arg(nombre);
    }
    for (int i = 0; i < nodo->childCount(); ++i)
        leer(nodo->child(i), vistos, lectura);
}

Lectura leer(QWidget& ventana)
{
    QSet<QAccessibleInterface*> vistos;
    Lectura lectura;
    leer(QAccessible::queryAccessibleInterface(&ventana), vistos, lectura);
    return lectura;
}

QString nombreAccesible(QWidget* w)
{
    QAccessibleInterface* ai = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return ai ? ai->text(QAccessible::Name) : QString();
}

template <typename T = QWidget>
T* visible(QWidget& dentro, const char* nombre)
{
    for (T* w : dentro.findChildren<T*>(QString::fromLatin1(nombre)))
        if (w->isVisible())
            return w;
    return nullptr;
}

Interferencia choque(const scene::NodePtr& a, const scene::NodePtr& b)
{
    Interferencia i;
    i.nodoA = a;
    i.nodoB = b;
    i.nombreA = "Muro";
    i.nombreB = "Viga";
    i.especialidadA = "ARQ";
    i.especialidadB = "EST";
    return i;
}

// A project as a coordinator has it open: two disciplines with a model each, an element
// selected, an analysis with a clash unfolded in the sidebar, the section on, a comment and a
// package on the schedule.
void poblar(ContentView& v)
{
    scene::NodePtr muro = testsupport::agregarCaja(v, "IfcWall/Muro", {0, 0, 0}, {2, 1, 3});
    scene::NodePtr viga = scene::Node::make(scene::makeBox(1, 1, 1));
    viga->name = "IfcBeam/Viga";
    v.modificarEspecialidades([&](auto& tabla) {
        ModeloVinculado arq;
        arq.nombre = "Arquitectura.ifc";
        arq.nodo = tabla.at("ARQ").nodoRaiz->children().front();
        tabla.at("ARQ").modelos.push_back(arq);
        EspecialidadBIM& est = tabla.at("EST");
        est.nodoRaiz = scene::Node::make();
        ModeloVinculado modelo;
        modelo.nombre = "Estructura.ifc";
        modelo.nodo = scene::Node::make();
        modelo.nodo->addChild(viga);
        est.nodoRaiz->addChild(modelo.nodo);
        est.modelos.push_back(modelo);
        v.escena.scene->rootNode()->addChild(est.nodoRaiz);
    });
    v.federacion.propiedadesIFC["ARQ"]["IfcWall/Muro"]["__tipoIFC"] = "IFCWALL";

    AnalisisInterferencias analisis;
    analisis.nombre = "Coordinación";
    analisis.interferencias = {choque(muro, viga)};
    v.clashes.historialAnalisis = {analisis};
    v.clashes.analisisExpandidos = {analisis.id};
    v.clashes.interferencias = analisis.interferencias;
    v.secciones.seccionActiva = true;

    ComentarioMarkup c;
    c.tag = QStringLiteral("MRK-001");
    c.autor = QStringLiteral("Coordinación BIM");
    c.descripcion = QStringLiteral("Fisura en el muro");
    v.markup.comentarios.push_back(c);

    v.timeLinerStore()->modificar([](TimeLinerConfig& config) {
        PaqueteAWP p;
        p.codigo = QStringLiteral("IWP-001");
        p.nombre = QStringLiteral("Muros de fachada");
        p.nivel = NivelAWP::iwp;
        p.fechaInicio = config.fechaInicio.addDays(10);
        p.fechaFin = config.fechaInicio.addDays(70);
        p.fechaInicioReal = p.fechaInicio;
        config.paquetes.push_back(p);
    });
    v.refrescar();
    v.seleccionarNodo(muro);
}

template <typename T>
T* ultima(const QList<QPointer<T>>& lista)
{
    return lista.isEmpty() ? nullptr : lista.back().data();
}

TimeLinerView* timeline(ContentView& v)
{
    v.abrirVentanaTimeLiner();
    return qobject_cast<TimeLinerView*>(ultima(v.timeline.timeLinerWindows));
}

Ventana2D* plano2D(ContentView& v)
{
    v.secciones.seccionPosicion = 1.5;
    v.generarPlano2D();
    return qobject_cast<Ventana2D*>(ultima(v.secciones.vista2DWindows));
}

template <typename T>
QWidget* hojaAbierta(ContentView& v)
{
    T* hoja = nullptr;
    testsupport::esperarQue([&] { return (hoja = v.findChild<T*>()) != nullptr && hoja->isVisible(); });
    return hoja;
}

QWidget* dialogoVisible(QWidget& dentro)
{
    QWidget* hallado = nullptr;
    testsupport::esperarQue([&] {
        for (QDialog* d : dentro.findChildren<QDialog*>())
            if (d->isVisible())
                hallado = d;
        return hallado != nullptr;
    });
    return hallado;
}

struct Ventana {
    const char* nombre;
    // Opens the window from the populated main window; null when it did not open.
    std::function<QWidget*(QUELVAApp&, ContentView&)> abrir;
    bool conProyecto = true;  // false: the main window as it starts, with nothing linked
};

QDialog* hojaTimeLiner(ContentView& v, const std::function<void(ControladorTimeLiner&)>& pedir)
{
    TimeLinerView* ventana = timeline(v);
    if (!ventana)
        return nullptr;
    pedir(ventana->controlador());
    return qobject_cast<QDialog*>(dialogoVisible(*ventana));
}

std::vector<Ventana> ventanas()
{
    std::vector<Ventana> lista = {
        {"ventana principal: barra lateral, barra del visor, leyenda e inspector",
         [](QUELVAApp& app, ContentView&) -> QWidget* { return app.ventanaPrincipal(); }},
        {"ventana principal al empezar",
         [](QUELVAApp& app, ContentView&) -> QWidget* { return app.ventanaPrincipal(); }, false},
        {"ventana principal midiendo un área",
         [](QUELVAApp& app, ContentView& v) -> QWidget* {
             v.cambiarModoMedicion(ModoMedicion3D::area);
             v.clicMedicion({0, 0, 0});
             v.clicMedicion({1, 0, 0});
             v.clicMedicion({1, 1, 0});
             return app.ventanaPrincipal();
         }},
        {"corte de cámara",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             auto* boton = v.findChild<BotonCorteCamara*>();
             if (!boton)
                 return nullptr;
             boton->click();
             return boton->popover()->isVisible() ? boton->popover() : nullptr;
         }},
        {"detalle de un comentario",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             v.controladorComentarios().verDetalle(v.markup.comentarios.front());
             return dialogoVisible(v);
         }},
        {"ventana principal comparando versiones",
         [](QUELVAApp& app, ContentView& v) -> QWidget* {
             v.comparacion.trelmActivo = true;
             v.refrescar();
             return app.ventanaPrincipal();
         }},
        {"panel de anotación",
         [](QUELVAApp& app, ContentView& v) -> QWidget* {
             v.controladorComentarios().iniciarComentario();
             return v.markup.modoMarkup ? app.ventanaPrincipal() : nullptr;
         }},
        {"panel de anotación con la herramienta de texto",
         [](QUELVAApp& app, ContentView& v) -> QWidget* {
             v.controladorComentarios().iniciarComentario();
             v.controladorComentarios().herramientaTexto();
             return v.markup.modoMarkup ? app.ventanaPrincipal() : nullptr;
         }},
        {"hoja de configuración del análisis",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             v.controladorInterferencias().prepararAnalisis();
             return hojaAbierta<HojaConfigAnalisis>(v);
         }},
        {"transformación del modelo",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             v.editarTransformacionModelo("ARQ", v.federacion.especialidades.at("ARQ").modelos.front());
             return dialogoVisible(v);
         }},
        {"color de una especialidad",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             v.cambiarColorEspecialidad("ARQ");
             return dialogoVisible(v);
         }},
        {"nueva especialidad",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             v.prepararNuevaEspecialidad();
             return dialogoVisible(v);
         }},
        {"plano 2D midiendo",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             Ventana2D* ventana = plano2D(v);
             if (ventana)
                 ventana->contenido()->alternarModoCota();
             return ventana;
         }},
        {"espesores de línea del plano 2D",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             Ventana2D* ventana = plano2D(v);
             if (!ventana)
                 return nullptr;
             auto* boton = ventana->findChild<QToolButton*>("botonGrosor");
             if (!boton)
                 return nullptr;
             boton->click();
             return visible(*ventana, "popoverGrosor");
         }},
        {"reporte de interferencias con un choque",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             v.mostrarReporteAnalisis(v.clashes.historialAnalisis.front());
             return ultima(v.ventanas.reportWindows);
         }},
        {"reporte de comentarios",
         [](QUELVAApp&, ContentView& v) -> QWidget* { return v.controladorComentarios().abrirReporteComentarios(); }},
        {"editor de un paquete guardado",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             TimeLinerView* ventana = timeline(v);
             if (!ventana)
                 return nullptr;
             registrarEditorPaquete();
             ventana->controlador().editarPaquete(v.timeLinerStore()->config().paquetes.at(0));
             return dialogoVisible(*ventana);
         }},
        {"timeline con la curva S",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             TimeLinerView* ventana = timeline(v);
             if (ventana)
                 ventana->controlador().setPanelModo(1);
             return ventana;
         }},
        {"detector de paquetes",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             registrarDetectorAWP();
             return hojaTimeLiner(v, [](ControladorTimeLiner& c) { c.abrirDetector(); });
         }},
        {"ficha de un paquete",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             registrarImpresionTimeLiner();
             return hojaTimeLiner(v, [&v](ControladorTimeLiner& c) {
                 c.abrirFicha(v.timeLinerStore()->config().paquetes.at(0));
             });
         }},
        {"parámetros de la cuantificación",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             v.abrirQTO();
             QWidget* ventana = ultima(v.ventanas.reportWindows);
             auto* qto = ventana ? ventana->findChild<VentanaQTO*>() : nullptr;
             if (!qto)
                 qto = qobject_cast<VentanaQTO*>(ventana);
             if (!qto)
                 return nullptr;
             qto->abrirSheetParametros();
             return dialogoVisible(*qto);
         }},
    };
    // The tool windows the main window's commands reach, as they open.
    for (const auto& w : testsupport::ventanasHerramientas())
        lista.push_back({w.nombre, [abrir = w.abrir](QUELVAApp&, ContentView& v) { return abrir(v); }});
    return lista;
}

}  // namespace

TEST(NombresAccesibles, EveryControlOfEveryWindowHasANameOfItsOwn)
{
    struct Quitar {
        ~Quitar() { hojasTimeLiner() = {}; }  // other tests expect an empty registry
    } quitar;
    for (const Ventana& caso : ventanas()) {
        SCOPED_TRACE(caso.nombre);
        QUELVAApp app;
        ContentView& v = *app.contentView();
        app.ventanaPrincipal()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.ventanaPrincipal(), testsupport::kLimiteCuelgue));
        if (caso.conProyecto)
            poblar(v);
        QWidget* ventana = caso.abrir(app, v);
        if (!ventana || !QTest::qWaitForWindowExposed(ventana->window(), testsupport::kLimiteCuelgue)) {
            ADD_FAILURE() << "the window did not open";
            continue;
        }
        testsupport::entregarEventos();
        const Lectura lectura = leer(*ventana->window());
        EXPECT_GT(lectura.controles, 0) << "the walk reached no control";
        EXPECT_TRUE(lectura.sinNombre.isEmpty())
            << "sin nombre:\n" << lectura.sinNombre.join(QLatin1Char('\n')).toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != app.ventanaPrincipal() && w->isVisible())
                w->close();
    }
}

TEST(NombresAccesibles, ValueControlsAreNamedByTheLabelBesideThem)
{
    QUELVAApp app;
    ContentView& v = *app.contentView();
    app.ventanaPrincipal()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.ventanaPrincipal(), testsupport::kLimiteCuelgue));
    poblar(v);
    v.controladorInterferencias().prepararAnalisis();
    QWidget* hoja = hojaAbierta<HojaConfigAnalisis>(v);
    ASSERT_NE(hoja, nullptr);

    // A label tied to its control: its mnemonic and a screen reader both reach the control.
    const struct {
        const char* control;
        QString etiqueta;
    } casos[] = {
        {"tolerancia", QStringLiteral("Tolerancia de contacto")},
        {"excluirResueltos", QStringLiteral("Excluir colisiones ya aprobadas o resueltas")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.control);
        QWidget* control = visible(*hoja, c.control);
        ASSERT_NE(control, nullptr);
        QLabel* etiqueta = nullptr;
        for (QLabel* l : hoja->findChildren<QLabel*>())
            if (l->text() == c.etiqueta)
                etiqueta = l;
        ASSERT_NE(etiqueta, nullptr);
        EXPECT_EQ(etiqueta->buddy(), control);
        EXPECT_EQ(nombreAccesible(control), c.etiqueta);
    }
    qobject_cast<QDialog*>(hoja)->reject();
}

TEST(NombresAccesibles, ThePlayButtonSaysWhatPressingItDoes)
{
    QUELVAApp app;
    ContentView& v = *app.contentView();
    app.ventanaPrincipal()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.ventanaPrincipal(), testsupport::kLimiteCuelgue));
    poblar(v);
    TimeLinerView* ventana = timeline(v);
    ASSERT_NE(ventana, nullptr);
    auto* reproducir = ventana->findChild<QToolButton*>("reproducir");
    ASSERT_NE(reproducir, nullptr);

    // Stopped, then playing, then stopped again; the pointer reads the same as the screen reader.
    for (const char* esperado : {"Reproducir", "Pausar", "Reproducir"}) {
        SCOPED_TRACE(esperado);
        EXPECT_EQ(nombreAccesible(reproducir), esperado);
        EXPECT_EQ(reproducir->toolTip(), esperado);
        reproducir->click();
        testsupport::entregarEventos();
    }
    ventana->controlador().detenerYRestaurar();
    for (const char* paso : {"retroceder", "avanzar"}) {
        auto* boton = ventana->findChild<QToolButton*>(paso);
        ASSERT_NE(boton, nullptr);
        EXPECT_FALSE(boton->toolTip().isEmpty()) << paso;
    }
}
