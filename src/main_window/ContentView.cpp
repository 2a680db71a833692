/*
 * Builds the main window's three columns and owns the project's state groups, stores and the
 * federation, clash and comment controllers, which reach that state through Servicios lambdas
 * capturing this. Every change goes through refrescar, which updates the sidebar, emits
 * estadoCambiado to the viewport and inspector columns, and then runs presentarDialogos.
 * presentarDialogos opens each sheet or alert whose state field asks for it, holding each one in a
 * QPointer slot so that it is opened only once. Closing a dialog clears its field and queues
 * another refrescar. Notification-center commands either set fields or start project actions.
 */
#include "main_window/ContentView.h"

#include "clash/ControladorInterferencias.h"
#include "comments/ControladorComentarios.h"
#include "federation/ControladorFederacion.h"
#include "federation/ui/EditorTransformacionDialog.h"
#include "federation/ui/SelectorColorDialog.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/dialogos/Confirmaciones.h"
#include "main_window/dialogos/HojaNuevaEspecialidad.h"
#include "main_window/federacion/SelectorArchivoIFC.h"
#include "main_window/interferencias/HojaConfigAnalisis.h"
#include "main_window/inspector/ColumnaInspector.h"
#include "main_window/sidebar/Sidebar.h"
#include "platform/AlertTitle.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemColors.h"
#include "platform/UserInfo.h"
#include "project/GestorProyecto.h"
#include "render/SceneView.h"
#include "sections/AlmacenesSeccion.h"
#include "timeline/TimeLinerStore.h"
#include "viewport/ViewportController.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>

#include <utility>

namespace quelva {

ContentView::ContentView(QWidget* parent) : QWidget(parent)
{
    using platform::SystemColor;
    disciplinas.nuevaEspColor = platform::systemColor(SystemColor::teal);
    markup.markupAutor = platform::userFullName();

    // These objects are parented to this view, so Qt deletes them with it.
    viewport_ = new ViewportController(this);
    almacenCotas_ = new AlmacenCotas(this);
    almacenEtiquetas_ = new AlmacenEtiquetas(this);
    gestor_ = new GestorProyecto(this);
    timeLinerStore_ = new TimeLinerStore(TimeLinerConfig{}, this);

    ControladorFederacion::Servicios servicios;
    servicios.conViewport(*viewport_, escena.scene);
    // The services are lambdas over this, so the controllers read the view's live state each time
    // they call them, not a copy taken here.
    servicios.hayInterferencias = [this] { return !clashes.interferencias.empty(); };
    servicios.quitarResaltado = [this] { quitarResaltado(); };
    servicios.seccionActiva = [this] { return secciones.seccionActiva; };
    servicios.actualizarPlanoSeccion = [this] { actualizarPlanoSeccion(); };
    servicios.trelmActivo = [this] { return comparacion.trelmActivo; };
    servicios.compararVersionesTRELM = [this] { compararVersionesTRELM(); };
    servicios.nodoSeleccionado = [this] { return seleccion.nodoSeleccionado.get(); };
    servicios.recordarDiffuseSeleccionado = [this](const QColor& c) { seleccion.diffuseOriginalSeleccionado = c; };
    servicios.alColorear = [this](scene::Node& n, const QColor& c) { colorDevueltoATimeLiner(n, c); };
    federacionControlador_ = new ControladorFederacion(federacion, escena.scene, std::move(servicios), this);
    connect(federacionControlador_, &ControladorFederacion::estadoCambiado, this, &ContentView::refrescar);
    ControladorInterferencias::Servicios serviciosClash;
    // The explicit const reference return hands out federacion.especialidades itself, not a copy
    // of the map.
    serviciosClash.especialidades = [this]() -> const auto& { return federacion.especialidades; };
    // federacionControlador_ is created above, so it exists by the time this lambda runs.
    serviciosClash.generacionProyecto = [this] { return federacionControlador_->generacionProyecto(); };
    serviciosClash.viewport = viewport_;
    interferenciasControlador_ = new ControladorInterferencias(clashes, std::move(serviciosClash), this);
    connect(interferenciasControlador_, &ControladorInterferencias::estadoCambiado, this, &ContentView::refrescar);
    connect(timeLinerStore_, &TimeLinerStore::configChanged, this, &ContentView::refrescar);

    ControladorComentarios::Servicios comentarios;
    comentarios.hayModelosCargados = [this] { return hayModelosCargados(); };
    // Gives a null QImage when the viewport column or its 3D view does not exist yet, as before
    // construirVista.
    comentarios.snapshot = [this] {
        render::SceneView* vista3D = columnaViewport_ ? columnaViewport_->vista3D() : nullptr;
        return vista3D ? vista3D->snapshot() : QImage();
    };
    comentarios.guardarVentanaReporte = [this](QWidget* v) { ventanas.reportWindows.append(v); };
    comentarios.ventana = [this] { return static_cast<QWidget*>(this); };
    comentariosControlador_ = new ControladorComentarios(markup, std::move(comentarios), this);
    connect(comentariosControlador_, &ControladorComentarios::estadoCambiado, this, &ContentView::refrescar);

    // construirVista runs after the controllers exist, because each column receives *this. The
    // first refrescar then shows the initial state before marcarSinCambios runs.
    construirVista();
    suscribirComandos();
    refrescar();
    marcarSinCambios();
}

// The QPointers of dialogs that have already closed and deleted themselves read null, and deleting
// null does nothing, so each dialog is freed at most once.
ContentView::~ContentView()
{
    // Sheets and alerts hold references into this view's state.
    for (QDialog* d : {selectorArchivo_.data(), hojaNuevaEspecialidad_.data(), hojaColor_.data(),
                       hojaTransformacion_.data(), hojaConfigAnalisis_.data(),
                       static_cast<QDialog*>(selectorGuardado_.data()),
                       static_cast<QDialog*>(selectorAbrirProyecto_.data()),
                       static_cast<QDialog*>(selectorExportarPaquete_.data()),
                       static_cast<QDialog*>(selectorAbrirPaquete_.data()),
                       static_cast<QDialog*>(alertaReemplazarPaquete_.data()),
                       static_cast<QDialog*>(alertaPaqueteExportado_.data()),
                       static_cast<QDialog*>(alertaGuardarCambios_.data())})
        delete d;
    for (QMessageBox* a : {alertaError_.data(), alertaEliminarModelo_.data(), alertaLimpiarTRELM_.data(),
                           alertaCargarSlot_.data(), alertaEliminarSeccion_.data(), alertaEliminarComentario_.data(),
                           alertaEliminarAnalisis_.data()})
        delete a;
    // The tool windows live as long as this view.
    for (const ListaVentanas* lista :
         {&ventanas.reportWindows, &timeline.timeLinerWindows, &timeLinerCerrandose_, &secciones.vista2DWindows})
        for (const QPointer<QWidget>& v : *lista)
            delete v.data();
}

void ContentView::construirVista()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* columnas = new QSplitter(Qt::Horizontal, this);
    // Columns cannot be collapsed; only the viewport (stretch 1) takes extra width, and
    // 320/900/220 are the starting widths.
    columnas->setChildrenCollapsible(false);
    columnas->setHandleWidth(1);
    sidebar_ = new Sidebar(*this, columnas);
    columnaViewport_ = new ColumnaViewport(*this, columnas);
    columnaInspector_ = new ColumnaInspector(*this, columnas);
    columnas->addWidget(sidebar_);
    columnas->addWidget(columnaViewport_);
    columnas->addWidget(columnaInspector_);
    columnas->setStretchFactor(0, 0);
    columnas->setStretchFactor(1, 1);
    columnas->setStretchFactor(2, 0);
    columnas->setSizes({320, 900, 220});
    layout->addWidget(columnas);

    // The sidebar is refreshed directly in refrescar, while these two columns follow the
    // estadoCambiado signal.
    connect(this, &ContentView::estadoCambiado, columnaViewport_, &ColumnaViewport::refrescar);
    connect(this, &ContentView::estadoCambiado, columnaInspector_, &ColumnaInspector::refrescar);
}

void ContentView::suscribirComandos()
{
    auto& centro = platform::NotificationCenter::defaultCenter();
    namespace N = platform::NotificationName;
    // Only the flag is set here; the refrescar that follows lets presentarDialogos open the
    // picker.
    centro.subscribe(N::abrirIFC, this, [this] {
        vinculacion.showFilePicker = true;
        refrescar();
    });
    centro.subscribe(N::guardarProyecto, this, [this] { guardarProyecto(); });
    centro.subscribe(N::abrirProyecto, this, [this] { abrirProyecto(); });
    centro.subscribe(N::exportarPaquete, this, [this] { exportarPaquete(); });
    centro.subscribe(N::importarPaquete, this, [this] { importarPaquete(); });
    centro.subscribe(N::abrirQTO, this, [this] { abrirQTO(); });
}

void ContentView::modificarEspecialidades(const std::function<void(std::map<QString, EspecialidadBIM>&)>& cambio)
{
    // A null function changes nothing and emits no especialidadesCambiadas.
    if (!cambio)
        return;
    cambio(federacion.especialidades);
    emit especialidadesCambiadas();
}

bool ContentView::hayModelosCargados() const
{
    return federacion.hayModelosCargados();
}

void ContentView::seleccionarArchivoIFC(const QStringList& archivos)
{
    federacionControlador_->seleccionarArchivoIFC(ResultadoSelectorArchivo{archivos, std::nullopt});
    refrescar();
}

void ContentView::vincularArchivo(const QString& key)
{
    // The key is stored before the picker opens, so the chosen files go to that entry.
    federacion.seleccionActual = key;
    vinculacion.showFilePicker = true;
    refrescar();
}

void ContentView::informarError(const QString& mensaje)
{
    // Shown by the error alert in presentarDialogos. If that alert is already up, its text is
    // replaced with this message.
    federacion.errorMessage = mensaje;
    federacion.showError = true;
    refrescar();
}

void ContentView::refrescar()
{
    // While restaurando_ is set, nothing is refreshed and no dialog opens.
    if (restaurando_)
        return;
    if (sidebar_)
        sidebar_->refrescar();
    emit estadoCambiado();
    presentarDialogos();
}

void ContentView::refrescarConTarjetas(TarjetasSidebar tarjetas)
{
    // The same as refrescar, except that the sidebar redraws only the given cards.
    if (restaurando_)
        return;
    if (sidebar_)
        sidebar_->refrescarTarjetas(tarjetas);
    emit estadoCambiado();
    presentarDialogos();
}

QDialog* ContentView::dialogoActivo() const
{
    // Returns the first visible dialog in this order, alerts before sheets and file pickers, or
    // null when none is showing.
    for (QDialog* d : {static_cast<QDialog*>(alertaError_.data()), static_cast<QDialog*>(alertaEliminarModelo_.data()),
                       static_cast<QDialog*>(alertaLimpiarTRELM_.data()), static_cast<QDialog*>(alertaCargarSlot_.data()),
                       static_cast<QDialog*>(alertaEliminarSeccion_.data()),
                       static_cast<QDialog*>(alertaEliminarComentario_.data()),
                       static_cast<QDialog*>(alertaEliminarAnalisis_.data()), hojaNuevaEspecialidad_.data(),
                       hojaColor_.data(), hojaTransformacion_.data(), hojaConfigAnalisis_.data(),
                       selectorArchivo_.data(), static_cast<QDialog*>(selectorGuardado_.data()),
                       static_cast<QDialog*>(selectorAbrirProyecto_.data()),
                       static_cast<QDialog*>(selectorExportarPaquete_.data()),
                       static_cast<QDialog*>(selectorAbrirPaquete_.data()),
                       static_cast<QDialog*>(alertaReemplazarPaquete_.data()),
                       static_cast<QDialog*>(alertaPaqueteExportado_.data()),
                       static_cast<QDialog*>(alertaGuardarCambios_.data())})
        if (d && d->isVisible())
            return d;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sheets and alerts follow the state: each is shown while its field asks for it, once.

void ContentView::presentarAlerta(QPointer<QMessageBox>& ranura, const QString& titulo, const QString& mensaje,
                                  const QString& confirmar, bool destructivo, std::function<void()> alConfirmar,
                                  std::function<void()> alCerrar)
{
    // A filled slot means this alert is already up, so the repeated refrescar calls do not stack
    // copies; the QPointer empties itself once the alert is deleted.
    if (ranura)
        return;
    auto* alerta = new QMessageBox(QMessageBox::NoIcon, titulo, mensaje, QMessageBox::NoButton, this);
    alerta->setAttribute(Qt::WA_DeleteOnClose);
    alerta->setWindowModality(Qt::WindowModal);
    QPushButton* si = nullptr;
    // Without alConfirmar the alert only informs, so OK is also its escape button. With a confirm
    // action, Cancelar is the default, so Return does not confirm a destructive step.
    if (alConfirmar) {
        si = alerta->addButton(confirmar, destructivo ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
        si->setObjectName(QStringLiteral("botonConfirmar"));
        auto* cancelar = alerta->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        cancelar->setObjectName(QStringLiteral("botonCancelar"));
        alerta->setEscapeButton(cancelar);
        alerta->setDefaultButton(cancelar);
    } else {
        auto* ok = alerta->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setObjectName(QStringLiteral("botonCancelar"));
        alerta->setEscapeButton(ok);
    }
    // Closing the alert in any way clears what it was asking about; only the confirm button acts.
    connect(alerta, &QMessageBox::finished, this, [this, alerta, si, alConfirmar, alCerrar] {
        // Escape, the window's close button and Cancelar all leave clickedButton different from
        // si, so only the confirm button runs alConfirmar, while alCerrar runs in every case.
        const bool confirmado = si && alerta->clickedButton() == si;
        if (confirmado && alConfirmar)
            alConfirmar();
        if (alCerrar)
            alCerrar();
        // The refresh is queued so that it runs after this handler returns, instead of re-entering
        // presentarDialogos from inside the alert's finished signal.
        QMetaObject::invokeMethod(this, &ContentView::refrescar, Qt::QueuedConnection);
    });
    ranura = alerta;
    platform::keepAlertTitleWhole(*alerta);
    alerta->open();
}

void ContentView::descartarConfirmaciones()
{
    // The pending fields are cleared first, so the reject calls below find nothing to act on and
    // their alCerrar resets fields that are already empty.
    modelosVinculados.modeloPendienteEliminar.reset();
    comparacion.confirmarLimpiarTRELM = false;
    comparacion.trelmSlotPendienteCargar.reset();
    secciones.seccionPendienteEliminar.reset();
    markup.comentarioPendElim.reset();
    clashes.analisisPendienteEliminar.reset();
    // Closed without its confirm button, each acts on nothing; its slot is free at once for the
    // next question, before the closed one is deleted.
    for (QPointer<QMessageBox>* ranura : {&alertaEliminarModelo_, &alertaLimpiarTRELM_, &alertaCargarSlot_,
                                          &alertaEliminarSeccion_, &alertaEliminarComentario_,
                                          &alertaEliminarAnalisis_})
        if (QMessageBox* alerta = std::exchange(*ranura, nullptr))
            alerta->reject();
    // Nor does the detail sheet of one of its comments stay over the next project.
    if (markup.detalleComentario)
        comentariosControlador_->cerrarDetalle();
}

void ContentView::presentarSelectorArchivo()
{
    if (selectorArchivo_)
        return;
    auto* dialogo = new QFileDialog(this, QStringLiteral("Abrir IFC"));
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    configurarSelectorArchivoIFC(*dialogo);
    // showFilePicker is cleared before anything is refreshed, so the next presentarDialogos does
    // not reopen the picker. A cancel or an empty selection also drops seleccionandoTRELM.
    connect(dialogo, &QFileDialog::finished, this, [this, dialogo](int resultado) {
        vinculacion.showFilePicker = false;
        const QStringList archivos = resultado == QDialog::Accepted ? dialogo->selectedFiles() : QStringList{};
        if (archivos.isEmpty()) {
            federacion.seleccionandoTRELM.reset();
            QMetaObject::invokeMethod(this, &ContentView::refrescar, Qt::QueuedConnection);
            return;
        }
        // The selection is handled in a later event, after the dialog has finished, and
        // seleccionarArchivoIFC refreshes on its own.
        QMetaObject::invokeMethod(
            this, [this, archivos] { seleccionarArchivoIFC(archivos); }, Qt::QueuedConnection);
    });
    selectorArchivo_ = dialogo;
    dialogo->open();
}

void ContentView::presentarDialogos()
{
    // A refrescar reached while dialogs are being opened here returns at once, so nothing is
    // opened twice. The order below decides which dialog opens over which.
    if (presentando_)
        return;
    presentando_ = true;

    if (vinculacion.showFilePicker)
        presentarSelectorArchivo();
    if (proyecto.showSavePicker)
        presentarSelectorGuardado();

    if (disciplinas.mostrarNuevaEsp && !hojaNuevaEspecialidad_) {
        auto* hoja = new HojaNuevaEspecialidad(*this, this);
        hojaNuevaEspecialidad_ = hoja;
        hoja->open();
    }

    if (federacion.showError && federacion.errorMessage) {
        // A later error while the alert is up is the one its "OK" dismisses: show that one.
        if (alertaError_ && alertaError_->isVisible())
            alertaError_->setText(*federacion.errorMessage);
        // The confirm text is empty and alConfirmar is null, so this alert has only OK. Closing it
        // clears both the flag and the message.
        presentarAlerta(alertaError_, QStringLiteral("Error"), *federacion.errorMessage, {}, false, nullptr, [this] {
            federacion.showError = false;
            federacion.errorMessage.reset();
        });
    }

    if (modelosVinculados.modeloPendienteEliminar) {
        // d is a copy, so the confirm action deletes the model that was asked about even after the
        // pending field has been reset.
        const DireccionModelo d = *modelosVinculados.modeloPendienteEliminar;
        presentarAlerta(
            alertaEliminarModelo_, QStringLiteral("Eliminar modelo"), mensajeEliminarModelo(d.nombre),
            QStringLiteral("Eliminar"), true, [this, d] { eliminarModelo(d.key, d.modeloId); },
            [this] { modelosVinculados.modeloPendienteEliminar.reset(); });
    }

    if (comparacion.confirmarLimpiarTRELM) {
        presentarAlerta(alertaLimpiarTRELM_, QStringLiteral("Limpiar comparación TRELM"), mensajeLimpiarTRELM(),
                        QStringLiteral("Limpiar"), true, [this] { limpiarComparacionTRELM(); },
                        [this] { comparacion.confirmarLimpiarTRELM = false; });
    }

    if (comparacion.trelmSlotPendienteCargar) {
        presentarAlerta(alertaCargarSlot_, QStringLiteral("Cargar nuevo archivo"),
                        mensajeCargarSlot(*comparacion.trelmSlotPendienteCargar), QStringLiteral("Continuar"), true,
                        [this] { continuarCargaSlotTRELM(); },
                        [this] { comparacion.trelmSlotPendienteCargar.reset(); });
    }

    if (secciones.seccionPendienteEliminar) {
        const QUuid id = *secciones.seccionPendienteEliminar;
        presentarAlerta(alertaEliminarSeccion_, QStringLiteral("Eliminar sección"),
                        mensajeEliminarSeccion(secciones.seccionesGuardadas, id).value_or(QString()),
                        QStringLiteral("Eliminar"), true, [this, id] { eliminarSeccion(id); },
                        [this] { secciones.seccionPendienteEliminar.reset(); });
    }

    // The comment controller opens its own sheets at this point, before the comment deletion
    // alert.
    comentariosControlador_->presentarDialogos();

    if (markup.comentarioPendElim) {
        const QUuid id = *markup.comentarioPendElim;
        presentarAlerta(alertaEliminarComentario_, QStringLiteral("Eliminar comentario"), mensajeEliminarComentario(),
                        QStringLiteral("Eliminar"), true, [this, id] { eliminarComentario(id); },
                        [this] { markup.comentarioPendElim.reset(); });
    }

    if (clashes.analisisPendienteEliminar) {
        // The analysis is the one shown when asked, whatever the history does meanwhile.
        const std::int64_t indice = *clashes.analisisPendienteEliminar;
        // An index outside the history gives a null QUuid for eliminarAnalisis and an empty
        // message. For index 2 in a history of five, the id of entry 2 is captured now.
        const bool valido = indice >= 0 && indice < std::int64_t(clashes.historialAnalisis.size());
        const QUuid id = valido ? clashes.historialAnalisis[size_t(indice)].id : QUuid();
        presentarAlerta(alertaEliminarAnalisis_, QStringLiteral("Eliminar análisis"),
                        mensajeEliminarAnalisis(clashes.historialAnalisis, indice).value_or(QString()),
                        QStringLiteral("Eliminar"), true, [this, id] { eliminarAnalisis(id); },
                        [this] { clashes.analisisPendienteEliminar.reset(); });
    }

    if (clashes.mostrarConfigAnalisis && !hojaConfigAnalisis_) {
        auto* hoja = new HojaConfigAnalisis(*this, this);
        hojaConfigAnalisis_ = hoja;
        hoja->open();
    }

    if (federacion.colorPickerKey && !hojaColor_)
        hojaColor_ = presentarSelectorColor(*federacionControlador_, this);

    // presentarEditorTransformacion returns null when no model is under edit, and the slot then
    // stays empty for the next refresh.
    if (federacion.modeloEditandoTransformacion && !hojaTransformacion_)
        hojaTransformacion_ = presentarEditorTransformacion(*federacionControlador_, this);

    // This is the only exit after the flag was set, so the next refrescar can present dialogs
    // again.
    presentando_ = false;
}

}  // namespace quelva
