/*
 * Keeps the window's markup state (EstadoMarkup) and changes it for the comment actions, then
 * emits estadoCambiado when the sidebar or viewport column must be rebuilt, or markupCambiado when
 * only the pen or the drawing in progress changed. A comment goes through iniciarComentario, which
 * clears the drafts and turns markup mode on, then the pen and text setters, then
 * guardarComentario. That call builds a ComentarioMarkup from the drafts, adds a JPEG composed
 * from the 3D snapshot and the canvas overlay, appends it and leaves markup mode. For the detail
 * sheet, verDetalle sets detalleComentario, and presentarDialogos opens the sheet once when that
 * state is set; any way of closing the sheet clears it again.
 */
#include "comments/ControladorComentarios.h"

#include "comments/DibujoMarkup.h"
#include "comments/ui/HojaDetalleComentario.h"
#include "comments/ui/MarkupCanvas.h"
#include "comments/ui/ReporteComentariosView.h"
#include "platform/NumberFormat.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quelva {

ControladorComentarios::ControladorComentarios(EstadoMarkup& estado, Servicios servicios, QObject* parent)
    : QObject(parent), estado_(estado), servicios_(std::move(servicios))
{
}

ControladorComentarios::~ControladorComentarios()
{
    // The QPointer is null once the sheet has deleted itself on close, so this only destroys a
    // sheet that is still open; deleting a null pointer does nothing.
    delete hojaDetalle_.data();
}

QDialog* ControladorComentarios::hojaDetalle() const
{
    return hojaDetalle_.data();
}

bool ControladorComentarios::hayModelosCargados() const
{
    // With no callback set, this counts as no models loaded.
    return servicios_.hayModelosCargados && servicios_.hayModelosCargados();
}

QString ControladorComentarios::tagParaNumero(long long numero)
{
    // The number is padded to at least three digits, as printf pads it: 7 gives "MRK-007" and 1234
    // gives "MRK-1234".
    return platform::qformat("MRK-%03lld", numero);
}

void ControladorComentarios::iniciarComentario()
{
    // Author, colour and thickness are not cleared, so they carry over to the next comment.
    estado_.trazadosActivos.clear();
    estado_.textosActivos.clear();
    estado_.markupDescripcion.clear();
    estado_.markupTextoPend.clear();
    estado_.markupModoTexto = false;
    estado_.modoMarkup = true;
    emit estadoCambiado();
}

void ControladorComentarios::elegirColor(int indice)
{
    // An index outside the palette is ignored and the current colour is kept; a valid pick also
    // switches back to the pen.
    if (indice < 0 || indice >= static_cast<int>(markupPaleta.size()))
        return;
    estado_.markupColorIdx = indice;
    estado_.markupModoTexto = false;
    emit markupCambiado();
}

void ControladorComentarios::herramientaLapiz()
{
    estado_.markupModoTexto = false;
    emit markupCambiado();
}

void ControladorComentarios::herramientaTexto()
{
    estado_.markupModoTexto = true;
    emit markupCambiado();
}

void ControladorComentarios::cambiarGrosor(double grosor)
{
    // Out-of-range widths are pulled into 1–10: 0.5 becomes 1.0 and 12 becomes 10.0.
    estado_.markupGrosor = std::clamp(grosor, 1.0, 10.0);
    emit markupCambiado();
}

// The form's fields change the state as they are typed; nothing is redrawn,
// so the field keeps its focus.
void ControladorComentarios::cambiarTextoPendiente(const QString& texto)
{
    estado_.markupTextoPend = texto;
    emit markupCambiado();
}

void ControladorComentarios::cambiarAutor(const QString& texto)
{
    // Emits nothing: the author only matters when the next comment is saved.
    estado_.markupAutor = texto;
}

void ControladorComentarios::cambiarDescripcion(const QString& texto)
{
    estado_.markupDescripcion = texto;
}

void ControladorComentarios::limpiarAnotaciones()
{
    // Only the drawing is wiped; the description and the pending text stay in the form.
    estado_.trazadosActivos.clear();
    estado_.textosActivos.clear();
    emit markupCambiado();
}

std::optional<QByteArray> ControladorComentarios::imagenComentario() const
{
    // With no snapshot callback or a null frame, the comment is saved without an image.
    const QImage captura = servicios_.snapshot ? servicios_.snapshot() : QImage();
    if (captura.isNull())
        return std::nullopt;
    // The overlay is read from the canvas the state points to; if that is not a
    // MarkupCanvasNSView, there is no image.
    auto* canvas = qobject_cast<MarkupCanvasNSView*>(estado_.markupCanvasRef.data());
    if (!canvas)
        return std::nullopt;
    // The overlay is composed onto the frame and encoded; an empty result also means no image.
    const QByteArray jpeg = componerImagenComentario(captura, canvas->imagenMarkup());
    if (jpeg.isEmpty())
        return std::nullopt;
    return jpeg;
}

void ControladorComentarios::guardarComentario()
{
    ComentarioMarkup c;
    // The tag comes from the count after the append: with two comments stored, the new one is
    // MRK-003.
    c.tag = tagParaNumero(static_cast<long long>(estado_.comentarios.size()) + 1);
    c.autor = estado_.markupAutor;
    c.descripcion = estado_.markupDescripcion;
    c.trazados = estado_.trazadosActivos;
    c.textos = estado_.textosActivos;
    // Taken while the active strokes and texts are still in the state, before they are cleared
    // below.
    c.imagenJPEG = imagenComentario();
    estado_.comentarios.push_back(std::move(c));

    estado_.trazadosActivos.clear();
    estado_.textosActivos.clear();
    estado_.markupDescripcion.clear();
    estado_.markupTextoPend.clear();
    estado_.modoMarkup = false;
    emit estadoCambiado();
}

void ControladorComentarios::cancelarMarkup()
{
    // Leaves markup mode and drops the drafts without storing anything.
    estado_.modoMarkup = false;
    estado_.trazadosActivos.clear();
    estado_.textosActivos.clear();
    estado_.markupDescripcion.clear();
    emit estadoCambiado();
}

void ControladorComentarios::verDetalle(const ComentarioMarkup& c)
{
    // Only the state changes here; the sheet is opened by presentarDialogos.
    estado_.detalleComentario = c;
    emit estadoCambiado();
}

void ControladorComentarios::cerrarDetalle()
{
    // The state is reset before close(), so the sheet's finished handler finds nothing to clear
    // and does not emit a second time.
    estado_.detalleComentario.reset();
    if (hojaDetalle_)
        hojaDetalle_->close();
    emit estadoCambiado();
}

void ControladorComentarios::pedirEliminar(const QUuid& id)
{
    // A row still on show for a comment the project no longer has asks nothing.
    if (std::none_of(estado_.comentarios.begin(), estado_.comentarios.end(),
                     [&](const ComentarioMarkup& c) { return c.id == id; }))
        return;
    // Only marks the id as pending; the comment itself stays in the list.
    estado_.comentarioPendElim = id;
    emit estadoCambiado();
}

void ControladorComentarios::presentarDialogos()
{
    // Nothing is asked for, or a sheet is already open: the QPointer stays non-null until that
    // sheet is deleted.
    if (!estado_.detalleComentario || hojaDetalle_)
        return;
    // With no callback, the sheet has no parent widget.
    QWidget* padre = servicios_.ventana ? servicios_.ventana() : nullptr;
    auto* hoja = new HojaDetalleComentario(*estado_.detalleComentario, padre);
    // The sheet deletes itself on close; hojaDetalle_ then turns null and a later call can open a
    // new sheet.
    hoja->setAttribute(Qt::WA_DeleteOnClose);
    connect(hoja, &HojaDetalleComentario::cerrarPulsado, this, &ControladorComentarios::cerrarDetalle);
    // Any dismissal clears the state.
    connect(hoja, &QDialog::finished, this, [this] {
        if (estado_.detalleComentario) {
            estado_.detalleComentario.reset();
            // Queued, so listeners run after the dialog's own finished handling has returned, not
            // while it is still closing.
            QMetaObject::invokeMethod(this, &ControladorComentarios::estadoCambiado, Qt::QueuedConnection);
        }
    });
    hojaDetalle_ = hoja;
    // open() shows the sheet window-modal and returns at once.
    hoja->open();
}

QWidget* ControladorComentarios::abrirReporteComentarios()
{
    // A top-level window with no parent; WA_QuitOnClose false keeps it from counting when the
    // application decides to quit on the last window closed.
    auto* ventana = new QWidget(nullptr, Qt::Window);
    ventana->setWindowTitle(QStringLiteral("Reporte de Comentarios — QUELVA"));
    ventana->setAttribute(Qt::WA_QuitOnClose, false);
    ventana->resize(860, 680);
    auto* col = new QVBoxLayout(ventana);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(new ReporteComentariosView(estado_.comentarios, ventana));
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect zona = pantalla->availableGeometry();
        // Centred in the primary screen's usable area: for a 1920×1040 area starting at 0,0,
        // QRect::center is (959,519), so the 860×680 window goes to (529,179).
        ventana->move(zona.center() - QPoint(ventana->width() / 2, ventana->height() / 2));
    }
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
    // The caller's callback is the only thing here that keeps a reference to the window besides
    // the return value.
    if (servicios_.guardarVentanaReporte)
        servicios_.guardarVentanaReporte(ventana);
    return ventana;
}

}  // namespace quelva
