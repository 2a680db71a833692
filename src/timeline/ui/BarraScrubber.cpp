/*
 * Builds the bar under the Gantt: the project's start and end dates, a painted track, step and
 * play buttons, a four-step speed picker and a day field, all tied to one ControladorTimeLiner.
 * Input flows one way: a press or drag on the track, a button, a speed segment or a date edit each
 * calls a controller method. refrescar then brings the labels, buttons, picker and field back in
 * line with the controller's config and estado, writing each widget only when it differs. It also
 * blocks the date field's signals, so restoring the date does not feed a change back into the
 * controller. The track also answers assistive tools as a slider, through a factory that reads and
 * sets the scrubber in hundredths.
 */
#include "timeline/ui/BarraScrubber.h"

#include "timeline/ControladorTimeLiner.h"
#include "timeline/ui/EstiloTimeLiner.h"

#include "platform/Accessibility.h"
#include "platform/Symbols.h"
#include "platform/UserDate.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace quelva {

namespace {

// One speed segment: its label and the days of schedule per second handed to setVelocidad.
struct Velocidad {
    const char* etiqueta;
    double diasPorSegundo;
};
// Each speed doubles the one before, so 1× is 15 days a second and 8× is 120. A speed's index here
// is its button id in the group and its slot in velocidades_, so the three must stay in the same
// order.
constexpr std::array<Velocidad, 4> velocidades = {{{"1×", 15}, {"2×", 30}, {"4×", 60}, {"8×", 120}}};

// A 20 px vertical rule between groups of the bar, owned by padre.
QFrame* divisor(QWidget* padre)
{
    auto* d = new QFrame(padre);
    d->setFrameShape(QFrame::VLine);
    d->setFixedHeight(20);
    d->setStyleSheet(QStringLiteral("color: rgba(255,255,255,40);"));
    return d;
}

// A button that shows only a symbol: `accion` is what a screen reader and the pointer say it does.
QToolButton* botonIcono(const QString& simbolo, int puntos, const QColor& color, const char* nombre,
                        const QString& accion, QWidget* padre)
{
    auto* b = new QToolButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAccessibleName(accion);
    b->setToolTip(accion);
    b->setAutoRaise(true);
    b->setIcon(platform::symbolIcon(simbolo, color));
    // The icon box is four points larger than the symbol size, so 12 gives a 16 × 16 icon.
    b->setIconSize(QSize(puntos + 4, puntos + 4));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Every date the bar shows uses the user's medium date style.
QString textoFecha(const QDateTime& fecha)
{
    return platform::formatUserDate(fecha, platform::DateStyle::medium);
}

// Slider view of the track: the value is the controller's fraction times 100. Setting a value goes
// through arrastrarScrubber with a width of 100, so a value of 40 acts like a press 40 units into
// a 100-unit track.
class PistaAccesible : public platform::AccessibleSlider {
public:
    explicit PistaAccesible(PistaScrubber* pista) : AccessibleSlider(pista) {}

    QString valueText() const override { return textoFecha(c().estado().fechaScrubber); }
    QVariant currentValue() const override { return c().fraccionScrubber() * 100; }
    void setCurrentValue(const QVariant& valor) override { c().arrastrarScrubber(valor.toDouble(), 100); }
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    // The interface keeps no reference of its own; it reaches the controller through the
    // PistaScrubber it was made for.
    ControladorTimeLiner& c() const { return static_cast<PistaScrubber*>(widget())->controlador(); }
};

// Builds the slider interface only for PistaScrubber objects and returns null for any other
// object.
QAccessibleInterface* fabricaPista(const QString&, QObject* objeto)
{
    auto* pista = qobject_cast<PistaScrubber*>(objeto);
    return pista ? new PistaAccesible(pista) : nullptr;
}

}  // namespace

PistaScrubber::PistaScrubber(ControladorTimeLiner& controlador, QWidget* parent) : QWidget(parent), c_(controlador)
{
    // Registers the factory above, so assistive tools see this widget as the slider.
    platform::installAccessibleFactory<fabricaPista>();
    setObjectName(QStringLiteral("pistaScrubber"));
    setFixedHeight(16);
    setMinimumWidth(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Avance de la simulación"));
}

// Paints a 4 px rail across the full width, fills it up to the fraction in 70 % yellow, and
// centres a 12 px thumb on the fill's end. With a width of 200 and a fraction of 0.25, the fill
// ends at 50 and the thumb spans 44 to 56.
void PistaScrubber::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double f = c_.fraccionScrubber();
    const double y = height() / 2.0 - 2;
    QPainterPath rail;
    rail.addRoundedRect(QRectF(0, y, w, 4), 2, 2);
    p.fillPath(rail, QColor(255, 255, 255, 20));
    QColor amarillo = estilo::sistema(platform::SystemColor::yellow);
    QColor progreso = amarillo;
    progreso.setAlphaF(0.7f);
    QPainterPath avance;
    avance.addRoundedRect(QRectF(0, y, w * f, 4), 2, 2);
    p.fillPath(avance, progreso);
    p.setPen(Qt::NoPen);
    p.setBrush(amarillo);
    p.drawEllipse(QRectF(w * f - 6, height() / 2.0 - 6, 12, 12));
}

void PistaScrubber::mousePressEvent(QMouseEvent* event)
{
    // A left press jumps the scrubber to the pointer; the controller converts x against the
    // current width.
    if (event->button() == Qt::LeftButton)
        c_.arrastrarScrubber(event->position().x(), width());
}

void PistaScrubber::mouseMoveEvent(QMouseEvent* event)
{
    // During a move button() is NoButton, so the held buttons are tested instead. A move without
    // the left button held does nothing.
    if (event->buttons() & Qt::LeftButton)
        c_.arrastrarScrubber(event->position().x(), width());
}

BarraScrubber::BarraScrubber(ControladorTimeLiner& controlador, QWidget* parent) : QWidget(parent), c_(controlador)
{
    setObjectName(QStringLiteral("barraScrubber"));
    // Left to right: start date, the track (stretch 1 takes all spare width), end date, divider,
    // controls, divider, date field.
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 8, 12, 8);
    fila->setSpacing(10);
    // Secondary text colour as a style sheet fragment, shared by both date labels.
    const QString secundario = QStringLiteral("color: %1;").arg(estilo::secundario().name(QColor::HexArgb));
    inicio_ = new QLabel(this);
    inicio_->setObjectName(QStringLiteral("fechaInicio"));
    inicio_->setFont(estilo::fuente(9));
    inicio_->setStyleSheet(secundario);
    fin_ = new QLabel(this);
    fin_->setObjectName(QStringLiteral("fechaFin"));
    fin_->setFont(estilo::fuente(9));
    fin_->setStyleSheet(secundario);
    pista_ = new PistaScrubber(controlador, this);
    fila->addWidget(inicio_);
    fila->addWidget(pista_, 1);
    fila->addWidget(fin_);
    fila->addWidget(divisor(this));

    auto* controles = new QHBoxLayout;
    controles->setSpacing(8);
    auto* atras = botonIcono(QStringLiteral("backward.frame"), 12, estilo::texto(), "retroceder",
                             QStringLiteral("Retroceder"), this);
    connect(atras, &QToolButton::clicked, this, [this] { c_.retrocederScrubber(); });
    reproducir_ = botonIcono(QStringLiteral("play.fill"), 14, estilo::sistema(platform::SystemColor::green),
                             "reproducir", QStringLiteral("Reproducir"), this);
    connect(reproducir_, &QToolButton::clicked, this, [this] { c_.alternarReproduccion(); });
    auto* adelante = botonIcono(QStringLiteral("forward.frame"), 12, estilo::texto(), "avanzar",
                                QStringLiteral("Avanzar"), this);
    connect(adelante, &QToolButton::clicked, this, [this] { c_.avanzarScrubber(); });
    controles->addWidget(atras);
    controles->addWidget(reproducir_);
    controles->addWidget(adelante);

    auto* segmentos = new QWidget(this);
    segmentos->setObjectName(QStringLiteral("velocidad"));
    segmentos->setFixedWidth(120);
    auto* s = new QHBoxLayout(segmentos);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(0);
    auto* grupo = new QButtonGroup(segmentos);
    // One checkable segment per speed. QButtonGroup is exclusive by default, so checking one
    // segment clears the one before.
    for (std::size_t i = 0; i < velocidades.size(); ++i) {
        auto* b = new QToolButton(segmentos);
        b->setText(QString::fromUtf8(velocidades[i].etiqueta));
        // The picker has no visible title: the name says what the multiple is of.
        b->setAccessibleName(QStringLiteral("Velocidad ") + b->text());
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid rgba(255,255,255,40); padding: 2px; }"
                                        "QToolButton:checked { background: rgba(255,255,255,60); }"));
        grupo->addButton(b, int(i));
        s->addWidget(b);
        velocidades_[i] = b;
    }
    // The clicked id is the index into velocidades, which gives its days per second directly.
    connect(grupo, &QButtonGroup::idClicked, this,
            [this](int id) { c_.setVelocidad(velocidades[std::size_t(id)].diasPorSegundo); });
    controles->addWidget(segmentos);
    fila->addLayout(controles);
    fila->addWidget(divisor(this));

    fecha_ = new QDateEdit(this);
    fecha_->setObjectName(QStringLiteral("fechaScrubber"));
    fecha_->setCalendarPopup(true);
    fecha_->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // The field has no visible label.
    fecha_->setAccessibleName(QStringLiteral("Fecha de la simulación"));
    fecha_->setToolTip(fecha_->accessibleName());
    connect(fecha_, &QDateEdit::dateChanged, this, [this](QDate d) {
        // The field holds the day; the scrubber keeps its time of day.
        const QDateTime actual = c_.estado().fechaScrubber.toLocalTime();
        // An invalid date, or the day the scrubber is already on, makes no call, so the scrubber's
        // time of day is not reset for nothing.
        if (d.isValid() && d != actual.date())
            c_.setFechaScrubber(QDateTime(d, actual.time()));
    });
    fila->addWidget(fecha_);

    // The widgets start out showing the controller's current values.
    refrescar();
}

// Each part is written only when it differs from what is shown. A call where only the date moved
// therefore changes just the track and the date field.
void BarraScrubber::refrescar()
{
    const TimeLinerConfig& config = c_.config();
    const QString ini = textoFecha(config.fechaInicio);
    const QString fin = textoFecha(config.fechaFin);
    if (inicio_->text() != ini)
        inicio_->setText(ini);
    if (fin_->text() != fin)
        fin_->setText(fin);
    // The track reads the fraction when it paints, so a repaint is all it needs.
    pista_->update();

    const bool reproduciendo = c_.estado().reproduciendo;
    // Icon, names and property change only when the playing state flips, or when the button has no
    // icon.
    if (reproduciendo != reproduciendo_ || reproducir_->icon().isNull()) {
        reproduciendo_ = reproduciendo;
        reproducir_->setIcon(platform::symbolIcon(
            reproduciendo ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
            estilo::sistema(reproduciendo ? platform::SystemColor::orange : platform::SystemColor::green)));
        reproducir_->setProperty("reproduciendo", reproduciendo);
        // Says what a press does now, as the symbol shows it.
        const QString accion = reproduciendo ? QStringLiteral("Pausar") : QStringLiteral("Reproducir");
        reproducir_->setAccessibleName(accion);
        reproducir_->setToolTip(accion);
    }
    // A segment is checked when its days per second compares equal (==) to the controller's speed.
    for (std::size_t i = 0; i < velocidades.size(); ++i)
        if (velocidades_[i]->isChecked() != (velocidades[i].diasPorSegundo == c_.estado().velocidad))
            velocidades_[i]->setChecked(velocidades[i].diasPorSegundo == c_.estado().velocidad);

    // Blocks dateChanged until the function returns, so setDateRange and setDate here never call
    // setFechaScrubber.
    const QSignalBlocker bloqueo(fecha_);
    const QDate desde = config.fechaInicio.toLocalTime().date();
    // The upper bound is the later of start and end. An end before the start then gives a one-day
    // range rather than a maximum below the minimum: start 10 March, end 1 March gives 10 March to
    // 10 March.
    const QDate hasta = std::max(config.fechaInicio, config.fechaFin).toLocalTime().date();
    if (fecha_->minimumDate() != desde || fecha_->maximumDate() != hasta)
        fecha_->setDateRange(desde, hasta);
    // The field follows the scrubber's day in local time.
    const QDate dia = c_.estado().fechaScrubber.toLocalTime().date();
    if (fecha_->date() != dia)
        fecha_->setDate(dia);
}

}  // namespace quelva
