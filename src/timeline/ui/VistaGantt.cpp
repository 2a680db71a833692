/*
 * Draws the chart pane that sits beside the tree: a month strip on top and, below it, a body with
 * one row per visible tree row inside a scroll area. Both painted widgets rebuild their geometry
 * from the controller's config through an EscalaGantt at their current width on every paint and
 * every accessibility query, so nothing is cached between redraws. The body reads its rows from a
 * source function the tree may set, or else copies them from the controller. refrescar sets the
 * body's height from the row count and repaints both widgets, and acoplar ties the pane's vertical
 * scrolling to the tree's scroll bar in both directions.
 */
#include "timeline/ui/VistaGantt.h"

#include "timeline/ControladorTimeLiner.h"
#include "timeline/Gantt.h"
#include "timeline/ui/EstiloTimeLiner.h"

#include "platform/UserDate.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quelva {

namespace {

QColor conOpacidad(QColor c, double opacidad)
{
    // Scales the colour's own alpha rather than replacing it: an alpha of 0.6 with opacidad 0.7
    // ends at 0.42.
    c.setAlphaF(float(c.alphaF() * opacidad));
    return c;
}

void textoAnclado(QPainter& p, double x, double yCentro, const QString& texto)
{
    const QFontMetricsF m(p.font());
    // drawText places the baseline, so moving it down by half of ascent minus descent centres the
    // glyphs on yCentro; with ascent 8 and descent 2, the baseline goes 3 px below yCentro.
    p.drawText(QPointF(x, yCentro + (m.ascent() - m.descent()) / 2), texto);
}

// Draws a horizontal line at y from x1 to x2, with a vertical tick of half-height t at each end.
void corchete(QPainter& p, double x1, double y, double t, double x2)
{
    p.drawLine(QPointF(x1, y - t), QPointF(x1, y + t));
    p.drawLine(QPointF(x1, y), QPointF(x2, y));
    p.drawLine(QPointF(x2, y - t), QPointF(x2, y + t));
}

// The months whose label the strip shows, each with the stretch up to the next month's line.
std::vector<std::pair<MesGantt, double>> mesesRotulados(const std::vector<MesGantt>& meses, double ancho)
{
    std::vector<std::pair<MesGantt, double>> rotulados;
    // A labelled month runs up to the next month's line whether or not that month has a label, and
    // the last one runs to `ancho`.
    for (std::size_t i = 0; i < meses.size(); ++i)
        if (meses[i].conEtiqueta)
            rotulados.emplace_back(meses[i], i + 1 < meses.size() ? meses[i + 1].x : ancho);
    return rotulados;
}

}  // namespace

FranjaMeses::FranjaMeses(ControladorTimeLiner& controlador, QWidget* parent) : QWidget(parent), c_(controlador)
{
    // Before anything asks for its accessible object, which is then kept.
    platform::registerPaintedItemsAccessibility();
    setObjectName(QStringLiteral("franjaMeses"));
    // These 16 px are subtracted from the top margin in the VistaGantt constructor, so the two
    // values must change together.
    setFixedHeight(16);
    setAccessibleName(QStringLiteral("Meses"));
}

std::vector<MesGantt> FranjaMeses::meses() const
{
    // Labels are measured in the same 8-pt font that paintEvent uses, so the accessible rects
    // match the drawn text.
    return mesesGantt(c_.config(), EscalaGantt(c_.config(), width()), rotulosMes(estilo::fuente(8), false, width()));
}

int FranjaMeses::itemCount() const
{
    // Only labelled months count, so the indices here and in item() refer to the same filtered
    // list, which both methods rebuild on each call.
    return int(mesesRotulados(meses(), width()).size());
}

platform::PaintedItems::Item FranjaMeses::item(int index) const
{
    const auto rotulados = mesesRotulados(meses(), width());
    Item i;
    // An out-of-range index gets a default Item.
    if (index < 0 || index >= int(rotulados.size()))
        return i;
    const auto& [mes, hasta] = rotulados[std::size_t(index)];
    i.name = mes.texto;
    // The width is clamped at zero, so a month whose next line lies to its left yields an empty
    // rect rather than a negative width.
    i.rect = QRectF(mes.x, 0, std::max(0.0, hasta - mes.x), height()).toAlignedRect();
    return i;
}

void FranjaMeses::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(estilo::fuente(8));
    for (const MesGantt& m : meses()) {
        // Every month gets its line, labelled or not, and the pen is reset on each pass because a
        // label switches it to the secondary colour.
        p.setPen(QPen(QColor(255, 255, 255, 26), 0.5));
        p.drawLine(QPointF(m.x, 0), QPointF(m.x, height()));
        if (m.conEtiqueta) {
            p.setPen(estilo::secundario());
            textoAnclado(p, m.x + 3, height() / 2.0, m.texto);
        }
    }
}

CuerpoGantt::CuerpoGantt(ControladorTimeLiner& controlador, QWidget* parent) : QWidget(parent), c_(controlador)
{
    platform::registerPaintedItemsAccessibility();
    setObjectName(QStringLiteral("cuerpoGantt"));
    setAccessibleName(QStringLiteral("Diagrama de Gantt"));
    setAccessibleDescription(QStringLiteral("Fechas planificadas de cada paquete de la jerarquía; la línea roja marca "
                                            "hoy y la amarilla la fecha de la simulación"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.09f, 0.09f, 0.09f));
    setPalette(pal);
}

void CuerpoGantt::setFilas(int filas)
{
    // An unchanged count skips setting the minimum height again.
    if (filas_ == filas)
        return;
    filas_ = filas;
    // With a widget-resizable scroll area, this minimum height sets the scroll range that has to
    // match the tree's.
    setMinimumHeight(filas * ROW_H);
}

const std::vector<FilaVisible>& CuerpoGantt::filas(std::vector<FilaVisible>& propias) const
{
    // Without a source, the rows are copied into the caller's vector, so the returned reference is
    // valid only while the caller keeps `propias` alive.
    if (fuente_)
        return fuente_();
    propias = c_.filasVisibles();
    return propias;
}

int CuerpoGantt::itemCount() const
{
    std::vector<FilaVisible> propias;
    return int(filas(propias).size());
}

platform::PaintedItems::Item CuerpoGantt::item(int index) const
{
    std::vector<FilaVisible> propias;
    const std::vector<FilaVisible>& filas = this->filas(propias);
    Item i;
    if (index < 0 || index >= int(filas.size()))
        return i;
    const PaqueteAWP& pkg = filas[std::size_t(index)].pkg;
    i.role = QAccessible::ListItem;
    // The rect is the same band that paintEvent fills for this row.
    i.rect = QRect(0, index * ROW_H, width(), ROW_H);
    std::optional<std::pair<QDateTime, QDateTime>> span;
    // Summary levels report the span from spanResumen; when that is empty, the name is the code
    // alone.
    if (pkg.nivel == NivelAWP::cwa || pkg.nivel == NivelAWP::cwp)
        span = spanResumen(c_.indice(), pkg);
    else
        span = std::pair(pkg.fechaInicio, pkg.fechaFin);
    i.name = pkg.codigo;
    if (span) {
        const auto fecha = [](const QDateTime& d) { return platform::formatUserDate(d, platform::DateStyle::medium); };
        i.name += QStringLiteral(": del %1 al %2").arg(fecha(span->first), fecha(span->second));
    }
    return i;
}

void CuerpoGantt::paintEvent(QPaintEvent* event)
{
    using platform::SystemColor;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TimeLinerConfig& config = c_.config();
    const EscalaGantt escala(config, width());
    const double w = width(), h = height();
    std::vector<FilaVisible> propias;
    const std::vector<FilaVisible>& filas = this->filas(propias);
    // Only the rows that meet the repainted rect are drawn: with a ROW_H of 20, a rect from y 45
    // to 130 gives rows 2 to 6.
    const int primera = std::max(0, event->rect().top() / ROW_H);
    // This is clamped to the last row; with no rows it is -1, and the loop does not run.
    const int ultima = std::min(int(filas.size()) - 1, event->rect().bottom() / ROW_H);
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    for (int i = primera; i <= ultima; ++i) {
        const PaqueteAWP& pkg = filas[std::size_t(i)].pkg;
        const double y = i * double(ROW_H);
        if (i % 2 == 1)
            p.fillRect(QRectF(0, y, w, ROW_H), QColor::fromRgbF(1, 1, 1, 0.025f));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.05f), 0.5));
        // The half-pixel offset keeps the 0.5 px separator inside this row's band.
        p.drawLine(QPointF(0, y + ROW_H - 0.5), QPointF(w, y + ROW_H - 0.5));
        const double ym = y + ROW_H / 2.0;
        if (pkg.nivel == NivelAWP::cwa || pkg.nivel == NivelAWP::cwp) {
            const auto span = spanResumen(c_.indice(), pkg);
            // A summary row with no span keeps only its stripe and separator.
            if (!span)
                continue;
            const bool cwa = pkg.nivel == NivelAWP::cwa;
            QPen pluma(conOpacidad(estilo::sistema(cwa ? SystemColor::blue : SystemColor::purple), 0.7), cwa ? 1.5 : 1.2,
                       Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
            // Qt measures dash patterns in pen widths, so dividing by the 1.2 width gives 4 px
            // dashes with 2 px gaps.
            if (!cwa)
                pluma.setDashPattern({4 / 1.2, 2 / 1.2});
            p.setPen(pluma);
            corchete(p, escala.x(span->first), ym, cwa ? 5 : 4, escala.x(span->second));
        } else if (pkg.nivel == NivelAWP::iwp) {
            // The bar's rect, colours, progress width and label flag all come from barraGantt,
            // using the controller's effective progress.
            const BarraGantt b = barraGantt(escala, pkg, i, c_.progresoEfectivo(pkg));
            QPainterPath barra;
            barra.addRoundedRect(b.rect, 3, 3);
            // The whole bar gets a faint fill first, then the progress is drawn over it from the
            // left edge.
            p.fillPath(barra, conOpacidad(b.color, 0.15));
            if (b.anchoProgreso > 0) {
                QPainterPath avance;
                avance.addRoundedRect(QRectF(b.rect.left(), b.rect.top(), b.anchoProgreso, b.rect.height()), 3, 3);
                p.fillPath(avance, conOpacidad(b.colorProgreso, 0.7));
            }
            const bool seleccionada = sel && sel->id == pkg.id;
            // The selection is matched by id, and the selected bar gets a white outline.
            p.setPen(seleccionada ? QPen(Qt::white, 1.5) : QPen(conOpacidad(b.color, 0.6), 0.8));
            p.setBrush(Qt::NoBrush);
            p.drawPath(barra);
            if (b.conEtiqueta) {
                p.setFont(estilo::fuente(7, QFont::Medium));
                p.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
                textoAnclado(p, b.rect.left() + 4, ym, pkg.codigo);
            }
        }
    }

    // The today and scrubber lines are drawn after the rows so they lie over the bars; they span
    // the full height, and the painter clips them to the repainted area.
    const double xHoy = escala.x(QDateTime::currentDateTime());
    const QColor rojo = estilo::sistema(SystemColor::red);
    p.setPen(QPen(conOpacidad(rojo, 0.5), 1.5));
    p.drawLine(QPointF(xHoy, 0), QPointF(xHoy, h));
    p.setFont(estilo::fuente(7, QFont::Bold));
    p.setPen(conOpacidad(rojo, 0.7));
    textoAnclado(p, xHoy + 2, 4, QStringLiteral("HOY"));

    const QDateTime fecha = c_.estado().fechaScrubber;
    const double xScrubber = escala.x(fecha);
    const QColor amarillo = estilo::sistema(SystemColor::yellow);
    p.setPen(QPen(conOpacidad(amarillo, 0.85), 2));
    p.drawLine(QPointF(xScrubber, 0), QPointF(xScrubber, h));
    p.setFont(estilo::fuente(7, QFont::DemiBold));
    p.setPen(amarillo);
    // The scrubber is drawn last, so it covers the today line where the two meet.
    textoAnclado(p, xScrubber + 3, 4, platform::formatUserPattern(fecha, QStringLiteral("dd-MM-yy")));
}

VistaGantt::VistaGantt(ControladorTimeLiner& controlador, int margenSuperior, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("vistaGantt"));
    auto* col = new QVBoxLayout(this);
    // The strip's fixed 16 px plus this margin equals margenSuperior, which puts the first body
    // row level with the tree's first row; the margin is clamped at zero when margenSuperior is
    // under 16.
    col->setContentsMargins(0, std::max(0, margenSuperior - 16), 0, 0);
    col->setSpacing(0);
    franja_ = new FranjaMeses(controlador, this);
    col->addWidget(franja_);
    desplazable_ = new QScrollArea(this);
    desplazable_->setObjectName(QStringLiteral("desplazamientoGantt"));
    desplazable_->setFrameShape(QFrame::NoFrame);
    // Resizable, so the body follows the viewport width, which keeps its time scale the same as
    // the strip's.
    desplazable_->setWidgetResizable(true);
    desplazable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars are hidden; vertical scrolling arrives only through acoplar.
    desplazable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // It scrolls with the tree, which takes the keyboard.
    desplazable_->setFocusPolicy(Qt::NoFocus);
    // No parent is given here: setWidget reparents the body into the scroll area, which then owns
    // it.
    cuerpo_ = new CuerpoGantt(controlador);
    desplazable_->setWidget(cuerpo_);
    col->addWidget(desplazable_, 1);
}

void VistaGantt::refrescar(int filas)
{
    // The new height is set before the repaints so that they use it.
    cuerpo_->setFilas(filas);
    franja_->update();
    cuerpo_->update();
}

void VistaGantt::acoplar(QScrollBar* barraArbol)
{
    QScrollBar* propia = desplazable_->verticalScrollBar();
    // QScrollBar::setValue emits valueChanged only when the value actually changes, so the two-way
    // link settles instead of looping; values outside a bar's own range are clamped.
    connect(barraArbol, &QScrollBar::valueChanged, propia, &QScrollBar::setValue);
    connect(propia, &QScrollBar::valueChanged, barraArbol, &QScrollBar::setValue);
}

}  // namespace quelva
