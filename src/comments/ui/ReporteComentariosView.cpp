/*
 * Shows the comment report: a header with the logo, the title, a count-and-date line and two
 * export buttons, then a scrolling list of one card per comment. Each export starts with a save
 * panel, and only one panel can be open at a time, guarded by dialogo_. The chosen path is handled
 * on a later event-loop pass by alElegirDestinoBCF or alElegirDestinoPDF. The BCF route may first
 * ask whether to replace a file the panel did not ask about. Both writers return an optional
 * error, which mostrarError shows in a window-modal box held in alerta_. dialogoActivo() and
 * alertaActiva() expose these to callers.
 */
#include "comments/ui/ReporteComentariosView.h"

#include "comments/PaqueteBCFComentarios.h"
#include "comments/ReportePDFComentarios.h"
#include "comments/ui/EstiloComentarios.h"
#include "comments/ui/ImagenComentario.h"
#include "platform/AlertTitle.h"
#include "platform/NumberFormat.h"
#include "platform/Resources.h"
#include "platform/SavePanel.h"
#include "platform/Symbols.h"
#include "platform/TextBreaks.h"
#include "platform/UserDate.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quelva {

namespace {

// Yields a null image when the resource lookup finds nothing. The header then leaves the logo out,
// and the PDF options receive the null image.
QImage logoQUELVA()
{
    const auto ruta = platform::Resources::path(QStringLiteral("logoQUELVA"), QStringLiteral("png"));
    return ruta ? QImage(*ruta) : QImage();
}

// The card's rounded panel: control background at 0.7, a faint white outline.
class MarcoTarjeta : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The 0.5 px inset keeps the 0.5 px outline inside the widget. The fill is the palette's Base
    // colour at 70% opacity.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fondo = palette().color(QPalette::Base);
        fondo.setAlphaF(0.7f);
        p.setBrush(fondo);
        p.setPen(QPen(QColor(255, 255, 255, 18), 0.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Builds one comment's card: the tag chip and texts on top, then the picture and the stroke and
// text counts when present.
QWidget* tarjeta(const ComentarioMarkup& c, QWidget* padre)
{
    auto* marco = new MarcoTarjeta(padre);
    marco->setObjectName(QStringLiteral("tarjetaComentario"));
    auto* col = new QVBoxLayout(marco);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(12);

    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(12);
    auto* chip = etiquetaComentario(c.tag, 15, true, colorTag(), marco);
    chip->setObjectName(QStringLiteral("tag"));
    chip->setContentsMargins(8, 3, 8, 3);
    // With auto-fill off, the palette background does not paint over the chip's own style-sheet
    // tint and 5 px rounding.
    chip->setAutoFillBackground(false);
    chip->setStyleSheet(QStringLiteral("color: %1; background: rgba(255,204,0,38); border-radius: 5px;")
                            .arg(colorTag().name()));
    arriba->addWidget(chip, 0, Qt::AlignTop);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(3);
    if (!c.descripcion.isEmpty()) {
        // A path or a GUID without spaces breaks anywhere rather than widening the card.
        auto* d = etiquetaComentario(platform::breakableAnywhere(c.descripcion), 13, true, QColor(255, 255, 255), marco);
        d->setObjectName(QStringLiteral("descripcion"));
        d->setWordWrap(true);
        textos->addWidget(d);
    }
    auto* meta = new QHBoxLayout;
    meta->setSpacing(14);
    meta->addWidget(filaIcono(QStringLiteral("person.fill"), c.autor, 12, colorSecundario(), marco));
    meta->addWidget(filaIcono(QStringLiteral("calendar"),
                              platform::formatUserDate(c.fecha, platform::DateStyle::medium,
                                                       platform::DateStyle::short_),
                              12, colorSecundario(), marco));
    meta->addStretch(1);
    textos->addLayout(meta);
    arriba->addLayout(textos, 1);
    col->addLayout(arriba);

    // A missing or undecodable JPEG simply adds no picture; unlike the detail sheet, the card
    // shows no placeholder.
    const QImage imagen = c.imagenJPEG ? QImage::fromData(*c.imagenJPEG, "JPEG") : QImage();
    if (!imagen.isNull()) {
        auto* img = new ImagenComentario(imagen, 8, marco);
        img->setObjectName(QStringLiteral("imagen"));
        col->addWidget(img);
    }

    // The counts row appears only when there is at least one stroke or text, and each count only
    // when it is non-zero. For example, 3 strokes and 0 texts show just "3 trazo(s)".
    if (!c.trazados.empty() || !c.textos.empty()) {
        auto* conteos = new QHBoxLayout;
        conteos->setSpacing(16);
        if (!c.trazados.empty())
            conteos->addWidget(filaIcono(QStringLiteral("pencil.tip"),
                                         platform::qformat("%lld", static_cast<long long>(c.trazados.size()))
                                             + QStringLiteral(" trazo(s)"),
                                         11, colorTerciario(), marco));
        if (!c.textos.empty())
            conteos->addWidget(filaIcono(QStringLiteral("textformat"),
                                         platform::qformat("%lld", static_cast<long long>(c.textos.size()))
                                             + QStringLiteral(" texto(s)"),
                                         11, colorTerciario(), marco));
        conteos->addStretch(1);
        col->addLayout(conteos);
    }
    return marco;
}

}  // namespace

// Joins the count and the long-style date with a separator between two double spaces. For example,
// n = 5 gives "5 comentario(s)  ·  " followed by the date. It is static and takes the date as an
// argument, so the constructor passes the current time.
QString ReporteComentariosView::lineaConteo(long long n, const QDateTime& hoy)
{
    return platform::qformat("%lld", n) + QStringLiteral(" comentario(s)  ") + QChar(0x00B7) + QStringLiteral("  ")
           + platform::formatUserDate(hoy, platform::DateStyle::long_);
}

// The comments are moved in and kept for the life of the view; both exports write from this copy.
ReporteComentariosView::ReporteComentariosView(std::vector<ComentarioMarkup> comentarios, QWidget* parent)
    : QWidget(parent), comentarios_(std::move(comentarios))
{
    setObjectName(QStringLiteral("reporteComentarios"));
    setMinimumSize(720, 500);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(16, 16, 16, 16);
    cabecera->setSpacing(16);
    const QImage logo = logoQUELVA();
    if (!logo.isNull()) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("logo"));
        l->setPixmap(QPixmap::fromImage(logo.scaledToHeight(36 * devicePixelRatio(), Qt::SmoothTransformation)));
        cabecera->addWidget(l);
    }
    auto* titulos = new QVBoxLayout;
    titulos->setSpacing(2);
    titulos->addWidget(etiquetaComentario(QStringLiteral("Reporte de Comentarios"), 17, true, QColor(255, 255, 255), this));
    auto* conteo = etiquetaComentario(lineaConteo(static_cast<long long>(comentarios_.size()),
                                                  QDateTime::currentDateTime()),
                                      12, false, colorSecundario(), this);
    conteo->setObjectName(QStringLiteral("lineaConteo"));
    titulos->addWidget(conteo);
    cabecera->addLayout(titulos);
    cabecera->addStretch(1);
    auto* bcf = new QPushButton(platform::symbolIcon(QStringLiteral("archivebox"), Qt::white),
                                QStringLiteral("Exportar BCF"), this);
    bcf->setObjectName(QStringLiteral("exportarBCF"));
    connect(bcf, &QPushButton::clicked, this, &ReporteComentariosView::exportarBCF);
    cabecera->addWidget(bcf);
    auto* pdf = new QPushButton(platform::symbolIcon(QStringLiteral("doc.richtext"), Qt::white),
                                QStringLiteral("Exportar PDF"), this);
    pdf->setObjectName(QStringLiteral("exportarPDF"));
    // PDF is the default button, so Enter starts the PDF export.
    pdf->setDefault(true);
    connect(pdf, &QPushButton::clicked, this, &ReporteComentariosView::exportarPDF);
    cabecera->addWidget(pdf);
    col->addLayout(cabecera);

    auto* divisor = new QFrame(this);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setFrameShadow(QFrame::Sunken);
    col->addWidget(divisor);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The vertical bar always shows, so the card widths do not jump when the list grows past the
    // window.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* lista = new QWidget(scroll);
    auto* tarjetas = new QVBoxLayout(lista);
    tarjetas->setContentsMargins(20, 20, 20, 20);
    tarjetas->setSpacing(20);
    // Every card is built up front. The trailing stretch keeps a short list at the top.
    for (const ComentarioMarkup& c : comentarios_)
        tarjetas->addWidget(tarjeta(c, lista));
    tarjetas->addStretch(1);
    scroll->setWidget(lista);
    col->addWidget(scroll, 1);
}

QFileDialog* ReporteComentariosView::dialogoActivo() const
{
    return dialogo_.data();
}

QMessageBox* ReporteComentariosView::alertaActiva() const
{
    return alerta_.data();
}

void ReporteComentariosView::exportarBCF()
{
    // Returns while a save panel is still open, so a second click on either export opens no second
    // panel.
    if (dialogo_)
        return;
    // Any kind of file: ".bcf" is added after the panel, which then asks about that file.
    auto* d = new platform::SavePanel(this, QString(), QString(), QStringLiteral("Comentarios_QUELVA.bcf"));
    d->setObjectName(QStringLiteral("dialogoBCF"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& ruta) {
        // After the panel has gone: the writer may ask or alert.
        QMetaObject::invokeMethod(this, [this, ruta] { alElegirDestinoBCF(ruta); }, Qt::QueuedConnection);
    });
    // Panels are deleted on close; dialogo_ is how the guards above and dialogoActivo() find the
    // open one.
    dialogo_ = d;
    d->open();
}

void ReporteComentariosView::exportarPDF()
{
    if (dialogo_)
        return;
    auto* d =
        new platform::SavePanel(this, QString(), QStringLiteral("pdf"), QStringLiteral("Reporte_Comentarios_QUELVA"));
    d->setObjectName(QStringLiteral("dialogoPDF"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    connect(d, &QFileDialog::fileSelected, this, [this](const QString& ruta) {
        QMetaObject::invokeMethod(this, [this, ruta] { alElegirDestinoPDF(ruta); }, Qt::QueuedConnection);
    });
    dialogo_ = d;
    d->open();
}

void ReporteComentariosView::alElegirDestinoBCF(const QString& elegida)
{
    // An empty path leaves without writing or asking.
    if (elegida.isEmpty())
        return;
    const QString destino = rutaFinalBCF(elegida);
    // The panel confirmed the name the user typed, not the one with ".bcf" added.
    if (destino != elegida && QFileInfo::exists(destino)) {
        // The box asks only when adding the extension produced a different, existing path, which
        // the panel never confirmed.
        auto* pregunta = new QMessageBox(QMessageBox::Warning, QStringLiteral("Exportar BCF"),
                                         QStringLiteral("El archivo «%1» ya existe. ¿Deseas reemplazarlo?")
                                             .arg(QFileInfo(destino).fileName()),
                                         QMessageBox::NoButton, this);
        pregunta->setObjectName(QStringLiteral("preguntaReemplazar"));
        pregunta->setAttribute(Qt::WA_DeleteOnClose);
        pregunta->setWindowModality(Qt::WindowModal);
        QPushButton* reemplazar = pregunta->addButton(QStringLiteral("Reemplazar"), QMessageBox::DestructiveRole);
        reemplazar->setObjectName(QStringLiteral("reemplazar"));
        QPushButton* cancelar = pregunta->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        cancelar->setObjectName(QStringLiteral("cancelar"));
        // Cancelar is both the default and the escape button, so Enter or Escape keep the existing
        // file.
        pregunta->setDefaultButton(cancelar);
        pregunta->setEscapeButton(cancelar);
        // finished fires however the box closes; only a click on Reemplazar writes. The write is
        // queued so it runs after the box is gone, leaving the error alert free to open.
        connect(pregunta, &QMessageBox::finished, this, [this, pregunta, reemplazar, destino] {
            if (pregunta->clickedButton() == reemplazar)
                QMetaObject::invokeMethod(this, [this, destino] { escribirBCF(destino); }, Qt::QueuedConnection);
        });
        alerta_ = pregunta;
        platform::keepAlertTitleWhole(*pregunta);
        pregunta->open();
        return;
    }
    // Reached when the path is unchanged (the panel already asked about it) or nothing exists at
    // the new one.
    escribirBCF(destino);
}

// The writer returns an error only on failure; on success nothing is shown.
void ReporteComentariosView::escribirBCF(const QString& destino)
{
    if (const auto error = escribirBCFComentarios(destino, comentarios_))
        mostrarError(QStringLiteral("Error al exportar el BCF: ") + *error);
}

void ReporteComentariosView::alElegirDestinoPDF(const QString& elegida)
{
    if (elegida.isEmpty())
        return;
    // The options carry the logo, a null image when the resource is missing. The PDF path is used
    // exactly as chosen, since the panel already applied the "pdf" suffix.
    OpcionesPDFComentarios opciones;
    opciones.logo = logoQUELVA();
    if (const auto error = escribirPDFComentarios(elegida, comentarios_, opciones))
        mostrarError(QStringLiteral("Error al exportar el PDF: ") + *error);
}

// Each error opens its own window-modal box, deleted when closed. alerta_ points to the latest
// box.
void ReporteComentariosView::mostrarError(const QString& texto)
{
    auto* alerta = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), texto, QMessageBox::NoButton, this);
    alerta->setObjectName(QStringLiteral("alertaError"));
    alerta->setAttribute(Qt::WA_DeleteOnClose);
    alerta->setWindowModality(Qt::WindowModal);
    alerta->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    alerta_ = alerta;
    platform::keepAlertTitleWhole(*alerta);
    alerta->open();
}

}  // namespace quelva
