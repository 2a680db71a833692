/*
 * Builds the clash card's content from vista.clashes: a busy row while a detection runs, otherwise
 * a "Nueva detección" button, then one section per analysis in the history. Each section has a
 * painted header that toggles expansion through the clash controller and, when expanded, the
 * painted clash rows followed by a bar with the report and delete actions. Actions capture the
 * view and ids rather than the analysis, and go through the controller or the view state, so the
 * panel can be rebuilt while they are pending. FilasInterferencias paints every row of one
 * analysis in a single widget and exposes the rows as focusable items, each with a menu for
 * changing its state.
 */
#include "main_window/interferencias/PanelInterferencias.h"

#include "main_window/interferencias/CabeceraAnalisis.h"

#include "clash/ControladorInterferencias.h"
#include "main_window/ContentView.h"
#include "main_window/sidebar/TarjetaSeccion.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace quelva {

namespace {

using platform::SystemColor;

const QColor kSecundario(235, 235, 245, 150);
const QColor kPrimario(255, 255, 255, 235);

// Formats a colour for a style sheet with alpha in QColor's 0–255 range; kSecundario, for example,
// gives rgba(235,235,245,150).
QString css(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Names the symbol drawn beside each state in the state menu; the trailing return covers a value
// outside the enumerators.
QString simboloEstado(EstadoClash e)
{
    switch (e) {
    case EstadoClash::abierto: return QStringLiteral("exclamationmark.circle.fill");
    case EstadoClash::enRevision: return QStringLiteral("clock.circle.fill");
    case EstadoClash::aprobado: return QStringLiteral("checkmark.seal.fill");
    case EstadoClash::resuelto: return QStringLiteral("checkmark.circle.fill");
    }
    return {};
}

QWidget* cabeceraAnalisis(ContentView& vista, const AnalisisInterferencias& a, bool expandido, QWidget* padre)
{
    auto* cab = new CabeceraAnalisis(a, expandido, padre);
    // Captures the id and the expansion as it was when the header was built; a click asks the
    // controller for the opposite.
    cab->alPulsar = [v = &vista, id = a.id, expandido] {
        v->controladorInterferencias().expandirAnalisis(id, !expandido);
    };
    return cab;
}

QWidget* accionesAnalisis(ContentView& vista, const AnalisisInterferencias& a, QWidget* padre)
{
    auto* barra = new QWidget(padre);
    barra->setObjectName(QStringLiteral("accionesAnalisis"));
    auto* h = new QHBoxLayout(barra);
    h->setContentsMargins(4, 0, 0, 0);
    h->setSpacing(10);
    auto* reporte = new QToolButton(barra);
    reporte->setObjectName(QStringLiteral("verReporte"));
    reporte->setText(QStringLiteral("Ver Reporte"));
    reporte->setIcon(platform::symbolIcon(QStringLiteral("doc.text.magnifyingglass"), kPrimario));
    reporte->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    reporte->setAutoRaise(true);
    reporte->setCursor(Qt::PointingHandCursor);
    reporte->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; font-size: 11px; }"));
    QObject::connect(reporte, &QToolButton::clicked, &vista, [v = &vista, id = a.id] {
        // The analysis as it is now, found by its id.
        if (const AnalisisInterferencias* actual = v->controladorInterferencias().buscarAnalisis(id))
            v->mostrarReporteAnalisis(*actual);
    });
    h->addWidget(reporte);
    h->addStretch(1);
    auto* borrar = new QToolButton(barra);
    borrar->setObjectName(QStringLiteral("eliminarAnalisis"));
    // Only a symbol: named for a screen reader and for the pointer.
    borrar->setAccessibleName(QStringLiteral("Eliminar análisis"));
    borrar->setAccessibleDescription(a.nombre);
    borrar->setToolTip(QStringLiteral("Eliminar análisis"));
    borrar->setIcon(platform::symbolIcon(QStringLiteral("trash"), platform::systemColor(SystemColor::red)));
    borrar->setAutoRaise(true);
    borrar->setCursor(Qt::PointingHandCursor);
    borrar->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    // Deleting removes nothing here: it stores the analysis's index in the history as pending and
    // refreshes; the third analysis, for example, sets analisisPendienteEliminar to 2. If the id
    // is no longer in the history, nothing happens.
    QObject::connect(borrar, &QToolButton::clicked, &vista, [v = &vista, id = a.id] {
        const auto& h = v->clashes.historialAnalisis;
        for (size_t k = 0; k < h.size(); ++k)
            if (h[k].id == id) {
                v->clashes.analisisPendienteEliminar = std::int64_t(k);
                v->refrescar();
                return;
            }
    });
    h->addWidget(borrar);
    return barra;
}

QWidget* seccionAnalisis(ContentView& vista, const AnalisisInterferencias& a, QWidget* padre)
{
    // Expansion is kept as a set of analysis ids in the view state, so it carries over when the
    // panel is rebuilt.
    const bool expandido = vista.clashes.analisisExpandidos.contains(a.id);
    auto* seccion = new QWidget(padre);
    seccion->setObjectName(QStringLiteral("seccionAnalisis"));
    seccion->setProperty("analisis", a.id.toString());
    auto* col = new QVBoxLayout(seccion);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(cabeceraAnalisis(vista, a, expandido, seccion));
    // A collapsed section carries only its header.
    if (!expandido)
        return seccion;
    // The rows widget is added only when there are clashes; an expanded section always gets the
    // divider and the action bar.
    if (!a.interferencias.empty())
        col->addWidget(new FilasInterferencias(vista, a, seccion));
    auto* divisor = new QFrame(seccion);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setFixedHeight(1);
    divisor->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30); border: none;"));
    col->addSpacing(2);
    col->addWidget(divisor);
    col->addSpacing(2);
    col->addWidget(accionesAnalisis(vista, a, seccion));
    return seccion;
}

}  // namespace

QWidget* panelInterferenciasClash(ContentView& vista, QWidget* padre)
{
    auto* panel = new QWidget(padre);
    panel->setObjectName(QStringLiteral("panelInterferencias"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);

    // Counts the disciplines whose model has a root node; "Nueva detección" needs at least two, so
    // three disciplines with one loaded model leave it disabled.
    int conModelo = 0;
    for (const auto& [clave, esp] : vista.federacion.especialidades)
        conModelo += esp.nodoRaiz != nullptr;

    if (vista.clashes.detectando) {
        auto* fila = new QWidget(panel);
        fila->setObjectName(QStringLiteral("analizando"));
        auto* h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        auto* giro = new QProgressBar(fila);
        // A range of 0 to 0 turns the bar into a busy indicator with no progress value.
        giro->setRange(0, 0);
        giro->setTextVisible(false);
        giro->setFixedSize(40, 8);
        h->addWidget(giro);
        auto* t = new QLabel(QStringLiteral("Analizando..."), fila);
        t->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(kSecundario)));
        h->addWidget(t);
        h->addStretch(1);
        col->addWidget(fila);
    } else {
        auto* nueva = new QPushButton(platform::symbolIcon(QStringLiteral("exclamationmark.triangle"), Qt::white),
                                      QStringLiteral("Nueva detección"), panel);
        nueva->setObjectName(QStringLiteral("nuevaDeteccion"));
        nueva->setCursor(Qt::PointingHandCursor);
        nueva->setEnabled(conModelo >= 2);
        nueva->setStyleSheet(QStringLiteral("QPushButton { background: rgba(255,255,255,28); color: white; border: none;"
                                            " border-radius: 4px; padding: 3px 8px; font-size: 11px; }"
                                            "QPushButton:hover { background: rgba(255,255,255,45); }"
                                            "QPushButton:disabled { color: rgba(235,235,245,80); }"));
        QObject::connect(nueva, &QPushButton::clicked, &vista,
                         [v = &vista] { v->controladorInterferencias().prepararAnalisis(); });
        col->addWidget(nueva, 0, Qt::AlignLeft);
    }
    QWidget* ultima = nullptr;
    // ultima ends up as the last section built, or null when the history is empty.
    for (const AnalisisInterferencias& a : vista.clashes.historialAnalisis)
        col->addWidget(ultima = seccionAnalisis(vista, a, panel));
    // A run ends with its analysis last: its header takes the place of the button that started it.
    if (ultima && !vista.clashes.detectando)
        ultima->findChild<CabeceraAnalisis*>()->setProperty(TarjetaSeccion::kRelevoDe, QStringLiteral("nuevaDeteccion"));
    return panel;
}

// ---------------------------------------------------------------------------------------------

FilasInterferencias::FilasInterferencias(ContentView& vista, const AnalisisInterferencias& analisis, QWidget* parent)
    : QWidget(parent), vista_(vista), analisis_(analisis.id)
{
    setObjectName(QStringLiteral("filasInterferencias"));
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(false);
    setFocusPolicy(Qt::TabFocus);
    // Registers the accessibility support that presents the painted rows as separate items.
    platform::registerPaintedItemsAccessibility();
    setAccessibleName(analisis.nombre);
    // Each clash is copied into a row of display texts and state; the widget keeps only the
    // analysis id, not the analysis.
    filas_.reserve(analisis.interferencias.size());
    for (const Interferencia& i : analisis.interferencias)
        filas_.push_back({i.id, i.nombreA, QStringLiteral("↔ ") + i.nombreB,
                          i.especialidadA + QStringLiteral(" / ") + i.especialidadB, i.estado});
    // A fixed vertical policy keeps the height at sizeHint's value, one kAltoFila per row.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FilasInterferencias::sizeHint() const
{
    return {200, int(filas_.size()) * kAltoFila};
}

QSize FilasInterferencias::minimumSizeHint() const
{
    // The dot and a few letters of each name; the rest is cut with "…".
    return {kXTexto + 40, sizeHint().height()};
}

int FilasInterferencias::filaEn(QPoint p) const
{
    if (p.y() < 0 || p.x() < 0 || p.x() >= width())
        return -1;
    // Integer division picks the row; a point below the last row gives -1.
    const int fila = p.y() / kAltoFila;
    return fila < int(filas_.size()) ? fila : -1;
}

QString FilasInterferencias::ayudaFila(int fila) const
{
    if (fila < 0 || fila >= int(filas_.size()))
        return {};
    return textoEstadoClash(filas_[size_t(fila)].estado) + QStringLiteral(" — clic derecho para cambiar estado");
}

void FilasInterferencias::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Only rows touching the dirty rectangle are painted, clamped to the list; with no rows ultima
    // is -1 and the loop is skipped.
    const int primera = std::max(0, event->rect().top() / kAltoFila);
    const int ultima = std::min(int(filas_.size()) - 1, event->rect().bottom() / kAltoFila);
    QFont f13 = font();
    f13.setPixelSize(13);
    QFont f12 = font();
    f12.setPixelSize(12);
    const QFontMetrics m13(f13);
    // Never below 10 pixels, so the texts still get a width to elide into on a very narrow widget.
    const int anchoTexto = std::max(10, width() - kXTexto);
    for (int k = primera; k <= ultima; ++k) {
        const Fila& f = filas_[size_t(k)];
        const int y = k * kAltoFila;
        // The ring marks the focused row only while the widget itself has focus.
        if (k == foco_ && hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rectFila(k)).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colorEstadoClash(f.estado));
        // A state-coloured dot, then the first name, the second name and the discipline line at
        // y+1, y+17 and y+33 within the row.
        p.drawEllipse(QRectF(0, y + 5, 9, 9));
        p.setFont(f13);
        p.setPen(kPrimario);
        p.drawText(QRect(kXTexto, y + 1, anchoTexto, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   m13.elidedText(f.nombreA, Qt::ElideRight, anchoTexto));
        p.drawText(QRect(kXTexto, y + 17, anchoTexto, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   m13.elidedText(f.nombreB, Qt::ElideRight, anchoTexto));
        p.setFont(f12);
        p.setPen(kSecundario);
        p.drawText(QRect(kXTexto, y + 33, anchoTexto, 15), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f12).elidedText(f.especialidades, Qt::ElideRight, anchoTexto));
    }
}

void FilasInterferencias::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release acts; the right button is handled through contextMenuEvent.
    if (event->button() != Qt::LeftButton)
        return;
    enfocar(filaEn(event->position().toPoint()));
}

void FilasInterferencias::enfocar(int fila)
{
    // Outside the list, as for a click below the last row, nothing happens.
    if (fila < 0 || fila >= cantidad())
        return;
    // The action may rebuild the sidebar (and retire this widget later): copy what it needs.
    ContentView* v = &vista_;
    const QUuid analisis = analisis_;
    const QUuid clash = filas_[size_t(fila)].id;
    v->controladorInterferencias().enfocarInterferencia(analisis, clash);
}

void FilasInterferencias::llenarMenu(QMenu& menu, int fila) const
{
    if (fila < 0 || fila >= int(filas_.size()))
        return;
    // A bold, disabled action serves as the menu's title.
    auto* titulo = new QAction(QStringLiteral("Cambiar estado"), &menu);
    QFont fb = menu.font();
    fb.setBold(true);
    titulo->setFont(fb);
    titulo->setEnabled(false);
    menu.addAction(titulo);
    menu.addSeparator();
    for (EstadoClash e : todosLosEstadosClash) {
        QAction* opcion =
            menu.addAction(platform::symbolIcon(simboloEstado(e), colorEstadoClash(e)), textoEstadoClash(e));
        opcion->setObjectName(QStringLiteral("estado_") + textoEstadoClash(e));
        // The context is the view, and the lambda holds the ids and the state by value, so
        // choosing an option never touches this widget.
        QObject::connect(opcion, &QAction::triggered, &vista_,
                         [v = &vista_, analisis = analisis_, clash = filas_[size_t(fila)].id, e] {
                             v->controladorInterferencias().cambiarEstadoInterferencia(analisis, clash, e);
                         });
    }
}

void FilasInterferencias::contextMenuEvent(QContextMenuEvent* event)
{
    // A keyboard request opens the menu at the focused row; showItemMenu ignores a focus of -1.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showItemMenu(foco_);
        return;
    }
    const int fila = filaEn(event->pos());
    if (fila < 0)
        return;
    // Not a child of the rows: a refresh while it is open retires this widget.
    QMenu menu;
    llenarMenu(menu, fila);
    menu.exec(event->globalPos());
}

void FilasInterferencias::showItemMenu(int fila)
{
    if (fila < 0 || fila >= cantidad())
        return;
    QMenu menu;
    llenarMenu(menu, fila);
    const QRect r = rectFila(fila);
    // The menu opens where the row's text starts, at the row's vertical middle.
    menu.exec(mapToGlobal(QPoint(kXTexto, r.top() + r.height() / 2)));
}

void FilasInterferencias::keyPressEvent(QKeyEvent* event)
{
    // The Menu key and Shift+F10 both open the focused row's menu.
    const bool menu = event->key() == Qt::Key_Menu ||
                      (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (foco_ >= 0 && menu) {
        showItemMenu(foco_);
        return;
    }
    // platform::pressesItem decides which keys press the focused row, which then focuses that
    // clash.
    if (foco_ >= 0 && platform::pressesItem(*event)) {
        enfocar(foco_);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FilasInterferencias::focusInEvent(QFocusEvent* event)
{
    // platform::itemOnFocusIn picks the row from how focus arrived, the previous row and the row
    // count.
    foco_ = platform::itemOnFocusIn(event->reason(), foco_, cantidad());
    QWidget::focusInEvent(event);
    // Repaints, scrolls the row into view and announces it, even when the row is unchanged.
    cambiarFoco(foco_);
}

void FilasInterferencias::focusOutEvent(QFocusEvent* event)
{
    // Repaints the focused row so its ring disappears once focus has gone.
    update(rectFila(foco_));
    QWidget::focusOutEvent(event);
}

bool FilasInterferencias::focusNextPrevChild(bool siguiente)
{
    // Tab walks the rows before it leaves them.
    const int proximo = foco_ + (siguiente ? 1 : -1);
    // With three rows and row 2 focused, Tab gives 3 and focus leaves the widget; Shift+Tab on row
    // 0 leaves it as well.
    if (hasFocus() && proximo >= 0 && proximo < cantidad()) {
        cambiarFoco(proximo);
        return true;
    }
    return QWidget::focusNextPrevChild(siguiente);
}

void FilasInterferencias::cambiarFoco(int fila)
{
    // The old row is repainted first so its ring is cleared.
    if (foco_ >= 0)
        update(rectFila(foco_));
    foco_ = fila;
    if (fila < 0)
        return;
    update(rectFila(fila));
    // Scrolls the row into view inside any enclosing scroll area and tells assistive tools which
    // item now has focus.
    platform::ensureVisibleInScrollArea(*this, rectFila(fila));
    platform::notifyItemFocus(*this, fila);
}

FilasInterferencias::Item FilasInterferencias::item(int index) const
{
    // The index is not checked; callers pass a value from 0 to itemCount() - 1.
    const Fila& f = filas_[size_t(index)];
    Item i;
    i.role = QAccessible::Button;
    i.name = f.nombreA + QLatin1Char(' ') + f.nombreB;
    i.description = textoEstadoClash(f.estado) + QStringLiteral(", ") + f.especialidades;
    i.rect = rectFila(index);
    i.focusable = true;
    i.hasMenu = true;
    return i;
}

QString FilasInterferencias::clave(int fila) const
{
    // Built as the analysis id, a slash and the clash id, both without braces, so a key stays
    // unique across analyses.
    return analisis_.toString(QUuid::WithoutBraces) + QLatin1Char('/') +
           filas_[size_t(fila)].id.toString(QUuid::WithoutBraces);
}

QStringList FilasInterferencias::focusKeys() const
{
    if (foco_ < 0 || foco_ >= cantidad())
        return {};
    return {clave(foco_)};
}

bool FilasInterferencias::focusItemByKey(const QString& key)
{
    // A linear search; false when no row carries the key, for instance after its clash has gone
    // from the rebuilt list.
    for (int fila = 0; fila < cantidad(); ++fila)
        if (clave(fila) == key) {
            cambiarFoco(fila);
            return true;
        }
    return false;
}

bool FilasInterferencias::event(QEvent* event)
{
    // The tooltip is tied to the row's rectangle, so it closes when the pointer leaves that row;
    // outside the rows any tooltip is hidden, and the event counts as handled either way.
    if (event->type() == QEvent::ToolTip) {
        auto* ayuda = static_cast<QHelpEvent*>(event);
        const int fila = filaEn(ayuda->pos());
        if (fila >= 0)
            QToolTip::showText(ayuda->globalPos(), ayudaFila(fila), this, rectFila(fila));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

}  // namespace quelva
