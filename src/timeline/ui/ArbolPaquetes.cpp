/*
 * Paints the AWP hierarchy rows that the controller reports as visible, one ROW_H strip each, and
 * answers mouse, keyboard, tooltip, context-menu and assistive-tool requests over that row vector.
 * Keyboard focus is held both as a row index and as the focused package's id, so a rebuild of the
 * rows keeps the same package focused. ArbolPaquetes puts the list in a scroll area inside a stack
 * with an empty-state page, and adds a summary of IWP count, budget and global progress.
 * Controller actions may rebuild the rows, so packages are copied before being handed to them.
 * refrescar picks between a full rebuild and a selection-only repaint.
 */
#include "timeline/ui/ArbolPaquetes.h"

#include "timeline/ControladorTimeLiner.h"
#include "timeline/Moneda.h"
#include "timeline/TimeLinerStore.h"
#include "timeline/ui/EstiloTimeLiner.h"

#include "platform/NumberFormat.h"
#include "platform/Symbols.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace quelva {

namespace {

// Left and right inset, in pixels, of everything drawn in a row.
constexpr double margenFila = 4;
// Width of the pencil hit area at the right end of each row.
constexpr double anchoLapiz = 14;

QString textoAvance(double avance)
{
    // The fraction is rounded to a whole percent: 0.456 becomes "46%".
    return platform::qformat("%.0f%%", avance * 100);
}

// Summary rows use aggregated progress, a larger bold code, and are the only rows with a context
// menu.
bool esResumen(const PaqueteAWP& p)
{
    return p.nivel == NivelAWP::cwa || p.nivel == NivelAWP::cwp;
}

// Draws `texto` at x, vertically centred in the row, and returns where it ends.
double escribir(QPainter& p, double x, const QRectF& fila, const QString& texto, const QFont& fuente,
                const QColor& color, double limite)
{
    p.setFont(fuente);
    p.setPen(color);
    const QFontMetricsF m(fuente);
    // The width is the text's own width, capped at the room left before limite. For example, x
    // 100, limite 160 and text 90 wide give width 60, an elided text and a return of 160. When x
    // is already past limite, the width is 0.
    const double ancho = std::min(m.horizontalAdvance(texto), std::max(0.0, limite - x));
    p.drawText(QRectF(x, fila.top(), ancho, fila.height()), Qt::AlignVCenter | Qt::AlignLeft,
               m.elidedText(texto, Qt::ElideRight, ancho));
    return x + ancho;
}

}  // namespace

ListaPaquetes::ListaPaquetes(ControladorTimeLiner& controlador, QWidget* parent) : QWidget(parent), c_(controlador)
{
    // Before anything asks for its accessible object, which is then kept.
    platform::registerPaintedItemsAccessibility();
    setObjectName(QStringLiteral("listaPaquetes"));
    setAccessibleName(QStringLiteral("Jerarquía AWP"));
    // Painting fills only the selected row's background, so the pixels underneath must still be
    // drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Fills the rows once so size and focus are valid before the first show.
    actualizarFilas();
}

void ListaPaquetes::actualizarFilas()
{
    // Takes a fresh copy of the rows. The old indices in foco_ may now point at other packages.
    filas_ = c_.filasVisibles();
    // The keyboard stays on its package; when that row is gone, on the row now in its place.
    if (const int fila = filaDe(focoId_); fila >= 0)
        foco_ = fila;
    else
        foco_ = filas_.empty() ? -1 : std::clamp(foco_, 0, int(filas_.size()) - 1);
    // The id is re-read from the row that was kept. For example, if the focused row 5 vanished and
    // 4 rows remain, foco_ becomes 3 and focoId_ becomes that row's package. With no rows, the id
    // is null.
    focoId_ = foco_ >= 0 ? filas_[std::size_t(foco_)].pkg.id : QUuid();
    // No rows, no stop for Tab.
    setFocusPolicy(filas_.empty() ? Qt::NoFocus : Qt::StrongFocus);
    // A fixed height lets the resizable scroll area scroll the list instead of squeezing it.
    setFixedHeight(int(filas_.size()) * ROW_H);
    updateGeometry();
    update();
    platform::notifyItemsChanged(*this);
    // Clearing the cached id makes actualizarSeleccion treat any current selection as new and
    // announce it at its row index after the rebuild.
    seleccion_.reset();
    actualizarSeleccion();
}

void ListaPaquetes::actualizarSeleccion()
{
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    const std::optional<QUuid> seleccion = sel ? std::optional<QUuid>(sel->id) : std::nullopt;
    // Assistive tools are told about the old and the new selected row only when the selected id
    // changes. A repaint happens in every case.
    if (seleccion != seleccion_) {
        for (const std::optional<QUuid>& id : {seleccion_, seleccion})
            if (id)
                platform::notifyItemSelected(*this, filaDe(*id));
        seleccion_ = seleccion;
    }
    update();
}

QSize ListaPaquetes::sizeHint() const
{
    return {260, int(filas_.size()) * ROW_H};
}

QRectF ListaPaquetes::rectFila(int fila) const
{
    return QRectF(0, fila * ROW_H, width(), ROW_H);
}

QRectF ListaPaquetes::chevron(int fila) const
{
    const FilaVisible& f = filas_[std::size_t(fila)];
    // The chevron sits at the row's indent, 10 px per level: sangria 2 gives x = 4 + 20 = 24.
    const double x = margenFila + f.sangria * 10;
    return QRectF(x, fila * ROW_H, 10, ROW_H);
}

QRectF ListaPaquetes::lapiz(int fila) const
{
    // The pencil is right-aligned: in a 300 px wide list it starts at 300 - 4 - 14 = 282.
    return QRectF(width() - margenFila - anchoLapiz, fila * ROW_H, anchoLapiz, ROW_H);
}

int ListaPaquetes::filaEn(QPointF punto) const
{
    // floor keeps points above the list negative. Truncation would map y = -1 to row 0.
    const int i = int(std::floor(punto.y() / ROW_H));
    return i >= 0 && i < int(filas_.size()) ? i : -1;
}

int ListaPaquetes::filaDe(const QUuid& id) const
{
    // A null id never matches, so a cleared focoId_ always gives -1.
    if (id.isNull())
        return -1;
    for (std::size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].pkg.id == id)
            return int(i);
    return -1;
}

double ListaPaquetes::avanceFila(int fila) const
{
    const PaqueteAWP& pkg = filas_[std::size_t(fila)].pkg;
    // Summary rows show the aggregate over their children, and leaf rows show their own effective
    // progress.
    return esResumen(pkg) ? c_.progresoAgregadoEfectivo(pkg) : c_.progresoEfectivo(pkg);
}

QString ListaPaquetes::progresoFila(int fila) const
{
    return textoAvance(avanceFila(fila));
}

QString ListaPaquetes::textoFila(int fila) const
{
    // Checked because assistive tools may ask for any index.
    if (fila < 0 || fila >= int(filas_.size()))
        return {};
    const PaqueteAWP& pkg = filas_[std::size_t(fila)].pkg;
    QString texto = pkg.codigo;
    // The name is added only when it differs from the code, giving "code — name, 46%".
    if (!pkg.nombre.isEmpty() && pkg.nombre != pkg.codigo)
        texto += QStringLiteral(" — ") + pkg.nombre;
    return texto + QStringLiteral(", ") + progresoFila(fila);
}

void ListaPaquetes::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only rows touching the damaged rectangle are painted.
    const int primera = std::max(0, event->rect().top() / ROW_H);
    // With no rows, ultima is -1 and the loop does not run.
    const int ultima = std::min(int(filas_.size()) - 1, event->rect().bottom() / ROW_H);
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    const QFont fuente9 = estilo::fuente(9);
    for (int i = primera; i <= ultima; ++i) {
        const FilaVisible& f = filas_[std::size_t(i)];
        const PaqueteAWP& pkg = f.pkg;
        const QRectF fila = rectFila(i);
        if (sel && sel->id == pkg.id) {
            QPainterPath fondo;
            fondo.addRoundedRect(fila.adjusted(0, 1, 0, -1), 4, 4);
            p.fillPath(fondo, QColor(255, 255, 255, 20));
        }
        // The ring is drawn only while the widget has focus; focusOutEvent repaints the row to
        // remove it.
        if (i == foco_ && hasFocus()) {
            p.setPen(QPen(platform::focusRingColor(*this), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(fila.adjusted(1, 1.5, -1, -1.5), 4, 4);
        }
        const QRectF lapizR = lapiz(i);
        // Texts stop 4 px before the pencil.
        const double limite = lapizR.left() - 4;
        double x = margenFila + f.sangria * 10;
        const double avance = avanceFila(i);
        const QString progreso = textoAvance(avance);
        QColor colorProgreso = estilo::secundario();
        if (esResumen(pkg)) {
            // Only a CWA gets a chevron. A CWP still takes the same 12 px so that its icon lines
            // up.
            if (pkg.nivel == NivelAWP::cwa) {
                const bool abierto = c_.estado().expandidosCWA.count(pkg.codigo) > 0;
                const QRectF ch = chevron(i);
                platform::paintSymbol(p, QRectF(ch.center().x() - 4, ch.center().y() - 4, 8, 8),
                                      abierto ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                      estilo::secundario());
            }
            x += 10 + 2;
            const bool cwa = pkg.nivel == NivelAWP::cwa;
            platform::paintSymbol(p, QRectF(x, fila.center().y() - 6, 12, 12),
                                  cwa ? QStringLiteral("map") : QStringLiteral("folder.fill"),
                                  estilo::sistema(cwa ? platform::SystemColor::blue : platform::SystemColor::purple));
            x += 16;
            // The code stops 34 px before the limit so it does not run up to the progress text,
            // and 5 px follow it before the name.
            x = escribir(p, x, fila, pkg.codigo, estilo::fuente(11, QFont::DemiBold), estilo::texto(), limite - 34) + 5;
            // Summary progress is tinted by its value. Leaf progress keeps the secondary colour
            // and instead shows the square below, coloured by the package's stored progress.
            colorProgreso = estilo::colorAvance(avance, estilo::secundario());
        } else {
            // Leaves skip the chevron column and 10 px more, one step deeper than their summary.
            x += 10 + 10;
            QPainterPath cuadro;
            cuadro.addRoundedRect(QRectF(x, fila.center().y() - 3.5, 7, 7), 2, 2);
            p.fillPath(cuadro, estilo::colorAvance(pkg.progreso, QColor::fromRgbF(0.45f, 0.45f, 0.45f)));
            x += 7 + 5;
            x = escribir(p, x, fila, pkg.codigo, estilo::fuente(10, QFont::Medium), estilo::texto(), limite - 34) + 5;
        }
        const QFontMetricsF m9(fuente9);
        const double anchoProgreso = m9.horizontalAdvance(progreso);
        // The progress text ends at the limit, and the name is clipped 4 px before it.
        const double inicioProgreso = limite - anchoProgreso;
        if (!pkg.nombre.isEmpty() && pkg.nombre != pkg.codigo)
            escribir(p, x, fila, pkg.nombre, estilo::fuente(esResumen(pkg) ? 10 : 9), estilo::secundario(),
                     inicioProgreso - 4);
        p.setFont(fuente9);
        p.setPen(colorProgreso);
        p.drawText(QRectF(inicioProgreso, fila.top(), anchoProgreso, fila.height()), Qt::AlignVCenter, progreso);
        platform::paintSymbol(p, QRectF(lapizR.left() + 1, fila.center().y() - 6, 12, 12),
                              QStringLiteral("pencil.circle"), estilo::terciario());
    }
}

bool ListaPaquetes::event(QEvent* event)
{
    // A long name ends in an ellipsis within the pane; the pointer reads it whole.
    if (event->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(event);
        const int i = filaEn(ayuda->pos());
        // Outside any row, any tooltip is hidden and the event is consumed.
        if (i < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const PaqueteAWP& pkg = filas_[std::size_t(i)].pkg;
        QString texto = pkg.codigo;
        if (!pkg.nombre.isEmpty() && pkg.nombre != pkg.codigo)
            texto += QStringLiteral(" — ") + pkg.nombre;
        // Passing the row rectangle hides the tooltip once the pointer leaves that row.
        QToolTip::showText(ayuda->globalPos(), texto, this, rectFila(i).toRect());
        return true;
    }
    return QWidget::event(event);
}

void ListaPaquetes::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to QWidget; the right button reaches contextMenuEvent.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int i = filaEn(event->position());
    if (i < 0)
        return;
    // Focuses the row without selecting it; the branch below decides the action.
    irA(i, false);
    // Copies: the actions may rebuild the rows.
    const PaqueteAWP pkg = filas_[std::size_t(i)].pkg;
    // The chevron wins over the other actions, so expanding a CWA does not select it. Then comes
    // the pencil, and any other point selects.
    if (pkg.nivel == NivelAWP::cwa && chevron(i).contains(event->position()))
        c_.alternarExpandidoCWA(pkg);
    else if (lapiz(i).contains(event->position()))
        c_.editarPaquete(pkg);
    else
        c_.seleccionarPaquete(pkg);
}

void ListaPaquetes::contextMenuEvent(QContextMenuEvent* event)
{
    // The keyboard opens the focused row's menu, and the mouse opens the menu of the row under the
    // pointer.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showItemMenu(foco_);
        return;
    }
    mostrarMenu(filaEn(event->pos()), event->globalPos());
}

void ListaPaquetes::showItemMenu(int fila)
{
    if (fila < 0 || fila >= int(filas_.size()))
        return;
    const QRectF r = rectFila(fila);
    // The menu is anchored 24 px into the row at its vertical centre.
    mostrarMenu(fila, mapToGlobal(QPointF(r.left() + 24, r.center().y()).toPoint()));
}

void ListaPaquetes::mostrarMenu(int fila, QPoint global)
{
    // Leaf rows and points outside the rows open no menu.
    if (fila < 0 || fila >= int(filas_.size()) || !esResumen(filas_[std::size_t(fila)].pkg))
        return;
    const PaqueteAWP pkg = filas_[std::size_t(fila)].pkg;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuPaquete"));
    QAction* ficha = menu.addAction(platform::symbolIcon(QStringLiteral("doc.text.magnifyingglass")),
                                    QStringLiteral("Ver Ficha AWP"));
    QAction* editar = menu.addAction(platform::symbolIcon(QStringLiteral("pencil")), QStringLiteral("Editar paquete"));
    // exec blocks until the menu closes. A dismissed menu returns null, so neither action runs.
    QAction* elegida = menu.exec(global);
    if (elegida == ficha)
        c_.abrirFicha(pkg);
    else if (elegida == editar)
        c_.editarPaquete(pkg);
}

void ListaPaquetes::keyPressEvent(QKeyEvent* event)
{
    const int n = int(filas_.size());
    if (n == 0)
        return QWidget::keyPressEvent(event);
    const int actual = foco_ >= 0 ? foco_ : 0;
    // A page is the visible rows minus one, at least 1: 200 px visible with 20 px rows moves 9.
    const int pagina = std::max(1, visibleRegion().boundingRect().height() / ROW_H - 1);
    const auto mover = [&](int fila) { irA(std::clamp(fila, 0, n - 1), true); };
    // The keypad flag is ignored so numeric keypad arrows behave like the plain ones.
    const bool sinModificadores = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Checked before the modifier test because Shift+F10 carries a modifier.
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        showItemMenu(actual);
        return;
    }
    if (!sinModificadores)
        return QWidget::keyPressEvent(event);
    // Copies: the actions may rebuild the rows.
    const PaqueteAWP pkg = filas_[std::size_t(actual)].pkg;
    const bool abierta = c_.estado().expandidosCWA.count(pkg.codigo) > 0;
    switch (event->key()) {
    case Qt::Key_Up: mover(actual - 1); break;
    // With no focused row, Down goes to row 0 rather than row 1.
    case Qt::Key_Down: mover(foco_ >= 0 ? actual + 1 : 0); break;
    case Qt::Key_PageUp: mover(actual - pagina); break;
    case Qt::Key_PageDown: mover(actual + pagina); break;
    case Qt::Key_Home: mover(0); break;
    case Qt::Key_End: mover(n - 1); break;
    // Space selects the focused row, as pressItem does for assistive tools.
    case Qt::Key_Space: pressItem(actual); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        irA(actual, false);
        // The package is the copy taken above, since focusing may precede a rebuild.
        c_.editarPaquete(pkg);
        break;
    case Qt::Key_Right:
    case Qt::Key_Left:
        // A CWA opens to the right and closes to the left.
        if (pkg.nivel == NivelAWP::cwa && abierta == (event->key() == Qt::Key_Left))
            c_.alternarExpandidoCWA(pkg);
        break;
    default: return QWidget::keyPressEvent(event);
    }
}

void ListaPaquetes::irA(int fila, bool seleccionar)
{
    if (fila < 0 || fila >= int(filas_.size()))
        return;
    // Both the old and the new focus rectangles are repainted so the ring moves.
    const QRectF antes = foco_ >= 0 ? rectFila(foco_) : QRectF();
    foco_ = fila;
    focoId_ = filas_[std::size_t(fila)].pkg.id;
    update(antes.toAlignedRect());
    update(rectFila(fila).toAlignedRect());
    // Scrolls the enclosing area so the row is visible, then tells assistive tools.
    platform::ensureVisibleInScrollArea(*this, rectFila(fila).toAlignedRect());
    platform::notifyItemFocus(*this, fila);
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    // Selects only when asked to and when the package is not already selected, so no repeated
    // controller call is made.
    if (seleccionar && !(sel && sel->id == focoId_)) {
        const PaqueteAWP pkg = filas_[std::size_t(fila)].pkg;  // the selection may rebuild the rows
        c_.seleccionarPaquete(pkg);
    }
}

void ListaPaquetes::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A click puts the keyboard on the row it hits: scrolling to another now would move that row
    // from under the pointer.
    if (event->reason() == Qt::MouseFocusReason) {
        // Only the ring is repainted, with no move or scroll.
        if (foco_ >= 0)
            update(rectFila(foco_).toAlignedRect());
        return;
    }
    // The selected row, else the one the keyboard was on, else the first.
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    int fila = sel ? filaDe(sel->id) : -1;
    if (fila < 0)
        fila = foco_ >= 0 ? foco_ : 0;
    irA(fila, false);
}

void ListaPaquetes::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Repaints the focused row so its ring disappears.
    if (foco_ >= 0)
        update(rectFila(foco_).toAlignedRect());
}

// --- the rows for assistive tools ---------------------------------------------------------------

platform::PaintedItems::Item ListaPaquetes::item(int index) const
{
    Item i;
    // Out of range, a default Item is returned.
    if (index < 0 || index >= int(filas_.size()))
        return i;
    const PaqueteAWP& pkg = filas_[std::size_t(index)].pkg;
    const std::optional<PaqueteAWP>& sel = c_.estado().seleccionado;
    i.role = QAccessible::TreeItem;
    i.name = textoFila(index);
    i.rect = rectFila(index).toAlignedRect();
    i.focusable = true;
    i.selectable = true;
    i.selected = sel && sel->id == pkg.id;
    i.hasMenu = esResumen(pkg);
    i.expandable = pkg.nivel == NivelAWP::cwa;
    // Only a CWA in the controller's expanded set reports as expanded.
    i.expanded = i.expandable && c_.estado().expandidosCWA.count(pkg.codigo) > 0;
    return i;
}

void ListaPaquetes::pressItem(int index)
{
    if (index < 0 || index >= int(filas_.size()))
        return;
    irA(index, false);
    const PaqueteAWP pkg = filas_[std::size_t(index)].pkg;
    c_.seleccionarPaquete(pkg);
}

QStringList ListaPaquetes::focusKeys() const
{
    // The key is the focused package's id without braces. focusItemByKey parses it back, and an
    // unparsable key gives a null id and so false.
    return focoId_.isNull() ? QStringList() : QStringList{focoId_.toString(QUuid::WithoutBraces)};
}

bool ListaPaquetes::focusItemByKey(const QString& key)
{
    const int fila = filaDe(QUuid::fromString(key));
    if (fila < 0)
        return false;
    irA(fila, false);
    return true;
}

ArbolPaquetes::ArbolPaquetes(ControladorTimeLiner& controlador, QWidget* parent) : QWidget(parent), c_(controlador)
{
    setObjectName(QStringLiteral("arbolPaquetes"));
    // Paints the whole panel in the panel colour; the scroll area's parts are made transparent to
    // show it.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, estilo::fondoPanel());
    setPalette(pal);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* titulo = new QLabel(QStringLiteral("Jerarquía AWP").toUpper(), this);
    QFont f = estilo::fuente(11, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    titulo->setFont(f);
    // HexArgb keeps the secondary colour's alpha in the style sheet.
    titulo->setStyleSheet(QStringLiteral("color: %1; padding: 0px 12px;").arg(estilo::secundario().name(QColor::HexArgb)));
    titulo->setFixedHeight(altoTitulo);
    col->addWidget(titulo);

    // Page 0 is the empty state and page 1 the scroll area; refrescarConfig chooses between them.
    pila_ = new QStackedWidget(this);
    auto* vacio = new QWidget(pila_);
    vacio->setObjectName(QStringLiteral("sinPaquetes"));
    auto* v = new QVBoxLayout(vacio);
    v->addStretch(1);
    auto* icono = new QLabel(vacio);
    icono->setPixmap(platform::symbolPixmap(QStringLiteral("square.3.layers.3d.slash"), 36, estilo::terciario()));
    icono->setAlignment(Qt::AlignCenter);
    v->addWidget(icono);
    auto* t1 = new QLabel(QStringLiteral("Sin paquetes AWP"), vacio);
    t1->setAlignment(Qt::AlignCenter);
    t1->setStyleSheet(QStringLiteral("color: %1;").arg(estilo::secundario().name(QColor::HexArgb)));
    v->addWidget(t1);
    auto* t2 = new QLabel(QStringLiteral("Usa \"Detectar AWP\" o crea\npaquetes manualmente."), vacio);
    t2->setAlignment(Qt::AlignCenter);
    t2->setFont(estilo::fuente(10));
    t2->setStyleSheet(QStringLiteral("color: %1;").arg(estilo::terciario().name(QColor::HexArgb)));
    v->addWidget(t2);
    v->addStretch(1);
    pila_->addWidget(vacio);

    auto* desplazable = desplazable_ = new QScrollArea(pila_);
    desplazable->setObjectName(QStringLiteral("desplazamientoArbol"));
    desplazable->setFrameShape(QFrame::NoFrame);
    // A resizable area stretches the container to the viewport width. The list's fixed height then
    // scrolls vertically, and the stretch below keeps short lists at the top.
    desplazable->setWidgetResizable(true);
    desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the keyboard; the area around them only scrolls.
    desplazable->setFocusPolicy(Qt::NoFocus);
    lista_ = new ListaPaquetes(controlador);
    auto* contenedor = new QWidget;
    auto* cc = new QVBoxLayout(contenedor);
    cc->setContentsMargins(0, 0, 0, 0);
    cc->addWidget(lista_);
    cc->addStretch(1);
    desplazable->setWidget(contenedor);
    // Both are transparent so the panel background shows behind the rows.
    desplazable->viewport()->setAutoFillBackground(false);
    contenedor->setAutoFillBackground(false);
    pila_->addWidget(desplazable);
    col->addWidget(pila_, 1);

    auto* linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setStyleSheet(QStringLiteral("color: rgba(255,255,255,30);"));
    col->addWidget(linea);

    auto* resumen = new QWidget(this);
    resumen->setObjectName(QStringLiteral("resumenIWP"));
    auto* g = new QGridLayout(resumen);
    g->setContentsMargins(12, 8, 12, 10);
    g->setVerticalSpacing(4);
    const QString etiqueta = QStringLiteral("color: %1;").arg(estilo::secundario().name(QColor::HexArgb));
    // Adds a label and a right-aligned bold value in one grid row. It returns the value label,
    // which refrescarConfig fills; nombre becomes its object name.
    auto linea2 = [&](int fila, const QString& texto, const char* nombre) {
        auto* l = new QLabel(texto, resumen);
        l->setFont(estilo::fuente(10));
        l->setStyleSheet(etiqueta);
        auto* valor = new QLabel(resumen);
        valor->setObjectName(QString::fromLatin1(nombre));
        valor->setFont(estilo::fuente(10, QFont::Bold));
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, fila, 0);
        g->addWidget(valor, fila, 1);
        return valor;
    };
    cuantos_ = linea2(0, QStringLiteral("Paquetes IWP"), "paquetesIWP");
    presupuesto_ = linea2(1, QStringLiteral("Presupuesto total"), "presupuestoTotal");
    avance_ = linea2(2, QStringLiteral("Avance global"), "avanceGlobal");
    barra_ = new QProgressBar(resumen);
    barra_->setObjectName(QStringLiteral("barraAvanceGlobal"));
    // The range is in tenths of a percent: an advance of 0.456 sets 456.
    barra_->setRange(0, 1000);
    barra_->setTextVisible(false);
    barra_->setFixedHeight(5);
    g->addWidget(barra_, 3, 0, 1, 2);
    col->addWidget(resumen);

    // Fills the list and the summary once at construction.
    refrescarConfig();
}

void ArbolPaquetes::refrescarConfig()
{
    // The store version and the expanded set are cached so refrescar can tell whether the rows may
    // have changed.
    version_ = c_.store().version();
    expandidos_ = c_.estado().expandidosCWA;
    lista_->actualizarFilas();
    pila_->setCurrentIndex(c_.config().paquetes.empty() ? 0 : 1);
    const ResumenIWP r = resumenIWP(c_.config());
    cuantos_->setText(platform::qformat("%d", r.paquetes));
    presupuesto_->setText(formatoMoneda(r.presupuesto, c_.config().moneda));
    avance_->setText(platform::qformat("%.0f%%", r.avance * 100));
    // The value is clamped so progress above 100% or below 0 stays in the bar. The tint turns
    // green from 1.0 upward.
    barra_->setValue(int(std::clamp(r.avance, 0.0, 1.0) * 1000));
    const QColor tinte = estilo::sistema(r.avance >= 1 ? platform::SystemColor::green : platform::SystemColor::blue);
    barra_->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,30); border: none;"
                                         " border-radius: 2px; } QProgressBar::chunk { background: %1;"
                                         " border-radius: 2px; }")
                              .arg(tinte.name()));
}

void ArbolPaquetes::refrescar()
{
    // A change in the configuration or in the expanded CWAs rebuilds everything. Otherwise only
    // the selection may have moved.
    if (version_ != c_.store().version() || expandidos_ != c_.estado().expandidosCWA)
        refrescarConfig();
    else
        lista_->actualizarSeleccion();
}

}  // namespace quelva
