// A wheel passing over a slider, spin box, combo box or date field never changes it, in a
// scrolling pane (which scrolls instead), a dialog or a tool window; a control the user plainly
// aimed at (focused from the keyboard, or pressed with the pointer still on it) takes the wheel,
// and shows its focus.

#include "app/QUELVAApp.h"

#include "clash/ControladorInterferencias.h"
#include "comments/ControladorComentarios.h"
#include "federation/ui/EditorTransformacionDialog.h"
#include "main_window/ContentView.h"
#include "main_window/interferencias/HojaConfigAnalisis.h"
#include "main_window/sidebar/Sidebar.h"
#include "support/Activar.h"
#include "support/CajaEnVentana.h"
#include "support/Esperar.h"
#include "support/VentanasHerramientas.h"
#include "timeline/TimeLinerStore.h"
#include "timeline/editor/ui/EditorPaqueteView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace quelva;

namespace {

template <typename T = QWidget>
T* visible(QWidget& raiz, const char* nombre)
{
    for (T* w : raiz.findChildren<T*>(QString::fromLatin1(nombre)))
        if (w->isVisible())
            return w;
    return nullptr;
}

double valorDe(QWidget* w)
{
    if (auto* s = qobject_cast<QSlider*>(w))
        return s->value();
    if (auto* d = qobject_cast<QDateTimeEdit*>(w))
        return double(d->dateTime().toMSecsSinceEpoch());
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        return s->value();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex();
    ADD_FAILURE() << "control de otro tipo";
    return 0;
}

// Pointer events this test did not make. The suites share a display: another one moving the
// pointer over these windows ends an aim at a control as a hand would, and a case that happens
// to runs again.
class PunteroAjeno;
PunteroAjeno* ajeno = nullptr;  // while a test watches

class PunteroAjeno : public QObject {
public:
    PunteroAjeno()
    {
        qApp->installEventFilter(this);
        ajeno = this;
    }
    ~PunteroAjeno() override
    {
        ajeno = nullptr;
        qApp->removeEventFilter(this);
    }

    int eventos = 0;
    bool propio = false;  // the test is moving the pointer

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // A window of another suite mapped under the pointer takes it from ours without a move:
        // the window gets a leave (and an enter when it goes).
        const bool raton = evento->type() == QEvent::MouseMove || evento->type() == QEvent::MouseButtonPress
                           || evento->type() == QEvent::MouseButtonRelease || evento->type() == QEvent::Leave
                           || evento->type() == QEvent::Enter;
        if (raton && !propio && objeto->isWindowType() && static_cast<QWindow*>(objeto)->type() != Qt::Popup)
            ++eventos;
        return false;
    }
};

struct Propio {
    Propio() { cambiar(true); }
    ~Propio() { cambiar(false); }
    static void cambiar(bool propio)
    {
        if (ajeno)
            ajeno->propio = propio;
    }
};

// The pointer as the window system moves it, in the coordinates of the control's window: the
// widgets under it get the enter and leave events a real pointer gives them.
QPoint enVentana(const QWidget& w, QPoint p)
{
    return w.mapTo(w.window(), p);
}

void moverA(QWidget& ventana, QPoint punto)
{
    const Propio propio;
    QTest::mouseMove(ventana.windowHandle(), punto);
    testsupport::entregarEventos();
}

// A spot of the window away from every control: its top left corner.
void apartar(QWidget& ventana)
{
    moverA(ventana, QPoint(1, 1));
}

// The test moves its pointer within the application only: the window system's own pointer is put
// on the screen outside the window, where no window mapped or unmapped over it (a dialog of the
// test closing, a panel shown, another suite's window) makes the window system tell the window
// the pointer left it while the test's pointer is on a control.
void apartarPunteroReal(const QWidget& ventana)
{
    const QRect pantalla = ventana.screen()->geometry();
    const QRect marco = ventana.frameGeometry().adjusted(-8, -8, 8, 8);
    for (const QPoint esquina : {pantalla.bottomRight(), pantalla.topRight(), pantalla.bottomLeft(), pantalla.topLeft()}) {
        if (marco.contains(esquina))
            continue;
        if (QCursor::pos(ventana.screen()) != esquina) {
            const Propio propio;
            QCursor::setPos(ventana.screen(), esquina);
            testsupport::entregarEventos();
        }
        return;
    }
}

// One notch of the wheel where the pointer is, to what the window shows there and, as from the
// window system, on to its parents while none takes it.
void ruedaEn(QWidget& ventana, QPoint punto, int delta)
{
    QWidget* bajo = ventana.childAt(punto);
    if (!bajo)
        bajo = &ventana;
    QWheelEvent ev(bajo->mapFrom(&ventana, QPointF(punto)), ventana.mapToGlobal(QPointF(punto)), QPoint(),
                   QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&ev);
    qApp->notify(bajo, &ev);
    testsupport::entregarEventos();
}

bool bajoElPuntero(QWidget& ventana, QPoint punto, const QWidget& control)
{
    QWidget* bajo = ventana.childAt(punto);
    return bajo == &control || control.isAncestorOf(bajo);
}

// A click on the control with the pointer left there. A combo box's click opens its list, which
// is closed again: the pointer is back over the box. A date field steps the part the click put
// the cursor in: the day, at its left (a year more or less may leave the field's range).
void pulsar(QWidget& control)
{
    QWidget& ventana = *control.window();
    const QPoint punto = qobject_cast<QDateTimeEdit*>(&control)
                             ? enVentana(control, QPoint(control.width() / 6, control.height() / 2))
                             : enVentana(control, control.rect().center());
    moverA(ventana, punto);
    const Propio propio;
    QTest::mouseClick(ventana.windowHandle(), Qt::LeftButton, {}, punto);
    testsupport::entregarEventos();
    if (auto* combo = qobject_cast<QComboBox*>(&control); combo && combo->view()->isVisible())
        combo->hidePopup();
    testsupport::entregarEventos();
}

// The wheel's turn that changes the control's value from where it is.
int haciaDondeCambia(QWidget& control)
{
    if (auto* c = qobject_cast<QComboBox*>(&control))
        return c->currentIndex() + 1 < c->count() ? -120 : 120;  // down goes to the next item
    if (auto* d = qobject_cast<QDateTimeEdit*>(&control))  // dates too
        return d->dateTime() < d->maximumDateTime() ? 120 : -120;
    if (auto* s = qobject_cast<QSpinBox*>(&control))
        return s->value() < s->maximum() ? 120 : -120;
    if (auto* s = qobject_cast<QDoubleSpinBox*>(&control))
        return s->value() < s->maximum() ? 120 : -120;
    if (auto* s = qobject_cast<QSlider*>(&control))
        return s->value() < s->maximum() ? 120 : -120;
    ADD_FAILURE() << "control de otro tipo";
    return 120;
}

bool enVista(QAbstractScrollArea* panel, QWidget* w)
{
    const QRect r(w->mapTo(panel->viewport(), QPoint(0, 0)), w->size());
    return panel->viewport()->rect().contains(r);
}

// A tall column in a short pane with one control of each kind in its middle.
struct HojaDePrueba {
    QDialog hoja;
    QScrollArea* panel = new QScrollArea(&hoja);

    HojaDePrueba()
    {
        hoja.resize(300, 240);
        auto* capa = new QVBoxLayout(&hoja);
        capa->addWidget(panel);
        auto* columna = new QWidget;
        auto* v = new QVBoxLayout(columna);
        auto* arriba = new QLabel(QStringLiteral("arriba"));
        arriba->setFixedHeight(400);
        v->addWidget(arriba);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("slider"));
        slider->setRange(0, 100);
        slider->setValue(50);
        v->addWidget(slider);
        auto* spin = new QSpinBox;
        spin->setObjectName(QStringLiteral("spin"));
        spin->setRange(0, 100);
        spin->setValue(50);
        v->addWidget(spin);
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("combo"));
        combo->addItems({QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")});
        combo->setCurrentIndex(1);
        v->addWidget(combo);
        auto* abajo = new QLabel(QStringLiteral("abajo"));
        abajo->setFixedHeight(400);
        v->addWidget(abajo);
        panel->setWidgetResizable(true);
        panel->setWidget(columna);
    }
};

// How the user came to the control before turning the wheel over it.
enum class Apunte {
    ninguno,             // never touched: the pane is being scrolled past it
    teclado,             // Tab brought the focus there
    clic,                // pressed, the pointer still on it
    clicSalirYVolver,    // pressed, the pointer went away and passed over it again
};

// Each way of aiming, and whether the wheel then goes to the control.
const struct {
    const char* nombre;
    Apunte apunte;
    bool tomaLaRueda;
} kApuntes[] = {
    {"sin apuntar", Apunte::ninguno, false},
    {"foco por teclado", Apunte::teclado, true},
    {"clic y quedarse", Apunte::clic, true},
    {"clic, salir y volver", Apunte::clicSalirYVolver, false},
};

struct Medida {
    double antes = 0, despues = 0;  // the control's value
    int desplazamiento = 0, desplazamientoDespues = 0;  // of the pane around it, if any
    bool muestraFoco = true;        // after Tab
};

// The control `nombre` of the window, reached as `apunte` says, then two notches of the wheel
// over it; `barra` scrolls the pane around it, if any. `preparar` places it (the pane scrolled to
// it) and gives the wheel's turn. Done again
// while another suite on the display moved the pointer or took the window meanwhile.
Medida medirRueda(QWidget& ventana, const char* nombre, Apunte apunte, PunteroAjeno& vigia, const QScrollBar* barra,
                  const std::function<int(QWidget& control)>& preparar)
{
    Medida r;
    const auto posicion = [barra] { return barra ? barra->value() : 0; };
    const QDeadlineTimer guarda(testsupport::kLimiteCuelgue);
    for (;;) {
        EXPECT_TRUE(testsupport::activarVentana(ventana));
        apartarPunteroReal(ventana);
        const int ajenos = vigia.eventos;
        apartar(ventana);
        if (QWidget* foco = QApplication::focusWidget())
            foco->clearFocus();
        QWidget* control = visible(ventana, nombre);
        EXPECT_NE(control, nullptr);
        if (!control)
            return r;
        // A wheel that passes over the control must not hand it focus; a click does.
        EXPECT_NE(control->focusPolicy(), Qt::WheelFocus);
        EXPECT_TRUE(control->focusPolicy() & Qt::ClickFocus);
        const int delta = preparar(*control);
        const QPoint centro = enVentana(*control, control->rect().center());

        const QImage sinFoco = control->grab().toImage();
        switch (apunte) {
        case Apunte::ninguno:
            break;
        case Apunte::teclado:
            control->setFocus(Qt::TabFocusReason);
            testsupport::entregarEventos();
            // What takes the wheel shows that it has the focus.
            r.muestraFoco = control->grab().toImage() != sinFoco;
            break;
        case Apunte::clic:
            pulsar(*control);
            break;
        case Apunte::clicSalirYVolver:
            pulsar(*control);
            apartar(ventana);
            moverA(ventana, centro);
            break;
        }
        control = visible(ventana, nombre);
        EXPECT_NE(control, nullptr);
        if (!control)
            return r;
        EXPECT_TRUE(bajoElPuntero(ventana, centro, *control));

        // Two notches: a control rebuilt by the first one's change is still the one aimed at
        // (unless the change moved it from under the pointer).
        r.antes = valorDe(control);
        r.desplazamiento = posicion();
        ruedaEn(ventana, centro, delta);
        if (QWidget* otra = visible(ventana, nombre); otra && bajoElPuntero(ventana, centro, *otra))
            ruedaEn(ventana, centro, delta);
        control = visible(ventana, nombre);
        EXPECT_NE(control, nullptr);
        if (!control)
            return r;
        r.despues = valorDe(control);
        r.desplazamientoDespues = posicion();
        if (vigia.eventos == ajenos && QApplication::activeWindow() == &ventana)
            return r;
        if (guarda.hasExpired()) {
            ADD_FAILURE() << "the pointer or the keyboard never stayed with the test";
            return r;
        }
    }
}

PaqueteAWP paqueteAWP(const QString& codigo, NivelAWP nivel, std::optional<QString> padre = std::nullopt)
{
    PaqueteAWP p;
    p.codigo = codigo;
    p.nivel = nivel;
    p.parentCodigo = std::move(padre);
    p.fechaInicio = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
    p.fechaFin = QDateTime(QDate(2025, 6, 11), QTime(12, 0), Qt::UTC);
    return p;
}

}  // namespace

TEST(RuedaSoloConFoco, TheWheelGoesToAControlOnlyWhenTheUserAimedAtIt)
{
    QUELVAApp app;
    ContentView& v = *app.contentView();
    // The section's controls, with values that can move either way.
    v.secciones.seccionActiva = true;
    v.secciones.seccionModoProfundidad = 1;
    v.secciones.seccionProfundidad = 5;
    v.refrescar();
    auto* barraLateral = v.sidebar()->findChild<QScrollArea*>();

    // The package editor (a modal sheet), over an IWP whose parent is one of two CWPs.
    TimeLinerConfig config;
    config.paquetes = {paqueteAWP("A", NivelAWP::cwa), paqueteAWP("P1", NivelAWP::cwp, "A"),
                       paqueteAWP("P2", NivelAWP::cwp, "A")};
    TimeLinerStore store(config, nullptr);
    // Dates inside the parent's, free to move by a few days.
    PaqueteAWP trabajo = paqueteAWP("I", NivelAWP::iwp, "P1");
    trabajo.fechaInicio = QDateTime(QDate(2025, 6, 5), QTime(12, 0), Qt::UTC);
    trabajo.fechaFin = QDateTime(QDate(2025, 6, 8), QTime(12, 0), Qt::UTC);
    trabajo.progreso = 0.5;
    EditorPaqueteView editor(trabajo, store, {});
    auto* formulario = editor.findChild<QScrollArea*>("formulario");

    HojaDePrueba prueba;
    PunteroAjeno vigia;

    const struct {
        const char* nombre;
        QWidget* ventana;
        QScrollArea* desplazable;
        std::vector<const char*> controles;
    } paneles[] = {
        {"barra lateral", app.ventanaPrincipal(), barraLateral, {"sliderPosicion", "profundidad", "modoProfundidad"}},
        {"editor de paquetes", &editor, formulario, {"deslizadorAvance", "inicio", "padre"}},
        {"hoja", &prueba.hoja, prueba.panel, {"slider", "spin", "combo"}},
    };
    for (const auto& p : paneles) {
        ASSERT_NE(p.desplazable, nullptr) << p.nombre;
        p.ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(p.ventana, testsupport::kLimiteCuelgue));
        ACTIVAR_VENTANA_O_SALTAR(*p.ventana);
        for (const char* nombre : p.controles)
            for (const auto& a : kApuntes) {
                SCOPED_TRACE(std::string(p.nombre) + " / " + nombre + " / " + a.nombre);
                QScrollBar* barra = p.desplazable->verticalScrollBar();
                ASSERT_GT(barra->maximum(), 0);
                const Medida r = medirRueda(*p.ventana, nombre, a.apunte, vigia, barra, [&](QWidget& control) {
                    // The pane is shorter than its content: the control in the middle, room to scroll.
                    barra->setValue(control.mapTo(p.desplazable->widget(), QPoint(0, 0)).y()
                                    - p.desplazable->viewport()->height() / 2);
                    EXPECT_TRUE(enVista(p.desplazable, &control));
                    // Where the pane can go, or where the control's value can.
                    return a.tomaLaRueda ? haciaDondeCambia(control)
                                         : (barra->value() < barra->maximum() ? -120 : 120);
                });
                if (HasFatalFailure())
                    return;
                EXPECT_TRUE(r.muestraFoco);
                if (a.tomaLaRueda) {
                    EXPECT_NE(r.despues, r.antes);
                    // The pane stays (held to its end when the change makes the content shorter).
                    EXPECT_EQ(r.desplazamientoDespues, std::min(r.desplazamiento, barra->maximum()));
                } else {
                    EXPECT_EQ(r.despues, r.antes);
                    EXPECT_NE(r.desplazamientoDespues, r.desplazamiento);
                }
            }
        p.ventana->hide();
    }
}

TEST(RuedaSoloConFoco, AWheelPassOverTheSectionSliderAfterDraggingItScrollsTheSidebar)
{
    QUELVAApp app;
    ContentView& v = *app.contentView();
    v.secciones.seccionActiva = true;
    v.refrescar();
    QMainWindow& ventana = *app.ventanaPrincipal();
    // Short, so the sidebar scrolls well past the section card.
    ventana.resize(ventana.minimumSize());
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana, testsupport::kLimiteCuelgue));
    ACTIVAR_VENTANA_O_SALTAR(ventana);
    auto* panel = v.sidebar()->findChild<QScrollArea*>();
    ASSERT_NE(panel, nullptr);
    QScrollBar* barra = panel->verticalScrollBar();
    const int paso = barra->singleStep() * QApplication::wheelScrollLines();
    ASSERT_GT(paso, 0);

    auto* slider = visible<QSlider>(ventana, "sliderPosicion");
    ASSERT_NE(slider, nullptr);
    // The slider in the upper part of the pane, with three notches of room above.
    barra->setValue(slider->mapTo(panel->widget(), QPoint(0, 0)).y() - paso / 2);
    testsupport::entregarEventos();
    ASSERT_GE(barra->value(), 3 * paso) << "the sidebar is too short to scroll past the slider";

    // The handle dragged to the right and let go.
    const int medio = slider->height() / 2;
    QWindow* w = ventana.windowHandle();
    const QPoint desde = enVentana(*slider, QPoint(slider->width() / 2, medio));
    moverA(ventana, desde);
    QTest::mousePress(w, Qt::LeftButton, {}, desde);
    QTest::mouseMove(w, desde + QPoint(slider->width() / 8, 0));
    QTest::mouseMove(w, desde + QPoint(slider->width() / 4, 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, desde + QPoint(slider->width() / 4, 0));
    testsupport::entregarEventos();
    const int arrastrado = slider->value();
    const double posicion = v.secciones.seccionPosicion;
    // The window's focus, held even while another suite on the display has the window activated.
    ASSERT_EQ(ventana.focusWidget(), slider);

    // The pointer one notch below the slider, the wheel turned up to go back up the sidebar:
    // the slider comes under the pointer and the pane goes on scrolling.
    const QPoint abajo = enVentana(*slider, QPoint(slider->width() / 2, medio + paso));
    moverA(ventana, abajo);
    bool pasoBajoElPuntero = false;
    for (int notch = 0; notch < 3; ++notch) {
        SCOPED_TRACE(notch);
        pasoBajoElPuntero = pasoBajoElPuntero || bajoElPuntero(ventana, abajo, *slider);
        const int antes = barra->value();
        ruedaEn(ventana, abajo, 120);
        EXPECT_LT(barra->value(), antes);
        EXPECT_EQ(slider->value(), arrastrado);
        EXPECT_EQ(v.secciones.seccionPosicion, posicion);
    }
    EXPECT_TRUE(pasoBajoElPuntero);
}

TEST(RuedaSoloConFoco, InEveryDialogAndToolWindowAControlTakesTheWheelOnlyWhenAimedAt)
{
    QUELVAApp app;
    ContentView& v = *app.contentView();
    // Something to take off and to cut.
    testsupport::agregarCaja(v, "Muro", {0, 0, 0}, {2, 0.2, 3});
    v.refrescar();
    QMainWindow& principal = *app.ventanaPrincipal();
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal, testsupport::kLimiteCuelgue));
    ACTIVAR_VENTANA_O_SALTAR(principal);
    PunteroAjeno vigia;

    const auto herramienta = [&v](const char* nombre) -> QWidget* {
        for (const auto& h : testsupport::ventanasHerramientas())
            if (std::string(h.nombre) == nombre)
                return h.abrir(v);
        return nullptr;
    };
    const auto hoja = [&v]<typename T>(T*) -> QWidget* {
        T* abierta = nullptr;
        testsupport::esperarQue([&] { return (abierta = v.findChild<T*>()) && abierta->isVisible(); });
        return abierta;
    };
    const struct {
        const char* nombre;
        std::function<QWidget*()> abrir;
        std::vector<const char*> controles;
    } ventanas[] = {
        {"Nueva detección",
         [&] {
             v.controladorInterferencias().prepararAnalisis();
             return hoja(static_cast<HojaConfigAnalisis*>(nullptr));
         },
         {"tolerancia"}},
        {"Transformación del modelo",
         [&] {
             ModeloVinculado modelo;
             modelo.nombre = QStringLiteral("modelo.ifc");
             v.editarTransformacionModelo(QStringLiteral("ARQ"), modelo);
             return hoja(static_cast<EditorTransformacionDialog*>(nullptr));
         },
         {"giroZ"}},
        {"comentario nuevo, sobre la vista 3D",
         [&]() -> QWidget* {
             v.controladorComentarios().iniciarComentario();
             return &principal;
         },
         {"grosor"}},
        {"timeline", [&] { return herramienta("timeline"); }, {"fechaScrubber", "moneda"}},
        {"cuantificación", [&] { return herramienta("cuantificación"); }, {"filtroEspecialidad"}},
    };
    for (const auto& w : ventanas) {
        QWidget* ventana = w.abrir();
        ASSERT_NE(ventana, nullptr) << w.nombre;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana, testsupport::kLimiteCuelgue)) << w.nombre;
        for (const char* nombre : w.controles)
            for (const auto& a : kApuntes) {
                SCOPED_TRACE(std::string(w.nombre) + " / " + nombre + " / " + a.nombre);
                // Turned where the value can go: a wheel the control ignores leaves it as it was.
                const Medida r = medirRueda(*ventana, nombre, a.apunte, vigia, nullptr, haciaDondeCambia);
                if (HasFatalFailure())
                    return;
                EXPECT_TRUE(r.muestraFoco);
                if (a.tomaLaRueda)
                    EXPECT_NE(r.despues, r.antes);
                else
                    EXPECT_EQ(r.despues, r.antes);
            }
        if (ventana != &principal)
            ventana->close();
        testsupport::entregarEventos();
    }
}
