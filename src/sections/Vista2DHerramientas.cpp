// Pointer, wheel and keyboard handling of the 2D canvas: zoom about the pointer, pan, fit,
// the dimension and label tools, selection, hiding, deleting and dragging.

#include "sections/Vista2DNSView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quelva {

namespace {

// The label of the element a cut line belongs to. Several elements may share a name: among the
// labels of the line's name and discipline, the one of that very element, else the one anchored
// nearest the click.
Etiqueta2D* etiquetaDelElemento(std::vector<Etiqueta2D>& etiquetas, const Segmento2D& s, Punto2D clic)
{
    // Tracks the nearest candidate so far. An exact element match returns at once.
    Etiqueta2D* cercana = nullptr;
    double menor = std::numeric_limits<double>::infinity();
    for (Etiqueta2D& e : etiquetas) {
        // Only labels whose name and discipline key both equal the line's are candidates.
        if (e.nombre != s.nombreElemento || e.key != s.key)
            continue;
        // The exact element wins whatever the distance, but only when the line knows its element
        // (elemento ≥ 0). Lines with -1 always fall to the nearest anchor.
        if (s.elemento >= 0 && e.elemento == s.elemento)
            return &e;
        // Distance in drawing units, computed in double.
        const double d = std::hypot(double(e.ancla.u) - clic.u, double(e.ancla.v) - clic.v);
        if (d < menor) {
            menor = d;
            cercana = &e;
        }
    }
    // nullptr when no label shares the line's name and key.
    return cercana;
}

}  // namespace

// Each wheel event multiplies or divides the scale by 1.15, whatever the size of the delta. The
// scale is in screen pixels per drawing unit and is clamped to [4, 4000].
void Vista2DNSView::aplicarZoom(double deltaVertical, QPointF p)
{
    if (deltaVertical == 0)
        return;
    const double factor = deltaVertical > 0 ? 1.15 : 1 / 1.15;
    const double nueva = std::max(std::min(escala * factor, 4000.0), 4.0);
    // Already at a limit: no change and no redraw.
    if (nueva == escala)
        return;
    const double w = width(), h = height();
    const double cx = w / 2 + panOffset.x(), cy = h / 2 + panOffset.y();
    const double vieja = escala;
    escala = nueva;
    // Keeps the drawing point under p fixed. The centre sits at size/2 + pan, and a point's
    // distance from it scales by nueva/vieja. For example, with w = 800, pan 0, p.x = 500 and
    // scale 100 to 115: new pan x = 500 − 115·100/100 − 400 = −15, so the new centre is 385 and
    // the point is still 1 unit right of it.
    panOffset = QPointF(p.x() - nueva * (p.x() - cx) / vieja - w / 2, p.y() + nueva * (cy - p.y()) / vieja - h / 2);
    redibujar();
}

// Presses are handled in priority order: dimension tool, label tool, double-click fit, hide box of
// the selected label, delete box of the selected dimension, grabbing a dimension, grabbing a
// label, and otherwise starting a pan. Each branch returns, so one press does one thing.
void Vista2DNSView::procesarMouseDown(QPointF p, int clics)
{
    if (modoCota_) {
        // Snaps to a drawing feature when puntoSnap finds one, otherwise uses the raw converted
        // point.
        const Punto2D q = puntoSnap(p).value_or(aDibujo(p));
        if (!cotaP1Preview) {
            cotaP1Preview = q;
        } else {
            // A second click within 0.01 units of the first creates nothing. Either way the origin
            // is cleared, so the next click starts a new dimension.
            if (std::hypot(double(q.u) - cotaP1Preview->u, double(q.v) - cotaP1Preview->v) > 0.01) {
                Cota2D c;
                c.p1 = *cotaP1Preview;
                c.p2 = q;
                // New dimensions start 0.6 units off their line.
                c.offsetLateral = 0.6f;
                cotas_.push_back(c);
            }
            cotaP1Preview.reset();
        }
        redibujar();
        return;
    }
    if (modoEtiquetar_) {
        if (const auto s = segmentoEnPunto(p, 12)) {
            const Punto2D d = aDibujo(p);
            Etiqueta2D* it = etiquetaDelElemento(etiquetas_, *s, d);
            // Only hidden labels are affected: clicking a line whose label is already shown does
            // nothing.
            if (it && !it->visible) {
                const float du = d.u - it->ancla.u, dv = d.v - it->ancla.v;
                // Places the text 80 screen pixels beyond the click, on the side away from the
                // anchor. At escala 40, lado is 2 units, so a click 1 unit right of the anchor
                // gives offset u = 3, and one 1 unit left gives −3.
                const float lado = float(80 / escala);
                it->offsetTexto = {du > 0 ? du + lado : du - lado, dv};
                it->visible = true;
            }
        }
        redibujar();
        return;
    }
    // A double click reaches this only outside the two tools.
    if (clics == 2) {
        encuadrarTodo();
        return;
    }
    if (etiquetaSeleccionadaId) {
        const auto it = std::find_if(etiquetas_.begin(), etiquetas_.end(),
                                     [&](const Etiqueta2D& e) { return e.id == *etiquetaSeleccionadaId; });
        // A click inside the hide box of the selected, visible label hides it and does nothing
        // else.
        if (it != etiquetas_.end() && it->visible && cuadradoOcultar(*it).contains(p)) {
            it->visible = false;
            redibujar();
            return;
        }
    }
    if (cotaSeleccionadaId) {
        const auto it = std::find_if(cotas_.begin(), cotas_.end(),
                                     [&](const Cota2D& c) { return c.id == *cotaSeleccionadaId; });
        if (it != cotas_.end()) {
            // Without a delete box (an empty optional) the press falls through to the checks
            // below.
            const auto cuadrado = cuadradoBorrar(*it);
            if (cuadrado && cuadrado->contains(p)) {
                const QUuid id = *cotaSeleccionadaId;
                std::erase_if(cotas_, [&](const Cota2D& c) { return c.id == id; });
                cotaSeleccionadaId.reset();
                redibujar();
                return;
            }
        }
    }
    // Pressing a dimension only arms a drag. procesarMouseUp turns it into a selection if the
    // pointer never moved.
    if (const auto d = cotaEnPunto(p)) {
        cotaDragId = d;
        cotaDragMouseStart = p;
        cotaDragHasMoved = false;
        const auto it = std::find_if(cotas_.begin(), cotas_.end(), [&](const Cota2D& c) { return c.id == *d; });
        // The offset at press is kept, so the drag sets offset = start + total travel instead of
        // adding up per-event steps.
        cotaDragOffsetStart = it != cotas_.end() ? it->offsetLateral : 0;
        etiquetaSeleccionadaId.reset();
        redibujar();
        return;
    }
    // Any press that gets this far drops the dimension selection.
    cotaSeleccionadaId.reset();
    // Labels can only be grabbed while they are shown.
    if (mostrarEtiquetas_)
        if (const auto l = etiquetaEnPunto(p)) {
            draggedLabelId = l;
            dragMouseStart = p;
            dragHasMoved = false;
            // Cleared here and set again on release if the label was not moved.
            etiquetaSeleccionadaId.reset();
            return;
        }
    etiquetaSeleccionadaId.reset();
    // Arms panning for procesarMouseDragged.
    lastMouse = p;
    redibujar();
}

void Vista2DNSView::procesarMouseDragged(QPointF p)
{
    if (cotaDragId && cotaDragMouseStart) {
        cotaDragHasMoved = true;
        const auto it = std::find_if(cotas_.begin(), cotas_.end(), [&](const Cota2D& c) { return c.id == *cotaDragId; });
        if (it != cotas_.end()) {
            const QPointF a = aVista(it->p1), b = aVista(it->p2);
            const double l = std::hypot(b.x() - a.x(), b.y() - a.y());
            // A dimension with zero length on screen has no direction, so its offset is left
            // unchanged.
            if (l > 0) {
                const QPointF t = (b - a) / l;
                const QPointF d = p - *cotaDragMouseStart;
                // The component of the total pointer travel along the screen normal (−t.y, t.x) of
                // p1→p2, divided by escala to give drawing units.
                const double avance = (d.y() * t.x() - d.x() * t.y()) / escala;
                // The offset never drops below 0.1.
                it->offsetLateral = float(std::max(double(cotaDragOffsetStart) + avance, 0.1));
            }
        }
        redibujar();
        return;
    }
    if (draggedLabelId && dragMouseStart) {
        dragHasMoved = true;
        const auto it = std::find_if(etiquetas_.begin(), etiquetas_.end(),
                                     [&](const Etiqueta2D& e) { return e.id == *draggedLabelId; });
        if (it != etiquetas_.end()) {
            // Incremental, since dragMouseStart moves each event. v is subtracted because screen y
            // grows downward while v grows upward.
            it->offsetTexto.u += float((p.x() - dragMouseStart->x()) / escala);
            it->offsetTexto.v -= float((p.y() - dragMouseStart->y()) / escala);
        }
        dragMouseStart = p;
        redibujar();
        return;
    }
    // Pan moves in screen pixels, so the delta is added without scaling.
    if (lastMouse) {
        panOffset += p - *lastMouse;
        lastMouse = p;
        redibujar();
    }
}

void Vista2DNSView::procesarMouseUp()
{
    if (cotaDragId) {
        // A press and release with no movement selects the dimension instead of dragging it.
        if (!cotaDragHasMoved) {
            cotaSeleccionadaId = cotaDragId;
            redibujar();
        }
        cotaDragId.reset();
        cotaDragMouseStart.reset();
        cotaDragOffsetStart = 0;
        cotaDragHasMoved = false;
        // Returns early because a dimension press never armed the label drag or the pan.
        return;
    }
    // Same rule for labels: no movement means select.
    if (draggedLabelId && !dragHasMoved) {
        etiquetaSeleccionadaId = draggedLabelId;
        redibujar();
    }
    draggedLabelId.reset();
    dragMouseStart.reset();
    dragHasMoved = false;
    lastMouse.reset();
}

void Vista2DNSView::procesarMouseMoved(QPointF p)
{
    mousePos = p;
    // Only the tool modes draw hover feedback, the snap marker or the preview, so only they
    // repaint on moves.
    if (modoCota_) {
        snapPoint = puntoSnap(p);
        update();
    } else if (modoEtiquetar_) {
        update();
    }
}

void Vista2DNSView::procesarEscape()
{
    // Cancels only a pending dimension origin. The active tool stays on.
    cotaP1Preview.reset();
    update();
}

void Vista2DNSView::wheelEvent(QWheelEvent* event)
{
    // Only the sign of the vertical delta matters to aplicarZoom.
    aplicarZoom(event->angleDelta().y(), event->position());
    event->accept();
}

void Vista2DNSView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Takes focus so that Escape reaches keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    procesarMouseDown(event->position(), 1);
}

void Vista2DNSView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt delivers the first press of the pair to mousePressEvent first, so this is a second press
    // with clics = 2.
    procesarMouseDown(event->position(), 2);
}

void Vista2DNSView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves with the left button held are drags. All other moves are hover.
    if (event->buttons() & Qt::LeftButton)
        procesarMouseDragged(event->position());
    else
        procesarMouseMoved(event->position());
}

void Vista2DNSView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        procesarMouseUp();
}

void Vista2DNSView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        procesarEscape();
        return;
    }
    // Keys other than Escape go to the base class.
    QWidget::keyPressEvent(event);
}

}  // namespace quelva
