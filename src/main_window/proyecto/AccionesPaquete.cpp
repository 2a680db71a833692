// Exporting and opening a shareable package from the main window. The archive work runs in the
// background on copies of the state; its results come back on the main queue.

#include "main_window/ContentView.h"

#include "federation/ControladorFederacion.h"
#include "platform/AlertTitle.h"
#include "platform/Queues.h"
#include "platform/SavePanel.h"
#include "project/GestorProyecto.h"
#include "project/PaqueteCompartible.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace quelva {

namespace {

// Built from extensionPaquete, so the dialog lists only package files.
QString filtroPaquetes()
{
    return QStringLiteral("Paquete compartible QUELVA (*.%1)").arg(extensionPaquete());
}

// The panel's message, under its fields.
void agregarMensaje(QFileDialog& dialogo, const QString& texto)
{
    // Parented to the dialog, so it is deleted with it even when it cannot be placed.
    auto* etiqueta = new QLabel(texto, &dialogo);
    etiqueta->setObjectName(QStringLiteral("mensajePanel"));
    etiqueta->setWordWrap(true);
    // Placed only when the layout is a grid, on a new last row spanning every column.
    if (auto* grilla = qobject_cast<QGridLayout*>(dialogo.layout()))
        grilla->addWidget(etiqueta, grilla->rowCount(), 0, 1, grilla->columnCount());
}

// The non-native dialog is needed for agregarMensaje to find a layout to add the message to;
// WA_DeleteOnClose frees the dialog once it closes.
QFileDialog* panelPaquete(QWidget* padre, const QString& titulo, const QString& mensaje, const QString& nombreObjeto)
{
    auto* dialogo = new QFileDialog(padre, titulo);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->setObjectName(nombreObjeto);
    dialogo->setOption(QFileDialog::DontUseNativeDialog);
    dialogo->setNameFilter(filtroPaquetes());
    agregarMensaje(*dialogo, mensaje);
    return dialogo;
}

}  // namespace

void ContentView::exportarPaquete()
{
    // One export at a time: nothing happens while the picker is open or a package job runs.
    if (selectorExportarPaquete_ || proyecto.paqueteEnCurso)
        return;
    auto* dialogo = panelPaquete(this, QStringLiteral("Exportar paquete compartible"),
                                 QStringLiteral("El paquete incluirá todos los modelos IFC. Envíalo a otro usuario con QUELVA."),
                                 QStringLiteral("selectorExportarPaquete"));
    dialogo->setAcceptMode(QFileDialog::AcceptSave);
    dialogo->setFileMode(QFileDialog::AnyFile);
    // The question is asked below, about the file that is really replaced.
    dialogo->setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without extension gets it appended by the dialog.
    dialogo->setDefaultSuffix(extensionPaquete());
    dialogo->setDirectory(platform::proposedSaveFolder());
    dialogo->selectFile(gestor_->nombreProyecto() + QLatin1Char('.') + extensionPaquete());
    connect(dialogo, &QFileDialog::finished, this, [this, dialogo](int resultado) {
        // A rejected dialog gives an empty list, so nothing else happens.
        const QStringList archivos = resultado == QDialog::Accepted ? dialogo->selectedFiles() : QStringList{};
        if (archivos.isEmpty())
            return;
        // Queued, so the destination check runs on a later turn of the event loop, after this
        // finished handler has returned.
        QMetaObject::invokeMethod(
            this, [this, ruta = archivos.first()] { confirmarDestinoPaquete(ruta); }, Qt::QueuedConnection);
    });
    selectorExportarPaquete_ = dialogo;
    dialogo->open();
}

void ContentView::confirmarDestinoPaquete(const QString& elegida)
{
    // The existence check is made on the name with the package extension, the file that would
    // actually be replaced.
    const QString destino = rutaConExtensionPaquete(elegida);
    if (!QFileInfo::exists(destino)) {
        generarPaquete(destino);
        return;
    }
    // Only when the user confirms does generarPaquete run with the same destination.
    presentarAlerta(alertaReemplazarPaquete_, QStringLiteral("Exportar paquete compartible"),
                    QStringLiteral("El archivo «%1» ya existe. ¿Deseas reemplazarlo?").arg(QFileInfo(destino).fileName()),
                    QStringLiteral("Reemplazar"), true, [this, destino] { generarPaquete(destino); }, nullptr);
}

void ContentView::generarPaquete(const QString& destino)
{
    // Checked again because a confirmation can be answered after another package job has started.
    if (proyecto.paqueteEnCurso)
        return;
    // The document and the list of pending models are built here on the main thread and moved into
    // the background task, which then never reads live state.
    ProyectoQUELVA documento = proyectoDesdeEstado(estadoAplicacion());
    // Models still converting, or that did not, travel too: their files are on disk.
    std::vector<ModeloPendientePaquete> pendientes = modelosPendientesPaquete(documento, federacion.especialidades);
    // Set before posting and cleared in the main-queue callback on both outcomes, so the import
    // and export actions stay blocked until then.
    proyecto.paqueteEnCurso = true;
    refrescar();
    QPointer<ContentView> vista(this);
    platform::BackgroundQueue::post([vista, destino, documento = std::move(documento), pendientes = std::move(pendientes)] {
        auto resultado = quelva::exportarPaquete(destino, documento, pendientes);
        platform::MainQueue::post([vista, destino, resultado = std::move(resultado)] {
            // The window may be gone when the result arrives; then nothing is touched.
            if (!vista)
                return;
            vista->proyecto.paqueteEnCurso = false;
            if (const ErrorPaquete* error = std::get_if<ErrorPaquete>(&resultado)) {
                vista->informarError(QStringLiteral("Error al exportar el paquete: ") + error->descripcion);
                return;
            }
            vista->refrescar();
            // While an earlier success alert is still set, no second one is opened.
            if (vista->alertaPaqueteExportado_)
                return;
            const QString archivo = QFileInfo(destino).fileName();
            // The error case returned above, so the variant holds PaqueteExportado here.
            const std::vector<ModeloOmitido>& omitidos = std::get<PaqueteExportado>(resultado).omitidos;
            // Models left out are named: the package is not what the user asked for.
            auto* alerta = omitidos.empty()
                               ? new QMessageBox(QMessageBox::Information, QStringLiteral("Paquete exportado"),
                                                 QStringLiteral("Paquete exportado"), QMessageBox::NoButton, vista)
                               : new QMessageBox(QMessageBox::Warning, QStringLiteral("Paquete exportado"),
                                                 QStringLiteral("Paquete exportado sin algunos modelos"),
                                                 QMessageBox::NoButton, vista);
            alerta->setInformativeText(omitidos.empty()
                                           ? QStringLiteral("El archivo «%1» está listo para compartir.").arg(archivo)
                                           : textoModelosOmitidos(archivo, omitidos));
            alerta->setAttribute(Qt::WA_DeleteOnClose);
            alerta->setWindowModality(Qt::WindowModal);
            auto* ok = alerta->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            ok->setObjectName(QStringLiteral("botonCancelar"));
            alerta->setEscapeButton(ok);
            vista->alertaPaqueteExportado_ = alerta;
            platform::keepAlertTitleWhole(*alerta);
            alerta->open();
        });
    });
}

void ContentView::importarPaquete()
{
    if (selectorAbrirPaquete_ || proyecto.paqueteEnCurso)
        return;
    // The picker is presented only through antesDeDescartarProyecto, which receives it as a
    // callback.
    antesDeDescartarProyecto([this] { presentarSelectorAbrirPaquete(); });
}

void ContentView::presentarSelectorAbrirPaquete()
{
    // Checked again because the callback can run when a picker or a package job has appeared
    // meanwhile.
    if (selectorAbrirPaquete_ || proyecto.paqueteEnCurso)
        return;
    auto* dialogo = panelPaquete(this, QStringLiteral("Abrir paquete compartible"),
                                 QStringLiteral("Selecciona un archivo .quelvapkg recibido de otro usuario."),
                                 QStringLiteral("selectorAbrirPaquete"));
    dialogo->setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that exists can be accepted.
    dialogo->setFileMode(QFileDialog::ExistingFile);
    connect(dialogo, &QFileDialog::finished, this, [this, dialogo](int resultado) {
        const QStringList archivos = resultado == QDialog::Accepted ? dialogo->selectedFiles() : QStringList{};
        if (archivos.isEmpty())
            return;
        QMetaObject::invokeMethod(
            this, [this, ruta = archivos.first()] { abrirPaquete(ruta); }, Qt::QueuedConnection);
    });
    selectorAbrirPaquete_ = dialogo;
    dialogo->open();
}

void ContentView::abrirPaquete(const QString& ruta)
{
    if (proyecto.paqueteEnCurso)
        return;
    proyecto.paqueteEnCurso = true;
    refrescar();
    // The project generation and a request number are recorded so the result can be matched
    // against what happened meanwhile.
    const int generacion = federacionControlador_->generacionProyecto();
    // cargarProyecto raises the same counter, so a project opened after this package makes the
    // package result stale, and the other way round.
    const int pedido = ++aperturasPedidas_;
    QPointer<ContentView> vista(this);
    platform::BackgroundQueue::post([vista, ruta, generacion, pedido] {
        const std::variant<PaqueteAbierto, ErrorPaquete> resultado = quelva::importarPaquete(ruta);
        platform::MainQueue::post([vista, resultado, generacion, pedido] {
            const PaqueteAbierto* abierto = std::get_if<PaqueteAbierto>(&resultado);
            // A project opened or asked for meanwhile (or a window gone) wins: this package lands nowhere.
            if (!vista || (abierto && (vista->federacionControlador_->generacionProyecto() != generacion
                                       || vista->aperturasPedidas_ != pedido))) {
                if (abierto)
                    QDir(abierto->carpeta).removeRecursively();
                if (vista) {
                    vista->proyecto.paqueteEnCurso = false;
                    vista->refrescar();
                }
                return;
            }
            vista->proyecto.paqueteEnCurso = false;
            if (const ErrorPaquete* error = std::get_if<ErrorPaquete>(&resultado)) {
                vista->informarError(QStringLiteral("Error al abrir el paquete: ") + error->descripcion);
                return;
            }
            // No file of its own: the next save asks where instead of writing into the package.
            vista->gestor_->setUrlActual(std::nullopt);
            vista->gestor_->setNombreProyecto(abierto->nombre);
            // The extracted folder is passed as carpetaBase, where cargarProyecto passes none.
            vista->restaurarProyecto(abierto->proyecto, abierto->carpeta);
        });
    });
}

}  // namespace quelva
