// The sidebar card "Sección": switch, axis, position slider, depth mode, the 2D plan button
// and the saved sections.

#include "main_window/sidebar/PanelesServicios.h"

#include "main_window/ContentView.h"
#include "platform/ControlLabel.h"
#include "platform/ElidedLabel.h"
#include "platform/NumberFormat.h"
#include "platform/ScaledSlider.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "viewport/Interruptor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quelva {

namespace {

// One slider step in metres. The slider works in integer steps, and a step n stands for n × 0.1 m.
constexpr double kPaso = 0.1;

// Creates a label with a pixel font size, in a monospaced family when mono is set.
QLabel* texto(const QString& t, int tamano, QWidget* padre, bool mono = false)
{
    auto* l = new QLabel(t, padre);
    QFont f = l->font();
    if (mono)
        f.setFamily(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(tamano);
    l->setFont(f);
    return l;
}

// The switch reflects seccionActiva when the row is built. Toggling it forwards the new state to
// the view.
QWidget* filaActivar(ContentView& vista, QWidget* padre)
{
    auto* fila = new QWidget(padre);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* icono = new QLabel(fila);
    icono->setPixmap(platform::symbolIcon(QStringLiteral("scissors"), Qt::white).pixmap(14, 14));
    h->addWidget(icono);
    h->addWidget(texto(QStringLiteral("Activar corte"), 12, fila), 1);
    auto* interruptor = new Interruptor(QStringLiteral("Activar corte"), fila);
    interruptor->setObjectName(QStringLiteral("activarCorte"));
    interruptor->setChecked(vista.secciones.seccionActiva);
    QObject::connect(interruptor, &QAbstractButton::toggled, &vista, [v = &vista](bool on) {
        v->activarSeccion(on);
        // The controls just added below the switch may lie under the column's lower edge.
        if (on && v->sidebar())
            v->sidebar()->mostrarTarjeta(TarjetaSidebar::seccion);
    });
    h->addWidget(interruptor);
    return fila;
}

QWidget* selectorEje(ContentView& vista, QWidget* padre)
{
    auto* fila = new QWidget(padre);
    fila->setObjectName(QStringLiteral("selectorEje"));
    fila->setToolTip(QStringLiteral("Eje"));
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The group's ids are the axis indices 0, 1 and 2, the same values as seccionEje. The button
    // matching the current axis starts checked.
    auto* grupo = new QButtonGroup(fila);
    const char* letras[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(letras[i]), fila);
        b->setObjectName(QStringLiteral("eje") + QString::fromLatin1(letras[i]));
        b->setCheckable(true);
        b->setChecked(vista.secciones.seccionEje == i);
        b->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,20); color: white; border: none;"
                                        " padding: 3px; font-size: 12px; }"
                                        "QPushButton:checked { background: rgba(255,255,255,70); }"));
        grupo->addButton(b, i);
        h->addWidget(b, 1);
    }
    QObject::connect(grupo, &QButtonGroup::idClicked, &vista, [v = &vista](int id) {
        // Clicking the axis already selected does nothing, so the range and plane are not
        // recomputed for no change.
        if (id != v->secciones.seccionEje)
            v->cambiarEjeSeccion(id);
    });
    return fila;
}

QWidget* filaPosicion(ContentView& vista, QWidget* padre)
{
    const auto& s = vista.secciones;
    auto* caja = new QWidget(padre);
    auto* col = new QVBoxLayout(caja);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* cabecera = new QHBoxLayout;
    auto* titulo = texto(QStringLiteral("Posición"), 12, caja);
    titulo->setStyleSheet(QStringLiteral("color: rgba(235,235,245,180);"));
    cabecera->addWidget(titulo);
    cabecera->addStretch(1);
    // The value label shows the position with two decimals. The slider lambda updates it directly,
    // not through a rebuild.
    auto* valor = texto(platform::qformat("%.2f m", s.seccionPosicion), 15, caja, true);
    valor->setObjectName(QStringLiteral("valorPosicion"));
    cabecera->addWidget(valor);
    col->addLayout(cabecera);

    // The slider's steps are the multiples of 0.1 m inside the range, so that its thumb stands
    // where the value shown is (0.00 m when switched on), and a step lands on round levels
    // rather than on the range's minimum plus tenths.
    const double minimo = s.seccionRangoMin, maximo = s.seccionRangoMax;
    // Worked through for a range of -0.5..12.5: primero is ceil(-5) = -5 and ultimo is floor(125)
    // = 125, so the steps span -0.5 to 12.5 m. The 1e-9 lets a quotient that should be whole but
    // lands a hair off still round to that whole number. std::max keeps the range from inverting:
    // for 0.05..0.08, ceil gives 1 and floor gives 0, so both ends become 1.
    const int primero = int(std::ceil(minimo / kPaso - 1e-9));
    const int ultimo = std::max(primero, int(std::floor(maximo / kPaso + 1e-9)));
    // A screen reader hears the level in metres, not the step.
    auto* slider = new platform::ScaledSlider({0, 1 / kPaso, 2, QStringLiteral(" m")}, caja);
    slider->setObjectName(QStringLiteral("sliderPosicion"));
    titulo->setBuddy(slider);
    slider->setAccessibleName(QStringLiteral("Posición del corte"));
    slider->setRange(primero, ultimo);
    slider->setScaledValue(s.seccionPosicion);
    // The range is copied into the lambda as it was when the row was built. A step is turned back
    // into metres and clamped into that range: for example, step 126 for a maximum of 12.5 gives
    // 12.5.
    QObject::connect(slider, &QSlider::valueChanged, &vista, [v = &vista, valor, minimo, maximo](int paso) {
        const double posicion = std::clamp(paso * kPaso, minimo, maximo);
        valor->setText(platform::qformat("%.2f m", posicion));
        v->moverSeccion(posicion);
    });
    col->addWidget(slider);

    auto* extremos = new QHBoxLayout;
    // The range ends are shown with one decimal under the slider.
    extremos->addWidget(texto(platform::qformat("%.1f", minimo), 12, caja));
    extremos->addStretch(1);
    extremos->addWidget(texto(platform::qformat("%.1f", maximo), 12, caja));
    col->addLayout(extremos);
    return caja;
}

QWidget* selectorModo(ContentView& vista, QWidget* padre)
{
    auto* combo = new QComboBox(padre);
    combo->setObjectName(QStringLiteral("modoProfundidad"));
    platform::nameUnlabelledControl(*combo, QStringLiteral("Modo de profundidad"));
    // The item index equals the depth mode 0..2. activated fires only on the user's choice, so
    // setting the initial index below sends nothing back.
    combo->addItems({QStringLiteral("Corte exacto"), QStringLiteral("Con profundidad"), QStringLiteral("Ilimitada")});
    combo->setCurrentIndex(std::clamp(vista.secciones.seccionModoProfundidad, 0, 2));
    combo->setToolTip(QStringLiteral(
        "Corte exacto: solo la línea de intersección.\nCon profundidad: muestra también el contorno de elementos "
        "detrás del plano.\nIlimitada: proyecta todo lo que hay al otro lado."));
    QObject::connect(combo, &QComboBox::activated, &vista, [v = &vista](int i) { v->cambiarModoProfundidad(i); });
    return combo;
}

// This row is only added in mode 1. The spin box holds whole metres from 1 to 50.
QWidget* filaProfundidad(ContentView& vista, QWidget* padre)
{
    auto* fila = new QWidget(padre);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    auto* titulo = texto(QStringLiteral("Profundidad"), 12, fila);
    titulo->setStyleSheet(QStringLiteral("color: rgba(235,235,245,180);"));
    h->addWidget(titulo);
    h->addStretch(1);
    auto* stepper = new QSpinBox(fila);
    stepper->setObjectName(QStringLiteral("profundidad"));
    platform::labelControl(*titulo, *stepper);
    stepper->setRange(1, 50);
    stepper->setSingleStep(1);
    // A stored depth is rounded and clamped for display: for example, 7.6 shows as 8 and 0.4 shows
    // as 1.
    stepper->setValue(int(std::clamp(std::lround(vista.secciones.seccionProfundidad), 1L, 50L)));
    stepper->setMinimumWidth(56);
    QFont f = stepper->font();
    f.setFamily(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(16);
    stepper->setFont(f);
    QObject::connect(stepper, &QSpinBox::valueChanged, &vista,
                     [v = &vista](int valor) { v->cambiarProfundidadSeccion(valor); });
    h->addWidget(stepper);
    return fila;
}

// One row per saved section: its name, a restore button and a delete button.
QWidget* filaGuardada(ContentView& vista, const SeccionGuardada& s, QWidget* padre)
{
    auto* fila = new QWidget(padre);
    fila->setObjectName(QStringLiteral("seccionGuardada"));
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* icono = new QLabel(fila);
    icono->setPixmap(platform::symbolIcon(QStringLiteral("bookmark.fill"),
                                          platform::systemColor(platform::SystemColor::yellow))
                         .pixmap(12, 12));
    h->addWidget(icono);
    // A long name ends in "…" before the buttons, whole in the tooltip.
    auto* nombre = new platform::ElidedLabel(s.nombre, fila);
    nombre->setObjectName(QStringLiteral("nombreSeccionGuardada"));
    QFont f = nombre->font();
    f.setPixelSize(13);
    nombre->setFont(f);
    h->addWidget(nombre, 1);
    // The helper captures fila and h by reference. It is only called while this function runs.
    const auto boton = [&](const QString& simbolo, const QString& ayuda, const QString& objeto) {
        auto* b = new QToolButton(fila);
        b->setObjectName(objeto);
        b->setIcon(platform::symbolIcon(simbolo, Qt::white));
        b->setToolTip(ayuda);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        h->addWidget(b);
        return b;
    };
    auto* restaurar = boton(QStringLiteral("arrow.uturn.left.circle"), QStringLiteral("Restaurar y abrir plano 2D"),
                            QStringLiteral("restaurarSeccion"));
    auto* eliminar =
        boton(QStringLiteral("trash"), QStringLiteral("Eliminar sección guardada"), QStringLiteral("eliminarSeccion"));
    // The id is copied so the button lambdas do not hold a reference to the list entry.
    const QUuid id = s.id;
    QObject::connect(restaurar, &QToolButton::clicked, &vista, [v = &vista, id] { v->restaurarSeccionGuardada(id); });
    QObject::connect(eliminar, &QToolButton::clicked, &vista, [v = &vista, id] { v->pedirEliminarSeccion(id); });
    return fila;
}

}  // namespace

// The panel is built from the section state at the moment of the call. The axis, position, mode
// and plan controls exist only while the cut is on. The depth row appears only in mode 1, and the
// saved list appears only when the cut is on and the list is non-empty.
QWidget* panelSecciones(ContentView& vista, QWidget* padre)
{
    const auto& s = vista.secciones;
    auto* panel = new QWidget(padre);
    panel->setObjectName(QStringLiteral("panelSecciones"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(filaActivar(vista, panel));
    if (s.seccionActiva) {
        col->addWidget(selectorEje(vista, panel));
        col->addWidget(filaPosicion(vista, panel));
        col->addWidget(selectorModo(vista, panel));
        if (s.seccionModoProfundidad == 1)
            col->addWidget(filaProfundidad(vista, panel));
        auto* plano = new QPushButton(platform::symbolIcon(QStringLiteral("doc.viewfinder"), Qt::white),
                                      QStringLiteral("Plano 2D"), panel);
        plano->setObjectName(QStringLiteral("botonPlano2D"));
        plano->setCursor(Qt::PointingHandCursor);
        plano->setStyleSheet(QStringLiteral("QPushButton { background: #0a84ff; color: white; border: none;"
                                            " border-radius: 5px; padding: 5px 10px; font-size: 12px; }"
                                            "QPushButton:hover { background: #3399ff; }"));
        QObject::connect(plano, &QPushButton::clicked, &vista, [v = &vista] { v->generarPlano2D(); });
        col->addWidget(plano);
    }
    if (s.seccionActiva && !s.seccionesGuardadas.empty()) {
        auto* lista = new QWidget(panel);
        lista->setObjectName(QStringLiteral("listaSeccionesGuardadas"));
        auto* l = new QVBoxLayout(lista);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        for (const SeccionGuardada& g : s.seccionesGuardadas)
            l->addWidget(filaGuardada(vista, g, lista));
        col->addWidget(lista);
    }
    return panel;
}

}  // namespace quelva
