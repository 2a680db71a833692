/*
 * Builds the modal detail sheet for one comment. The top row stacks the tag, the description if
 * there is one, the author and the date beside a "Cerrar" button. Below it goes the comment's
 * picture, decoded from its JPEG bytes, or a "Sin captura de pantalla" label when there is no
 * picture. The sheet holds no state after construction. Its only outside signal, cerrarPulsado, is
 * sent from the close button just before the dialog accepts.
 */
#include "comments/ui/HojaDetalleComentario.h"

#include "comments/ui/EstiloComentarios.h"
#include "comments/ui/ImagenComentario.h"
#include "comments/ui/TextoLargo.h"
#include "platform/UserDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelva {

namespace {

// Past this many lines the description scrolls, and the picture keeps the rest of the sheet.
constexpr int kLineasVisibles = 8;

}  // namespace

HojaDetalleComentario::HojaDetalleComentario(const ComentarioMarkup& c, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hojaDetalleComentario"));
    setWindowTitle(c.tag);
    // Window-modal: only the parent's window is blocked, not the rest of the application.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(640, 400);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);

    auto* cabecera = new QHBoxLayout;
    auto* textos = new QVBoxLayout;
    textos->setSpacing(4);
    textos->addWidget(etiquetaComentario(c.tag, 17, true, colorTag(), this));
    // An empty description adds no widget, so the author line follows the tag directly.
    if (!c.descripcion.isEmpty()) {
        // The whole description as it is: the reader selects and copies exactly the comment's text.
        auto* descripcion = new TextoLargo(c.descripcion, this);
        descripcion->setObjectName(QStringLiteral("descripcion"));
        descripcion->setAccessibleName(QStringLiteral("Descripción"));
        QFont f = descripcion->font();
        f.setPixelSize(13);
        descripcion->setFont(f);
        descripcion->setLineasVisibles(kLineasVisibles);
        textos->addWidget(descripcion);
    }
    textos->addWidget(filaIcono(QStringLiteral("person.fill"), c.autor, 12, colorSecundario(), this));
    auto* fecha = etiquetaComentario(
        platform::formatUserDate(c.fecha, platform::DateStyle::medium, platform::DateStyle::short_), 12, false,
        colorTerciario(), this);
    fecha->setObjectName(QStringLiteral("fecha"));
    textos->addWidget(fecha);
    cabecera->addLayout(textos, 1);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    // Only this button emits cerrarPulsado, and it does so before accept(), so receivers still see
    // an open sheet; closing with Escape goes through QDialog's reject and emits nothing.
    connect(cerrar, &QPushButton::clicked, this, [this] {
        emit cerrarPulsado();
        accept();
    });
    cabecera->addWidget(cerrar, 0, Qt::AlignTop);
    // The keyboard starts on "Cerrar", as before the description could take it; Tab reaches it.
    cerrar->setDefault(true);
    cerrar->setFocus();
    col->addLayout(cabecera);

    // Missing bytes and bytes that do not decode as JPEG both give a null image, and so both show
    // the "Sin captura" label.
    const QImage imagen = c.imagenJPEG ? QImage::fromData(*c.imagenJPEG, "JPEG") : QImage();
    if (!imagen.isNull()) {
        auto* img = new ImagenComentario(imagen, 10, this);
        img->setObjectName(QStringLiteral("imagen"));
        // Stretch 1 gives the picture all spare height; without a picture, the stretch after the
        // label keeps the header pinned to the top.
        col->addWidget(img, 1);
    } else {
        auto* sin = etiquetaComentario(QStringLiteral("Sin captura de pantalla"), 13, false, colorTerciario(), this);
        sin->setObjectName(QStringLiteral("sinCaptura"));
        col->addWidget(sin);
        col->addStretch(1);
    }
}

}  // namespace quelva
