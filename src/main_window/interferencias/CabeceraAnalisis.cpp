/*
 * A custom-painted header row for one clash analysis. It draws a chevron, a warning triangle and
 * the bold name on the first line, then the open and resolved counts and the tolerance on the
 * second. The counts are taken once in the constructor. The size hints, the hit rectangle and
 * paintEvent all measure with the same constants and fonts, so the drawn layout matches the
 * reported size. For assistive technology the header is a single expandable button item, and a
 * click, or a key that pressesItem accepts, calls alPulsar.
 */
#include "main_window/interferencias/CabeceraAnalisis.h"

#include "platform/NumberFormat.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace quelva {

namespace {

using platform::SystemColor;

const QColor kSecundario(235, 235, 245, 150);

constexpr int kMargenY = 2;
constexpr int kEspacio = 6;
constexpr int kFlecha = 10;
constexpr int kTriangulo = 14;
constexpr int kIconoConteo = 11;
constexpr int kIconoATexto = 2;
// The x where text starts: 10 + 6 + 14 + 6 = 36 pixels, past the chevron, the triangle and their
// gaps.
constexpr int kXTexto = kFlecha + kEspacio + kTriangulo + kEspacio;

struct Conteo {
    long long n;
    const char* simbolo;
    SystemColor color;
};

}  // namespace

CabeceraAnalisis::CabeceraAnalisis(const AnalisisInterferencias& analisis, bool expandido, QWidget* parent)
    : QWidget(parent),
      id_(analisis.id),
      nombre_(analisis.nombre),
      tolerancia_(QStringLiteral("tol: ") + platform::qformat("%.3f", analisis.tolerancia) + QStringLiteral(" m")),
      expandido_(expandido)
{
    setObjectName(QStringLiteral("cabeceraAnalisis"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    platform::registerPaintedItemsAccessibility();
    for (const Interferencia& i : analisis.interferencias) {
        // Each bool adds 0 or 1, so clashes in any other state are counted in neither total.
        abiertos_ += i.estado == EstadoClash::abierto;
        resueltos_ += i.estado == EstadoClash::resuelto;
    }
}

QFont CabeceraAnalisis::fuenteNombre() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    return f;
}

QFont CabeceraAnalisis::fuenteDetalle() const
{
    QFont f = font();
    f.setPixelSize(12);
    return f;
}

int CabeceraAnalisis::altoNombre() const
{
    return QFontMetrics(fuenteNombre()).height();
}

int CabeceraAnalisis::altoDetalle() const
{
    // The detail line is at least as tall as the 11-pixel count icon.
    return std::max(kIconoConteo, QFontMetrics(fuenteDetalle()).height());
}

int CabeceraAnalisis::anchoDetalle() const
{
    // Mirrors the drawing loop in paintEvent. E.g. 3 open and 0 resolved give 11 + 2 + width("3")
    // + 6, plus the tolerance's width.
    const QFontMetrics m(fuenteDetalle());
    int ancho = 0;
    for (long long n : {abiertos_, resueltos_})
        if (n >= 1)
            ancho += kIconoConteo + kIconoATexto + m.horizontalAdvance(platform::qformat("%lld", n)) + kEspacio;
    return ancho + m.horizontalAdvance(tolerancia_);
}

QStringList CabeceraAnalisis::textosMostrados() const
{
    // Lists the strings the header draws, in drawing order, leaving out zero counts just as
    // paintEvent does.
    QStringList t{nombre_};
    for (long long n : {abiertos_, resueltos_})
        if (n >= 1)
            t << platform::qformat("%lld", n);
    t << tolerancia_;
    return t;
}

QSize CabeceraAnalisis::sizeHint() const
{
    const int ancho = std::max(QFontMetrics(fuenteNombre()).horizontalAdvance(nombre_), anchoDetalle());
    // Height is top margin + name line + 1-pixel gap + detail line + bottom margin.
    return {kXTexto + ancho, kMargenY + altoNombre() + 1 + altoDetalle() + kMargenY};
}

QSize CabeceraAnalisis::minimumSizeHint() const
{
    // A long name is cut; the counts and the tolerance are not.
    return {kXTexto + std::max(20, anchoDetalle()), sizeHint().height()};
}

QRect CabeceraAnalisis::rectNombre() const
{
    // Clamped to zero, so a widget narrower than the text start gives an empty rectangle rather
    // than a negative width.
    return QRect(kXTexto, kMargenY, std::max(0, width() - kXTexto), altoNombre());
}

QString CabeceraAnalisis::ayudaEn(QPoint p) const
{
    const QRect r = rectNombre();
    // A tooltip is only given when the name is actually cut off, and only over the name's
    // rectangle.
    if (r.contains(p) && QFontMetrics(fuenteNombre()).horizontalAdvance(nombre_) > r.width())
        return nombre_;
    return {};
}

// The header is one item, so the index is ignored.
CabeceraAnalisis::Item CabeceraAnalisis::item(int) const
{
    Item i;
    i.role = QAccessible::Button;
    i.name = nombre_;
    // What the second line says with its symbols.
    QStringList detalle;
    if (abiertos_ >= 1)
        detalle << textoEstadoClash(EstadoClash::abierto) + QStringLiteral(": ") + platform::qformat("%lld", abiertos_);
    if (resueltos_ >= 1)
        detalle << textoEstadoClash(EstadoClash::resuelto) + QStringLiteral(": ") + platform::qformat("%lld", resueltos_);
    detalle << tolerancia_;
    i.description = detalle.join(QStringLiteral(", "));
    i.rect = rect();
    i.focusable = true;
    i.expandable = true;
    i.expanded = expandido_;
    return i;
}

void CabeceraAnalisis::pulsar()
{
    // The call rebuilds the card; this header is retired later.
    if (alPulsar)
        alPulsar();
}

void CabeceraAnalisis::keyPressEvent(QKeyEvent* e)
{
    if (platform::pressesItem(*e))
        pulsar();
    else
        QWidget::keyPressEvent(e);
}

void CabeceraAnalisis::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    update();
    // Item 0 is reported as focused so assistive tools follow the focus onto the header.
    platform::notifyItemFocus(*this, 0);
}

void CabeceraAnalisis::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

void CabeceraAnalisis::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.setBrush(Qt::NoBrush);
        // The inset of 0.75 is half the 1.5-pixel pen width, which keeps the whole ring inside the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
    const int medio = height() / 2;
    platform::paintSymbol(p, QRect(0, medio - kFlecha / 2, kFlecha, kFlecha),
                          expandido_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), kSecundario);
    platform::paintSymbol(p, QRect(kFlecha + kEspacio, medio - kTriangulo / 2, kTriangulo, kTriangulo),
                          QStringLiteral("exclamationmark.triangle.fill"), platform::systemColor(SystemColor::orange));

    const QRect nombre = rectNombre();
    p.setFont(fuenteNombre());
    p.setPen(Qt::white);
    p.drawText(nombre, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(fuenteNombre()).elidedText(nombre_, Qt::ElideRight, nombre.width()));

    const QFont detalle = fuenteDetalle();
    const QFontMetrics m(detalle);
    p.setFont(detalle);
    // QRect::bottom is top + height − 1, so the two +1s leave the same 1-pixel gap that sizeHint
    // counts.
    const int y = nombre.bottom() + 1 + 1;
    const int alto = altoDetalle();
    int x = kXTexto;
    const Conteo conteos[] = {{abiertos_, "exclamationmark.circle.fill", SystemColor::red},
                              {resueltos_, "checkmark.circle.fill", SystemColor::green}};
    for (const Conteo& c : conteos) {
        if (c.n < 1)
            continue;
        const QColor color = platform::systemColor(c.color);
        // The icon is centred on the detail line: (alto − 11) / 2 from its top.
        platform::paintSymbol(p, QRect(x, y + (alto - kIconoConteo) / 2, kIconoConteo, kIconoConteo),
                              QString::fromLatin1(c.simbolo), color);
        x += kIconoConteo + kIconoATexto;
        const QString texto = platform::qformat("%lld", c.n);
        p.setPen(color);
        p.drawText(QRect(x, y, m.horizontalAdvance(texto), alto), Qt::AlignLeft | Qt::AlignVCenter, texto);
        x += m.horizontalAdvance(texto) + kEspacio;
    }
    p.setPen(kSecundario);
    // The tolerance gets whatever width is left, clamped to zero, so it is clipped when there is
    // not enough room.
    p.drawText(QRect(x, y, std::max(0, width() - x), alto), Qt::AlignLeft | Qt::AlignVCenter, tolerancia_);
}

void CabeceraAnalisis::mouseReleaseEvent(QMouseEvent* e)
{
    // Only a release inside the widget counts, so pressing and dragging out cancels the press.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        pulsar();
}

bool CabeceraAnalisis::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(event);
        const QString texto = ayudaEn(ayuda->pos());
        if (texto.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(ayuda->globalPos(), texto, this, rectNombre());
        // The event is reported as handled in both branches, so the widget's default tooltip
        // handling never runs.
        return true;
    }
    return QWidget::event(event);
}

}  // namespace quelva
