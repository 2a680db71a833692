/*
 * Runs a federation project: it links IFC files to disciplines, loads the base and new versions
 * for the TRELM comparison, restores saved models, and applies visibility, colour, highlight and
 * transformation edits to the shared EstadoFederacion and scene. Conversions run on the conversion
 * queue, and their results come back through the main queue. There each completion is checked
 * against a QPointer to the controller, the generation number and a cancellation token, which
 * nuevaGeneracionProyecto replaces. The counters ejecucionesEnCurso_ and restauracionesEnCurso_
 * drive the processing overlay and the deferred report of models that could not be restored. View
 * actions go through optional Servicios callbacks, and each one is checked before it is called.
 */
#include "federation/ControladorFederacion.h"

#include "federation/Apariencia.h"
#include "federation/grid/GridNode.h"
#include "federation/Piso.h"
#include "federation/Transformacion.h"
#include "platform/Cancellation.h"
#include "platform/Queues.h"
#include "platform/Resources.h"
#include "platform/TemporaryFiles.h"
#include "viewport/Encuadre.h"
#include "viewport/ViewportController.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <set>

namespace quelva {

namespace {

// Delay of the second, animated fit that follows the immediate framing of a newly linked model.
constexpr int kRetrasoEncuadreMs = 150;

QString mensajeMotorAusente()
{
    return QStringLiteral("No se encontró el motor IfcConvert en el bundle de la app.");
}

// Empty when the bundled engine is missing; every conversion path treats that as a failure before
// anything is queued.
std::optional<QString> rutaMotor()
{
    return platform::Resources::path(QStringLiteral("IfcConvert"), QString());
}

// Removing the OBJ of a large model takes the file system a while: off the GUI thread. Once the
// application object is gone (results dropped as it quits), at once: the pool may be going too.
void quitarArchivoDeTrabajo(const QString& ruta)
{
    if (QCoreApplication::instance())
        platform::BackgroundQueue::post([ruta] { QFile::remove(ruta); });
    else
        QFile::remove(ruta);
}

// Removes a work file when the last holder lets go: a completion dropped unrun (the
// application quitting with results still queued) must not leave its file behind.
struct ArchivoDeTrabajo {
    QString ruta;
    // Runs wherever the last shared pointer is released: after the main-thread completion has run,
    // or when a queued completion is destroyed without running.
    ~ArchivoDeTrabajo() { quitarArchivoDeTrabajo(ruta); }
};

}  // namespace

// Each callback captures a QPointer, so it does nothing once the viewport is destroyed. The scene
// pointer is captured by value. encuadrarTodoAlInstante passes 0 as the extra argument, where
// encuadrarTodo leaves it at its default.
void ControladorFederacion::Servicios::conViewport(ViewportController& viewport, scene::ScenePtr escena)
{
    QPointer<ViewportController> vp(&viewport);
    enfocar = [vp](double x, double y, double z, float r) {
        if (vp)
            vp->enfocar(x, y, z, r);
    };
    encuadrarTodo = [vp, escena]() {
        if (vp && escena)
            quelva::encuadrarTodo(*escena, *vp);
    };
    encuadrarTodoAlInstante = [vp, escena]() {
        if (vp && escena)
            quelva::encuadrarTodo(*escena, *vp, 0);
    };
}

// A token exists from the start, so runs that begin before the first nuevaGeneracionProyecto can
// still be cancelled.
ControladorFederacion::ControladorFederacion(EstadoFederacion& estado, scene::ScenePtr escena,
                                             Servicios servicios, QObject* parent)
    : QObject(parent),
      estado_(estado),
      escena_(std::move(escena)),
      servicios_(std::move(servicios)),
      cancelacion_(std::make_shared<platform::Cancellation>())
{
}

ControladorFederacion::~ControladorFederacion()
{
    // Background conversions holding this token see it cancelled; their completions then find the
    // QPointer null and return.
    cancelacion_->cancel();
}

// ---------------------------------------------------------------------------------------
// Runs in flight and reports

void ControladorFederacion::empezarEjecucion(const QString& nombre)
{
    // Every call needs exactly one matching terminarEjecucion, on success, on failure, or on a
    // completion from a stale generation.
    ++ejecucionesEnCurso_;
    estado_.isProcessing = true;
    estado_.nombresEnProceso.push_back(nombre);
}

void ControladorFederacion::terminarEjecucion()
{
    // Clamped so that an unmatched call cannot drive the count below zero.
    ejecucionesEnCurso_ = std::max(0, ejecucionesEnCurso_ - 1);
    // The overlay stays while another run is still going.
    estado_.isProcessing = ejecucionesEnCurso_ > 0;
    // The name list is emptied only when no run remains. Until then each run removes its own name
    // through soltarNombreEnProceso.
    if (!estado_.isProcessing)
        estado_.nombresEnProceso.clear();
}

void ControladorFederacion::soltarNombreEnProceso(const QString& nombre)
{
    auto& lista = estado_.nombresEnProceso;
    // Only the first equal entry is removed, so two runs with the same name each release one
    // entry.
    if (const auto it = std::find(lista.begin(), lista.end(), nombre); it != lista.end())
        lista.erase(it);
}

void ControladorFederacion::informarError(const QString& mensaje)
{
    // Sets the state but emits nothing; every caller emits estadoCambiado afterwards.
    estado_.errorMessage = mensaje;
    estado_.showError = true;
}

void ControladorFederacion::cerrarError()
{
    estado_.showError = false;
    emit estadoCambiado();
}

// ---------------------------------------------------------------------------------------
// File importer, link and slot runs

void ControladorFederacion::seleccionarArchivoIFC(const ResultadoSelectorArchivo& resultado)
{
    if (resultado.error) {
        informarError(QStringLiteral("Error al seleccionar archivo: ") + *resultado.error);
        emit estadoCambiado();
        return;
    }
    // A cancelled selection has no files and no error, and it changes nothing.
    if (resultado.archivos.isEmpty())
        return;
    const QString archivo = resultado.archivos.first();
    // Access to a chosen file is always granted here: there is no sandbox.
    if (estado_.seleccionandoTRELM) {
        const QString slot = *estado_.seleccionandoTRELM;
        // Cleared before loading, so the next selection links a file to a discipline unless a slot
        // is requested again.
        estado_.seleccionandoTRELM.reset();
        cargarIFCEnSlot(archivo, slot);
        return;
    }
    // The file name is recorded only on the linking path; slot loads record theirs when the result
    // arrives.
    estado_.fileName = QFileInfo(archivo).fileName();
    vincularIFC(archivo);
}

// Convertir runs on the conversion queue with the engine path, the OBJ path and the token, and
// returns a variant: the result at index 0, or a QString error. Integrar runs on the main thread
// with the result and must end the run itself. alFallar runs when the engine is missing or the
// conversion returns an error.
template <class Convertir, class Integrar>
void ControladorFederacion::ejecutarConversion(const QString& nombre, Convertir convertir, Integrar integrar,
                                               std::function<void(ControladorFederacion&)> alFallar)
{
    empezarEjecucion(nombre);
    const QString rutaOBJ = platform::temporaryWorkPath(QStringLiteral(".obj"));
    const std::optional<QString> motor = rutaMotor();
    // The run is undone at once, in the same order as a failed conversion: release the name, lower
    // the counter, call alFallar, then report the error.
    if (!motor) {
        soltarNombreEnProceso(nombre);
        terminarEjecucion();
        if (alFallar)
            alFallar(*this);
        informarError(mensajeMotorAusente());
        emit estadoCambiado();
        return;
    }
    // Emitted before posting, so the overlay shows the name while the conversion runs.
    emit estadoCambiado();

    QPointer<ControladorFederacion> self(this);
    // Captured now: a project replaced later increments generacion_ and swaps the token, and this
    // run keeps the old token, which has been cancelled.
    const int generacion = generacion_;
    std::shared_ptr<const platform::Cancellation> cancelacion = cancelacion_;
    platform::ConversionQueue::post([self, nombre, convertir = std::move(convertir), integrar = std::move(integrar),
                                     alFallar = std::move(alFallar), motor = *motor, rutaOBJ, generacion,
                                     cancelacion = std::move(cancelacion)]() mutable {
        // Runs on the conversion thread and uses only the captured values; self is not
        // dereferenced here.
        auto salida = convertir(motor, rutaOBJ, cancelacion.get());
        // A linked model keeps its OBJ until it is placed; with nobody to place it, it goes.
        // Built in place: a copy's destructor would remove the file at once.
        auto obj = std::shared_ptr<const ArchivoDeTrabajo>(new ArchivoDeTrabajo{rutaOBJ});
        // obj is captured, so the work file lives until this completion has run or been discarded.
        platform::MainQueue::post(
            [self, nombre, salida = std::move(salida), integrar = std::move(integrar), alFallar = std::move(alFallar),
             obj, generacion]() mutable {
                if (!self)
                    return;
                // The name is released even for a stale generation, because the name list is not
                // reset when a new project begins.
                self->soltarNombreEnProceso(nombre);
                // Started for a project that has since been closed or replaced: nothing of it
                // lands in the new one (the work file goes with `obj`).
                if (generacion != self->generacion_) {
                    // The counter is still lowered for a stale generation: nuevaGeneracionProyecto
                    // does not reset ejecucionesEnCurso_, so each empezarEjecucion still needs its
                    // matching call.
                    self->terminarEjecucion();
                    emit self->estadoCambiado();
                    return;
                }
                if (auto* error = std::get_if<QString>(&salida)) {
                    self->terminarEjecucion();
                    if (alFallar)
                        alFallar(*self);
                    self->informarError(*error);
                    emit self->estadoCambiado();
                    return;
                }
                // On success the run is not ended here; integrar ends it, as
                // agregarModeloAEspecialidad and asignarModeloSlotTRELM do.
                integrar(*self, std::get<0>(std::move(salida)));
            });
    });
}

void ControladorFederacion::vincularIFC(const QString& archivo)
{
    // The discipline and the name are taken now: the user may select another discipline or
    // choose another file while this one converts.
    const QString key = estado_.seleccionActual;
    const QString nombre = QFileInfo(archivo).fileName();
    const auto esp = estado_.especialidades.find(key);
    const QString nombreEspecialidad = esp != estado_.especialidades.end() ? esp->second.nombre : QString();
    // Until it is placed the model is part of the project, as one being restored is: a save, a
    // package or the unsaved-changes question meanwhile sees it.
    const QUuid vinculo = anotarVinculoEnCurso(key, nombre, archivo);
    // The overlay is named after the discipline, and the name is empty when the selected key is
    // not a discipline.
    ejecutarConversion(
        nombreEspecialidad,
        [archivo](const QString& motor, const QString& rutaOBJ, const platform::Cancellation* cancelacion) {
            return quelva::convertirIFC(archivo, motor, rutaOBJ, cancelacion);
        },
        [key, nombre, vinculo](ControladorFederacion& c, ResultadoVinculo r) {
            c.agregarModeloAEspecialidad(std::move(r), key, nombre, vinculo);
        },
        [key, vinculo](ControladorFederacion& c) { c.soltarVinculoEnCurso(key, vinculo); });
}

// Returns a null id when the discipline is missing; soltarVinculoEnCurso then finds nothing, and
// placement falls back to siguienteOrden.
QUuid ControladorFederacion::anotarVinculoEnCurso(const QString& key, const QString& nombre, const QString& archivo)
{
    const auto it = estado_.especialidades.find(key);
    if (it == estado_.especialidades.end())
        return QUuid();
    ModeloPendiente p;
    // One past the highest order among linked and pending models; for example, linked orders 0 and
    // 2 with pending 3 give 4.
    p.orden = siguienteOrden(it->second);
    p.nombre = nombre;
    p.rutaAbsoluta = archivo;
    p.rutaEncontrada = archivo;
    // While this flag is set, mensajeModelosNoRestaurados does not list the placeholder.
    p.enConversion = true;
    p.vinculo = QUuid::createUuid();
    it->second.pendientes.push_back(p);
    return p.vinculo;
}

// Returns the order the placeholder held, so that the placed model takes the same position.
std::optional<int> ControladorFederacion::soltarVinculoEnCurso(const QString& key, const QUuid& vinculo)
{
    const auto it = estado_.especialidades.find(key);
    if (vinculo.isNull() || it == estado_.especialidades.end())
        return std::nullopt;
    auto& pendientes = it->second.pendientes;
    const auto p = std::find_if(pendientes.begin(), pendientes.end(),
                                [&](const ModeloPendiente& m) { return m.vinculo == vinculo; });
    if (p == pendientes.end())
        return std::nullopt;
    const int orden = p->orden;
    pendientes.erase(p);
    return orden;
}

void ControladorFederacion::cargarIFCEnSlot(const QString& archivo, const QString& slot)
{
    const QString fileName = QFileInfo(archivo).fileName();
    // The overlay names the version that loads, in the comparison panel's words.
    ejecutarConversion(
        slot == QStringLiteral("BASE") ? QStringLiteral("versión base") : QStringLiteral("versión nueva"),
        [archivo, slot, fileName](const QString& motor, const QString& rutaOBJ,
                                  const platform::Cancellation* cancelacion) {
            return quelva::cargarSlotTRELM(archivo, motor, rutaOBJ, slot, fileName, cancelacion);
        },
        [](ControladorFederacion& c, ResultadoSlot r) {
            c.asignarModeloSlotTRELM(r.slot, std::move(r.nodo), r.fileName, std::move(r.globalIds));
        });
}

const scene::NodePtr& ControladorFederacion::raizEspecialidad(const QString& key)
{
    // Uses at(), so the key must exist; both callers check the discipline before calling. The
    // returned reference stays valid while the map entry exists.
    EspecialidadBIM& esp = estado_.especialidades.at(key);
    if (!esp.nodoRaiz) {
        esp.nodoRaiz = scene::Node::make();
        esp.nodoRaiz->name = "esp_" + key.toStdString();
        // The discipline's eye as it stands: a project reopened with a discipline saved hidden
        // builds its root here, and the view must not draw what the sidebar, the sections and
        // the clash analysis take as hidden.
        esp.nodoRaiz->hidden = !esp.isVisible;
        escena_->rootNode()->addChild(esp.nodoRaiz);
    }
    return esp.nodoRaiz;
}

void ControladorFederacion::fusionarGrillas(std::vector<EjeGrilla> grillas)
{
    if (grillas.empty())
        return;
    // Axes are identified by tag and direction flag, and incoming axes are compared only against
    // those already held.
    std::set<std::pair<std::string, bool>> conocidas;
    for (const EjeGrilla& eje : estado_.grillasIFC)
        conocidas.insert({eje.tag, eje.esU});
    for (EjeGrilla& eje : grillas)
        if (!conocidas.contains({eje.tag, eje.esU}))
            estado_.grillasIFC.push_back(std::move(eje));
    // The grid node is rebuilt after every merge of a non-empty list.
    construirNodoGrillas();
}

int ControladorFederacion::siguienteOrden(const EspecialidadBIM& esp)
{
    // Zero for a discipline with no linked or pending models.
    int siguiente = 0;
    for (const ModeloVinculado& m : esp.modelos)
        siguiente = std::max(siguiente, m.orden + 1);
    for (const ModeloPendiente& m : esp.pendientes)
        siguiente = std::max(siguiente, m.orden + 1);
    return siguiente;
}

void ControladorFederacion::agregarModeloAEspecialidad(ResultadoVinculo resultado, const QString& key,
                                                       const QString& nombre, const QUuid& vinculo)
{
    if (!estado_.especialidades.contains(key)) {
        // The discipline went away while the file converted: nothing is linked, and the user
        // is told rather than left with an empty root node.
        terminarEjecucion();
        informarError(QStringLiteral("No se pudo vincular «%1»: la especialidad %2 ya no existe.")
                          .arg(nombre, key));
        // The discipline's properties, ids and root are left untouched, and only the work file is
        // removed.
        quitarArchivoDeTrabajo(resultado.rutaOBJ);
        emit estadoCambiado();
        return;
    }

    // operator[] creates the discipline's property and id maps on first use.
    fusionarPropiedadesIFC(estado_.propiedadesIFC[key], std::move(resultado.propiedades));
    fusionarGlobalIdsUnivocos(estado_.globalIdsIFC[key], std::move(resultado.globalIds));
    // Called before at() below, because it creates the root node on first use and hangs it under
    // the scene root.
    const scene::NodePtr& raiz = raizEspecialidad(key);

    EspecialidadBIM& esp = estado_.especialidades.at(key);
    // A placeholder already removed, for example by desvincularTodos, yields no order, and the
    // next free order is used instead.
    const std::optional<int> orden = soltarVinculoEnCurso(key, vinculo);
    ModeloVinculado modelo;
    modelo.nombre = nombre;
    modelo.nodo = resultado.nodo;
    modelo.isVisible = true;
    modelo.transparencia = 0;
    modelo.rutaOrigen = resultado.archivo;
    modelo.orden = orden.value_or(siguienteOrden(esp));
    // The place it held while converting, which a save made meanwhile wrote.
    const auto lugar = std::find_if(esp.modelos.begin(), esp.modelos.end(),
                                    [&](const ModeloVinculado& m) { return m.orden > modelo.orden; });
    esp.modelos.insert(lugar, modelo);
    raiz->addChild(resultado.nodo);
    // The discipline's colour, opaque, on every element of the new model, with the others'.
    aplicarColores();

    fusionarGrillas(std::move(resultado.grillas));

    terminarEjecucion();
    actualizarPiso();

    // Framed before the view draws it; the fit that follows finds the camera in place.
    if (servicios_.encuadrarTodoAlInstante)
        servicios_.encuadrarTodoAlInstante();
    QPointer<ControladorFederacion> self(this);
    // The second fit is delayed and checks the QPointer, because the controller may be gone by
    // then.
    platform::MainQueue::postAfter(kRetrasoEncuadreMs, [self]() {
        if (self && self->servicios_.encuadrarTodo)
            self->servicios_.encuadrarTodo();
    });

    quitarArchivoDeTrabajo(resultado.rutaOBJ);
    emit estadoCambiado();
}

void ControladorFederacion::asignarModeloSlotTRELM(const QString& slot, scene::NodePtr nodo,
                                                   const QString& fileName, MapaGlobalIds globalIds)
{
    const bool base = slot == QStringLiteral("BASE");
    scene::NodePtr& modelo = base ? estado_.modeloBase : estado_.modeloNuevo;
    // The previous model of the slot is detached from the scene before it is replaced.
    if (modelo)
        modelo->removeFromParent();
    modelo = nodo;
    (base ? estado_.fileNameBase : estado_.fileNameNuevo) = fileName;
    (base ? estado_.globalIdTrelmBase : estado_.globalIdTrelmNuevo) = std::move(globalIds);

    if (nodo) {
        // Slot models are added hidden, so they do not show in the federated view.
        nodo->hidden = true;
        escena_->rootNode()->addChild(nodo);
    }
    terminarEjecucion();
    // The comparison is recomputed only when TRELM is active and both services are set.
    if (servicios_.trelmActivo && servicios_.trelmActivo() && servicios_.compararVersionesTRELM)
        servicios_.compararVersionesTRELM();
    emit estadoCambiado();
}

// ---------------------------------------------------------------------------------------
// Project restore

int ControladorFederacion::nuevaGeneracionProyecto()
{
    // In-flight conversions keep the cancelled token, and their completions are ignored by the
    // generation check.
    cancelacion_->cancel();
    cancelacion_ = std::make_shared<platform::Cancellation>();
    // Pending counts and the pending report belong to the replaced project and restart at zero.
    restauracionesEnCurso_ = 0;
    informeRestauracionPendiente_ = false;
    return ++generacion_;
}

// Returns false only when the engine is missing. A failed conversion is reported later through
// restauracionFallida.
bool ControladorFederacion::restaurarModeloGuardado(const QString& ruta, const QString& key,
                                                    const QString& nombre, bool isVisible,
                                                    double transparencia)
{
    const std::optional<QString> motor = rutaMotor();
    if (!motor)
        return false;
    EntradaRestauracion entrada;
    entrada.fuente = ruta;
    entrada.motor = *motor;
    entrada.rutaOBJ = platform::temporaryWorkPath(QStringLiteral(".obj"));
    entrada.key = key;
    const auto it = estado_.especialidades.find(key);
    // Zero when the discipline is unknown; integration then reports that the discipline does not
    // exist.
    entrada.orden = it == estado_.especialidades.end() ? 0 : siguienteOrden(it->second);
    entrada.nombre = nombre;
    entrada.isVisible = isVisible;
    entrada.transparencia = transparencia;
    entrada.ruta = ruta;
    convertirEnSegundoPlano(entrada);
    return true;
}

bool ControladorFederacion::restaurarModeloPendiente(const QString& key, int orden, const QString& ruta)
{
    const auto it = estado_.especialidades.find(key);
    if (it == estado_.especialidades.end())
        return false;
    auto& pendientes = it->second.pendientes;
    const auto p = std::find_if(pendientes.begin(), pendientes.end(),
                                [orden](const ModeloPendiente& m) { return m.orden == orden; });
    if (p == pendientes.end())
        return false;
    // Recorded before the engine check, so a failure still reports the path that was found.
    p->rutaEncontrada = ruta;
    const std::optional<QString> motor = rutaMotor();
    if (!motor)
        return false;
    EntradaRestauracion entrada;
    entrada.fuente = ruta;
    entrada.motor = *motor;
    entrada.rutaOBJ = platform::temporaryWorkPath(QStringLiteral(".obj"));
    entrada.key = key;
    entrada.orden = orden;
    entrada.nombre = p->nombre;
    entrada.isVisible = p->isVisible;
    entrada.transparencia = p->transparencia;
    entrada.ruta = ruta;
    entrada.transformacion = p->transformacion;
    // Excluded from the report until a failure clears the flag again.
    p->enConversion = true;
    convertirEnSegundoPlano(entrada);
    return true;
}

void ControladorFederacion::cerrarInicioRestauracion()
{
    // The report waits until every restoration has arrived or failed; if none is pending, it is
    // produced now.
    informeRestauracionPendiente_ = true;
    if (restauracionesEnCurso_ == 0)
        terminarRestauracion();
}

QString ControladorFederacion::mensajeModelosNoRestaurados() const
{
    QStringList lineas;
    QStringList claves = estado_.ordenEspecialidades;
    for (const auto& [key, esp] : estado_.especialidades)
        if (!claves.contains(key))
            claves.append(key);
    for (const QString& key : claves) {
        const auto it = estado_.especialidades.find(key);
        if (it == estado_.especialidades.end())
            continue;
        for (const ModeloPendiente& m : it->second.pendientes) {
            if (m.enConversion)
                continue;
            QString ruta = m.rutaEncontrada;
            // Path fallback order: the found path, then the absolute path, then the relative one,
            // then empty.
            if (ruta.isEmpty())
                ruta = !m.rutaAbsoluta.isEmpty() ? m.rutaAbsoluta : m.rutaRelativa.value_or(QString());
            lineas.append(QStringLiteral("No se pudo restaurar «%1» (%2): se conserva en el proyecto.").arg(m.nombre, ruta));
        }
    }
    return lineas.join(QLatin1Char('\n'));
}

void ControladorFederacion::terminarRestauracion()
{
    // Runs once per cerrarInicioRestauracion, and only after the last restoration has ended.
    if (!informeRestauracionPendiente_ || restauracionesEnCurso_ > 0)
        return;
    informeRestauracionPendiente_ = false;
    const QString mensaje = mensajeModelosNoRestaurados();
    if (!mensaje.isEmpty()) {
        informarError(mensaje);
        emit estadoCambiado();
    }
}

void ControladorFederacion::convertirEnSegundoPlano(const EntradaRestauracion& dada)
{
    const int generacion = generacion_;
    // Counted now, on the main thread; each completion lowers the count again in
    // restauracionFallida or integrarModeloRestaurado.
    ++restauracionesEnCurso_;
    QPointer<ControladorFederacion> self(this);
    EntradaRestauracion entrada = dada;
    // The entry is copied, so the token of the current project travels with it.
    entrada.cancelacion = cancelacion_;
    platform::ConversionQueue::post([self, entrada, generacion]() {
        // The free function, qualified with the namespace so that the call does not resolve to
        // this member.
        std::optional<ResultadoRestauracion> r = quelva::convertirEnSegundoPlano(entrada);
        if (!r) {
            platform::MainQueue::post([self, key = entrada.key, orden = entrada.orden, generacion]() {
                if (self)
                    self->restauracionFallida(key, orden, generacion);
            });
            return;
        }
        platform::MainQueue::post([self, r = std::move(*r), generacion]() mutable {
            if (self)
                self->integrarModeloRestaurado(std::move(r), generacion);
        });
    });
}

void ControladorFederacion::restauracionFallida(const QString& key, int orden, int generacion)
{
    // A stale failure is ignored, because the counter of the new project has already been reset.
    if (generacion != generacion_)
        return;
    restauracionesEnCurso_ = std::max(0, restauracionesEnCurso_ - 1);
    // The placeholder leaves conversion, so the pending report lists it as not restored.
    if (const auto it = estado_.especialidades.find(key); it != estado_.especialidades.end())
        for (ModeloPendiente& m : it->second.pendientes)
            if (m.orden == orden)
                m.enConversion = false;
    terminarRestauracion();
    emit estadoCambiado();
}

void ControladorFederacion::integrarModeloRestaurado(ResultadoRestauracion resultado, int generacion)
{
    // A model converted for a project that has since been closed or replaced.
    if (generacion != generacion_)
        return;
    restauracionesEnCurso_ = std::max(0, restauracionesEnCurso_ - 1);
    if (!estado_.especialidades.contains(resultado.key)) {
        informarError(QStringLiteral("No se pudo restaurar «%1»: la especialidad %2 no existe.")
                          .arg(resultado.nombre, resultado.key));
        emit estadoCambiado();
        return;
    }

    fusionarPropiedadesIFC(estado_.propiedadesIFC[resultado.key], std::move(resultado.propiedades));
    fusionarGlobalIdsUnivocos(estado_.globalIdsIFC[resultado.key], std::move(resultado.globalIds));
    const scene::NodePtr& raiz = raizEspecialidad(resultado.key);

    EspecialidadBIM& esp = estado_.especialidades.at(resultado.key);
    // The placeholder for this order is replaced by the linked model.
    std::erase_if(esp.pendientes, [&](const ModeloPendiente& m) { return m.orden == resultado.orden; });
    ModeloVinculado modelo;
    modelo.nombre = resultado.nombre;
    modelo.nodo = resultado.nodo;
    modelo.isVisible = resultado.isVisible;
    modelo.transparencia = resultado.transparencia;
    modelo.rutaOrigen = resultado.ruta;
    modelo.orden = resultado.orden;
    if (resultado.transformacion) {
        modelo.transformacion = *resultado.transformacion;
        // Applied to the node before it is attached, so the fit and the floor below see it already
        // in place.
        aplicarTransformacionANodo(*resultado.nodo, modelo.transformacion);
    }
    // Its saved place, whatever order the conversions end in.
    const auto lugar = std::find_if(esp.modelos.begin(), esp.modelos.end(),
                                    [&](const ModeloVinculado& m) { return m.orden > resultado.orden; });
    esp.modelos.insert(lugar, modelo);
    raiz->addChild(resultado.nodo);

    if (!resultado.isVisible)
        resultado.nodo->hidden = true;
    // Colour and opacity are written on this model's nodes, and then aplicarColores repaints every
    // discipline.
    if (const std::optional<scene::Color> color = colorEspecialidadSRGB(esp.colorOriginal)) {
        const double opacidad = 1.0 - resultado.transparencia;
        resultado.nodo->visitDescendants([&](scene::Node& n) {
            aplicarMaterialRestaurado(n, *color, opacidad);
            return false;
        });
    }
    aplicarColores();
    fusionarGrillas(std::move(resultado.grillas));
    if (servicios_.encuadrarTodo)
        servicios_.encuadrarTodo();
    actualizarPiso();
    // May produce the deferred report, when this was the last pending restoration.
    terminarRestauracion();
    emit estadoCambiado();
}

// ---------------------------------------------------------------------------------------
// Disciplines

void ControladorFederacion::zoomEspecialidad(const QString& key)
{
    const auto it = estado_.especialidades.find(key);
    // A discipline without a root node has nothing linked to zoom to.
    if (it == estado_.especialidades.end() || !it->second.nodoRaiz)
        return;
    // The root node's box holds its models after their transformations.
    enfocarCaja(it->second.nodoRaiz->boundingBox());
}

void ControladorFederacion::desvincularTodos(const QString& key)
{
    const auto it = estado_.especialidades.find(key);
    if (it == estado_.especialidades.end())
        return;
    EspecialidadBIM& esp = it->second;
    if (esp.nodoRaiz)
        esp.nodoRaiz->removeFromParent();
    // Reset, so that the next link creates a fresh root through raizEspecialidad.
    esp.nodoRaiz.reset();
    esp.modelos.clear();
    esp.pendientes.clear();
    // Visibility returns to shown, so a later root starts out visible.
    esp.isVisible = true;
    estado_.propiedadesIFC.erase(key);
    estado_.globalIdsIFC.erase(key);
    // The clash highlight is cleared only when there are clashes and both services are set.
    if (servicios_.hayInterferencias && servicios_.hayInterferencias() && servicios_.quitarResaltado)
        servicios_.quitarResaltado();
    emit estadoCambiado();
}

std::optional<QString> ControladorFederacion::especialidadDeNodo(const scene::Node& nodo) const
{
    for (const auto& [key, esp] : estado_.especialidades) {
        // The root itself is excluded; only nodes below it belong to the discipline.
        if (esp.nodoRaiz && esp.nodoRaiz.get() != &nodo && esp.nodoRaiz->isAncestorOf(nodo))
            return key;
    }
    return std::nullopt;
}

void ControladorFederacion::alternarVisibilidadEspecialidad(const QString& key)
{
    const auto it = estado_.especialidades.find(key);
    if (it == estado_.especialidades.end())
        return;
    EspecialidadBIM& esp = it->second;
    esp.isVisible = !esp.isVisible;
    // Hiding touches only the root. Showing it again restores each model's own visibility as well.
    if (!esp.isVisible) {
        if (esp.nodoRaiz)
            esp.nodoRaiz->hidden = true;
    } else {
        if (esp.nodoRaiz)
            esp.nodoRaiz->hidden = false;
        for (const ModeloVinculado& m : esp.modelos)
            if (m.nodo)
                m.nodo->hidden = !m.isVisible;
    }
    emit estadoCambiado();
}

void ControladorFederacion::alternarResaltadoModelo(const QString& key, const QUuid& modeloId)
{
    // Every node lit by the previous highlight goes back to a black emission before anything else.
    for (const scene::NodePtr& n : estado_.nodosResaltados)
        if (n->geometry && n->geometry->firstMaterial())
            n->geometry->firstMaterial()->emission.contents = scene::Color::black();
    estado_.nodosResaltados.clear();

    // Asking for the model that is already highlighted turns the highlight off.
    if (estado_.modeloResaltadoId == modeloId) {
        estado_.modeloResaltadoId.reset();
        emit estadoCambiado();
        return;
    }
    const auto it = estado_.especialidades.find(key);
    if (it == estado_.especialidades.end()) {
        emit estadoCambiado();
        return;
    }
    const auto& modelos = it->second.modelos;
    const auto m = std::find_if(modelos.begin(), modelos.end(),
                                [&](const ModeloVinculado& x) { return x.id == modeloId; });
    if (m == modelos.end() || !m->nodo) {
        emit estadoCambiado();
        return;
    }
    estado_.modeloResaltadoId = modeloId;
    m->nodo->visitDescendants([this](scene::Node& n) {
        if (n.geometry) {
            if (const scene::MaterialPtr mat = n.geometry->firstMaterial())
                mat->emission.contents = scene::Color{0, 0.75, 1.0, 1};
            // Every node with geometry is recorded, with or without a material, so the next call
            // clears them all.
            estado_.nodosResaltados.push_back(n.shared_from_this());
        }
        return false;
    });

    // The model as it stands in the scene: after its unit scale, offset and rotation.
    enfocarCaja(cajaTransformada(*m->nodo));
    emit estadoCambiado();
}

void ControladorFederacion::enfocarCaja(const scene::Box& caja)
{
    // An empty box leaves the camera where it is.
    if (caja.min == caja.max)
        return;
    const scene::Vec3 centro = (caja.min + caja.max) * 0.5;
    const scene::Vec3 lados = caja.max - caja.min;
    // The largest side is used as the radius, and it falls back to 10 when it is zero or NaN.
    double radio = std::max({lados.x, lados.y, lados.z});
    if (!(radio > 0))
        radio = 10.0;
    if (servicios_.enfocar)
        servicios_.enfocar(centro.x, centro.y, centro.z, static_cast<float>(radio));
}

// ---------------------------------------------------------------------------------------
// Appearance, grid node, floor

void ControladorFederacion::aplicarColoresEspecialidades()
{
    aplicarColores();
    emit estadoCambiado();
}

void ControladorFederacion::aplicarColores()
{
    scene::Node* seleccionado = servicios_.nodoSeleccionado ? servicios_.nodoSeleccionado() : nullptr;
    std::optional<QColor> colorSeleccionado;
    // The selected node is compared with each coloured node to capture the colour it received.
    aplicarColoresModelos(estado_.especialidades, [&](scene::Node& n, const QColor& color) {
        if (&n == seleccionado)
            colorSeleccionado = color;
        if (servicios_.alColorear)
            servicios_.alColorear(n, color);
    });
    // The selected element now wears its discipline colour: that is what deselecting it must
    // give back, not the colour it had when it was selected.
    if (colorSeleccionado && servicios_.recordarDiffuseSeleccionado)
        servicios_.recordarDiffuseSeleccionado(*colorSeleccionado);
    // The section plane is refreshed only when a section is active.
    if (servicios_.seccionActiva && servicios_.seccionActiva() && servicios_.actualizarPlanoSeccion)
        servicios_.actualizarPlanoSeccion();
}

void ControladorFederacion::construirNodoGrillas()
{
    // The previous grid node is handed over for replacement, and the node returned is kept for the
    // next call.
    estado_.nodoGrillasIFC =
        reemplazarNodoGrillasIFC(*escena_->rootNode(), estado_.nodoGrillasIFC, estado_.grillasIFC);
}

void ControladorFederacion::actualizarPiso()
{
    quelva::actualizarPiso(*escena_->rootNode());
}

// ---------------------------------------------------------------------------------------
// Transformation sheet

void ControladorFederacion::aplicarTransformacion(const QString& key, const QUuid& modeloId,
                                                  const TransformacionModelo& t)
{
    const auto it = estado_.especialidades.find(key);
    if (it == estado_.especialidades.end())
        return;
    auto& modelos = it->second.modelos;
    const auto m = std::find_if(modelos.begin(), modelos.end(),
                                [&](const ModeloVinculado& x) { return x.id == modeloId; });
    if (m == modelos.end())
        return;
    // The transformation is stored even when the model has no node, so a save still records it.
    m->transformacion = t;
    if (m->nodo)
        aplicarTransformacionANodo(*m->nodo, t);
    emit estadoCambiado();
}

void ControladorFederacion::confirmarTransformacion()
{
    if (estado_.modeloEditandoTransformacion) {
        const DireccionModelo dir = *estado_.modeloEditandoTransformacion;
        // Applied only while a model is being edited; the edit state is cleared in either case.
        aplicarTransformacion(dir.key, dir.modeloId, estado_.transformacionEditando);
    }
    estado_.modeloEditandoTransformacion.reset();
    emit estadoCambiado();
}

void ControladorFederacion::cancelarTransformacion()
{
    estado_.modeloEditandoTransformacion.reset();
    emit estadoCambiado();
}

// ---------------------------------------------------------------------------------------
// Colour picker sheet

void ControladorFederacion::aplicarColorEspecialidad()
{
    if (estado_.colorPickerKey) {
        const auto it = estado_.especialidades.find(*estado_.colorPickerKey);
        if (it != estado_.especialidades.end())
            it->second.colorOriginal = estado_.colorPickerColor;
        // Colours are repainted even when the key no longer names a discipline.
        aplicarColores();
    }
    estado_.colorPickerKey.reset();
    emit estadoCambiado();
}

void ControladorFederacion::cancelarSelectorColor()
{
    estado_.colorPickerKey.reset();
    emit estadoCambiado();
}

}  // namespace quelva
