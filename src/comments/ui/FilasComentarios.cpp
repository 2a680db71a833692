/*
 * Paints the sidebar's comment rows in one widget rather than child widgets. Each row shows a tag
 * and two buttons (view, delete), up to two lines of description, then a person icon, the author
 * and the date. The constructor copies only the display text into Fila. disponer turns a width
 * into row tops and line counts, cached in disposicion_ next to each description's one-line width
 * in anchosUnaLinea_. rectParte derives every part's rectangle from that layout, and painting, hit
 * testing, tooltips and the accessibility items all use it. Buttons are numbered 2*fila for view
 * and 2*fila+1 for delete; hover (encima_), press (pulsado_) and keyboard focus (foco_) hold such
 * numbers, or -1 for none. Presses go to the controller, and focusKeys/focusItemByKey let a
 * rebuilt copy take the focus back by comment id.
 */
#include "comments/ui/FilasComentarios.h"

#include "comments/ControladorComentarios.h"
#include "comments/ui/EstiloComentarios.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/TextBreaks.h"
#include "platform/UserDate.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quelva {

namespace {

constexpr int kMargenX = 6;
constexpr int kMargenY = 4;
constexpr int kEntreLineas = 3;
constexpr int kEntreFilas = 6;  // as the card's column spaces its widgets
constexpr int kBoton = 20;
constexpr int kIconoBoton = 13;
constexpr int kIconoPersona = 11;
constexpr int kEspacio = 4;
// A description that does not fit on one line always gets this many lines; the last one ends cut
// with "…".
constexpr int kLineasDescripcion = 2;
// Below these the author and the tag give their room up: the date and the buttons keep theirs.
constexpr int kMinimoAutor = 40;
constexpr int kMinimoTag = 40;
// Two lines of the widest sidebar hold far fewer characters: a longer description is laid out
// only this far, however long it is.
constexpr qsizetype kPrefijoDescripcion = 2000;
// A help or an accessible name gives this much of a description.
constexpr qsizetype kAyudaDescripcion = 600;

// The font is taken by value, so the widget's own font is never changed.
QFont conPixeles(QFont f, int pixeles, bool negrita = false)
{
    f.setPixelSize(pixeles);
    f.setBold(negrita);
    return f;
}

QTextOption opcionDescripcion()
{
    QTextOption o;
    // Breaks at words, and inside a word only when the word alone is wider than the line.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// The first `n` characters of a text, not splitting a surrogate pair.
QString prefijo(const QString& texto, qsizetype n)
{
    if (texto.size() <= n)
        return texto;
    // Stepping back one character keeps a pair whole: for "ab" plus an emoji (four UTF-16 units)
    // and n = 3, the result is "ab".
    if (n > 0 && texto[n - 1].isHighSurrogate())
        --n;
    return texto.left(n);
}

// The room a text takes whole, in the widget's pixels: its advance is fractional, and a box only
// as wide as the rounded advance gets the text cut with "…" when the advance rounds down.
int anchoEntero(const QFont& fuente, const QString& texto)
{
    // Rounds the advance up: 57.3 px becomes 58.
    return int(std::ceil(QFontMetricsF(fuente).horizontalAdvance(texto)));
}

QString acotada(const QString& texto)
{
    // Longer texts keep their first 600 characters plus "…".
    return texto.size() <= kAyudaDescripcion ? texto : prefijo(texto, kAyudaDescripcion) + QChar(0x2026);
}

// The description as the rows lay it out: its line breaks, whatever their form, as the one the
// layout breaks a line at; a break at the end starts no line of its own.
QString conSaltos(QString texto)
{
    // CRLF is replaced first, so it becomes one separator rather than two: "a\r\nb\n" ends as "a",
    // U+2028, "b".
    texto.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (QChar salto : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::ParagraphSeparator)})
        texto.replace(salto, QChar::LineSeparator);
    while (texto.endsWith(QChar::LineSeparator))
        texto.chop(1);
    return texto;
}

}  // namespace

FilasComentarios::FilasComentarios(ControladorComentarios& controlador, const std::vector<ComentarioMarkup>& comentarios,
                                   QWidget* parent)
    : QWidget(parent), controlador_(controlador)
{
    setObjectName(QStringLiteral("filasComentarios"));
    setMouseTracking(true);
    // Focus comes by Tab only, so clicking a button does not move the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    platform::registerPaintedItemsAccessibility();
    setAccessibleName(QStringLiteral("Comentarios"));
    // Only what the rows show: the pictures and drawings stay with the comments.
    filas_.reserve(comentarios.size());
    // The full description stays for help and accessibility; the laid-out copy is at most the
    // first 2000 characters, with breaks normalised and breakable anywhere, and a flag records
    // whether it was cut. The date is formatted once, here.
    for (const ComentarioMarkup& c : comentarios)
        filas_.push_back({c.id, c.tag, c.descripcion, c.autor,
                          platform::formatUserDate(c.fecha, platform::DateStyle::short_, platform::DateStyle::short_),
                          platform::breakableAnywhere(conSaltos(prefijo(c.descripcion, kPrefijoDescripcion))),
                          c.descripcion.size() > kPrefijoDescripcion});
    // The sidebar's width is for the sidebar to give; the rows shrink down to their minimum.
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets the parent layout ask for the height that fits a given width.
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

QFont FilasComentarios::fuente(Parte parte) const
{
    switch (parte) {
    // Tag 11 px bold, author 12 px; every other part is 11 px regular.
    case Parte::tag: return conPixeles(font(), 11, true);
    case Parte::autor: return conPixeles(font(), 12);
    case Parte::descripcion:
    case Parte::fecha:
    case Parte::verDetalle:
    case Parte::eliminar: break;
    }
    return conPixeles(font(), 11);
}

int FilasComentarios::altoPrimera() const
{
    // The first line is at least as tall as a button.
    return std::max(kBoton, QFontMetrics(fuente(Parte::tag)).height());
}

int FilasComentarios::altoUltima() const
{
    // The last line holds the person icon, the author and the date, so it is as tall as the
    // tallest of them.
    return std::max({kIconoPersona, QFontMetrics(fuente(Parte::autor)).height(),
                     QFontMetrics(fuente(Parte::fecha)).height()});
}

const std::vector<qreal>& FilasComentarios::anchosUnaLinea() const
{
    // The rows never change after construction, so a matching size means the cache is filled; a
    // font change clears it.
    if (anchosUnaLinea_.size() == filas_.size())
        return anchosUnaLinea_;
    anchosUnaLinea_.clear();
    anchosUnaLinea_.reserve(filas_.size());
    const QFont f = fuente(Parte::descripcion);
    constexpr qreal kNunca = std::numeric_limits<qreal>::infinity();
    for (const Fila& fila : filas_) {
        // An empty description gets 0, which fits any width; a cut one gets infinity, so it never
        // counts as one line even if its laid-out part would fit.
        if (fila.descripcionPartible.isEmpty() || fila.descripcionCortada) {
            anchosUnaLinea_.push_back(fila.descripcionCortada ? kNunca : 0);
            continue;
        }
        // Laid out on one unbounded line: what it takes, unless it breaks on its own.
        QTextLayout disposicion(fila.descripcionPartible, f);
        disposicion.setTextOption(opcionDescripcion());
        disposicion.beginLayout();
        QTextLine linea = disposicion.createLine();
        // 1e7 acts as an unbounded width; if the one line still stops short of the end, the text
        // has its own line break and always takes two lines.
        linea.setLineWidth(1e7);
        const bool entera = linea.textLength() >= fila.descripcionPartible.size();
        anchosUnaLinea_.push_back(entera ? linea.naturalTextWidth() : kNunca);
        disposicion.endLayout();
    }
    return anchosUnaLinea_;
}

int FilasComentarios::lineasDescripcion(int fila, int ancho) const
{
    if (filas_[size_t(fila)].descripcionPartible.isEmpty())
        return 0;
    // One line when the natural width fits the inner width: at width 200 the inner width is 188,
    // so a 150 px description takes 1 line and a 190 px one takes 2. The max keeps the inner width
    // at least 1 on tiny widths.
    return anchosUnaLinea()[size_t(fila)] <= qreal(std::max(1, ancho - 2 * kMargenX)) ? 1 : kLineasDescripcion;
}

qsizetype FilasComentarios::caracteresDispuestos() const
{
    // Each row adds at most kPrefijoDescripcion characters, however long its comment is.
    qsizetype n = 0;
    for (const Fila& f : filas_)
        n += f.descripcionPartible.size();
    return n;
}

FilasComentarios::Disposicion FilasComentarios::disponer(int ancho) const
{
    Disposicion d;
    d.ancho = ancho;
    d.inicios.reserve(filas_.size() + 1);
    d.lineas.reserve(filas_.size());
    // Every row's height before its description: for example, with a tag line of 20 and a last
    // line of 15, fijo = 4+20+3+15+4 = 46.
    const int fijo = kMargenY + altoPrimera() + kEntreLineas + altoUltima() + kMargenY;
    const int linea = QFontMetrics(fuente(Parte::descripcion)).lineSpacing();
    int y = 0;
    for (int fila = 0; fila < cantidad(); ++fila) {
        d.inicios.push_back(y);
        const int lineas = lineasDescripcion(fila, ancho);
        d.lineas.push_back(lineas);
        // Continuing the example with a line spacing of 14: a two-line row steps 46+28+3+6 = 83,
        // and a row without a description steps 52.
        y += fijo + (lineas > 0 ? lineas * linea + kEntreLineas : 0) + kEntreFilas;
    }
    // inicios ends with one extra entry, the total height without the gap after the last row; it
    // is 0 with no rows.
    d.inicios.push_back(filas_.empty() ? 0 : y - kEntreFilas);
    return d;
}

const FilasComentarios::Disposicion& FilasComentarios::disposicion() const
{
    // Rebuilt only when the width changes; changeEvent empties it on a font change.
    if (disposicion_.ancho != width())
        disposicion_ = disponer(width());
    return disposicion_;
}

int FilasComentarios::heightForWidth(int ancho) const
{
    // Other widths are laid out without touching the cache, since this is const.
    return ancho == disposicion_.ancho ? disposicion_.inicios.back() : disponer(ancho).inicios.back();
}

QSize FilasComentarios::sizeHint() const
{
    // Before the widget has a width, it is laid out at 200.
    return {200, heightForWidth(width() > 0 ? width() : 200)};
}

QSize FilasComentarios::minimumSizeHint() const
{
    // A short tag beside the two buttons; below the author's few letters beside the date, cut.
    const int primera = kMinimoTag + kEspacio + kBoton + kEspacio + kBoton;
    // With these constants the first line needs 88 and the last 99, so the minimum width is 12 +
    // 99 = 111.
    const int ultima = kIconoPersona + kEspacio + kMinimoAutor + kEspacio + kMinimoAutor;
    return {2 * kMargenX + std::max(primera, ultima), heightForWidth(width())};
}

void FilasComentarios::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // -1 when nothing was laid out yet, so the first resize always updates the geometry.
    const int antes = disposicion_.inicios.empty() ? -1 : disposicion_.inicios.back();
    // A description that now takes one line more or less: the card's height follows.
    if (disposicion().inicios.back() != antes)
        updateGeometry();
}

void FilasComentarios::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Both caches depend on the font metrics, so both are dropped.
        disposicion_ = {};
        anchosUnaLinea_.clear();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

QRect FilasComentarios::rectFila(int fila) const
{
    if (fila < 0 || fila >= cantidad())
        return {};
    const std::vector<int>& v = disposicion().inicios;
    // A row ends before the gap that follows it; the last entry of inicios already excludes that
    // gap. With inicios {0, 83, 129}, row 0 is 77 tall and row 1 is 46.
    return QRect(0, v[size_t(fila)], width(), v[size_t(fila) + 1] - v[size_t(fila)] - (fila + 1 < cantidad() ? kEntreFilas : 0));
}

QRect FilasComentarios::rectParte(int fila, Parte parte) const
{
    const QRect r = rectFila(fila);
    if (r.isNull())
        return {};
    const Fila& f = filas_[size_t(fila)];
    const int ancho = r.width() - 2 * kMargenX;
    const int primera = r.top() + kMargenY;
    const int h1 = altoPrimera();
    // Delete sits flush right and view one button plus a space to its left, both centred on the
    // first line's height.
    const QRect eliminar(r.right() + 1 - kMargenX - kBoton, primera + (h1 - kBoton) / 2, kBoton, kBoton);
    const QRect ver = eliminar.translated(-kBoton - kEspacio, 0);
    const int lineas = disposicion().lineas[size_t(fila)];
    const int altoDescripcion = lineas * QFontMetrics(fuente(Parte::descripcion)).lineSpacing();
    const int ultima = primera + h1 + kEntreLineas + (lineas > 0 ? altoDescripcion + kEntreLineas : 0);
    const int h3 = altoUltima();
    const int xAutor = r.left() + kMargenX + kIconoPersona + kEspacio;
    // The date whole while the author keeps a few letters; narrower, both are cut.
    const int libre = std::max(0, r.right() + 1 - kMargenX - xAutor - kEspacio);
    // The date keeps its full width when it fits; otherwise it gets the larger of half the free
    // room and the free room minus kMinimoAutor. With 100 free and a 90 px date, it gets 60 and
    // the author keeps 40; with 60 free, each gets 30.
    const int anchoFecha = std::min(anchoEntero(fuente(Parte::fecha), f.fecha), std::max(libre / 2, libre - kMinimoAutor));
    const QRect fecha(r.right() + 1 - kMargenX - anchoFecha, ultima, anchoFecha, h3);
    switch (parte) {
    // The tag takes all the room left of the view button, never less than zero.
    case Parte::tag: return QRect(r.left() + kMargenX, primera, std::max(0, ver.left() - kEspacio - kMargenX), h1);
    case Parte::verDetalle: return ver;
    case Parte::eliminar: return eliminar;
    case Parte::descripcion:
        // A null rect when there are no description lines; callers test isNull to skip the part.
        return lineas > 0 ? QRect(r.left() + kMargenX, primera + h1 + kEntreLineas, ancho, altoDescripcion) : QRect();
    case Parte::autor: return QRect(xAutor, ultima, std::max(0, fecha.left() - kEspacio - xAutor), h3);
    case Parte::fecha: return fecha;
    }
    return {};
}

QString FilasComentarios::texto(int fila, Parte parte) const
{
    if (fila < 0 || fila >= cantidad())
        return {};
    const Fila& f = filas_[size_t(fila)];
    switch (parte) {
    case Parte::tag: return f.tag;
    // The full description, not the laid-out prefix, so help and accessibility see all of it.
    case Parte::descripcion: return f.descripcion;
    case Parte::autor: return f.autor;
    case Parte::fecha: return f.fecha;
    case Parte::verDetalle:
    case Parte::eliminar: break;
    }
    return {};
}

QStringList FilasComentarios::lineasMostradas(int fila) const
{
    const QRect d = rectParte(fila, Parte::descripcion);
    if (d.isNull())
        return {};
    const Fila& f = filas_[size_t(fila)];
    const QFont fDescripcion = fuente(Parte::descripcion);
    const QFontMetrics m(fDescripcion);
    const QString& texto = f.descripcionPartible;
    const int lineas = disposicion().lineas[size_t(fila)];
    QStringList mostradas;
    QTextLayout capa(texto, fDescripcion);
    capa.setTextOption(opcionDescripcion());
    capa.beginLayout();
    // Lines before the last are taken as the layout wraps them, without their trailing break.
    for (int n = 0; n < lineas; ++n) {
        QTextLine linea = capa.createLine();
        if (!linea.isValid())
            break;
        linea.setLineWidth(d.width());
        const qsizetype inicio = linea.textStart();
        if (n + 1 < lineas) {
            QString trozo = texto.mid(inicio, linea.textLength());
            if (trozo.endsWith(QChar::LineSeparator))
                trozo.chop(1);
            mostradas << trozo;
            continue;
        }
        // The last shows the rest of its own line of the text only, cut to the width, and ends in
        // "…" when the text goes on below it.
        qsizetype fin = texto.indexOf(QChar::LineSeparator, inicio);
        if (fin < 0)
            fin = texto.size();
        const QString resto = texto.mid(inicio, fin - inicio);
        QString mostrada = m.elidedText(resto, Qt::ElideRight, d.width());
        // When the line fits whole but more text follows, "…" is appended and the line is elided
        // again, so the mark still fits within the width.
        if (mostrada == resto && (fin < texto.size() || f.descripcionCortada))
            mostrada = m.elidedText(resto + QChar(0x2026), Qt::ElideRight, d.width());
        mostradas << mostrada;
    }
    capa.endLayout();
    return mostradas;
}

int FilasComentarios::botonEn(QPoint p) const
{
    // Rows are checked top to bottom; a point above the current row lies in a gap or above the
    // first row and hits nothing.
    for (int fila = 0; fila < cantidad(); ++fila) {
        const QRect r = rectFila(fila);
        if (p.y() < r.top())
            return -1;
        if (p.y() > r.bottom())
            continue;
        if (rectParte(fila, Parte::verDetalle).contains(p))
            return 2 * fila;
        if (rectParte(fila, Parte::eliminar).contains(p))
            return 2 * fila + 1;
        return -1;
    }
    return -1;
}

QRect FilasComentarios::rectBoton(int boton) const
{
    if (boton < 0)
        return {};
    // The inverse of the numbering: 5 is row 2's delete button; -1 gives a null rect, and update()
    // on it repaints nothing.
    return rectParte(boton / 2, boton % 2 == 0 ? Parte::verDetalle : Parte::eliminar);
}

QString FilasComentarios::ayudaEn(QPoint p) const
{
    // Buttons are checked first, so their help wins over the row's text.
    if (const int boton = botonEn(p); boton >= 0)
        return boton % 2 == 0 ? QStringLiteral("Ver detalle") : QStringLiteral("Eliminar comentario");
    for (int fila = 0; fila < cantidad(); ++fila) {
        if (!rectFila(fila).contains(p))
            continue;
        if (rectParte(fila, Parte::descripcion).contains(p))
            return acotada(texto(fila, Parte::descripcion));
        // A tag, an author or a date too long for the row shows cut; the help gives it whole.
        for (Parte parte : {Parte::tag, Parte::autor, Parte::fecha}) {
            const QRect zona = rectParte(fila, parte);
            // Tag, author and date give help only when they are too wide for their box and show
            // cut.
            if (zona.contains(p) && anchoEntero(fuente(parte), texto(fila, parte)) > zona.width())
                return texto(fila, parte);
        }
        return {};
    }
    return {};
}

void FilasComentarios::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont fTag = fuente(Parte::tag), fDescripcion = fuente(Parte::descripcion), fAutor = fuente(Parte::autor),
                fFecha = fuente(Parte::fecha);
    const QFontMetrics mTag(fTag), mDescripcion(fDescripcion), mAutor(fAutor);
    const QColor secundario = colorSecundario();
    const QColor rojo = platform::systemColor(platform::SystemColor::red);
    for (int fila = 0; fila < cantidad(); ++fila) {
        const QRect r = rectFila(fila);
        // Rows are in order, so those above the exposed area are skipped and the loop stops at the
        // first one below it.
        if (r.bottom() < event->rect().top())
            continue;
        if (r.top() > event->rect().bottom())
            break;
        const Fila& f = filas_[size_t(fila)];
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 13));
        p.drawRoundedRect(QRectF(r), 6, 6);

        const QRect tag = rectParte(fila, Parte::tag);
        p.setFont(fTag);
        p.setPen(colorTag());
        p.drawText(tag, Qt::AlignLeft | Qt::AlignVCenter, mTag.elidedText(f.tag, Qt::ElideRight, tag.width()));

        for (int boton : {2 * fila, 2 * fila + 1}) {
            const QRect caja = rectBoton(boton);
            if (boton == pulsado_ || boton == encima_) {
                p.setPen(Qt::NoPen);
                // Pressed and hovered together paints brighter (alpha 50) than either alone (28),
                // so a press dragged off its button dims.
                p.setBrush(QColor(255, 255, 255, boton == pulsado_ && boton == encima_ ? 50 : 28));
                p.drawRoundedRect(QRectF(caja), 4, 4);
            }
            if (boton == foco_ && hasFocus()) {
                p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
                p.setBrush(Qt::NoBrush);
                // Inset by half the pen width, so the 1.5 px ring stays inside the box.
                p.drawRoundedRect(QRectF(caja).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
            }
            const QRect icono(caja.center() - QPoint(kIconoBoton / 2, kIconoBoton / 2), QSize(kIconoBoton, kIconoBoton));
            const bool ver = boton % 2 == 0;
            platform::paintSymbol(p, icono, ver ? QStringLiteral("eye") : QStringLiteral("minus.circle"),
                                  ver ? secundario : rojo);
        }

        if (const QRect d = rectParte(fila, Parte::descripcion); !d.isNull()) {
            p.setFont(fDescripcion);
            p.setPen(QColor(255, 255, 255));
            int y = d.top();
            // The text is laid out again on each paint, with the same lines that lineasMostradas
            // gives elsewhere.
            for (const QString& linea : lineasMostradas(fila)) {
                p.drawText(QRect(d.left(), y, d.width(), mDescripcion.lineSpacing()),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, linea);
                y += mDescripcion.lineSpacing();
            }
        }

        const QRect autor = rectParte(fila, Parte::autor);
        // The icon is centred on the author's line.
        const QRect persona(r.left() + kMargenX, autor.center().y() - kIconoPersona / 2, kIconoPersona, kIconoPersona);
        platform::paintSymbol(p, persona, QStringLiteral("person.fill"), secundario);
        p.setPen(secundario);
        p.setFont(fAutor);
        p.drawText(autor, Qt::AlignLeft | Qt::AlignVCenter, mAutor.elidedText(f.autor, Qt::ElideRight, autor.width()));
        p.setFont(fFecha);
        const QRect fecha = rectParte(fila, Parte::fecha);
        p.drawText(fecha, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(fFecha).elidedText(f.fecha, Qt::ElideRight, fecha.width()));
    }
}

void FilasComentarios::mouseMoveEvent(QMouseEvent* event)
{
    const int boton = botonEn(event->position().toPoint());
    if (boton != encima_) {
        // Only the old and new hover boxes are repainted, and only when the hovered button
        // changes.
        update(rectBoton(encima_));
        update(rectBoton(boton));
        encima_ = boton;
        if (boton >= 0)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}

void FilasComentarios::leaveEvent(QEvent* event)
{
    update(rectBoton(encima_));
    encima_ = -1;
    unsetCursor();
    QWidget::leaveEvent(event);
}

void FilasComentarios::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pulsado_ = botonEn(event->position().toPoint());
    // The pressed button also counts as hovered, so it paints bright at once; a press outside any
    // button stores -1.
    encima_ = pulsado_;
    update(rectBoton(pulsado_));
}

void FilasComentarios::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The press is reset before any action runs, and its box is repainted.
    const int pulsado = std::exchange(pulsado_, -1);
    update(rectBoton(pulsado));
    // As a button: only when released over what was pressed.
    if (pulsado >= 0 && botonEn(event->position().toPoint()) == pulsado)
        pulsar(pulsado);
}

void FilasComentarios::pulsar(int boton)
{
    // Ignores -1 and numbers past the rows.
    if (boton < 0 || boton / 2 >= cantidad())
        return;
    // The action may rebuild the card (and retire this widget later): copy what it needs.
    ControladorComentarios& controlador = controlador_;
    const QUuid id = filas_[size_t(boton / 2)].id;
    if (boton % 2 == 1) {
        controlador.pedirEliminar(id);
        return;
    }
    // The comment as it is now, found by its id.
    for (const ComentarioMarkup& c : controlador.estado().comentarios)
        if (c.id == id) {
            // A copy, so the argument refers to nothing inside the comment list while verDetalle
            // emits.
            const ComentarioMarkup actual = c;
            controlador.verDetalle(actual);
            return;
        }
}

void FilasComentarios::keyPressEvent(QKeyEvent* event)
{
    // With a button focused, a key that platform::pressesItem accepts triggers it, as a click
    // would.
    if (foco_ >= 0 && platform::pressesItem(*event)) {
        pulsar(foco_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FilasComentarios::focusInEvent(QFocusEvent* event)
{
    foco_ = platform::itemOnFocusIn(event->reason(), foco_, 2 * cantidad());
    QWidget::focusInEvent(event);
    mostrarFoco();
}

void FilasComentarios::focusOutEvent(QFocusEvent* event)
{
    // Repaints the focused button so its ring disappears.
    update(rectBoton(foco_));
    QWidget::focusOutEvent(event);
}

bool FilasComentarios::focusNextPrevChild(bool siguiente)
{
    // Tab walks the rows' buttons before it leaves the rows.
    const int proximo = foco_ + (siguiente ? 1 : -1);
    if (hasFocus() && proximo >= 0 && proximo < 2 * cantidad()) {
        cambiarFoco(proximo);
        return true;
    }
    return QWidget::focusNextPrevChild(siguiente);
}

void FilasComentarios::cambiarFoco(int boton)
{
    update(rectBoton(foco_));
    foco_ = boton;
    mostrarFoco();
}

void FilasComentarios::mostrarFoco()
{
    const QRect caja = rectBoton(foco_);
    if (caja.isNull())
        return;
    update(caja);
    // Scrolls the focused button into view and reports it to assistive tools.
    platform::ensureVisibleInScrollArea(*this, caja);
    platform::notifyItemFocus(*this, focusedItem());
}

// --- the rows' parts for assistive tools, and the focus a rebuilt copy takes back ----------------

FilasComentarios::Item FilasComentarios::item(int index) const
{
    // Items run six per row, numbered 6*fila plus the part's value: item 13 is row 2, part value
    // 1.
    const int fila = index / 6;
    const auto parte = Parte(index % 6);
    Item i;
    i.rect = rectParte(fila, parte);
    switch (parte) {
    case Parte::verDetalle:
    case Parte::eliminar:
        i.role = QAccessible::Button;
        i.name = parte == Parte::verDetalle ? QStringLiteral("Ver detalle") : QStringLiteral("Eliminar comentario");
        // A button's description is its row's tag, so it says which comment it acts on.
        i.description = texto(fila, Parte::tag);
        i.focusable = true;
        break;
    case Parte::descripcion: i.name = acotada(texto(fila, parte)); break;
    case Parte::tag:
    case Parte::autor:
    case Parte::fecha: i.name = texto(fila, parte); break;
    }
    return i;
}

int FilasComentarios::focusedItem() const
{
    if (foco_ < 0 || foco_ >= 2 * cantidad())
        return -1;
    // Button 3 becomes item 6 + the delete part's value, i.e. row 1's delete.
    return 6 * (foco_ / 2) + int(foco_ % 2 == 0 ? Parte::verDetalle : Parte::eliminar);
}

void FilasComentarios::pressItem(int index)
{
    const auto parte = Parte(index % 6);
    if (parte == Parte::verDetalle || parte == Parte::eliminar)
        pulsar(2 * (index / 6) + (parte == Parte::eliminar));
}

namespace {

QString claveBoton(const QUuid& id, int boton)
{
    // Keyed by comment id rather than row position, so a rebuilt copy whose rows have moved still
    // finds the button.
    return id.toString(QUuid::WithoutBraces) + (boton % 2 == 0 ? QStringLiteral("/ver") : QStringLiteral("/eliminar"));
}

}  // namespace

QStringList FilasComentarios::focusKeys() const
{
    if (foco_ < 0 || foco_ >= 2 * cantidad())
        return {};
    // Its own button; once its comment is deleted, the same button of the next row, or of the
    // previous one when it was the last.
    const int fila = foco_ / 2;
    QStringList claves{claveBoton(filas_[size_t(fila)].id, foco_)};
    if (fila + 1 < cantidad())
        claves << claveBoton(filas_[size_t(fila) + 1].id, foco_);
    if (fila > 0)
        claves << claveBoton(filas_[size_t(fila) - 1].id, foco_);
    return claves;
}

bool FilasComentarios::focusItemByKey(const QString& key)
{
    // The first match takes the focus; with none, the focus is left as it is and false is
    // returned.
    for (int boton = 0; boton < 2 * cantidad(); ++boton)
        if (claveBoton(filas_[size_t(boton / 2)].id, boton) == key) {
            cambiarFoco(boton);
            return true;
        }
    return false;
}

bool FilasComentarios::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(event);
        const QString texto = ayudaEn(ayuda->pos());
        // With no help at this point, any tooltip already shown is hidden; the event is handled
        // either way.
        if (texto.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(ayuda->globalPos(), texto, this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace quelva
