/*
 * Builds the camera-cut popup from top to bottom: a header with an icon, a title and the switch; a
 * wrapped explanation; the distance row with its value label and slider; and a hint row. It shows
 * state only through actualizar, which pushes a EstadoCorteCamara into the widgets with their
 * signals blocked. User changes leave as modoCambiado and distanciaCambiada, and every hide leaves
 * as cerrado. mostrarJuntoA sizes the panel, places it beside an anchor widget within the screen's
 * available area and shows it.
 */
#include "viewport/PopoverCorteCamara.h"

#include "platform/ControlLabel.h"
#include "platform/SystemColors.h"
#include "viewport/EstiloViewport.h"
#include "platform/Symbols.h"
#include "viewport/Interruptor.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace quelva {

namespace {

// The slider's range starts at 1, so the cut distance runs from 0.05 m to 5.0 m and never reaches
// zero.
constexpr int kPasosDeslizador = 100;  // 0.05 m each

// The colour goes into the label's own palette as WindowText, so it affects only that label.
QLabel* etiqueta(const QString& texto, const QFont& fuente, const QColor& color, QWidget* padre)
{
    auto* l = new QLabel(texto, padre);
    l->setFont(fuente);
    QPalette paleta = l->palette();
    paleta.setColor(QPalette::WindowText, color);
    l->setPalette(paleta);
    return l;
}

// An image-only label whose pixmap comes from the platform's symbol set at the given point size
// and colour.
QLabel* icono(const QString& simbolo, int puntos, const QColor& color, QWidget* padre)
{
    auto* l = new QLabel(padre);
    l->setPixmap(platform::symbolPixmap(simbolo, puntos, color));
    return l;
}

}  // namespace

PopoverCorteCamara::PopoverCorteCamara(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // A click on the toolbar button closes the popup and must not reopen it at once.
    setAttribute(Qt::WA_NoMouseReplay);
    // A fixed width lets the word-wrapped explanation settle its height, and adjustSize then works
    // out the panel's height.
    setFixedWidth(300);

    const QColor primario = platform::systemColor(platform::SystemColor::primaryLabel);
    const QColor secundario = platform::systemColor(platform::SystemColor::secondaryLabel);
    const QColor terciario = platform::systemColor(platform::SystemColor::tertiaryLabel);

    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(14);

    auto* cabecera = new QHBoxLayout;
    cabecera->addWidget(icono(QStringLiteral("scissors.fill"), 15, primario, this));
    cabecera->addWidget(etiqueta(QStringLiteral("Corte de cámara"), fuenteSistema(11, true), primario, this));
    cabecera->addStretch(1);
    interruptor_ = new Interruptor(QStringLiteral("Corte de cámara"), this);
    cabecera->addWidget(interruptor_);
    columna->addLayout(cabecera);

    auto* explicacion = etiqueta(QStringLiteral("Recorta la geometría frente a la cámara según la distancia "
                                                "indicada. Útil para navegar en interiores sin modificar la "
                                                "sección permanente de la escena."),
                                 fuenteSistema(8.5), secundario, this);
    explicacion->setWordWrap(true);
    columna->addWidget(explicacion);

    auto* bloque = new QVBoxLayout;
    bloque->setSpacing(6);
    auto* filaTitulo = new QHBoxLayout;
    auto* titulo = etiqueta(QStringLiteral("Distancia de corte"), fuenteSistema(8.5, true), primario, this);
    filaTitulo->addWidget(titulo);
    filaTitulo->addStretch(1);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(9);
    // Empty until actualizar copies in the slider's formatted text.
    valor_ = etiqueta(QString(), mono, palette().color(QPalette::Highlight), this);
    valor_->setObjectName(QStringLiteral("valorDistancia"));
    filaTitulo->addWidget(valor_);
    bloque->addLayout(filaTitulo);

    auto* filaDeslizador = new QHBoxLayout;
    filaDeslizador->setSpacing(8);
    filaDeslizador->addWidget(etiqueta(QStringLiteral("0.05"), fuenteSistema(7), terciario, this));
    deslizador_ = new platform::ScaledSlider({0, 20, 2, QStringLiteral(" m")}, this);
    deslizador_->setObjectName(QStringLiteral("distanciaCorte"));
    deslizador_->setRange(1, kPasosDeslizador);
    deslizador_->setSingleStep(1);
    deslizador_->setPageStep(2);
    platform::labelControl(*titulo, *deslizador_);
    filaDeslizador->addWidget(deslizador_, 1);
    filaDeslizador->addWidget(etiqueta(QStringLiteral("5.0 m"), fuenteSistema(7), terciario, this));
    bloque->addLayout(filaDeslizador);
    columna->addLayout(bloque);

    // The hint row is visible only while the camera cut is on, as actualizar sets it.
    aviso_ = new QWidget(this);
    auto* filaAviso = new QHBoxLayout(aviso_);
    filaAviso->setContentsMargins(0, 0, 0, 0);
    filaAviso->setSpacing(4);
    filaAviso->addWidget(icono(QStringLiteral("info.circle"), 11, terciario, aviso_));
    filaAviso->addWidget(etiqueta(QStringLiteral("Acércate a una pared para ver el efecto del corte."),
                                  fuenteSistema(7), terciario, aviso_),
                         1);
    columna->addWidget(aviso_);

    // Both signals fire only on changes that reach the widgets outside actualizar, because
    // actualizar blocks them.
    connect(interruptor_, &Interruptor::toggled, this, [this](bool activo) { emit modoCambiado(activo); });
    connect(deslizador_, &QSlider::valueChanged, this, [this] { emit distanciaCambiada(deslizador_->scaledValue()); });
}

// Blocking both widgets keeps setChecked and setScaledValue from echoing the given state back as
// user changes. The value label copies the slider's text after the value is set; it changes only
// when actualizar runs again. Showing or hiding the hint changes the height, hence adjustSize.
void PopoverCorteCamara::actualizar(const EstadoCorteCamara& estado)
{
    const QSignalBlocker bloqueoInterruptor(interruptor_);
    const QSignalBlocker bloqueoDeslizador(deslizador_);
    interruptor_->setChecked(estado.modoCorteCamara);
    deslizador_->setScaledValue(estado.distanciaCorte);
    valor_->setText(deslizador_->text());
    aviso_->setVisible(estado.modoCorteCamara);
    adjustSize();
}

// Sizes first so width and height are final. Example: an anchor whose left edge is at global x
// 1000 and whose middle is at y 220, with a 300×200 panel, gives a destination of (694, 120).
// std::max keeps the upper bound of each clamp at or above the lower one when the panel is larger
// than the available area.
void PopoverCorteCamara::mostrarJuntoA(const QWidget& ancla)
{
    adjustSize();
    const QPoint esquina = ancla.mapToGlobal(QPoint(0, ancla.height() / 2));
    QPoint destino(esquina.x() - width() - 6, esquina.y() - height() / 2);
    if (const QScreen* pantalla = ancla.screen()) {
        const QRect zona = pantalla->availableGeometry();
        destino.setX(std::clamp(destino.x(), zona.left(), std::max(zona.left(), zona.right() - width())));
        destino.setY(std::clamp(destino.y(), zona.top(), std::max(zona.top(), zona.bottom() - height())));
    }
    move(destino);
    show();
}

// Every hide emits cerrado, including the one the popup gets from a click outside it.
void PopoverCorteCamara::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit cerrado();
}

void PopoverCorteCamara::paintEvent(QPaintEvent*)
{
    // A window without a compositor cannot be translucent: an opaque panel with a thin edge.
    QPainter p(this);
    p.fillRect(rect(), QColor(246, 244, 250));
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace quelva
