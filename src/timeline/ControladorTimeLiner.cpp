/*
 * Drives the timeline window: it reads the configuration from a TimeLinerStore, keeps the window's
 * state in estado_, and shows the scene at the scrubber's date through sync_. Derived data (the
 * index, rows, cards, S-curve and project figures) is cached and tagged with the store's version,
 * so any change in the store makes it stale; a background CSV confirmation can leave these
 * ready-made for the version its merge creates. Playback is a timer whose ticks read a clock
 * anchored at the last move, and the counters corrida_ and visita_ make queued work from an
 * earlier run or visit do nothing. Nearly every change of state ends by emitting cambiado.
 */
#include "timeline/ControladorTimeLiner.h"

#include "timeline/TimeLinerStore.h"

#include "platform/Queues.h"
#include "render/SceneView.h"
#include "viewport/ViewportController.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace quelva {

namespace {

// Used with addSecs by the back and forward buttons and clamped to the configuration's start and
// end.
constexpr qint64 pasoScrubberSegundos = 2'592'000;  // 30 days of seconds, not calendar months
// The timer interval is 1000 / 30 = 33 ms by integer division, so ticks come about 30.3 times a
// second.
constexpr int ticksPorSegundo = 30;

}  // namespace

ControladorTimeLiner::ControladorTimeLiner(TimeLinerStore& store, ViewportController* viewport,
                                           Especialidades especialidades, QObject* parent)
    : QObject(parent), store_(store), viewport_(viewport), especialidades_(std::move(especialidades))
{
    // Default clock: seconds since its first call. Only differences between calls are used, so
    // where it starts does not matter; the shared_ptr keeps one timer behind copies of the
    // function.
    reloj_ = [clock = std::make_shared<QElapsedTimer>()] {
        if (!clock->isValid())
            clock->start();
        return double(clock->nsecsElapsed()) * 1e-9;
    };
    playTimer_.setInterval(1000 / ticksPorSegundo);
    playTimer_.setTimerType(Qt::PreciseTimer);
    // Each firing posts one tick to the GUI thread's queue; a tick posted before a stop is
    // dropped when it runs.
    connect(&playTimer_, &QTimer::timeout, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this, corrida = corrida_] {
                // corrida was captured when the tick was posted; every start and every stop
                // increments corrida_, so a tick queued before a stop or a restart no longer
                // matches and is skipped.
                if (corrida == corrida_ && estado_.reproduciendo)
                    tickReproduccion();
            },
            Qt::QueuedConnection);
    });
    connect(&store_, &TimeLinerStore::configChanged, this, &ControladorTimeLiner::alCambiarConfig);
}

ControladorTimeLiner::~ControladorTimeLiner()
{
    // The scene gets its own look back when the controller goes away, unless that already
    // happened.
    if (!restaurado_)
        detenerYRestaurar();
}

const TimeLinerConfig& ControladorTimeLiner::config() const
{
    return store_.config();
}

// ---------------------------------------------------------------------------------------------
// Figures

const IndiceAWP& ControladorTimeLiner::indice() const
{
    // Rebuilt when there is no index, the store's version moved, or the index is not over the
    // current package list.
    if (!indice_ || versionIndice_ != store_.version() || !indice_->sobre(config().paquetes)) {
        indice_ = std::make_unique<IndiceAWP>(config());
        versionIndice_ = store_.version();
    }
    return *indice_;
}

double ControladorTimeLiner::progresoEfectivo(const PaqueteAWP& p) const
{
    return quelva::progresoEfectivo(p, modoAvance());
}

double ControladorTimeLiner::progresoAgregadoEfectivo(const PaqueteAWP& p) const
{
    return quelva::progresoAgregadoEfectivo(indice(), p, modoAvance());
}

double ControladorTimeLiner::valorGanadoTotal() const
{
    return quelva::valorGanadoTotal(config(), modoAvance());
}

double ControladorTimeLiner::hhGanadasTotal() const
{
    return quelva::hhGanadasTotal(config(), modoAvance());
}

std::vector<FilaVisible> ControladorTimeLiner::filasVisibles() const
{
    // Prepared rows are used once: taken and cleared on the first call, returned only if made for
    // the current version and the same expanded CWAs, else computed fresh.
    if (filasPreparadas_) {
        FilasPreparadas preparadas = std::move(*filasPreparadas_);
        filasPreparadas_.reset();
        if (preparadas.version == store_.version() && preparadas.expandidosCWA == estado_.expandidosCWA)
            return std::move(preparadas.filas);
    }
    return quelva::filasVisibles(indice(), estado_.expandidosCWA);
}

std::vector<LineasTarjeta> ControladorTimeLiner::lineasTarjetas() const
{
    // Same single use as the rows, matched on version and on the selected package instead.
    if (tarjetasPreparadas_) {
        TarjetasPreparadas preparadas = std::move(*tarjetasPreparadas_);
        tarjetasPreparadas_.reset();
        if (preparadas.version == store_.version() && preparadas.seleccionado == estado_.seleccionado)
            return std::move(preparadas.tarjetas);
    }
    return quelva::lineasTarjetas(config(), indice(), estado_.seleccionado);
}

std::optional<TrazadoCurvaS> ControladorTimeLiner::tomarCurvaPreparada(int modo, QSize tamano) const
{
    std::optional<CurvaPreparada> preparada = std::move(curvaPreparada_);
    curvaPreparada_.reset();
    // The prepared curve is taken once and must match version, mode and size exactly; nullopt
    // leaves the caller to draw it itself.
    if (!preparada || preparada->version != store_.version() || preparada->pedido.modo != modo ||
        preparada->pedido.tamano != tamano)
        return std::nullopt;
    return std::move(preparada->trazado);
}

const FigurasProyecto& ControladorTimeLiner::figurasProyecto() const
{
    // The window refreshes for every sheet and selection; the sums over every package only
    // when the store or what the progress reads changed.
    const ModoAvance modo = modoAvance();
    // The scrubber's date counts only in automatic mode: with manual progress, moving the scrubber
    // keeps the cached sums.
    const bool vigente = figuras_ && figuras_->version == store_.version() && figuras_->automatico == modo.automatico &&
                         (!modo.automatico || figuras_->fechaScrubber == modo.fechaScrubber);
    if (!vigente)
        figuras_ = FigurasGuardadas{store_.version(), modo.automatico, modo.fechaScrubber,
                                    quelva::figurasProyecto(config(), modo)};
    return figuras_->figuras;
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void ControladorTimeLiner::irAlInicio()
{
    estado_.fechaScrubber = config().fechaInicio;
    restaurado_ = false;
    // The sync is delayed 300 ms; visita_ is captured so a close (detenerYRestaurar increments it)
    // or a later visit before then turns the delayed call into nothing, and the QPointer covers
    // the controller being deleted.
    const quint64 visita = ++visita_;
    QPointer<ControladorTimeLiner> yo(this);
    platform::MainQueue::postAfter(300, [yo, visita] {
        if (yo && yo->visita_ == visita && !yo->restaurado_)
            yo->sincronizar4D();
    });
    emit cambiado();
}

void ControladorTimeLiner::detenerYRestaurar()
{
    // Playback stops first so no later tick applies 4D again on top of the restored scene.
    pararTemporizador();
    ++visita_;
    sync_.restaurar();
    if (render::SceneView* v = vista())
        v->update();
    estado_.estadoSync4D.clear();
    restaurado_ = true;
    emit cambiado();
}

// ---------------------------------------------------------------------------------------------
// 4D

render::SceneView* ControladorTimeLiner::vista() const
{
    return viewport_ ? viewport_->scnView.data() : nullptr;
}

std::vector<scene::NodePtr> ControladorTimeLiner::raicesEspecialidades() const
{
    // Without a provider function, or for specialties with no root node, nothing is added.
    std::vector<scene::NodePtr> r;
    if (especialidades_)
        for (const auto& [clave, esp] : especialidades_())
            if (esp.nodoRaiz)
                r.push_back(esp.nodoRaiz);
    return r;
}

RaicesEscena ControladorTimeLiner::raices() const
{
    RaicesEscena r;
    if (render::SceneView* v = vista()) {
        // hayVista is set even when the view has no scene yet; raizVista then stays empty.
        r.hayVista = true;
        if (v->scene())
            r.raizVista = v->scene()->rootNode();
    }
    r.raicesEspecialidades = raicesEspecialidades();
    return r;
}

void ControladorTimeLiner::sincronizar4D()
{
    if (aplicar4D())
        emit cambiado();
}

bool ControladorTimeLiner::aplicar4D()
{
    // Any sync means the scene no longer shows its own look. The view is repainted even when the
    // status text is unchanged, since nodes can change while the text stays the same.
    restaurado_ = false;
    const QString estado = sync_.sincronizar(config(), store_.version(), estado_.fechaScrubber, raices());
    if (render::SceneView* v = vista())
        v->update();
    // Returns whether the status text changed, so sincronizar4D emits cambiado only then.
    if (estado == estado_.estadoSync4D)
        return false;
    estado_.estadoSync4D = estado;
    return true;
}

void ControladorTimeLiner::destacarSeleccion()
{
    // With no selection only the highlight is removed, and restaurado_ is left as it was.
    if (!estado_.seleccionado) {
        sync_.quitarDestacado();
        return;
    }
    sync_.destacar(nombresDestacado(config(), *estado_.seleccionado), raicesEspecialidades());
    restaurado_ = false;
}

std::optional<QImage> ControladorTimeLiner::imagenFicha(const PaqueteAWP& paquete)
{
    // A package naming no elements gives no image at all.
    const std::set<QString> nombres = nombresFicha(config(), paquete);
    if (nombres.empty())
        return std::nullopt;
    render::SceneView* v = vista();
    scene::NodePtr raiz;
    if (v && v->scene())
        raiz = v->scene()->rootNode();
    else
        for (const scene::NodePtr& r : raicesEspecialidades())
            if (r->parent()) {
                raiz = r->parent()->shared_from_this();
                break;
            }
    if (!v || !raiz)
        return std::nullopt;
    // The opacities saved here must be given back before the second update, or the scene would
    // stay showing only this package.
    const auto guardadas = aislarNombres(*raiz, nombres);
    v->update();
    const QImage imagen = v->snapshot();
    devolverOpacidades(guardadas);
    v->update();
    return imagen;
}

void ControladorTimeLiner::alColorearNodo(scene::Node& nodo, const QColor& color)
{
    // QColor's float components are passed as a scene::Color in red, green, blue, alpha order.
    sync_.alRecolorear(nodo, scene::Color{color.redF(), color.greenF(), color.blueF(), color.alphaF()});
}

void ControladorTimeLiner::escenaCambiada()
{
    sync_.escenaCambiada();
}

// ---------------------------------------------------------------------------------------------
// Scrubber and playback

double ControladorTimeLiner::fraccionScrubber() const
{
    // A span of zero or less gives 0. For example start on the 1st, end on the 31st and scrubber
    // on the 16th: 15 days of 30 give 0.5; dates outside the span are clamped to 0 or 1.
    const qint64 d = config().fechaInicio.msecsTo(config().fechaFin);
    if (d <= 0)
        return 0;
    const double f = double(config().fechaInicio.msecsTo(estado_.fechaScrubber)) / double(d);
    return std::max(0.0, std::min(1.0, f));
}

bool ControladorTimeLiner::asignarFecha(const QDateTime& fecha)
{
    // Returns false when nothing changed, so callers can still force a sync on their own.
    if (fecha == estado_.fechaScrubber)
        return false;
    estado_.fechaScrubber = fecha;
    sincronizar4D();
    emit cambiado();
    return true;
}

void ControladorTimeLiner::setFechaScrubber(const QDateTime& fecha)
{
    asignarFecha(fecha);
    // Re-anchors so a running playback carries on from the new date instead of jumping back.
    anclarReproduccion();
}

void ControladorTimeLiner::arrastrarScrubber(double x, double ancho)
{
    if (!(ancho > 0))  // a track with no width has no position to map
        return;
    // Maps the pointer onto the span: x = 150 on a 300-wide track over 30 days gives f = 0.5, the
    // start plus 15 days. When the date does not change the scene is still synced.
    const double f = std::max(0.0, std::min(1.0, x / ancho));
    const qint64 d = config().fechaInicio.msecsTo(config().fechaFin);
    if (!asignarFecha(config().fechaInicio.addMSecs(qint64(std::llround(f * double(d))))))
        sincronizar4D();
    anclarReproduccion();
}

void ControladorTimeLiner::retrocederScrubber()
{
    // Clamped to the start; avanzarScrubber clamps to the end in the same way.
    const QDateTime f = std::max(estado_.fechaScrubber.addSecs(-pasoScrubberSegundos), config().fechaInicio);
    if (!asignarFecha(f))
        sincronizar4D();
    anclarReproduccion();
}

void ControladorTimeLiner::avanzarScrubber()
{
    const QDateTime f = std::min(estado_.fechaScrubber.addSecs(pasoScrubberSegundos), config().fechaFin);
    if (!asignarFecha(f))
        sincronizar4D();
    anclarReproduccion();
}

void ControladorTimeLiner::pararTemporizador()
{
    estado_.reproduciendo = false;
    playTimer_.stop();
    // The new corrida_ drops any tick already queued.
    ++corrida_;
}

void ControladorTimeLiner::setReloj(Reloj reloj)
{
    reloj_ = std::move(reloj);
    // The old anchor's seconds came from the previous clock, so it is taken again from the new
    // one.
    anclarReproduccion();
}

void ControladorTimeLiner::anclarReproduccion()
{
    anclaSegundos_ = reloj_();
    anclaFecha_ = estado_.fechaScrubber;
}

QDateTime ControladorTimeLiner::fechaReproduccion() const
{
    // Real seconds × days per second × 86,400 gives seconds of plan: 2 s at 7 days per second is
    // 1,209,600 s, 14 days after the anchor date.
    const double segundos = (reloj_() - anclaSegundos_) * estado_.velocidad * 86'400.0;
    return anclaFecha_.addMSecs(qint64(std::llround(segundos * 1000.0)));
}

void ControladorTimeLiner::alternarReproduccion()
{
    if (estado_.reproduciendo) {
        pararTemporizador();
    } else {
        // At the end, playback starts over; the first tick synchronises.
        if (estado_.fechaScrubber >= config().fechaFin)
            estado_.fechaScrubber = config().fechaInicio;
        estado_.reproduciendo = true;
        // A new corrida_ makes ticks left from an earlier run do nothing.
        ++corrida_;
        anclarReproduccion();
        playTimer_.start();
    }
    emit cambiado();
}

void ControladorTimeLiner::tickReproduccion()
{
    // The date comes from the clock, not from counting ticks, so late ticks do not slow playback;
    // it stops once the date reaches or passes the end.
    if (!asignarFecha(fechaReproduccion()))
        sincronizar4D();
    if (estado_.fechaScrubber >= config().fechaFin) {
        pararTemporizador();
        emit cambiado();
    }
}

void ControladorTimeLiner::setVelocidad(double diasPorSegundo)
{
    // The time played so far keeps the old speed.
    if (estado_.reproduciendo) {
        // The played date so far becomes the new anchor, so only time from now on uses the new
        // speed.
        anclaFecha_ = fechaReproduccion();
        anclaSegundos_ = reloj_();
    }
    estado_.velocidad = diasPorSegundo;
    emit cambiado();
}

// ---------------------------------------------------------------------------------------------
// Tree and header

void ControladorTimeLiner::seleccionarPaquete(const PaqueteAWP& paquete)
{
    // Choosing the package already selected, matched by id, clears the selection.
    if (estado_.seleccionado && estado_.seleccionado->id == paquete.id)
        estado_.seleccionado.reset();
    else
        estado_.seleccionado = paquete;
    destacarSeleccion();
    if (render::SceneView* v = vista())
        v->update();
    emit cambiado();
}

void ControladorTimeLiner::alternarExpandidoCWA(const PaqueteAWP& paquete)
{
    // Only CWA packages expand; erase returning 0 means the code was not there, so it is inserted,
    // which toggles it.
    if (paquete.nivel != NivelAWP::cwa)
        return;
    if (!estado_.expandidosCWA.erase(paquete.codigo))
        estado_.expandidosCWA.insert(paquete.codigo);
    emit cambiado();
}

void ControladorTimeLiner::editarPaquete(const PaqueteAWP& paquete)
{
    estado_.paqueteEditando = paquete;
    estado_.mostrarEditor = true;
    emit cambiado();
}

void ControladorTimeLiner::nuevoPaquete()
{
    // A new package opens the editor with a default-built package.
    editarPaquete(PaqueteAWP{});
}

void ControladorTimeLiner::abrirDetector()
{
    estado_.mostrarDetector = true;
    emit cambiado();
}

void ControladorTimeLiner::abrirFicha(const PaqueteAWP& paquete)
{
    estado_.fichaAWP = paquete;
    // The image is taken once, when the sheet opens, and can be empty.
    estado_.fichaImagen = imagenFicha(paquete);
    estado_.mostrarFicha = true;
    emit cambiado();
}

void ControladorTimeLiner::setModoAutoAvance(bool activo)
{
    if (estado_.modoAutoAvance == activo)
        return;
    estado_.modoAutoAvance = activo;
    emit cambiado();
}

void ControladorTimeLiner::setMoneda(const QString& moneda)
{
    // An unchanged currency leaves the store alone, so no version bump or configChanged follows.
    if (config().moneda != moneda)
        store_.modificar([&](TimeLinerConfig& c) { c.moneda = moneda; });
}

void ControladorTimeLiner::setPanelModo(int modo)
{
    estado_.panelModo = modo;
    emit cambiado();
}

void ControladorTimeLiner::setCurvasModo(int modo)
{
    estado_.curvasModo = modo;
    emit cambiado();
}

// Hover changes emit their own signal rather than cambiado, so moving over the curve does not
// refresh the whole window.
void ControladorTimeLiner::setSCurveHoverX(std::optional<double> x)
{
    if (estado_.sCurveHoverX == x)
        return;
    estado_.sCurveHoverX = x;
    emit lecturaCurvaSCambiada();
}

void ControladorTimeLiner::alCambiarConfig()
{
    // The selection follows its package by id: edited, it is the new record; deleted, it goes.
    if (estado_.seleccionado) {
        const auto& paquetes = config().paquetes;
        const auto it = std::find_if(paquetes.begin(), paquetes.end(),
                                     [&](const PaqueteAWP& p) { return p.id == estado_.seleccionado->id; });
        if (it == paquetes.end())
            estado_.seleccionado.reset();
        else
            estado_.seleccionado = *it;
        destacarSeleccion();
    }
    // Elements linked or unlinked, dates moved, packages added or deleted: the scene and the
    // status show them at the scrubber's date now, not at its next move. Not once the window
    // has given the scene its own look back.
    if (!restaurado_)
        aplicar4D();
    emit cambiado();
}

// ---------------------------------------------------------------------------------------------
// Sheets and the CSV alert

void ControladorTimeLiner::errorSinPaquetesCSV(std::vector<PaqueteAWP> paquetes)
{
    // A list found is shared, read-only, with the import sheet; an empty one shows the error text
    // instead.
    if (!paquetes.empty()) {
        estado_.paquetesCSV = std::make_shared<const std::vector<PaqueteAWP>>(std::move(paquetes));
        estado_.mostrarImportarCSV = true;
    } else {
        estado_.errorCSV = QStringLiteral(
            "No se encontraron paquetes válidos en el CSV.\n\nColumnas requeridas:\n"
            "Nivel, Código, Nombre, Inicio (YYYY-MM-DD), Fin (YYYY-MM-DD)");
    }
    emit cambiado();
}

void ControladorTimeLiner::agregarPaquetesCSV(const std::vector<PaqueteAWP>& paquetes)
{
    // An earlier package of this same confirmation counts as present. One announcement for the
    // whole confirmation: one per package made the window follow ten thousand times.
    std::vector<PaqueteAWP> nuevos = paquetesCSVNuevos(config(), paquetes);
    if (nuevos.empty())
        return;
    // One modificar call for the whole batch, so the store changes and announces once.
    store_.modificar([&](TimeLinerConfig& c) { unirPaquetesCSV(c, std::move(nuevos)); });
}

void ControladorTimeLiner::agregarPaquetesCSVEnSegundoPlano(std::shared_ptr<const std::vector<PaqueteAWP>> paquetes,
                                                           std::function<void()> alTerminar,
                                                           std::optional<PedidoCurvaS> curva)
{
    // Everything the background work needs is copied here on the GUI thread, so the worker reads
    // neither the controller nor the store.
    auto entrada = std::make_shared<EntradaConfirmacionCSV>();
    entrada->config = config();
    entrada->elegidos = std::move(paquetes);
    entrada->expandidosCWA = estado_.expandidosCWA;
    entrada->modo = modoAvance();
    entrada->seleccionado = estado_.seleccionado;
    entrada->curva = curva;
    const quint64 version = store_.version();
    // The rows and figures are made for these; the window checks them again when it takes them.
    const std::set<QString> expandidos = entrada->expandidosCWA;
    const ModoAvance modo = entrada->modo;
    const std::optional<PaqueteAWP> seleccionado = entrada->seleccionado;
    const std::optional<PedidoCurvaS> pedido = curva;
    // QPointers let the GUI thread see later whether the store or controller was deleted while the
    // work ran.
    QPointer<TimeLinerStore> store(&store_);
    QPointer<ControladorTimeLiner> yo(this);
    platform::BackgroundQueue::post([entrada, version, expandidos, modo, seleccionado, pedido, store, yo,
                                     alTerminar = std::move(alTerminar)] {
        auto hecho = std::make_shared<ConfirmacionCSV>(prepararConfirmacionCSV(std::move(*entrada)));
        platform::MainQueue::post([hecho, version, expandidos, modo, seleccionado, pedido, store, yo,
                                   alTerminar]() mutable {
            // Another project, or a timeline changed meanwhile: what was merged belongs to neither.
            if (store && store->version() == version && hecho->hayNuevos) {
                if (yo) {
                    // Ready for the version the swap below makes.
                    yo->indice_ = std::move(hecho->indice);
                    // The caches are tagged version + 1, the version the modificar below is to
                    // make, so the first reads after the swap take them instead of recomputing.
                    yo->versionIndice_ = version + 1;
                    yo->filasPreparadas_ = FilasPreparadas{version + 1, expandidos, std::move(hecho->filas)};
                    yo->figuras_ = FigurasGuardadas{version + 1, modo.automatico, modo.fechaScrubber, hecho->figuras};
                    yo->tarjetasPreparadas_ = TarjetasPreparadas{version + 1, seleccionado, std::move(hecho->tarjetas)};
                    if (pedido && hecho->curva)
                        yo->curvaPreparada_ = CurvaPreparada{version + 1, *pedido, std::move(*hecho->curva)};
                }
                store->modificar(
                    [&](TimeLinerConfig& c) {
                        // Swapping moves the merged list in without a copy; the old list ends up
                        // in hecho and is freed off the GUI thread below.
                        c.paquetes.swap(hecho->config.paquetes);
                        c.fechaInicio = hecho->config.fechaInicio;
                        c.fechaFin = hecho->config.fechaFin;
                    },
                    hecho->resumen);
            }
            // Called whether or not the merge was applied, so the caller can always finish its
            // part.
            if (alTerminar)
                alTerminar();
            // The list the store let go (or the unused result) is freed off the GUI thread.
            platform::BackgroundQueue::post([hecho = std::move(hecho)]() mutable { hecho.reset(); });
        });
    });
}

void ControladorTimeLiner::cerrarErrorCSV()
{
    estado_.errorCSV.reset();
    emit cambiado();
}

void ControladorTimeLiner::hojaCerrada(Hoja hoja)
{
    switch (hoja) {
    // Only the sheet's flag is cleared; what it showed (such as paqueteEditando or fichaAWP) stays
    // in the state.
    case Hoja::editor: estado_.mostrarEditor = false; break;
    case Hoja::detector: estado_.mostrarDetector = false; break;
    case Hoja::ficha: estado_.mostrarFicha = false; break;
    case Hoja::importarCSV: estado_.mostrarImportarCSV = false; break;
    }
    emit cambiado();
}

}  // namespace quelva
