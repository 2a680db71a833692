/*
 * Builds the report window for one clash analysis: a top bar with the name, the clash count, a
 * "generating" row, the BCF status and the BCF and print buttons, above a scrolled
 * ReporteContenidoView. Showing the window schedules thumbnail rendering; renderSiguiente keeps at
 * most kMiniaturasEnVuelo requests out, gathers the results in pendientes_, and only when the last
 * one is back moves them into miniaturas_ and emits miniaturasPublicadas. A generation counter,
 * raised on close and on each new schedule, makes callbacks from an abandoned run return
 * untouched. actualizarBarra derives every bar widget from generando(), exportandoBCF_ and
 * bcfExito_, so each change of those is followed by a call to it.
 */
#include "main_window/interferencias/VentanaReporteAnalisis.h"

#include "clash/BCFExporter.h"
#include "clash/ReporteHTML.h"
#include "main_window/interferencias/ReporteContenidoView.h"
#include "platform/AlertTitle.h"
#include "platform/OpenWithDefault.h"
#include "platform/SavePanel.h"
#include "platform/Symbols.h"
#include "platform/SystemColors.h"
#include "platform/WorkFolder.h"
#include "render/Thumbnails.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quelva {

namespace {

using platform::SystemColor;

// An indeterminate bar used as a spinner: a 0..0 range makes Qt animate it with no value, and the
// fixed size keeps the layout from stretching it.
QProgressBar* giro(QWidget* padre)
{
    auto* g = new QProgressBar(padre);
    g->setRange(0, 0);
    g->setTextVisible(false);
    g->setFixedSize(36, 8);
    return g;
}

}  // namespace

VentanaReporteAnalisis::VentanaReporteAnalisis(AnalisisInterferencias analisis, scene::ScenePtr escena, QWidget* parent)
    : QWidget(parent, Qt::Window), analisis_(std::move(analisis)), escena_(std::move(escena))
{
    setObjectName(QStringLiteral("VentanaReporteAnalisis"));
    setWindowTitle(QStringLiteral("Reporte · ") + analisis_.nombre);
    setMinimumSize(820, 600);
    resize(820, 700);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("barraReporte"));
    auto* h = new QHBoxLayout(barra);
    h->setContentsMargins(16, 10, 16, 10);
    h->setSpacing(10);
    auto* nombre = new QLabel(barra);
    nombre->setObjectName(QStringLiteral("nombreReporte"));
    // Plain text, so the analysis name is shown as typed and never read as rich text.
    nombre->setTextFormat(Qt::PlainText);
    nombre->setText(analisis_.nombre);
    QFont fn = nombre->font();
    fn.setBold(true);
    nombre->setFont(fn);
    nombre->setMinimumWidth(40);
    nombre->setMaximumWidth(360);
    h->addWidget(nombre);
    // Counted once from the window's own copy of the analysis; nothing here changes it later.
    conteo_ = new QLabel(QStringLiteral("· ") + QString::number(analisis_.interferencias.size()) +
                             QStringLiteral(" colisiones"),
                         barra);
    conteo_->setObjectName(QStringLiteral("conteoReporte"));
    conteo_->setStyleSheet(QStringLiteral("color: palette(mid);"));
    h->addWidget(conteo_);
    h->addStretch(1);

    // Shown only while generando() is true; actualizarBarra hides it when the thumbnails are
    // published.
    generandoFila_ = new QWidget(barra);
    generandoFila_->setObjectName(QStringLiteral("generandoVistas"));
    auto* hg = new QHBoxLayout(generandoFila_);
    hg->setContentsMargins(0, 0, 0, 0);
    hg->setSpacing(6);
    hg->addWidget(giro(generandoFila_));
    auto* tg = new QLabel(QStringLiteral("Generando vistas…"), generandoFila_);
    tg->setStyleSheet(QStringLiteral("color: palette(mid);"));
    hg->addWidget(tg);
    h->addWidget(generandoFila_);

    // Symbol and text of the last export's result; visible only while bcfExito_ holds a value.
    filaEstadoBCF_ = new QWidget(barra);
    filaEstadoBCF_->setObjectName(QStringLiteral("filaEstadoBCF"));
    auto* he = new QHBoxLayout(filaEstadoBCF_);
    he->setContentsMargins(0, 0, 0, 0);
    he->setSpacing(4);
    simboloBCF_ = new QLabel(filaEstadoBCF_);
    simboloBCF_->setObjectName(QStringLiteral("simboloEstadoBCF"));
    he->addWidget(simboloBCF_);
    estadoBCF_ = new QLabel(filaEstadoBCF_);
    estadoBCF_->setObjectName(QStringLiteral("estadoBCF"));
    he->addWidget(estadoBCF_);
    h->addWidget(filaEstadoBCF_);

    bcf_ = new QPushButton(platform::symbolIcon(QStringLiteral("square.and.arrow.up.on.square")),
                           QStringLiteral("Exportar BCF"), barra);
    bcf_->setObjectName(QStringLiteral("exportarBCF"));
    bcf_->setToolTip(QStringLiteral("Exportar como BIM Collaboration Format 2.1 (Revit, Navisworks, Solibri)"));
    h->addWidget(bcf_);
    // Takes the place of the BCF button during an export: actualizarBarra shows these two the
    // opposite way, so exactly one is visible.
    giroBCF_ = giro(barra);
    h->addWidget(giroBCF_);
    imprimir_ = new QPushButton(platform::symbolIcon(QStringLiteral("printer.fill")), QStringLiteral("Imprimir / PDF"), barra);
    imprimir_->setObjectName(QStringLiteral("imprimir"));
    // Enter activates printing, but only once the button is enabled after publication.
    imprimir_->setDefault(true);
    h->addWidget(imprimir_);
    col->addWidget(barra);

    auto* divisor = new QFrame(this);
    divisor->setFrameShape(QFrame::HLine);
    divisor->setFrameShadow(QFrame::Sunken);
    col->addWidget(divisor);

    auto* desplazable = new QScrollArea(this);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    // The scroll bar's width is always reserved, so the page width does not change when its
    // content starts to overflow.
    desplazable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pagina_ = new ReporteContenidoView(analisis_, desplazable);
    // The page reads the map through this pointer; it stays empty until renderSiguiente moves the
    // finished set in and sets the pointer again.
    pagina_->setMiniaturas(&miniaturas_);
    desplazable->setWidget(pagina_);
    col->addWidget(desplazable, 1);

    connect(bcf_, &QPushButton::clicked, this, &VentanaReporteAnalisis::exportarBCF);
    connect(imprimir_, &QPushButton::clicked, this, &VentanaReporteAnalisis::generarHTML);
    // Default destination for the BCF package, replaceable through setSelectorDestinoBCF; a
    // cancelled dialog or an empty selection gives nullopt.
    selectorDestino_ = [this](const QString& sugerido) -> std::optional<QString> {
        // Any kind of file: the package goes to the very name typed (other tools also read
        // ".bcfzip"); only the proposed name carries ".bcf".
        platform::SavePanel panel(this, QStringLiteral("Guardar informe BCF 2.1"), QString(),
                                  sugerido);
        if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
            return std::nullopt;
        return panel.selectedFiles().front();
    };
    // Initial bar: with at least one clash, the spinner row shows and printing is disabled; the
    // BCF status row is hidden.
    actualizarBarra();
    // The thumbnail renderer gets ready while the window comes up.
    if (!analisis_.interferencias.empty())
        render::sharedThumbnailer();
}

VentanaReporteAnalisis::~VentanaReporteAnalisis() = default;

bool VentanaReporteAnalisis::generando() const
{
    // An analysis with zero clashes is never generating, so printing is enabled at once and
    // showEvent schedules no rendering.
    return miniaturas_.empty() && !analisis_.interferencias.empty();
}

void VentanaReporteAnalisis::setSelectorDestinoBCF(std::function<std::optional<QString>(const QString&)> selector)
{
    selectorDestino_ = std::move(selector);
}

void VentanaReporteAnalisis::actualizarBarra()
{
    generandoFila_->setVisible(generando());
    imprimir_->setEnabled(!generando());
    bcf_->setVisible(!exportandoBCF_);
    giroBCF_->setVisible(exportandoBCF_);
    filaEstadoBCF_->setVisible(bcfExito_.has_value());
    if (bcfExito_) {
        const QColor color = platform::systemColor(*bcfExito_ ? SystemColor::green : SystemColor::red);
        simboloBCF_->setPixmap(platform::symbolPixmap(
            *bcfExito_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
            estadoBCF_->fontMetrics().height(), color));
        estadoBCF_->setText(*bcfExito_ ? QStringLiteral("BCF exportado") : QStringLiteral("Error al exportar"));
        estadoBCF_->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    }
    // The label has no room for the reason, and must not become an alert: it goes with the label.
    const QString motivo = bcfExito_ == false ? motivoBCF_ : QString();
    for (QWidget* w : {static_cast<QWidget*>(simboloBCF_), static_cast<QWidget*>(estadoBCF_)}) {
        w->setToolTip(motivo);
        w->setAccessibleDescription(motivo);
    }
}

void VentanaReporteAnalisis::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // renderizando_ keeps a repeated show from restarting a run in progress; after publication
    // generando() is false and nothing is scheduled.
    if (!renderizando_ && generando())
        programarMiniaturas();
}

void VentanaReporteAnalisis::closeEvent(QCloseEvent* event)
{
    // Rendering stops with the window; showing it again starts over.
    ++generacion_;
    renderizando_ = false;
    enVuelo_ = 0;
    pendientes_.clear();
    QWidget::closeEvent(event);
}

void VentanaReporteAnalisis::programarMiniaturas()
{
    renderizando_ = true;
    pendientes_.clear();
    siguiente_ = 0;
    enVuelo_ = 0;
    // Every schedule gets its own generation; the first request goes out 200 ms later from the
    // event loop.
    const int generacion = ++generacion_;
    QTimer::singleShot(200, this, [this, generacion] { renderSiguiente(generacion); });
}

void VentanaReporteAnalisis::renderSiguiente(int generacion)
{
    // A stale timer or callback from a closed or replaced run stops here.
    if (generacion != generacion_)
        return;
    // A couple asked for ahead: the thumbnailer's thread draws the next while this one is encoded
    // here. It queues them behind its own preparation, so nothing here waits for that either.
    while (siguiente_ < analisis_.interferencias.size() && enVuelo_ < kMiniaturasEnVuelo) {
        const Interferencia& i = analisis_.interferencias[siguiente_++];
        const VistaMiniatura vista = vistaMiniatura(i, escena_.get());
        ++enVuelo_;
        render::sharedThumbnailer().renderLater(vista.elementos, vista.camara, this,
                                                [this, generacion, id = i.id](QImage imagen) {
                                                    // A close or a new schedule dropped it.
                                                    if (generacion != generacion_)
                                                        return;
                                                    --enVuelo_;
                                                    // Keyed by clash id; a repeated id keeps only the
                                                    // last image.
                                                    pendientes_[id] = miniaturaDesdeImagen(imagen);
                                                    renderSiguiente(generacion);
                                                });
    }
    // Every delivery but the last returns here.
    if (siguiente_ < analisis_.interferencias.size() || enVuelo_ > 0)
        return;
    // All at once: the page, the progress row and the print button change together.
    miniaturas_ = std::move(pendientes_);
    pendientes_.clear();
    renderizando_ = false;
    pagina_->setMiniaturas(&miniaturas_);
    actualizarBarra();
    emit miniaturasPublicadas();
}

void VentanaReporteAnalisis::exportarBCF()
{
    // A second click while an export runs does nothing.
    if (exportandoBCF_)
        return;
    exportandoBCF_ = true;
    // Dropping the previous result hides the status row during the export.
    bcfExito_.reset();
    actualizarBarra();
    BCFExporter exportador;
    exportador.analisis = analisis_;
    exportador.nombreProyecto = analisis_.nombre;
    // The GlobalIds set through setGlobalIds and the PNG of each published thumbnail go with the
    // package; before publication the snapshots are empty.
    exportador.globalIds = globalIds_;
    for (const auto& [id, m] : miniaturas_)
        exportador.snapshots[id] = m.png;
    // The callbacks may run after the window is destroyed; each one checks self before touching
    // it.
    QPointer<VentanaReporteAnalisis> self(this);
    exportador.exportar(
        [self](const QString& nombre) -> std::optional<QString> {
            if (!self || !self->selectorDestino_)
                return std::nullopt;
            return self->selectorDestino_(nombre);
        },
        [self](const std::optional<QString>& error) {
            if (!self)
                return;
            self->exportandoBCF_ = false;
            // Success is simply the absence of an error message.
            self->bcfExito_ = !error;
            self->motivoBCF_ = error.value_or(QString());
            self->actualizarBarra();
            emit self->bcfTerminado(!error);
            // The status disappears after 3 s, unless a new export is running by then.
            QTimer::singleShot(3000, self, [self] {
                if (!self || self->exportandoBCF_)
                    return;
                self->bcfExito_.reset();
                self->actualizarBarra();
            });
        });
}

void VentanaReporteAnalisis::generarHTML()
{
    // The page goes to the reports folder with the published thumbnails; the result holds the file
    // path at index 0 or an error message at index 1.
    const auto resultado = escribirReporteHTML(analisis_, miniaturas_, platform::reportsFolder());
    if (resultado.index() == 1) {
        mostrarError(std::get<1>(resultado));
        return;
    }
    const QString ruta = std::get<0>(resultado);
    // The page exists even when nothing opens it, so the user is shown where it is instead of an
    // error.
    if (!platform::openFileWithDefaultApplication(ruta))
        mostrarReporteSinAbrir(ruta);
}

void VentanaReporteAnalisis::mostrarReporteSinAbrir(const QString& ruta)
{
    // The page is written and whole: the user is told where, for how long, and what to open it
    // with, and can take its path along.
    auto* alerta = new QMessageBox(QMessageBox::Warning, QStringLiteral("Imprimir / PDF"),
                                   QStringLiteral("No se pudo abrir el reporte"), QMessageBox::NoButton, this);
    alerta->setObjectName(QStringLiteral("reporteSinAbrir"));
    // Deleted when dismissed; open() does not block, so this method returns at once.
    alerta->setAttribute(Qt::WA_DeleteOnClose);
    const QString nativa = QDir::toNativeSeparators(ruta);
    alerta->setInformativeText(
        QStringLiteral("Ninguna aplicación predeterminada abrió la página del reporte. Está guardada en «%1» "
                       "durante %2 días: ábrela con un navegador web para imprimirla o guardarla como PDF.")
            .arg(nativa)
            .arg(platform::kReportDays));
    // The path in the text can also be selected and copied by hand.
    alerta->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* copiar = alerta->addButton(QStringLiteral("Copiar ruta"), QMessageBox::ActionRole);
    copiar->setObjectName(QStringLiteral("copiarRuta"));
    copiar->setAccessibleDescription(QStringLiteral("Copia «%1» al portapapeles").arg(nativa));
    connect(copiar, &QPushButton::clicked, alerta, [nativa] { QGuiApplication::clipboard()->setText(nativa); });
    auto* ok = alerta->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // OK is both default and escape button, so Enter and Esc dismiss the alert.
    ok->setObjectName(QStringLiteral("botonCancelar"));
    alerta->setDefaultButton(ok);
    alerta->setEscapeButton(ok);
    // Blocks only this report window, not the rest of the application.
    alerta->setWindowModality(Qt::WindowModal);
    platform::keepAlertTitleWhole(*alerta);
    alerta->open();
}

void VentanaReporteAnalisis::mostrarError(const QString& mensaje)
{
    auto* alerta = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Error"),
                                   QMessageBox::Ok, this);
    // Same non-blocking, self-deleting pattern as the alert above.
    alerta->setAttribute(Qt::WA_DeleteOnClose);
    alerta->setInformativeText(mensaje);
    alerta->setWindowModality(Qt::WindowModal);
    platform::keepAlertTitleWhole(*alerta);
    alerta->open();
}

}  // namespace quelva
