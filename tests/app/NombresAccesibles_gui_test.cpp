// What a screen reader says of each control in the windows a coordinator works in: every button,
// check box, slider, spin box, combo box and text field has a name of its own, not only what kind
// of control it is; a value control is labelled by the label beside it (on this desktop a combo
// box is named by nothing else); a slider tells the value shown beside it, not its step; a switch
// says whether it is on; painted parts are in the tree; the play button says what it will do.

#include "app/QUELVAApp.h"

#include "clash/ControladorInterferencias.h"
#include "clash/Interferencia.h"
#include "comments/ControladorComentarios.h"
#include "federation/ControladorFederacion.h"
#include "main_window/ContentView.h"
#include "main_window/interferencias/HojaConfigAnalisis.h"
#include "platform/UserDate.h"
#include "qto/ui/VentanaQTO.h"
#include "sections/Ventana2D.h"
#include "sections/Vista2DView.h"
#include "timeline/ControladorTimeLiner.h"
#include "timeline/HojasTimeLiner.h"
#include "timeline/TimeLinerStore.h"
#include "timeline/detector/ui/DetectorAWPView.h"
#include "timeline/editor/ui/EditorPaqueteView.h"
#include "timeline/impresion/RegistroImpresion.h"
#include "timeline/ui/BarraScrubber.h"
#include "timeline/ui/TimeLinerView.h"
#include "timeline/ui/VistaGantt.h"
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
#include <QSlider>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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
    case QAccessible::EditableText:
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

// The words of the labels that label a control: what the desktop's bridge sends as the
// labelled-by relation, and what a reader names a combo box by.
QStringList etiquetas(QAccessibleInterface* control)
{
    QStringList textos;
    for (const auto& [etiqueta, relacion] : control->relations(QAccessible::Label))
        if (etiqueta && !etiqueta->text(QAccessible::Name).trimmed().isEmpty())
            textos << etiqueta->text(QAccessible::Name);
    return textos;
}

struct Lectura {
    int controles = 0;        // controls shown
    QStringList sinNombre;    // those read out without a name
    QStringList sinEtiqueta;  // combo boxes no label labels: read out by their value alone
    QSet<QString> alcanzados; // object names of what the walk reached
};

// Walks the accessible tree from `nodo` as a screen reader does, through what is shown.
void leer(QAccessibleInterface* nodo, QSet<QAccessibleInterface*>& vistos, Lectura& lectura)
{
    if (!nodo || !nodo->isValid() || vistos.contains(nodo) || nodo->state().invisible)
        return;
    vistos.insert(nodo);
    if (nodo->object() && !nodo->object()->objectName().isEmpty())
        lectura.alcanzados.insert(nodo->object()->objectName());
    if (esControl(nodo->role())) {
        ++lectura.controles;
        const QString nombre = nodo->text(QAccessible::Name);
        const QString donde = QStringLiteral("%1 (rol %2) «%3»")
                                  .arg(ruta(nodo->object()))
                                  .arg(int(nodo->role()))
                                  .arg(nombre);
        if (nombre.trimmed().isEmpty() || soloDiceElTipo(nombre))
            lectura.sinNombre << donde;
        if (nodo->role() == QAccessible::ComboBox && etiquetas(nodo).isEmpty())
            lectura.sinEtiqueta << donde;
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

QAccessibleInterface* accesible(QObject* o)
{
    return o ? QAccessible::queryAccessibleInterface(o) : nullptr;
}

QString nombreAccesible(QWidget* w)
{
    QAccessibleInterface* ai = accesible(w);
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

// A project as a coordinator has it open: two disciplines with a model each, two versions to
// compare, an element selected, an analysis with a clash unfolded in the sidebar, the section on,
// a comment and two packages on the schedule.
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
    // Both versions of the comparison card loaded: each slot shows its remove button.
    for (const char* slot : {"BASE", "NUEVO"}) {
        scene::NodePtr version = scene::Node::make(scene::makeBox(1, 1, 1));
        version->name = "IfcWall/Muro";
        v.controladorFederacion().asignarModeloSlotTRELM(slot, version, QString::fromLatin1(slot) + ".ifc", {});
    }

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
        PaqueteAWP cwa;
        cwa.codigo = QStringLiteral("CWA-01");
        cwa.nombre = QStringLiteral("Fachadas");
        cwa.nivel = NivelAWP::cwa;
        cwa.fechaInicio = config.fechaInicio;
        cwa.fechaFin = config.fechaInicio.addDays(90);
        config.paquetes.push_back(cwa);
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
    std::vector<const char*> alcanza = {};  // object names the walk must reach there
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
         [](QUELVAApp& app, ContentView&) -> QWidget* { return app.ventanaPrincipal(); },
         true,
         {"quitarBASE", "quitarNUEVO", "compararVersiones", "sliderPosicion", "modoProfundidad"}},
        {"corte con profundidad",
         [](QUELVAApp& app, ContentView& v) -> QWidget* {
             v.cambiarModoProfundidad(1);
             return app.ventanaPrincipal();
         },
         true,
         {"profundidad"}},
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
         },
         true,
         {"distanciaCorte"}},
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
         },
         true,
         {"quitarBASE", "quitarNUEVO", "verInformeTRELM", "limpiarTRELM"}},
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
             // As the user does: on the plan's window once it is the active one. A popover closes
             // as another window takes the focus, which a busy machine may hand out late: then
             // it is opened again, as the user would.
             if (!QTest::qWaitForWindowActive(ventana->window(), testsupport::kLimiteCuelgue))
                 return nullptr;
             for (int vez = 0; vez < 5; ++vez) {
                 boton->click();
                 QPointer<QWidget> popover = visible(*ventana, "popoverGrosor");
                 if (!popover || !QTest::qWaitForWindowExposed(popover->window(), testsupport::kLimiteCuelgue))
                     continue;
                 testsupport::entregarEventos();
                 if (popover && popover->isVisible())
                     return popover.data();
             }
             return nullptr;
         },
         true,
         {"sliderCorte", "sliderProyeccion"}},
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
             ventana->controlador().editarPaquete(v.timeLinerStore()->config().paquetes.back());
             return dialogoVisible(*ventana);
         },
         true,
         {"codigo", "padre", "fechaInicioReal", "deslizadorAvance", "buscarElemento"}},
        {"timeline con la curva S",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             TimeLinerView* ventana = timeline(v);
             if (ventana)
                 ventana->controlador().setPanelModo(1);
             return ventana;
         },
         true,
         {"franjaMeses", "pistaScrubber", "moneda", "modoCurvas"}},
        {"detector de paquetes",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             registrarDetectorAWP();
             return hojaTimeLiner(v, [](ControladorTimeLiner& c) { c.abrirDetector(); });
         }},
        {"ficha de un paquete",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             registrarImpresionTimeLiner();
             return hojaTimeLiner(v, [&v](ControladorTimeLiner& c) {
                 c.abrirFicha(v.timeLinerStore()->config().paquetes.back());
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
    for (const auto& w : testsupport::ventanasHerramientas()) {
        const bool qto = w.nombre == std::string("cuantificación");
        lista.push_back({w.nombre, [abrir = w.abrir](QUELVAApp&, ContentView& v) { return abrir(v); }, true,
                         qto ? std::vector<const char*>{"filtroEspecialidad"} : std::vector<const char*>{}});
    }
    return lista;
}

const Ventana& ventanaLlamada(const char* nombre)
{
    static const std::vector<Ventana> lista = ventanas();
    for (const Ventana& w : lista)
        if (w.nombre == std::string(nombre))
            return w;
    throw std::invalid_argument(nombre);
}

// The main window, populated unless the case says otherwise, with one of the windows opened, as
// a screen reader finds them: with accessibility on, a widget's accessible object is asked for
// (and then kept) from its construction on.
class Sesion {
public:
    explicit Sesion(const Ventana& caso) : v_(*app_.contentView())
    {
        app_.ventanaPrincipal()->show();
        if (!QTest::qWaitForWindowExposed(app_.ventanaPrincipal(), testsupport::kLimiteCuelgue))
            return;
        if (caso.conProyecto)
            poblar(v_);
        QWidget* w = caso.abrir(app_, v_);
        if (w && QTest::qWaitForWindowExposed(w->window(), testsupport::kLimiteCuelgue))
            ventana_ = w;
        testsupport::entregarEventos();
    }
    explicit Sesion(const char* nombre) : Sesion(ventanaLlamada(nombre)) {}
    ~Sesion()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != app_.ventanaPrincipal() && w->isVisible())
                w->close();
        hojasTimeLiner() = {};  // other tests expect an empty registry
    }

    // The window opened, null when it did not open.
    QWidget* ventana() const { return ventana_; }
    ContentView& vista() const { return v_; }

private:
    struct Lector {
        Lector() { QAccessible::setActive(true); }
        ~Lector() { QAccessible::setActive(false); }
    } lector_;
    QUELVAApp app_;
    ContentView& v_;
    QPointer<QWidget> ventana_;  // a popover closed meanwhile is gone
};

template <typename T = QWidget>
T* visibleEnVentana(const Sesion& sesion, const char* nombre)
{
    return sesion.ventana() ? visible<T>(*sesion.ventana()->window(), nombre) : nullptr;
}

}  // namespace

TEST(NombresAccesibles, EveryControlOfEveryWindowHasANameOfItsOwn)
{
    for (const Ventana& caso : ventanas()) {
        SCOPED_TRACE(caso.nombre);
        const Sesion sesion(caso);
        if (!sesion.ventana()) {
            ADD_FAILURE() << "the window did not open";
            continue;
        }
        const Lectura lectura = leer(*sesion.ventana()->window());
        EXPECT_GT(lectura.controles, 0) << "the walk reached no control";
        EXPECT_TRUE(lectura.sinNombre.isEmpty())
            << "sin nombre:\n" << lectura.sinNombre.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lectura.sinEtiqueta.isEmpty())
            << "sin etiqueta:\n" << lectura.sinEtiqueta.join(QLatin1Char('\n')).toStdString();
        for (const char* objeto : caso.alcanza)
            EXPECT_TRUE(lectura.alcanzados.contains(QString::fromLatin1(objeto))) << objeto << " is not in the tree";
    }
}

TEST(NombresAccesibles, ValueControlsAreLabelledByTheLabelBesideThem)
{
    // A label tied to its control: its mnemonic reaches the control, and the desktop's bridge
    // sends it as the control's labelled-by relation, which is what a reader names a combo box
    // by (a combo box's own name is its current item). A control with no label beside it has an
    // unseen one. Rows of one window follow each other.
    const struct {
        const char* ventana;
        const char* control;
        QString etiqueta;  // the label's words as it shows them
        QString nombre;    // the control's own name; empty for a combo box
    } casos[] = {
        {"hoja de configuración del análisis", "nombreAnalisis", QStringLiteral("Nombre del análisis"),
         QStringLiteral("Nombre del análisis")},
        {"hoja de configuración del análisis", "tolerancia", QStringLiteral("Tolerancia de contacto"),
         QStringLiteral("Tolerancia de contacto")},
        {"hoja de configuración del análisis", "excluirResueltos",
         QStringLiteral("Excluir colisiones ya aprobadas o resueltas"),
         QStringLiteral("Excluir colisiones ya aprobadas o resueltas")},
        {"ventana principal: barra lateral, barra del visor, leyenda e inspector", "sliderPosicion",
         QStringLiteral("Posición"), QStringLiteral("Posición del corte")},
        {"ventana principal: barra lateral, barra del visor, leyenda e inspector", "modoProfundidad",
         QStringLiteral("Modo de profundidad"), {}},
        {"corte con profundidad", "profundidad", QStringLiteral("Profundidad"), QStringLiteral("Profundidad")},
        {"corte de cámara", "distanciaCorte", QStringLiteral("Distancia de corte"), QStringLiteral("Distancia de corte")},
        {"espesores de línea del plano 2D", "sliderCorte", QStringLiteral("Corte"), QStringLiteral("Espesor de corte")},
        {"espesores de línea del plano 2D", "sliderProyeccion", QStringLiteral("Proyección"),
         QStringLiteral("Espesor de proyección")},
        {"panel de anotación", "grosor", QStringLiteral("Grosor del trazo"), QStringLiteral("Grosor del trazo")},
        {"cuantificación", "filtroEspecialidad", QStringLiteral("Especialidad:"), {}},
        {"editor de un paquete guardado", "codigo", QStringLiteral("Código:"), QStringLiteral("Código")},
        {"editor de un paquete guardado", "padre", QStringLiteral("Paquete padre:"), {}},
        {"editor de un paquete guardado", "inicio", QStringLiteral("Inicio:"), QStringLiteral("Inicio")},
        {"editor de un paquete guardado", "fechaInicioReal", QStringLiteral("Inicio real:"),
         QStringLiteral("Inicio real")},
        {"editor de un paquete guardado", "deslizadorAvance", QStringLiteral("Avance: 0%"), QStringLiteral("Avance")},
        {"timeline con la curva S", "moneda", QStringLiteral("Moneda"), {}},
        {"timeline con la curva S", "modoCurvas", QStringLiteral("Magnitud de la curva S"), {}},
    };
    std::unique_ptr<Sesion> sesion;
    std::string abierta;
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ventana) + " / " + c.control);
        if (abierta != c.ventana) {
            sesion.reset();
            sesion = std::make_unique<Sesion>(c.ventana);
            abierta = c.ventana;
        }
        QWidget* control = visibleEnVentana(*sesion, c.control);
        if (!control) {
            ADD_FAILURE() << "not shown";
            continue;
        }
        QAccessibleInterface* ai = accesible(control);
        EXPECT_EQ(etiquetas(ai), QStringList{c.etiqueta});
        if (!c.nombre.isEmpty()) {
            EXPECT_EQ(ai->text(QAccessible::Name), c.nombre);
        }
    }
}

TEST(NombresAccesibles, SlidersTellTheValueShownBesideThem)
{
    // The desktop's bridge sends a slider's value as a number with its bounds and increment, and
    // a reader says it with as many decimals as the increment has: that must be the number the
    // label beside the slider shows, as the window opens and after a step, not the step.
    const struct {
        const char* ventana;
        const char* deslizador;
        const char* valor;  // the label that shows its value
        QString mostrado;   // what it shows as the window opens
        double minimo;
        double maximo;
    } casos[] = {
        {"hoja de configuración del análisis", "tolerancia", "valorTolerancia", QStringLiteral("0.020 m"), 0.001, 0.15},
        {"corte de cámara", "distanciaCorte", "valorDistancia", QStringLiteral("0.50 m"), 0.05, 5.0},
        {"espesores de línea del plano 2D", "sliderCorte", "valorCorte", QStringLiteral("1.00"), 0.5, 4.0},
        {"espesores de línea del plano 2D", "sliderProyeccion", "valorProyeccion", QStringLiteral("0.50"), 0.25, 2.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.deslizador);
        const Sesion sesion(c.ventana);
        auto* deslizador = visibleEnVentana<QSlider>(sesion, c.deslizador);
        auto* valor = visibleEnVentana<QLabel>(sesion, c.valor);
        ASSERT_TRUE(deslizador && valor);
        QAccessibleValueInterface* vi = accesible(deslizador)->valueInterface();
        ASSERT_NE(vi, nullptr);
        EXPECT_DOUBLE_EQ(vi->minimumValue().toDouble(), c.minimo);
        EXPECT_DOUBLE_EQ(vi->maximumValue().toDouble(), c.maximo);
        const auto oido = [&] {
            const double paso = vi->minimumStepSize().toDouble();
            const int decimales = int(std::ceil(std::max(0.0, -std::log10(paso))));
            return QString::number(vi->currentValue().toDouble(), 'f', decimales);
        };
        const auto numeroMostrado = [&] { return valor->text().section(QLatin1Char(' '), 0, 0); };

        EXPECT_EQ(valor->text(), c.mostrado);
        EXPECT_EQ(oido(), numeroMostrado());
        EXPECT_EQ(accesible(deslizador)->text(QAccessible::Value), valor->text());

        QTest::keyClick(deslizador, Qt::Key_Right);
        ASSERT_TRUE(testsupport::esperarQue([&] { return valor->text() != c.mostrado; }));
        EXPECT_EQ(oido(), numeroMostrado());
        EXPECT_EQ(accesible(deslizador)->text(QAccessible::Value), valor->text());
    }
}

TEST(NombresAccesibles, SwitchesSayWhetherTheyAreOn)
{
    // Each step presses a switch (none: as the window opens) and lists those then on; a reader
    // hears "checked" exactly for those.
    struct Paso {
        const char* pulsar;
        std::vector<const char*> encendidos;
    };
    const struct {
        const char* ventana;
        std::vector<const char*> interruptores;
        std::vector<Paso> pasos;
    } casos[] = {
        {"panel de anotación",
         {"color0", "color1", "color2", "color3", "color4", "lapiz", "herramientaTexto"},
         {
             {nullptr, {"color0", "lapiz"}},
             {"color2", {"color2", "lapiz"}},
             {"color2", {"color2", "lapiz"}},  // the colour in use stays on
             {"herramientaTexto", {"color2", "herramientaTexto"}},
             {"herramientaTexto", {"color2", "herramientaTexto"}},  // pressed again, it stays on
             {"color4", {"color4", "lapiz"}},  // a colour takes the pencil back
             {"herramientaTexto", {"color4", "herramientaTexto"}},
             {"lapiz", {"color4", "lapiz"}},
         }},
        {"plano 2D",
         {"botonEtiquetas", "botonEtiquetar", "botonCota"},
         {
             {nullptr, {"botonEtiquetas"}},
             {"botonEtiquetas", {}},
             {"botonEtiquetar", {"botonEtiquetar"}},
             {"botonCota", {"botonCota"}},  // the two tools exclude each other
             {"botonCota", {}},
             {"botonEtiquetas", {"botonEtiquetas"}},
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ventana);
        const Sesion sesion(c.ventana);
        ASSERT_NE(sesion.ventana(), nullptr);
        for (const Paso& paso : c.pasos) {
            SCOPED_TRACE(paso.pulsar ? paso.pulsar : "al abrir");
            if (paso.pulsar) {
                auto* boton = visibleEnVentana<QAbstractButton>(sesion, paso.pulsar);
                ASSERT_NE(boton, nullptr);
                boton->click();
                testsupport::entregarEventos();
            }
            for (const char* nombre : c.interruptores) {
                auto* boton = visibleEnVentana<QAbstractButton>(sesion, nombre);
                ASSERT_NE(boton, nullptr) << nombre;
                const QAccessible::State estado = accesible(boton)->state();
                const bool encendido = std::find_if(paso.encendidos.begin(), paso.encendidos.end(), [&](const char* e) {
                                           return std::string(e) == nombre;
                                       }) != paso.encendidos.end();
                EXPECT_TRUE(estado.checkable) << nombre;
                EXPECT_EQ(bool(estado.checked), encendido) << nombre;
            }
        }
    }
}

TEST(NombresAccesibles, TheTimelinesPaintedStripsTellWhatTheyShow)
{
    const Sesion sesion("timeline");
    auto* ventana = qobject_cast<TimeLinerView*>(sesion.ventana());
    ASSERT_NE(ventana, nullptr);

    // The month strip: a list of the month labels it shows, each where it is drawn.
    auto* franja = ventana->findChild<FranjaMeses*>();
    ASSERT_NE(franja, nullptr);
    QAccessibleInterface* meses = accesible(franja);
    EXPECT_EQ(meses->role(), QAccessible::List);
    EXPECT_EQ(meses->text(QAccessible::Name), QStringLiteral("Meses"));
    QStringList rotulos;
    for (const MesGantt& m : franja->meses())
        if (m.conEtiqueta)
            rotulos << m.texto;
    ASSERT_FALSE(rotulos.isEmpty());
    QStringList leidos;
    for (int i = 0; i < meses->childCount(); ++i) {
        leidos << meses->child(i)->text(QAccessible::Name);
        EXPECT_TRUE(meses->rect().contains(meses->child(i)->rect())) << i;
    }
    EXPECT_EQ(leidos, rotulos);

    // The scrubber track: a slider over the schedule, in hundredths, that tells the scrubber's date.
    auto* pista = ventana->findChild<PistaScrubber*>();
    ASSERT_NE(pista, nullptr);
    QAccessibleInterface* ai = accesible(pista);
    EXPECT_EQ(ai->role(), QAccessible::Slider);
    EXPECT_EQ(ai->text(QAccessible::Name), QStringLiteral("Avance de la simulación"));
    ControladorTimeLiner& c = ventana->controlador();
    const QString antes = ai->text(QAccessible::Value);
    EXPECT_EQ(antes, platform::formatUserDate(c.estado().fechaScrubber, platform::DateStyle::medium));
    c.avanzarScrubber();
    EXPECT_NE(ai->text(QAccessible::Value), antes);
    EXPECT_DOUBLE_EQ(ai->valueInterface()->currentValue().toDouble(), c.fraccionScrubber() * 100);
    EXPECT_GT(c.fraccionScrubber(), 0);
    c.detenerYRestaurar();
}


TEST(NombresAccesibles, ThePlayButtonSaysWhatPressingItDoes)
{
    const Sesion sesion("timeline");
    auto* ventana = qobject_cast<TimeLinerView*>(sesion.ventana());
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
