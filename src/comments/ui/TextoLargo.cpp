/*
 * Shows a long read-only text in a scroll area by cutting it into pieces once, at construction,
 * and laying out only the pieces that painting, hit-testing and sizing ask for. At most six
 * layouts are kept, with the most recently used last. The scroll bar counts lines: each piece's
 * count is estimated until it is laid out at the viewport's width, and then the bar is reset while
 * arriba_ (the piece and line at the top) keeps the view in place. The selection is an anchor and
 * a cursor in text positions. The accessible interface reads the text, the selection and the
 * character boxes through the widget's own public methods.
 */
#include "comments/ui/TextoLargo.h"

#include "platform/Accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quelva {

namespace {

// A piece this long lays out in a few milliseconds, and a view of the widest sheet shows two.
constexpr qsizetype kPieza = 8000;
// Laid out pieces kept: those in view and the ones just above and below.
constexpr size_t kDispuestas = 6;

bool cierraFrase(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') || c == QLatin1Char(':') ||
           c == QLatin1Char(';') || c == QChar(0x2026);
}

// Where the piece that starts at `inicio` ends: all of the rest when it is short; else at the last
// line break in reach (no line ends early there), else after the last sentence in its second
// half, else after the last space, else between two characters the reader sees as one.
qsizetype finDePieza(const QString& t, qsizetype inicio)
{
    // Example: a 20000-character text cut from 0 goes on, since 20000 > 8000; cut from 15000, the
    // 5000 left are returned whole.
    if (t.size() - inicio <= kPieza)
        return t.size();
    const qsizetype limite = inicio + kPieza;
    // The break itself stays out of the piece, and the constructor steps past it; a break right at
    // `inicio` gives an empty piece.
    if (const qsizetype salto = QStringView(t).mid(inicio, kPieza).lastIndexOf(QLatin1Char('\n')); salto >= 0)
        return inicio + salto;
    // Only the second half is searched, so a piece is at least 4000 characters. With a space at
    // 7500 after a full stop, the piece ends at 7501 and keeps the space.
    for (qsizetype i = limite - 1; i > inicio + kPieza / 2; --i)
        if (t[i].isSpace() && cierraFrase(t[i - 1]))
            return i + 1;
    for (qsizetype i = limite - 1; i > inicio; --i)
        if (t[i].isSpace())
            return i + 1;
    // Looked for in a few characters around the limit only: a finder over the whole text would
    // read all of it for each piece.
    constexpr qsizetype kAlrededor = 32;
    // The window starts 32 characters before the limit, so position 32 in it is `limite`.
    const QStringView ventana = QStringView(t).mid(limite - kAlrededor, 2 * kAlrededor);
    QTextBoundaryFinder grafemas(QTextBoundaryFinder::Grapheme, ventana.data(), ventana.size());
    grafemas.setPosition(kAlrededor);
    if (grafemas.isAtBoundary())
        return limite;
    // -1 when no boundary lies before the limit in the window; then, and at 0, the cut falls at
    // the limit itself.
    const qsizetype antes = grafemas.toPreviousBoundary();
    return antes > 0 ? limite - kAlrededor + antes : limite;
}

// What a text view gives assistive tools: the text, read-only, its selection and the place of
// each character, read from the text itself rather than from its layout.
class TextoLargoAccesible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Reported as editable text but flagged read-only in state(), so tools offer selection and
    // caret movement and no editing.
    explicit TextoLargoAccesible(TextoLargo* w) : QAccessibleWidget(w, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? vista()->texto() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.selectableText = true;
        s.multiLine = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                               : QAccessibleWidget::interface_cast(t);
    }

    void selection(int indice, int* inicio, int* fin) const override
    {
        // There is only one selection, index 0, and only when it is not empty; any other query
        // gets 0 to 0.
        const bool hay = indice == 0 && selectionCount() == 1;
        *inicio = hay ? int(vista()->inicioSeleccion()) : 0;
        *fin = hay ? int(vista()->finSeleccion()) : 0;
    }
    int selectionCount() const override { return vista()->inicioSeleccion() < vista()->finSeleccion() ? 1 : 0; }
    void addSelection(int inicio, int fin) override { vista()->seleccionar(inicio, fin); }
    // Collapses the selection to its larger end, which then serves as the caret.
    void removeSelection(int) override { vista()->seleccionar(vista()->finSeleccion(), vista()->finSeleccion()); }
    void setSelection(int, int inicio, int fin) override { vista()->seleccionar(inicio, fin); }
    // The caret is reported at the larger end, whichever way the selection was dragged.
    int cursorPosition() const override { return int(vista()->finSeleccion()); }
    void setCursorPosition(int posicion) override { vista()->seleccionar(posicion, posicion); }
    // An end before the start gives an empty string instead of a negative length.
    QString text(int inicio, int fin) const override { return vista()->texto().mid(inicio, std::max(0, fin - inicio)); }
    int characterCount() const override { return int(vista()->texto().size()); }
    QRect characterRect(int posicion) const override
    {
        const QRect r = vista()->rectCaracter(posicion);
        // Viewport coordinates are mapped to the screen. A character out of view gives a null
        // rect.
        return r.isEmpty() ? QRect() : QRect(vista()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& punto) const override
    {
        return int(vista()->posicionEn(vista()->viewport()->mapFromGlobal(punto)));
    }
    // Only scrolls when the character is not in view already; the end of the range is not used.
    void scrollToSubstring(int inicio, int) override { vista()->mostrar(inicio); }
    // No text attributes: the range is collapsed at the position.
    QString attributes(int posicion, int* inicio, int* fin) const override
    {
        *inicio = *fin = posicion;
        return {};
    }

private:
    TextoLargo* vista() const { return static_cast<TextoLargo*>(widget()); }
};

QAccessibleInterface* fabricaAccesible(const QString&, QObject* objeto)
{
    // A null return for any other object leaves it to the other factories and Qt's defaults.
    auto* vista = qobject_cast<TextoLargo*>(objeto);
    return vista ? new TextoLargoAccesible(vista) : nullptr;
}

}  // namespace

TextoLargo::TextoLargo(const QString& texto, QWidget* parent) : QAbstractScrollArea(parent), texto_(texto)
{
    for (qsizetype inicio = 0;;) {
        const qsizetype fin = finDePieza(texto_, inicio);
        // Paragraphs are newlines plus one: the fewest lines the piece can take, used as the floor
        // of its estimate. An empty text gives a single piece [0, 0).
        piezas_.push_back({inicio, fin, 1 + int(QStringView(texto_).mid(inicio, fin - inicio).count(QLatin1Char('\n')))});
        if (fin >= texto_.size())
            break;
        // A line break between two pieces belongs to neither; after one that ends the text, an
        // empty last line, as a text view shows it.
        inicio = texto_[fin] == QLatin1Char('\n') ? fin + 1 : fin;
    }
    // No piece is laid out yet, so every count starts as an estimate.
    lineas_.assign(piezas_.size(), -1);

    platform::installAccessibleFactory<fabricaAccesible>();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    // Scroll values are line indices, so a single step is one line.
    verticalScrollBar()->setSingleStep(1);
    // The height follows heightForWidth, and the widget grows only sideways.
    QSizePolicy politica(QSizePolicy::Expanding, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

TextoLargo::~TextoLargo() = default;

void TextoLargo::setLineasVisibles(int lineas)
{
    // Dropping the measured width makes heightForWidth measure again for the new line count.
    lineasVisibles_ = std::max(1, lineas);
    anchoMedido_ = -1;
    updateGeometry();
}

// --- layout --------------------------------------------------------------------------------------

std::unique_ptr<QTextLayout> TextoLargo::disponer(int pieza, int ancho) const
{
    const Pieza& p = piezas_[size_t(pieza)];
    // Its paragraphs as lines of one layout; the same length, so positions stay the text's own.
    QString trozo = texto_.mid(p.inicio, p.fin - p.inicio);
    // A line separator keeps the piece's length, so a layout position plus p.inicio is the text
    // position, and all paragraphs share one layout.
    trozo.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto d = std::make_unique<QTextLayout>(trozo, font());
    QTextOption opcion;
    // A word wider than the viewport still wraps, broken anywhere.
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    d->setTextOption(opcion);
    d->setCacheEnabled(true);
    d->beginLayout();
    qreal y = 0;
    for (QTextLine l = d->createLine(); l.isValid(); l = d->createLine()) {
        // Line heights then include the font's leading, close to the lineSpacing that
        // lineasEnVista divides by.
        l.setLeadingIncluded(true);
        // At least one pixel, for a viewport of width 0.
        l.setLineWidth(std::max(1, ancho));
        l.setPosition(QPointF(0, y));
        y += l.height();
    }
    d->endLayout();
    return d;
}

QTextLayout& TextoLargo::dispuesta(int pieza)
{
    // The cache key is the piece and the width, so a layout made at a former width is never
    // reused.
    const int ancho = viewport()->width();
    auto hallada = std::find_if(dispuestas_.begin(), dispuestas_.end(),
                                [&](const Dispuesta& d) { return d.pieza == pieza && d.ancho == ancho; });
    if (hallada == dispuestas_.end()) {
        // Used entries are rotated to the end, so the first one is the least recently used.
        if (dispuestas_.size() >= kDispuestas)
            dispuestas_.erase(dispuestas_.begin());
        dispuestas_.push_back({pieza, ancho, disponer(pieza, ancho)});
        hallada = dispuestas_.end() - 1;
        // A real count is stored only at the width the counts belong to. At least one line is
        // counted, so an empty piece still takes a line. The bar is reset at once, even during
        // painting.
        if (ancho == anchoDispuesto_ && lineas_[size_t(pieza)] < 0) {
            lineas_[size_t(pieza)] = std::max(1, hallada->disposicion->lineCount());
            ajustarBarra();
        }
    } else if (hallada + 1 != dispuestas_.end()) {
        // The last used goes last: the first is the one dropped.
        std::rotate(hallada, hallada + 1, dispuestas_.end());
        hallada = dispuestas_.end() - 1;
    }
    // The layout lives until a later call evicts its entry, so callers finish with it before
    // asking for another piece.
    return *hallada->disposicion;
}

qsizetype TextoLargo::caracteresDispuestos() const
{
    qsizetype n = 0;
    for (const Dispuesta& d : dispuestas_)
        n += piezas_[size_t(d.pieza)].fin - piezas_[size_t(d.pieza)].inicio;
    return n;
}

int TextoLargo::lineasEstimadas(int pieza) const
{
    const Pieza& p = piezas_[size_t(pieza)];
    const qreal medio = QFontMetricsF(font()).averageCharWidth();
    // Example: 8000 characters at an average of 7 pixels in a width of 700 gives 80 lines. Before
    // the first resize the width is -1 and counts as 1, which gives 56000.
    const qreal lineas = std::ceil(qreal(p.fin - p.inicio) * medio / std::max(1, anchoDispuesto_));
    return std::max(p.parrafos, int(lineas));
}

int TextoLargo::lineasDe(int pieza) const
{
    const int conocidas = lineas_[size_t(pieza)];
    return conocidas >= 0 ? conocidas : lineasEstimadas(pieza);
}

int TextoLargo::indiceDe(Linea l) const
{
    int indice = 0;
    // Adds up every piece before it, known or estimated, so the index moves as estimates are
    // replaced.
    for (int p = 0; p < l.pieza; ++p)
        indice += lineasDe(p);
    return indice + l.linea;
}

TextoLargo::Linea TextoLargo::lineaDe(int indice) const
{
    int p = 0;
    for (; p + 1 < int(piezas_.size()); ++p) {
        const int lineas = lineasDe(p);
        if (indice < lineas)
            break;
        indice -= lineas;
    }
    return {p, std::clamp(indice, 0, lineasDe(p) - 1)};
}

int TextoLargo::lineasEnVista() const
{
    // Whole lines only, and at least one.
    return std::max(1, viewport()->height() / std::max(1, QFontMetrics(font()).lineSpacing()));
}

void TextoLargo::ajustarBarra()
{
    int total = 0;
    for (int p = 0; p < int(piezas_.size()); ++p)
        total += lineasDe(p);
    const int maximo = std::max(0, total - lineasEnVista());
    // Setting the range and the value calls scrollContentsBy; the flag keeps it from taking
    // arriba_ from an intermediate value.
    ajustando_ = true;
    QScrollBar* barra = verticalScrollBar();
    barra->setPageStep(lineasEnVista());
    barra->setRange(0, maximo);
    // Once the real count is known, a line taken from a larger estimate is brought back inside the
    // piece.
    if (lineas_[size_t(arriba_.pieza)] >= 0)
        arriba_.linea = std::min(arriba_.linea, lineas_[size_t(arriba_.pieza)] - 1);
    // A top line past the last full page moves up to the maximum, as after a piece's count
    // shrinks.
    if (indiceDe(arriba_) > maximo)
        arriba_ = lineaDe(maximo);
    // What is in view stays in view while pieces above it are laid out for the first time.
    barra->setValue(indiceDe(arriba_));
    ajustando_ = false;
}

void TextoLargo::scrollContentsBy(int, int)
{
    // Outside ajustarBarra the top line is taken from the bar's value, splitting that index over
    // the current counts.
    if (!ajustando_)
        arriba_ = lineaDe(verticalScrollBar()->value());
    viewport()->update();
}

void TextoLargo::desplazarLineas(int lineas)
{
    QScrollBar* barra = verticalScrollBar();
    // The scroll bar keeps the value inside its range, so scrolling past either end does nothing.
    barra->setValue(barra->value() + lineas);
}

void TextoLargo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int ancho = viewport()->width();
    // Only a change of width lays out again; a change of height only resets the bar's range and
    // page.
    if (ancho != anchoDispuesto_) {
        // The line that held the top character before holds it at the new width.
        qsizetype arribaTexto = -1;
        // Found only when the top piece is still cached at the old width.
        for (const Dispuesta& d : dispuestas_)
            if (d.pieza == arriba_.pieza && d.ancho == anchoDispuesto_ && arriba_.linea < d.disposicion->lineCount())
                arribaTexto = d.disposicion->lineAt(arriba_.linea).textStart();
        anchoDispuesto_ = ancho;
        lineas_.assign(piezas_.size(), -1);
        dispuestas_.clear();
        arriba_.linea = 0;
        if (arribaTexto > 0) {
            QTextLayout& d = dispuesta(arriba_.pieza);
            for (int l = 0; l < d.lineCount(); ++l)
                if (d.lineAt(l).textStart() <= arribaTexto)
                    arriba_.linea = l;
        }
    }
    ajustarBarra();
}

void TextoLargo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // A new font changes every line, so all counts and layouts are dropped and the view goes
        // back to the top.
        lineas_.assign(piezas_.size(), -1);
        dispuestas_.clear();
        anchoMedido_ = -1;
        arriba_ = {};
        ajustarBarra();
        updateGeometry();
    }
    QAbstractScrollArea::changeEvent(event);
}

int TextoLargo::heightForWidth(int ancho) const
{
    // Measured again only for a new width or after setLineasVisibles or a font change; the result
    // is cached in mutable members.
    if (ancho != anchoMedido_) {
        // The first lines only, whatever the length.
        qreal alto = 0;
        int lineas = 0;
        for (int p = 0; p < int(piezas_.size()) && lineas < lineasVisibles_; ++p) {
            // Fresh layouts outside the cache, only until lineasVisibles_ lines are counted, at
            // the width inside the frame on both sides.
            const auto d = disponer(p, ancho - 2 * frameWidth());
            for (int l = 0; l < d->lineCount() && lineas < lineasVisibles_; ++l, ++lineas)
                alto += d->lineAt(l).height();
        }
        anchoMedido_ = ancho;
        // Example: eight lines of 17 pixels with no frame give 136 + 2 = 138.
        altoMedido_ = int(std::ceil(alto)) + 2 * frameWidth() + 2;
    }
    return altoMedido_;
}

QSize TextoLargo::sizeHint() const
{
    // Before the widget has a width, 400 stands in for it.
    return {400, heightForWidth(width() > 0 ? width() : 400)};
}

QSize TextoLargo::minimumSizeHint() const
{
    return {100, heightForWidth(width() > 0 ? width() : 400)};
}

// --- painting ------------------------------------------------------------------------------------

void TextoLargo::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setPen(QColor(255, 255, 255));
    const qsizetype desde = std::min(ancla_, cursor_), hasta = std::max(ancla_, cursor_);
    QTextCharFormat formato;
    // Unfocused, the selection takes the inactive colours; the focus handlers repaint for this.
    const QPalette::ColorGroup grupo = hasFocus() ? QPalette::Active : QPalette::Inactive;
    formato.setBackground(palette().brush(grupo, QPalette::Highlight));
    formato.setForeground(palette().brush(grupo, QPalette::HighlightedText));
    const int alto = viewport()->height();
    qreal y = 0;
    // Pieces are drawn from the top one down until the viewport is full.
    for (int pieza = arriba_.pieza; pieza < int(piezas_.size()) && y < alto; ++pieza) {
        QTextLayout& d = dispuesta(pieza);
        if (d.lineCount() == 0)
            continue;
        const Pieza& trozo = piezas_[size_t(pieza)];
        // The top line is kept inside the real count, which can be smaller than the estimate it
        // came from.
        const int primera = pieza == arriba_.pieza ? std::min(arriba_.linea, d.lineCount() - 1) : 0;
        const qreal y0 = d.lineAt(primera).y();
        QList<QTextLayout::FormatRange> seleccion;
        // The selection is cut to this piece. Example: selection [7990, 8100) over a piece [0,
        // 7990) is empty; over the next piece [7991, …) it becomes [0, 109).
        const qsizetype a = std::clamp(desde - trozo.inicio, qsizetype(0), trozo.fin - trozo.inicio);
        const qsizetype b = std::clamp(hasta - trozo.inicio, qsizetype(0), trozo.fin - trozo.inicio);
        if (b > a)
            seleccion.push_back({int(a), int(b - a), formato});
        // The clip is in the painter's coordinates, as the layout is drawn: from here to the bottom.
        d.draw(&p, QPointF(0, y - y0), seleccion, QRectF(0, y, viewport()->width(), alto - y));
        const QTextLine ultima = d.lineAt(d.lineCount() - 1);
        // y advances by the height actually drawn, from the first line shown to the bottom of the
        // last.
        y += ultima.y() + ultima.height() - y0;
    }
}

// --- selection -----------------------------------------------------------------------------------

qsizetype TextoLargo::posicionEn(QPoint enVista)
{
    // A point above the view counts as its top edge.
    if (enVista.y() < 0)
        enVista.setY(0);
    qreal y = 0;
    qsizetype ultimaPosicion = 0;
    for (int pieza = arriba_.pieza; pieza < int(piezas_.size()); ++pieza) {
        QTextLayout& d = dispuesta(pieza);
        const qsizetype inicio = piezas_[size_t(pieza)].inicio;
        for (int l = pieza == arriba_.pieza ? std::min(arriba_.linea, d.lineCount() - 1) : 0; l < d.lineCount(); ++l) {
            const QTextLine linea = d.lineAt(l);
            if (enVista.y() < y + linea.height())
                return inicio + linea.xToCursor(enVista.x());
            y += linea.height();
            ultimaPosicion = inicio + linea.textStart() + linea.textLength();
            // A point below the view gives the end of the last line in view.
            if (y > viewport()->height())
                return ultimaPosicion;
        }
    }
    return std::min(ultimaPosicion, texto_.size());
}

QRect TextoLargo::rectCaracter(qsizetype posicion)
{
    qreal y = 0;
    for (int pieza = arriba_.pieza; pieza < int(piezas_.size()) && y < viewport()->height(); ++pieza) {
        QTextLayout& d = dispuesta(pieza);
        const Pieza& trozo = piezas_[size_t(pieza)];
        const int primera = pieza == arriba_.pieza ? std::min(arriba_.linea, d.lineCount() - 1) : 0;
        for (int l = std::max(0, primera); l < d.lineCount() && y < viewport()->height(); ++l) {
            const QTextLine linea = d.lineAt(l);
            // Only lines in view are searched, so a character out of view gets an empty rect.
            const qsizetype relativa = posicion - trozo.inicio;
            if (relativa >= linea.textStart() && relativa < linea.textStart() + linea.textLength()) {
                const qreal x0 = linea.cursorToX(int(relativa)), x1 = linea.cursorToX(int(relativa) + 1);
                // min and abs keep the box right for right-to-left text, and it is at least one
                // pixel wide.
                return QRectF(std::min(x0, x1), y, std::max(1.0, std::abs(x1 - x0)), linea.height()).toAlignedRect();
            }
            y += linea.height();
        }
    }
    return {};
}

void TextoLargo::mostrar(qsizetype posicion)
{
    if (!rectCaracter(posicion).isEmpty())
        return;
    // The first piece whose end is at or after the position; a position at the break between two
    // pieces goes to the earlier one.
    const auto pieza = std::find_if(piezas_.begin(), piezas_.end(), [&](const Pieza& p) { return posicion <= p.fin; });
    if (pieza == piezas_.end())
        return;
    const int indice = int(pieza - piezas_.begin());
    QTextLayout& d = dispuesta(indice);
    int linea = 0;
    // The last line starting at or before the position holds it.
    for (int l = 0; l < d.lineCount(); ++l)
        if (d.lineAt(l).textStart() <= posicion - pieza->inicio)
            linea = l;
    verticalScrollBar()->setValue(indiceDe({indice, linea}));
}

qsizetype TextoLargo::inicioSeleccion() const
{
    return std::min(ancla_, cursor_);
}

qsizetype TextoLargo::finSeleccion() const
{
    return std::max(ancla_, cursor_);
}

QString TextoLargo::textoSeleccionado() const
{
    const qsizetype desde = std::min(ancla_, cursor_), hasta = std::max(ancla_, cursor_);
    return texto_.mid(desde, hasta - desde);
}

void TextoLargo::seleccionar(qsizetype desde, qsizetype hasta)
{
    // Both ends are kept inside the text; the anchor may end up after the cursor, and the getters
    // sort them.
    ancla_ = std::clamp(desde, qsizetype(0), texto_.size());
    cursor_ = std::clamp(hasta, qsizetype(0), texto_.size());
    viewport()->update();
}

void TextoLargo::seleccionarTodo()
{
    seleccionar(0, texto_.size());
}

void TextoLargo::copiar() const
{
    if (ancla_ != cursor_)
        QApplication::clipboard()->setText(textoSeleccionado());
}

void TextoLargo::extenderSeleccionA(qsizetype posicion)
{
    // Repaints only when the cursor moves.
    if (posicion != cursor_) {
        cursor_ = posicion;
        viewport()->update();
    }
}

void TextoLargo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const qsizetype posicion = posicionEn(event->position().toPoint());
    // With Shift the anchor stays, so the click extends the selection.
    if (!(event->modifiers() & Qt::ShiftModifier))
        ancla_ = posicion;
    cursor_ = posicion;
    arrastrando_ = true;
    viewport()->update();
}

void TextoLargo::mouseMoveEvent(QMouseEvent* event)
{
    if (!arrastrando_)
        return QAbstractScrollArea::mouseMoveEvent(event);
    // Dragged past an edge, the text comes along a line at a time.
    QPoint p = event->position().toPoint();
    // Scrolling changes arriba_ through scrollContentsBy before the position is read, one line per
    // move event.
    if (p.y() < 0)
        desplazarLineas(-1);
    else if (p.y() >= viewport()->height())
        desplazarLineas(1);
    // The point is kept inside the view, so the position comes from the first or last line shown.
    p.setY(std::clamp(p.y(), 0, viewport()->height() - 1));
    extenderSeleccionA(posicionEn(p));
}

void TextoLargo::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !arrastrando_)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    arrastrando_ = false;
    // Where the platform has a selection clipboard, a finished drag also fills it.
    if (ancla_ != cursor_ && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(textoSeleccionado(), QClipboard::Selection);
}

void TextoLargo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The word under the pointer, found in its own piece.
    const qsizetype posicion = posicionEn(event->position().toPoint());
    // The same piece search as mostrar; the word finder reads only that piece.
    const auto pieza = std::find_if(piezas_.begin(), piezas_.end(), [&](const Pieza& p) { return posicion <= p.fin; });
    if (pieza == piezas_.end())
        return;
    const QStringView trozo = QStringView(texto_).mid(pieza->inicio, pieza->fin - pieza->inicio);
    QTextBoundaryFinder palabras(QTextBoundaryFinder::Word, trozo.data(), trozo.size());
    palabras.setPosition(posicion - pieza->inicio);
    // A position already on a boundary starts the word there; otherwise the boundary before it
    // does. Both searches return -1 when there is none.
    qsizetype desde = palabras.isAtBoundary() ? palabras.position() : palabras.toPreviousBoundary();
    palabras.setPosition(posicion - pieza->inicio);
    qsizetype hasta = palabras.toNextBoundary();
    if (desde < 0 || hasta < 0)
        return;
    seleccionar(pieza->inicio + desde, pieza->inicio + hasta);
    // Ends the drag started by the first press, so a move after the double click does not change
    // the word's selection.
    arrastrando_ = false;
}

void TextoLargo::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::SelectAll)
        return seleccionarTodo();
    if (event == QKeySequence::Copy)
        return copiar();
    // Home and End move the view only; the selection stays.
    if (event == QKeySequence::MoveToStartOfDocument || event->key() == Qt::Key_Home)
        return verticalScrollBar()->setValue(0);
    if (event == QKeySequence::MoveToEndOfDocument || event->key() == Qt::Key_End)
        return verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Up, down and the page keys go to the scroll bar.
    QAbstractScrollArea::keyPressEvent(event);
}

void TextoLargo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copia = menu.addAction(QStringLiteral("Copiar"), this, &TextoLargo::copiar);
    // Copy is offered only for a non-empty selection.
    copia->setEnabled(ancla_ != cursor_);
    menu.addAction(QStringLiteral("Seleccionar todo"), this, &TextoLargo::seleccionarTodo);
    menu.exec(event->globalPos());
}

void TextoLargo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints so the selection takes the active colours.
    viewport()->update();
}

void TextoLargo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Repaints so the selection takes the inactive colours.
    viewport()->update();
}

}  // namespace quelva
