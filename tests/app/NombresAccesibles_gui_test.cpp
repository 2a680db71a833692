// What a screen reader says of each control in the windows a coordinator works in: every button,
// check box, slider, spin box, combo box and text field has a name of its own, not only what kind
// of control it is; a value control is labelled by the label beside it (on this desktop a combo
// box is named by nothing else); a slider tells the value shown beside it, not its step; a switch
// says whether it is on; painted parts are in the tree; the play button says what it will do. And
// what the keyboard reaches: every Tab stop is named and shows its focus, the timeline's package
// tree is read and worked from the keyboard, and ticked rows say they are ticked.

#include "app/QUELVAApp.h"

#include "clash/ControladorInterferencias.h"
#include "clash/Interferencia.h"
#include "comments/ControladorComentarios.h"
#include "federation/ControladorFederacion.h"
#include "main_window/ContentView.h"
#include "main_window/interferencias/HojaConfigAnalisis.h"
#include "platform/CheckList.h"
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
#include "timeline/ui/ArbolPaquetes.h"
#include "timeline/ui/BarraScrubber.h"
#include "timeline/ui/TimeLinerView.h"
#include "timeline/ui/VistaGantt.h"
#include "viewport/BotonCorteCamara.h"
#include "viewport/ModoMedicion3D.h"
#include "viewport/PopoverCorteCamara.h"
#include "support/Activar.h"
#include "support/CajaEnVentana.h"
#include "support/Esperar.h"
#include "support/VentanasHerramientas.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QSlider>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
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
    // Properties of both disciplines: each heads its rows in the editor's element list, and the
    // take-off finds two property sets.
    auto& propiedadesMuro = v.federacion.propiedadesIFC["ARQ"]["IfcWall/Muro"];
    propiedadesMuro["__tipoIFC"] = "IFCWALL";
    propiedadesMuro["Constraints › Base Constraint"] = "Nivel 1";
    propiedadesMuro["Pset_WallCommon › IsExternal"] = "TRUE";
    auto& propiedadesViga = v.federacion.propiedadesIFC["EST"]["IfcBeam/Viga"];
    propiedadesViga["__tipoIFC"] = "IFCBEAM";
    propiedadesViga["Constraints › Reference Level"] = "Nivel 2";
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

// The schedule of poblar as a tree: the CWA holds a CWP with the first IWP and an IWP of its
// own; one IWP belongs to no CWA. Every IWP under the CWA is half done, the loose one done.
void conJerarquia(ContentView& v)
{
    v.timeLinerStore()->modificar([](TimeLinerConfig& config) {
        const auto paquete = [&](const char* codigo, const char* nombre, NivelAWP nivel, const char* padre,
                                 double progreso) {
            PaqueteAWP p;
            p.codigo = QString::fromUtf8(codigo);
            p.nombre = QString::fromUtf8(nombre);
            p.nivel = nivel;
            if (padre)
                p.parentCodigo = QString::fromUtf8(padre);
            p.fechaInicio = config.fechaInicio.addDays(5);
            p.fechaFin = config.fechaInicio.addDays(40);
            p.progreso = progreso;
            return p;
        };
        for (PaqueteAWP& p : config.paquetes)
            if (p.codigo == QStringLiteral("IWP-001")) {
                p.parentCodigo = QStringLiteral("CWP-01");
                p.progreso = 0.5;
            }
        config.paquetes.push_back(paquete("CWP-01", "Fachada norte", NivelAWP::cwp, "CWA-01", 0));
        config.paquetes.push_back(paquete("IWP-002", "Carpinterías", NivelAWP::iwp, "CWA-01", 0.5));
        config.paquetes.push_back(paquete("IWP-900", "Limpieza final", NivelAWP::iwp, nullptr, 1));
    });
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
        {"timeline con una jerarquía",
         [](QUELVAApp&, ContentView& v) -> QWidget* {
             conJerarquia(v);
             return timeline(v);
         },
         true,
         {"listaPaquetes", "cuerpoGantt", "tarjetasPaquete"}},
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
        {"ventana principal: barra lateral, barra del visor, leyenda e inspector",
         {"medirDistancia", "medirArea", "medirAngulo", "medirPunto"},
         {
             {nullptr, {}},
             {"medirArea", {"medirArea"}},
             {"medirPunto", {"medirPunto"}},  // one tool at a time
             {"medirPunto", {}},               // pressed again, it is off
             {"medirDistancia", {"medirDistancia"}},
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

namespace {

// What a reader hears of a painted tree or list: its items' names, the one the keyboard is on
// and the selected ones.
struct Oido {
    QStringList filas;
    QString enFoco;
    QStringList seleccionadas;
    QStringList abiertas;
};

Oido oir(QWidget* lista)
{
    Oido o;
    QAccessibleInterface* ai = accesible(lista);
    for (int i = 0; i < ai->childCount(); ++i) {
        QAccessibleInterface* fila = ai->child(i);
        const QString nombre = fila->text(QAccessible::Name);
        o.filas << nombre;
        if (fila->state().selected)
            o.seleccionadas << nombre;
        if (fila->state().expanded)
            o.abiertas << nombre;
        if (fila->state().focused) {
            EXPECT_EQ(o.enFoco, QString()) << "two rows have the focus";
            o.enFoco = nombre;
        }
    }
    if (QAccessibleInterface* foco = ai->focusChild()) {
        EXPECT_EQ(foco->text(QAccessible::Name), o.enFoco);
    }
    return o;
}

// Runs `pulsar` while a watcher reads the context menu it opens and leaves it with `salida`
// (Escape closes it; otherwise the entry of that text is chosen).
QStringList leerMenu(const std::function<void()>& pulsar, const QString& salida = {})
{
    QStringList entradas;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        vigia.stop();
        for (QAction* a : menu->actions())
            entradas << a->text();
        for (QAction* a : menu->actions())
            if (!salida.isEmpty() && a->text() == salida)
                menu->setActiveAction(a);
        QTest::keyClick(menu, salida.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    vigia.start(0);
    pulsar();
    vigia.stop();
    return entradas;
}

}  // namespace

TEST(NombresAccesibles, TheTimelinesPackageTreeIsReadAndWorkedFromTheKeyboard)
{
    registrarEditorPaquete();
    registrarImpresionTimeLiner();
    const Sesion sesion("timeline con una jerarquía");
    auto* ventana = qobject_cast<TimeLinerView*>(sesion.ventana());
    ASSERT_NE(ventana, nullptr);
    ACTIVAR_VENTANA_O_SALTAR(*ventana);
    ControladorTimeLiner& c = ventana->controlador();
    auto* lista = ventana->findChild<ListaPaquetes*>("listaPaquetes");
    ASSERT_NE(lista, nullptr);
    QAccessibleInterface* arbol = accesible(lista);
    EXPECT_EQ(arbol->role(), QAccessible::Tree);
    EXPECT_EQ(arbol->text(QAccessible::Name), QStringLiteral("Jerarquía AWP"));

    const auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        ASSERT_TRUE(testsupport::activarVentana(*ventana));
        QTest::keyClick(ventana->focusWidget(), k, m);
        testsupport::entregarEventos();
    };
    const QString cwa = QStringLiteral("CWA-01 — Fachadas, 50%");
    const QString cwp = QStringLiteral("CWP-01 — Fachada norte, 50%");
    const QString iwp1 = QStringLiteral("IWP-001 — Muros de fachada, 50%");
    const QString iwp2 = QStringLiteral("IWP-002 — Carpinterías, 50%");
    const QString suelto = QStringLiteral("IWP-900 — Limpieza final, 100%");
    const QStringList cerrado{cwa, suelto};
    const QStringList abierto{cwa, cwp, iwp1, iwp2, suelto};

    // Tab from the currency picker lands on the tree, on its first row.
    auto* moneda = ventana->findChild<QWidget*>("moneda");
    ASSERT_NE(moneda, nullptr);
    moneda->setFocus(Qt::TabFocusReason);
    tecla(Qt::Key_Tab);
    ASSERT_EQ(ventana->focusWidget(), lista);

    const struct {
        Qt::Key tecla;
        QStringList filas;
        QString enFoco;
        QString seleccionada;  // empty: none
    } pasos[] = {
        {Qt::Key_unknown, cerrado, cwa, {}},  // as Tab left it
        {Qt::Key_Right, abierto, cwa, {}},
        {Qt::Key_Down, abierto, cwp, cwp},
        {Qt::Key_Down, abierto, iwp1, iwp1},
        {Qt::Key_End, abierto, suelto, suelto},
        {Qt::Key_Up, abierto, iwp2, iwp2},
        {Qt::Key_Home, abierto, cwa, cwa},
        {Qt::Key_Space, abierto, cwa, {}},  // as a click on the selected row: cleared
        {Qt::Key_Space, abierto, cwa, cwa},
        {Qt::Key_Left, cerrado, cwa, cwa},
        {Qt::Key_Down, cerrado, suelto, suelto},
    };
    for (const auto& paso : pasos) {
        SCOPED_TRACE(QKeySequence(paso.tecla).toString().toStdString());
        if (paso.tecla != Qt::Key_unknown)
            tecla(paso.tecla);
        if (HasFatalFailure())
            return;
        const Oido oido = oir(lista);
        EXPECT_EQ(oido.filas, paso.filas);
        EXPECT_EQ(oido.enFoco, paso.enFoco);
        EXPECT_EQ(oido.seleccionadas, paso.seleccionada.isEmpty() ? QStringList() : QStringList{paso.seleccionada});
        EXPECT_EQ(oido.abiertas, paso.filas == abierto ? QStringList{cwa} : QStringList());
        const auto& sel = c.estado().seleccionado;
        EXPECT_EQ(sel ? sel->codigo : QString(), paso.seleccionada.section(QLatin1Char(' '), 0, 0));
    }

    // Return opens the editor of the row's package, as its pencil does.
    tecla(Qt::Key_Return);
    QPointer<QDialog> editor = qobject_cast<QDialog*>(dialogoVisible(*ventana));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(c.paqueteEditando().codigo, QStringLiteral("IWP-900"));
    editor->reject();
    ESPERAR_QUE((!editor || !editor->isVisible()) && ventana->focusWidget() == lista);

    // An IWP row has no menu; a CWA's opens from the menu key or Shift+F10, and what is chosen
    // there is done for that row's package.
    EXPECT_FALSE(arbol->child(1)->state().hasPopup);
    tecla(Qt::Key_Home);
    EXPECT_TRUE(arbol->child(0)->state().hasPopup);
    const QStringList menu{QStringLiteral("Ver Ficha AWP"), QStringLiteral("Editar paquete")};
    EXPECT_EQ(leerMenu([&] { tecla(Qt::Key_Menu); }), menu);
    EXPECT_EQ(leerMenu([&] { tecla(Qt::Key_F10, Qt::ShiftModifier); }, QStringLiteral("Ver Ficha AWP")), menu);
    ESPERAR_QUE(c.estado().fichaAWP.has_value() && dialogoVisible(*ventana) != nullptr);
    EXPECT_EQ(c.estado().fichaAWP->codigo, QStringLiteral("CWA-01"));
}

TEST(NombresAccesibles, TickedRowsSayTheyAreTickedAndHeadingsAreNotRows)
{
    // Each list is a named list of its headings and rows; the keyboard goes from row to row past
    // the headings, Space ticks, and a reader hears each row checkable and checked exactly when
    // it shows its tick. An assistive tool's toggle ticks as Space does.
    struct Paso {
        Qt::Key tecla;  // Key_unknown: the tool's toggle on the row in focus
        QString enFoco;
        QStringList marcadas;
    };
    const struct {
        const char* ventana;
        const char* lista;
        QString nombre;
        QStringList encabezados;
        std::vector<Paso> pasos;
    } casos[] = {
        {"editor de un paquete guardado",
         "listaElementos",
         QStringLiteral("Elementos vinculados"),
         {QStringLiteral("ARQ"), QStringLiteral("EST")},
         {
             {Qt::Key_Tab, QStringLiteral("IfcWall/Muro"), {}},
             {Qt::Key_Space, QStringLiteral("IfcWall/Muro"), {QStringLiteral("IfcWall/Muro")}},
             {Qt::Key_Down, QStringLiteral("IfcBeam/Viga"), {QStringLiteral("IfcWall/Muro")}},
             {Qt::Key_Down, QStringLiteral("IfcBeam/Viga"), {QStringLiteral("IfcWall/Muro")}},
             {Qt::Key_Space, QStringLiteral("IfcBeam/Viga"), {QStringLiteral("IfcWall/Muro"), QStringLiteral("IfcBeam/Viga")}},
             {Qt::Key_Up, QStringLiteral("IfcWall/Muro"), {QStringLiteral("IfcWall/Muro"), QStringLiteral("IfcBeam/Viga")}},
             {Qt::Key_unknown, QStringLiteral("IfcWall/Muro"), {QStringLiteral("IfcBeam/Viga")}},
         }},
        {"parámetros de la cuantificación",
         "listaParametros",
         QStringLiteral("Parámetros IFC detectados"),
         {QStringLiteral("Constraints"), QStringLiteral("Pset_WallCommon")},
         {
             {Qt::Key_Tab, QStringLiteral("Base Constraint"), {}},
             {Qt::Key_Down, QStringLiteral("Reference Level"), {}},
             {Qt::Key_Space, QStringLiteral("Reference Level"), {QStringLiteral("Reference Level")}},
             {Qt::Key_Down, QStringLiteral("IsExternal"), {QStringLiteral("Reference Level")}},
             {Qt::Key_unknown, QStringLiteral("IsExternal"), {QStringLiteral("Reference Level"), QStringLiteral("IsExternal")}},
             {Qt::Key_Home, QStringLiteral("Base Constraint"), {QStringLiteral("Reference Level"), QStringLiteral("IsExternal")}},
             {Qt::Key_Space, QStringLiteral("Base Constraint"),
              {QStringLiteral("Base Constraint"), QStringLiteral("Reference Level"), QStringLiteral("IsExternal")}},
             {Qt::Key_End, QStringLiteral("IsExternal"),
              {QStringLiteral("Base Constraint"), QStringLiteral("Reference Level"), QStringLiteral("IsExternal")}},
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ventana);
        const Sesion sesion(c.ventana);
        auto* lista = visibleEnVentana<platform::CheckList>(sesion, c.lista);
        ASSERT_NE(lista, nullptr);
        QWidget& ventana = *lista->window();
        ACTIVAR_VENTANA_O_SALTAR(ventana);
        QAccessibleInterface* ai = accesible(lista);
        EXPECT_EQ(ai->role(), QAccessible::List);
        EXPECT_EQ(ai->text(QAccessible::Name), c.nombre);

        for (const Paso& paso : c.pasos) {
            SCOPED_TRACE(paso.tecla == Qt::Key_unknown ? std::string("toggle")
                                                      : QKeySequence(paso.tecla).toString().toStdString());
            ASSERT_TRUE(testsupport::activarVentana(ventana));
            if (paso.tecla == Qt::Key_Tab) {
                lista->setFocus(Qt::TabFocusReason);
            } else if (paso.tecla == Qt::Key_unknown) {
                QAccessibleInterface* foco = ai->focusChild();
                ASSERT_NE(foco, nullptr);
                ASSERT_TRUE(foco->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                foco->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            } else {
                QTest::keyClick(lista, paso.tecla);
            }
            testsupport::entregarEventos();

            QStringList encabezados, marcadas;
            QString enFoco;
            for (int i = 0; i < ai->childCount(); ++i) {
                QAccessibleInterface* fila = ai->child(i);
                const QString nombre = fila->text(QAccessible::Name);
                const QAccessible::State estado = fila->state();
                if (fila->role() == QAccessible::Heading) {
                    encabezados << nombre;
                    EXPECT_FALSE(estado.checkable || estado.selectable || estado.focusable) << nombre.toStdString();
                    continue;
                }
                EXPECT_EQ(fila->role(), QAccessible::CheckBox) << nombre.toStdString();
                EXPECT_TRUE(estado.checkable) << nombre.toStdString();
                if (estado.checked)
                    marcadas << nombre;
                if (estado.focused)
                    enFoco = nombre;
            }
            EXPECT_EQ(encabezados, c.encabezados);
            EXPECT_EQ(enFoco, paso.enFoco);
            const auto ordenadas = [](QStringList l) {
                l.sort();
                return l;
            };
            EXPECT_EQ(ordenadas(marcadas), ordenadas(paso.marcadas));
        }
    }
}

namespace {

// What a reader says of the control Tab stopped on: the item in it that has the keyboard, or the
// control's name, or for a combo box its label.
QString nombreDeParada(QWidget* w)
{
    QAccessibleInterface* ai = accesible(w);
    if (!ai)
        return {};
    if (QAccessibleInterface* hijo = ai->focusChild(); hijo && hijo != ai && !hijo->text(QAccessible::Name).isEmpty())
        return hijo->text(QAccessible::Name);
    const QString nombre = ai->text(QAccessible::Name);
    if (ai->role() == QAccessible::ComboBox)
        return etiquetas(ai).join(QLatin1Char(' '));
    return soloDiceElTipo(nombre) ? QString() : nombre;
}

}  // namespace

TEST(NombresAccesibles, EveryTabStopIsNamedAndShowsItsFocus)
{
    // Tab goes round the window once, from its first stop back to it. Each stop is read out by a
    // name of its own and looks otherwise while it has the keyboard. What only the mouse works
    // (the 3D view) or what scrolls for a stop inside it is not a stop; the measurement tools are.
    const struct {
        const char* ventana;
        std::vector<const char*> alcanza;
        std::vector<const char*> noAlcanza;
    } casos[] = {
        {"ventana principal: barra lateral, barra del visor, leyenda e inspector",
         {"medirDistancia", "medirArea", "medirAngulo", "medirPunto", "desplazamientoPropiedades"},
         {"vista3D"}},
        {"timeline con una jerarquía",
         {"moneda", "listaPaquetes", "segmentoEVM", "tarjetasPaquete"},
         {"desplazamientoArbol", "desplazamientoGantt", "desplazamientoEVM", "cuerpoGantt"}},
        {"timeline con la curva S", {"modoCurvas"}, {"desplazamientoEVM"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ventana);
        const Sesion sesion(c.ventana);
        ASSERT_NE(sesion.ventana(), nullptr);
        QWidget& ventana = *sesion.ventana()->window();
        ACTIVAR_VENTANA_O_SALTAR(ventana);
        // The pointer off every control: none shows a hover.
        QTest::mouseMove(ventana.windowHandle(), QPoint(ventana.width() - 2, ventana.height() - 2));
        const auto tecla = [&](Qt::Key k) {
            ASSERT_TRUE(testsupport::activarVentana(ventana));
            QTest::keyClick(ventana.focusWidget() ? ventana.focusWidget() : &ventana, k);
            testsupport::entregarEventos();
        };

        ventana.setFocus(Qt::OtherFocusReason);
        tecla(Qt::Key_Tab);
        QList<QPointer<QWidget>> paradas;
        std::map<QWidget*, QImage> conFoco;
        QStringList sinNombre;
        QSet<QString> alcanzados;
        for (int i = 0; i < 400; ++i) {
            QWidget* foco = ventana.focusWidget();
            ASSERT_NE(foco, nullptr);
            if (!paradas.isEmpty() && foco == paradas.front() && paradas.back() != foco)
                break;  // round
            if (paradas.isEmpty() || paradas.back() != foco) {
                paradas << foco;
                alcanzados << foco->objectName();
                conFoco.emplace(foco, foco->grab().toImage());
            }
            if (nombreDeParada(foco).trimmed().isEmpty())
                sinNombre << ruta(foco);
            tecla(Qt::Key_Tab);
            if (HasFatalFailure())
                return;
        }
        EXPECT_GT(paradas.size(), 3);
        EXPECT_TRUE(sinNombre.isEmpty()) << "sin nombre:\n" << sinNombre.join(QLatin1Char('\n')).toStdString();
        QStringList recorrido;
        for (const QPointer<QWidget>& w : paradas)
            recorrido << (w ? ruta(w.data()) : QStringLiteral("(cerrado)"));
        for (const char* objeto : c.alcanza)
            EXPECT_TRUE(alcanzados.contains(QString::fromLatin1(objeto)))
                << objeto << " is not a stop; the stops:\n" << recorrido.join(QLatin1Char('\n')).toStdString();
        for (const char* objeto : c.noAlcanza)
            EXPECT_FALSE(alcanzados.contains(QString::fromLatin1(objeto))) << objeto << " is a stop";

        // Each stop looked otherwise with the keyboard on it than now, with the keyboard away.
        ASSERT_TRUE(testsupport::activarVentana(ventana));
        ventana.setFocus(Qt::OtherFocusReason);
        testsupport::entregarEventos();
        for (const QPointer<QWidget>& w : paradas)
            if (w && w->isVisible() && !w->hasFocus()) {
                EXPECT_NE(w->grab().toImage(), conFoco.at(w.data())) << "no focus shown: " << ruta(w.data()).toStdString();
            }
    }
}
