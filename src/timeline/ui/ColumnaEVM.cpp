/*
 * Builds the right-hand column: an earned-value card, a man-hours card and a painted list of
 * package cards. ColumnaEVM::refrescar takes the project figures from the controller, hands them
 * to the two cards, hides the man-hours card when the project has none, and then refreshes the
 * list. The list lays cards out again only when the store's version or the selected package
 * changes, keeping each card's y and height. Each paint recomputes a visible card's figures and
 * texts, so they follow the scrubber without a new layout. The same texts give each card's
 * accessible name and description, and the keyboard's card is kept by package id so it survives a
 * new layout.
 */
#include "timeline/ui/ColumnaEVM.h"

#include "timeline/ControladorTimeLiner.h"
#include "timeline/Indicadores.h"
#include "timeline/Moneda.h"
#include "timeline/TimeLinerStore.h"
#include "timeline/analitica/FigurasAnalitica.h"
#include "timeline/ui/EstiloTimeLiner.h"

#include "platform/NumberFormat.h"
#include "platform/Symbols.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace quelva {

namespace {

using platform::SystemColor;

// Shorthand for the style's system colours.
QColor sistema(SystemColor c)
{
    return estilo::sistema(c);
}

// A grey with equal red, green and blue, e.g. 0.2 for the indicator card's fill.
QColor gris(float blanco, float opacidad = 1)
{
    return QColor::fromRgbF(blanco, blanco, blanco, opacidad);
}

// Text with its leading edge at x and its centre on yCentro; elided to `ancho` when given.
double texto(QPainter& p, double x, double yCentro, const QString& t, double ancho = -1)
{
    // The baseline is at yCentro plus half of (ascent − descent), which centres the glyphs on
    // yCentro. It returns the advance of the string actually drawn, elided or not, so callers can
    // place the next piece after it.
    const QFontMetricsF m(p.font());
    const QString s = ancho >= 0 ? m.elidedText(t, Qt::ElideRight, ancho) : t;
    p.drawText(QPointF(x, yCentro + (m.ascent() - m.descent()) / 2), s);
    return m.horizontalAdvance(s);
}

// Text with its trailing edge at x.
double textoFinal(QPainter& p, double x, double yCentro, const QString& t)
{
    // Measures first, then draws starting that width to the left of x.
    const double ancho = QFontMetricsF(p.font()).horizontalAdvance(t);
    texto(p, x - ancho, yCentro, t);
    return ancho;
}

QLabel* titulo(const QString& t, QWidget* padre)
{
    auto* l = new QLabel(t, padre);
    QFont f = estilo::fuente(9, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, estilo::secundario());
    l->setPalette(pal);
    return l;
}

QHBoxLayout* filaIndices(TarjetaIndicador* a, TarjetaIndicador* b)
{
    // Two indicator cards that share the row evenly (stretch 1 each).
    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    fila->addWidget(a, 1);
    fila->addWidget(b, 1);
    return fila;
}

struct Nivel {
    const char* simbolo;
    SystemColor color;
};

// Symbol and colour for each level; the return after the switch covers a value outside the four
// cases.
Nivel nivel(NivelAWP n)
{
    switch (n) {
    case NivelAWP::cwa: return {"map", SystemColor::blue};
    case NivelAWP::cwp: return {"folder.fill", SystemColor::purple};
    case NivelAWP::iwp: return {"wrench.and.screwdriver.fill", SystemColor::teal};
    case NivelAWP::pwp: return {"list.clipboard.fill", SystemColor::orange};
    }
    return {"map", SystemColor::blue};
}

// Heights of the card's lines.
constexpr double padding = 8, entreLineas = 4, altoCabecera = 16, altoBarra = 4, altoLinea = 12, altoPequena = 11;
// Vertical gap between one card and the next.
constexpr double entreTarjetas = 10;

}  // namespace

// ---------------------------------------------------------------------------------------------

FilaMetrica::FilaMetrica(QColor color, const QString& etiqueta, QWidget* parent)
    : QWidget(parent), color_(color), etiqueta_(etiqueta)
{
    // The accessible name is the label with its whitespace collapsed, so "AC  (Costo real)" is
    // read as "AC (Costo real)".
    setFixedHeight(16);
    setAccessibleName(etiqueta_.simplified());
}

void FilaMetrica::setValor(const QString& valor)
{
    // The same value changes neither the name nor the painting.
    if (valor_ == valor)
        return;
    valor_ = valor;
    // What a reader says: the label and the value, as the row shows them.
    setAccessibleName(etiqueta_.simplified() + QStringLiteral(": ") + valor_);
    update();
}

void FilaMetrica::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double yc = height() / 2.0;
    p.fillRect(QRectF(0, yc - 3, 6, 6), color_);
    p.setFont(estilo::fuente(10, QFont::DemiBold));
    p.setPen(estilo::texto());
    // The value is drawn first, at the right edge, so the label knows its room: the width minus
    // the value minus 16, starting at x 10 after the 6 px colour square.
    const double anchoValor = textoFinal(p, width(), yc, valor_);
    p.setFont(estilo::fuente(9));
    p.setPen(estilo::secundario());
    texto(p, 10, yc, etiqueta_, std::max(0.0, width() - anchoValor - 16));
}

TarjetaIndicador::TarjetaIndicador(const QString& etiqueta, QWidget* parent) : QWidget(parent), etiqueta_(etiqueta)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts at 1, so the card has a text, a colour and an accessible name before the first
    // refresh.
    setValor(1);
}

void TarjetaIndicador::setValor(double valor)
{
    // Text and colour come from textoIndice and colorIndice. When both come out the same as
    // before, nothing is repainted, even if the raw value moved.
    const QString t = textoIndice(valor);
    const QColor c = colorIndice(valor);
    if (t == texto_ && c == color_)
        return;
    texto_ = t;
    color_ = c;
    setAccessibleName(etiqueta_.simplified() + QStringLiteral(": ") + texto_);
    update();
}

QSize TarjetaIndicador::sizeHint() const
{
    // Height: 8 top, one label line per line of the label (newlines plus one), 2 gap, one value
    // line, 8 bottom. "Factor\nProd." therefore makes a taller card than "SPI". The width of 60 is
    // only a hint, since the policy expands.
    const QFontMetricsF etiqueta(estilo::fuente(8));
    const QFontMetricsF valor(estilo::fuente(14, QFont::Bold));
    const int lineas = int(etiqueta_.count(u'\n')) + 1;
    return {60, int(std::ceil(8 + lineas * etiqueta.height() + 2 + valor.height() + 8))};
}

void TarjetaIndicador::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath fondo;
    fondo.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(fondo, gris(0.2f));
    const QFontMetricsF me(estilo::fuente(8));
    // Counted the same way as in sizeHint, so the value sits just below the label.
    const double altoEtiqueta = (int(etiqueta_.count(u'\n')) + 1) * me.height();
    p.setFont(estilo::fuente(8));
    p.setPen(estilo::secundario());
    p.drawText(QRectF(8, 8, width() - 16, altoEtiqueta), Qt::AlignHCenter | Qt::AlignTop, etiqueta_);
    p.setFont(estilo::fuente(14, QFont::Bold));
    p.setPen(color_);
    // The value's box is the height left after the label and 18 px (8 top, 2 gap, 8 bottom).
    p.drawText(QRectF(8, 8 + altoEtiqueta + 2, width() - 16, height() - altoEtiqueta - 18), Qt::AlignCenter, texto_);
}

CajaTarjeta::CajaTarjeta(QWidget* parent) : QFrame(parent)
{
    // Subclasses fetch this layout through layout() and cast it back to QVBoxLayout, so it must
    // stay a QVBoxLayout.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(6);
}

void CajaTarjeta::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath fondo;
    fondo.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(fondo, gris(0.18f));
}

TarjetaValorGanado::TarjetaValorGanado(QWidget* parent) : CajaTarjeta(parent)
{
    setObjectName(QStringLiteral("tarjetaValorGanado"));
    auto* col = static_cast<QVBoxLayout*>(layout());
    col->addWidget(titulo(QString::fromUtf8("VALOR GANADO — COSTO"), this));
    bac = new FilaMetrica(sistema(SystemColor::blue), QStringLiteral("BAC (Presupuesto)"), this);
    ac = new FilaMetrica(sistema(SystemColor::orange), QStringLiteral("AC  (Costo real)"), this);
    ev = new FilaMetrica(sistema(SystemColor::green), QStringLiteral("EV  (Valor ganado)"), this);
    spi = new TarjetaIndicador(QStringLiteral("SPI"), this);
    cpi = new TarjetaIndicador(QStringLiteral("CPI"), this);
    // Three metric rows stacked, then the two indices side by side.
    for (QWidget* w : {static_cast<QWidget*>(bac), static_cast<QWidget*>(ac), static_cast<QWidget*>(ev)})
        col->addWidget(w);
    col->addLayout(filaIndices(spi, cpi));
}

void TarjetaValorGanado::refrescar(const FigurasValorGanado& f, const QString& moneda)
{
    // Amounts are formatted in the currency the column passes in, which is the config's.
    bac->setValor(formatoMoneda(f.bac, moneda));
    ac->setValor(formatoMoneda(f.ac, moneda));
    ev->setValor(formatoMoneda(f.ev, moneda));
    spi->setValor(f.spi);
    cpi->setValor(f.cpi);
}

TarjetaHorasHombre::TarjetaHorasHombre(QWidget* parent) : CajaTarjeta(parent)
{
    setObjectName(QStringLiteral("tarjetaHorasHombre"));
    auto* col = static_cast<QVBoxLayout*>(layout());
    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(4);
    auto* icono = new QLabel(this);
    icono->setPixmap(platform::symbolPixmap(QStringLiteral("person.fill.clock"), 12, sistema(SystemColor::orange)));
    cabecera->addWidget(icono);
    cabecera->addWidget(titulo(QStringLiteral("HORAS HOMBRE"), this));
    cabecera->addStretch(1);
    col->addLayout(cabecera);
    planificadas = new FilaMetrica(sistema(SystemColor::blue), QStringLiteral("HH Planificadas"), this);
    reales = new FilaMetrica(sistema(SystemColor::orange), QStringLiteral("HH Reales"), this);
    ganadas = new FilaMetrica(sistema(SystemColor::green), QStringLiteral("HH Ganadas (EV)"), this);
    // The newline gives a two-line label, and sizeHint counts both lines.
    factor = new TarjetaIndicador(QStringLiteral("Factor\nProd."), this);
    porDia = new TarjetaIndicador(QString::fromUtf8("HH/día"), this);
    for (QWidget* w : {static_cast<QWidget*>(planificadas), static_cast<QWidget*>(reales),
                       static_cast<QWidget*>(ganadas)})
        col->addWidget(w);
    col->addLayout(filaIndices(factor, porDia));
}

void TarjetaHorasHombre::refrescar(const FigurasHorasHombre& f)
{
    planificadas->setValor(formatoHH(f.planificadas));
    reales->setValor(formatoHH(f.reales));
    ganadas->setValor(formatoHH(f.ganadas));
    factor->setValor(f.factor);
    porDia->setValor(f.porDia);
}

// ---------------------------------------------------------------------------------------------

ListaTarjetasPaquete::ListaTarjetasPaquete(ControladorTimeLiner& controlador, QWidget* parent)
    : QWidget(parent), c_(controlador)
{
    // Registers accessibility for painted-item widgets, so each card is exposed as an item.
    platform::registerPaintedItemsAccessibility();
    setObjectName(QStringLiteral("tarjetasPaquete"));
    setAccessibleName(QStringLiteral("Paquetes"));
    // Fixed vertical policy: disponer sets the exact height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize ListaTarjetasPaquete::sizeHint() const
{
    // Height from the last layout, rounded up.
    return {200, int(std::ceil(alto_))};
}

QRectF ListaTarjetasPaquete::rectTarjeta(std::size_t i) const
{
    // at() rejects an out-of-range index.
    const Tarjeta& t = tarjetas_.at(i);
    return {0, t.y, double(width()), t.alto};
}

void ListaTarjetasPaquete::refrescar()
{
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    // The selection is compared by id only, so other changes to the selected package alone do not
    // cause a new layout.
    const std::optional<QUuid> seleccion = sel ? std::optional<QUuid>(sel->id) : std::nullopt;
    if (version_ != c_.store().version() || seleccion != seleccion_) {
        version_ = c_.store().version();
        seleccion_ = seleccion;
        disponer();
    }
    // Repaints on every call, because the figures are computed at paint time.
    update();
}

void ListaTarjetasPaquete::disponer()
{
    tarjetas_.clear();
    double y = 0;
    for (LineasTarjeta& lineas : c_.lineasTarjetas()) {
        Tarjeta t;
        t.dinero = lineas.dinero;
        t.horas = lineas.horas;
        t.desfase = lineas.desfase;
        t.iwps = lineas.iwps;
        // A card with all four optional blocks is 8+16+4+4 = 32. Money adds 2×(4+12) = 32, making
        // 64. Hours add 16 (80), shift adds 15 (95), IWPs add 15 (110), and closing padding gives
        // 118. A card with none is 40. The second card then starts at 118 + 10 = 128.
        t.alto = padding + altoCabecera + entreLineas + altoBarra;
        if (t.dinero)
            t.alto += 2 * (entreLineas + altoLinea);
        if (t.horas)
            t.alto += entreLineas + altoLinea;
        if (t.desfase)
            t.alto += entreLineas + altoPequena;
        if (t.iwps)
            t.alto += entreLineas + altoPequena;
        t.alto += padding;
        if (!tarjetas_.empty())
            y += entreTarjetas;
        t.y = y;
        y += t.alto;
        // The package is moved out of each entry into its card.
        t.pkg = std::move(lineas.pkg);
        tarjetas_.push_back(std::move(t));
    }
    alto_ = y;
    // A fixed height lets an enclosing scroll area size to all the cards.
    setFixedHeight(int(std::ceil(alto_)));
    updateGeometry();
    // The keyboard stays on its package's card, else on the card now in its place.
    if (const int i = tarjetaDe(focoId_); i >= 0)
        foco_ = i;
    else
        foco_ = tarjetas_.empty() ? -1 : std::clamp(foco_, 0, int(tarjetas_.size()) - 1);
    // The stored id follows the card now under focus, and is null when there are no cards.
    focoId_ = foco_ >= 0 ? tarjetas_[std::size_t(foco_)].pkg.id : QUuid();
    // With no cards the widget cannot take focus.
    setFocusPolicy(tarjetas_.empty() ? Qt::NoFocus : Qt::StrongFocus);
    platform::notifyItemsChanged(*this);
}

void ListaTarjetasPaquete::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF expuesto(event->rect());
    // Cards are in order of y: find the first one on screen.
    auto primera = std::lower_bound(tarjetas_.begin(), tarjetas_.end(), expuesto.top(),
                                    [](const Tarjeta& t, double y) { return t.y + t.alto < y; });
    // Stops at the first card that starts below the exposed area.
    for (auto it = primera; it != tarjetas_.end() && it->y <= expuesto.bottom(); ++it)
        pintarTarjeta(p, *it);
    if (hasFocus() && foco_ >= 0) {
        // The focus ring is drawn over the card, 1 px inside its edge.
        p.setPen(QPen(platform::focusRingColor(*this), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rectTarjeta(std::size_t(foco_)).adjusted(1, 1, -1, -1), 6, 6);
    }
}

ListaTarjetasPaquete::Textos ListaTarjetasPaquete::textos(const Tarjeta& t, const FigurasPaquete& f) const
{
    const QString& moneda = c_.config().moneda;
    Textos x;
    // A fraction shown as a whole percent: 0.456 gives "46%".
    x.avance = platform::qformat("%.0f%%", f.progreso * 100);
    if (t.dinero) {
        x.presupuesto = QStringLiteral("Pres: ") + formatoMoneda(f.presupuesto, moneda);
        x.real = QStringLiteral("Real: ") + formatoMoneda(f.costoReal, moneda);
        x.valorGanado = QStringLiteral("EV: ") + formatoMoneda(f.valorGanado, moneda);
        x.cpi = QStringLiteral("CPI ") + textoIndice(f.cpi);
    }
    if (t.horas) {
        x.horas = formatoHH(f.hh);
        x.productividad = QStringLiteral("Prod. ") + textoIndice(f.productividad);
    }
    if (t.desfase) {
        // A shift line is written only when that date's shift has a value.
        if (f.desfaseInicio)
            x.desfaseInicio = textoDesfase(QStringLiteral("Inicio"), *f.desfaseInicio);
        if (f.desfaseFin)
            x.desfaseFin = textoDesfase(QStringLiteral("Fin"), *f.desfaseFin);
    }
    if (t.iwps)
        x.iwps = QString::number(f.iwpsIncluidos.value_or(0)) + QStringLiteral(" IWP(s) incluidos");
    return x;
}

void ListaTarjetasPaquete::pintarTarjeta(QPainter& p, const Tarjeta& t)
{
    // Figures are computed from the controller's index and progress mode at each paint.
    const FigurasPaquete f = figurasPaquete(c_.indice(), t.pkg, c_.modoAvance());
    const Textos tx = textos(t, f);
    // Inset by 0.25 so the 0.5 px outline stays inside the card.
    const QRectF caja(0.25, t.y + 0.25, width() - 0.5, t.alto - 0.5);
    QPainterPath fondo;
    fondo.addRoundedRect(caja, 6, 6);
    p.fillPath(fondo, gris(0.17f));
    p.setPen(QPen(gris(1, 0.06f), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(fondo);

    const double x0 = padding, x1 = width() - padding, ancho = x1 - x0;
    const QColor colorAvance = colorAvanceTarjeta(t.pkg.progreso);
    double y = t.y + padding;

    // Header: level icon, code, name, progress.
    const Nivel n = nivel(t.pkg.nivel);
    double yc = y + altoCabecera / 2;
    platform::paintSymbol(p, QRectF(x0, yc - 5, 10, 10), QString::fromLatin1(n.simbolo), sistema(n.color));
    p.setFont(estilo::fuente(10, QFont::Bold));
    p.setPen(colorAvance);
    const double anchoAvance = textoFinal(p, x1, yc, tx.avance);
    p.setFont(estilo::fuente(11, QFont::DemiBold));
    p.setPen(estilo::texto());
    double x = x0 + 14;
    // The code starts 14 px in (10 px icon, 4 gap) and is elided to leave the percentage and 4 px
    // clear.
    x += texto(p, x, yc, t.pkg.codigo, std::max(0.0, x1 - anchoAvance - 4 - x)) + 4;
    // The name appears only when it is non-empty, differs from the code and has more than 8 px
    // beyond the 4 px gap.
    if (!t.pkg.nombre.isEmpty() && t.pkg.nombre != t.pkg.codigo && x < x1 - anchoAvance - 12) {
        p.setFont(estilo::fuente(9));
        p.setPen(estilo::secundario());
        texto(p, x, yc, t.pkg.nombre, x1 - anchoAvance - 4 - x);
    }
    y += altoCabecera + entreLineas;

    // Progress bar: the value out of 1, a full bar from 100 %.
    QPainterPath pista;
    pista.addRoundedRect(QRectF(x0, y, ancho, altoBarra), 2, 2);
    p.fillPath(pista, gris(1, 0.12f));
    // Clamped, so progress above 100 % fills the bar and a negative value draws no fill.
    const double lleno = std::clamp(f.progreso, 0.0, 1.0) * ancho;
    if (lleno > 0) {
        QPainterPath barra;
        barra.addRoundedRect(QRectF(x0, y, lleno, altoBarra), 2, 2);
        p.fillPath(barra, colorAvance);
    }
    y += altoBarra;

    p.setFont(estilo::fuente(9));
    // Each optional block advances y by the same amounts disponer added for it. Changing a height
    // in one place means changing it in the other, or cards overlap.
    if (t.dinero) {
        y += entreLineas;
        yc = y + altoLinea / 2;
        p.setPen(estilo::secundario());
        texto(p, x0, yc, tx.presupuesto);
        textoFinal(p, x1, yc, tx.real);
        y += altoLinea + entreLineas;
        yc = y + altoLinea / 2;
        texto(p, x0, yc, tx.valorGanado);
        p.setPen(colorIndice(f.cpi));
        textoFinal(p, x1, yc, tx.cpi);
        y += altoLinea;
    }
    if (t.horas) {
        y += entreLineas;
        yc = y + altoLinea / 2;
        QColor naranja = sistema(SystemColor::orange);
        naranja.setAlphaF(0.8f);
        platform::paintSymbol(p, QRectF(x0, yc - 5, 10, 10), QStringLiteral("person.fill.clock"), naranja);
        p.setPen(naranja);
        texto(p, x0 + 13, yc, tx.horas);
        p.setPen(colorProductividad(f.productividad));
        textoFinal(p, x1, yc, tx.productividad);
        y += altoLinea;
    }
    p.setFont(estilo::fuente(8));
    if (t.desfase) {
        y += entreLineas;
        yc = y + altoPequena / 2;
        double xd = x0;
        // Skips a missing shift. Otherwise it draws a 9 px symbol and the text 12 px further on,
        // then moves xd past the text plus 8.
        auto etiqueta = [&](const char* simbolo, const QString& rotulo, std::optional<int> dias) {
            if (!dias)
                return;
            const QColor color = colorDesfase(*dias);
            platform::paintSymbol(p, QRectF(xd, yc - 4.5, 9, 9), QString::fromLatin1(simbolo), color);
            p.setPen(color);
            xd += 12 + texto(p, xd + 12, yc, rotulo) + 8;
        };
        etiqueta("arrow.right.circle", tx.desfaseInicio, f.desfaseInicio);
        etiqueta("flag.checkered", tx.desfaseFin, f.desfaseFin);
        y += altoPequena;
    }
    if (t.iwps) {
        y += entreLineas;
        p.setPen(estilo::terciario());
        texto(p, x0, y + altoPequena / 2, tx.iwps);
    }
}

void ListaTarjetasPaquete::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const double y = event->position().y();
    // The cards are searched one by one; a click in the 10 px gap between cards hits none and does
    // nothing.
    for (std::size_t i = 0; i < tarjetas_.size(); ++i)
        if (y >= tarjetas_[i].y && y < tarjetas_[i].y + tarjetas_[i].alto) {
            pressItem(int(i));
            return;
        }
}

void ListaTarjetasPaquete::keyPressEvent(QKeyEvent* event)
{
    const int n = int(tarjetas_.size());
    // Only keys without modifiers (keypad allowed) move or press; with none of those, or no cards,
    // the base class handles the key.
    if (n == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    // With no card focused yet, moves count from the first card.
    const int actual = std::max(foco_, 0);
    switch (event->key()) {
    case Qt::Key_Up: irA(std::max(actual - 1, 0)); break;
    case Qt::Key_Down: irA(std::min(actual + 1, n - 1)); break;
    case Qt::Key_Home: irA(0); break;
    case Qt::Key_End: irA(n - 1); break;
    default:
        // platform::pressesItem decides which keys act as a click.
        if (platform::pressesItem(*event))
            pressItem(actual);
        else
            QWidget::keyPressEvent(event);
    }
}

void ListaTarjetasPaquete::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A click puts the keyboard on the card it hits, which must stay under the pointer.
    if (event->reason() == Qt::MouseFocusReason) {
        update();
        return;
    }
    // Keyboard entry goes to the selected package's card, else the last focused one, else the
    // first.
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    const int seleccionada = sel ? tarjetaDe(sel->id) : -1;
    irA(seleccionada >= 0 ? seleccionada : std::max(foco_, 0));
}

void ListaTarjetasPaquete::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void ListaTarjetasPaquete::irA(int tarjeta)
{
    // An index out of range changes nothing.
    if (tarjeta < 0 || tarjeta >= int(tarjetas_.size()))
        return;
    // After a layout that dropped cards, the old index may be past the end, so only a valid one is
    // repainted.
    if (foco_ >= 0 && foco_ < int(tarjetas_.size()))
        update(rectTarjeta(std::size_t(foco_)).toAlignedRect());
    foco_ = tarjeta;
    focoId_ = tarjetas_[std::size_t(tarjeta)].pkg.id;
    // Only the old and new cards are repainted. The new one is scrolled into view and announced as
    // focused.
    const QRect r = rectTarjeta(std::size_t(tarjeta)).toAlignedRect();
    update(r);
    platform::ensureVisibleInScrollArea(*this, r);
    platform::notifyItemFocus(*this, tarjeta);
}

int ListaTarjetasPaquete::tarjetaDe(const QUuid& id) const
{
    // A null id matches no card.
    if (id.isNull())
        return -1;
    for (std::size_t i = 0; i < tarjetas_.size(); ++i)
        if (tarjetas_[i].pkg.id == id)
            return int(i);
    return -1;
}

platform::PaintedItems::Item ListaTarjetasPaquete::item(int index) const
{
    Item i;
    // An out-of-range index gets an empty Item.
    if (index < 0 || index >= int(tarjetas_.size()))
        return i;
    const Tarjeta& t = tarjetas_[std::size_t(index)];
    const Textos x = textos(t, figurasPaquete(c_.indice(), t.pkg, c_.modoAvance()));
    i.role = QAccessible::ListItem;
    i.name = t.pkg.codigo;
    // The name reads "code — name, 46%"; the name part is left out when it is empty or equals the
    // code.
    if (!t.pkg.nombre.isEmpty() && t.pkg.nombre != t.pkg.codigo)
        i.name += QStringLiteral(" — ") + t.pkg.nombre;
    i.name += QStringLiteral(", ") + x.avance;
    QStringList lineas;
    for (const QString& linea : {x.presupuesto, x.real, x.valorGanado, x.cpi, x.horas, x.productividad,
                                 x.desfaseInicio, x.desfaseFin, x.iwps})
        if (!linea.isEmpty())
            lineas << linea;
    // The description holds the card's non-empty lines, in the order they are painted, joined with
    // "; ".
    i.description = lineas.join(QStringLiteral("; "));
    i.rect = rectTarjeta(std::size_t(index)).toAlignedRect();
    i.focusable = true;
    i.selectable = true;
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    i.selected = sel && sel->id == t.pkg.id;
    return i;
}

void ListaTarjetasPaquete::pressItem(int index)
{
    if (index < 0 || index >= int(tarjetas_.size()))
        return;
    irA(index);
    const PaqueteAWP pkg = tarjetas_[std::size_t(index)].pkg;  // the selection lays the cards out again
    c_.seleccionarPaquete(pkg);
}

QStringList ListaTarjetasPaquete::focusKeys() const
{
    // The key is the focused package's id without braces. focusItemByKey reads it back and returns
    // false for an id that matches no card.
    return focoId_.isNull() ? QStringList() : QStringList{focoId_.toString(QUuid::WithoutBraces)};
}

bool ListaTarjetasPaquete::focusItemByKey(const QString& key)
{
    const int i = tarjetaDe(QUuid::fromString(key));
    if (i < 0)
        return false;
    irA(i);
    return true;
}

// ---------------------------------------------------------------------------------------------

ColumnaEVM::ColumnaEVM(ControladorTimeLiner& controlador, QWidget* parent) : QWidget(parent), c_(controlador)
{
    setObjectName(QStringLiteral("columnaEVM"));
    // Top to bottom: earned value, man-hours, a rule and the cards; the closing stretch keeps them
    // at the top.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(10, 10, 10, 10);
    col->setSpacing(10);
    valorGanado_ = new TarjetaValorGanado(this);
    horasHombre_ = new TarjetaHorasHombre(this);
    auto* divisor = new QFrame(this);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setStyleSheet(QStringLiteral("color: rgba(255,255,255,30);"));
    tarjetas_ = new ListaTarjetasPaquete(controlador, this);
    col->addWidget(valorGanado_);
    col->addWidget(horasHombre_);
    col->addWidget(divisor);
    col->addWidget(tarjetas_);
    col->addStretch(1);
}

void ColumnaEVM::refrescar()
{
    const FigurasProyecto& f = c_.figurasProyecto();
    valorGanado_->refrescar(f.valorGanado, c_.config().moneda);
    // The man-hours card is filled only when the project has man-hours, and is hidden otherwise.
    if (f.conHorasHombre)
        horasHombre_->refrescar(f.horasHombre);
    horasHombre_->setVisible(f.conHorasHombre);
    tarjetas_->refrescar();
}

}  // namespace quelva
