/*
 * Colours scene nodes by the state, at a date, of the package that names them: hidden before its
 * start, translucent green while under way, and their own colour after its end. sincronizar
 * rebuilds per-package dates and a map from name to deciding package when the version changes. It
 * walks the scene again only when that map or the roots changed or a found node was freed, and
 * otherwise recolours the cached nodes. Each coloured node's first diffuse is kept in originales_,
 * keyed by address and guarded by a weak pointer, so devolverAspecto and alRecolorear can work
 * from it. Highlighting by emission and isolating by opacity keep their own saved values.
 */
#include "timeline/Sincronizacion4D.h"

#include <cmath>
#include <unordered_set>

namespace quelva {

namespace {

// Only the first material is coloured and saved; a node without geometry or materials is left
// alone.
scene::Material* primerMaterial(scene::Node& nodo)
{
    if (!nodo.geometry || nodo.geometry->materials.empty())
        return nullptr;
    return nodo.geometry->materials.front().get();
}

// Colours reach us through 8-bit and float channels: the green comes back only nearly equal.
bool casiIgual(const scene::Color& a, const scene::Color& b)
{
    // The tolerance is about half of one 8-bit step (1/255), so a colour rounded to 8 bits still
    // matches.
    const double e = 1.0 / 512;
    return std::abs(a.r - b.r) < e && std::abs(a.g - b.g) < e && std::abs(a.b - b.b) < e && std::abs(a.a - b.a) < e;
}

}  // namespace

// The first package in list order that names the element decides its state. For example, a date
// equal to fechaFin gives 1, and an element named by no package counts as finished (2).
int Sincronizacion4D::estado4DElemento(const QString& nombre, const std::vector<PaqueteAWP>& paquetes,
                                       const QDateTime& fecha)
{
    for (const PaqueteAWP& p : paquetes) {
        if (!p.elementosNombre.contains(nombre))
            continue;
        if (fecha < p.fechaInicio)
            return 0;
        return fecha <= p.fechaFin ? 1 : 2;
    }
    return 2;
}

void Sincronizacion4D::prepararPaquetes(const TimeLinerConfig& config)
{
    paquetes_.clear();
    decide_.clear();
    // Packages with no element names get no slot, so indices into paquetes_ are not positions in
    // the config.
    for (const PaqueteAWP& p : config.paquetes) {
        if (p.elementosNombre.isEmpty())
            continue;
        const int indice = int(paquetes_.size());
        paquetes_.push_back({p.fechaInicio.toMSecsSinceEpoch(), p.fechaFin.toMSecsSinceEpoch(), 0});
        // nombres counts only the names a package decides. If A and B both name the same element,
        // only A counts it, so the status totals count each element once.
        for (const QString& nombre : p.elementosNombre)
            if (decide_.try_emplace(nombre.toStdString(), indice).second)
                ++paquetes_.back().nombres;  // the first package that names it decides
    }
    // All states start as finished until sincronizar computes them.
    estados_.assign(paquetes_.size(), 2);
}

Sincronizacion4D::Guardado* Sincronizacion4D::buscar(const scene::Node& nodo)
{
    // Addresses can be reused after a node is freed, hence the expiry check.
    const auto it = originales_.find(&nodo);
    // A dead entry at this address belonged to a freed node, not to this one.
    if (it == originales_.end() || it->second.nodo.expired())
        return nullptr;
    return &it->second;
}

Sincronizacion4D::Guardado& Sincronizacion4D::guardar(scene::Node& nodo, scene::Material& material)
{
    if (Guardado* g = buscar(nodo))
        return *g;
    // The diffuse is saved only on the first call for a node. A node already painted green
    // therefore keeps its real colour on record.
    Guardado& g = originales_[&nodo];
    g = Guardado{nodo.weak_from_this(), material.diffuse.contents, -1};
    return g;
}

void Sincronizacion4D::resolver(const RaicesEscena& raices)
{
    // Entries not found again in this walk keep -1 and are restored and erased below.
    for (auto& [nodo, g] : originales_)
        g.paquete = -1;
    resueltos_.clear();
    const auto visitar = [this](scene::Node& n) {
        if (!n.name || n.name->empty())
            return false;
        const auto it = decide_.find(*n.name);
        if (it == decide_.end())
            return false;
        scene::Material* m = primerMaterial(n);
        if (!m)
            return false;
        Guardado& g = guardar(n, *m);
        g.paquete = it->second;
        resueltos_.push_back({n.weak_from_this(), &n, &g});
        return false;
    };
    // The roots are recorded so that sincronizar can detect a change and walk again.
    raizResuelta_ = raices.hayVista ? raices.raizVista.get() : nullptr;
    raicesResueltas_.clear();
    for (const scene::NodePtr& r : raices.raicesEspecialidades)
        raicesResueltas_.push_back(r.get());
    if (raizResuelta_)
        raices.raizVista->visitDescendants(visitar);
    // The discipline roots are searched only when the view's root produced no match.
    if (resueltos_.empty())
        for (const scene::NodePtr& r : raices.raicesEspecialidades)
            if (r)
                r->visitDescendants(visitar);

    // Nodes that no package names any more go back to their own look, as finished ones do.
    for (auto it = originales_.begin(); it != originales_.end();) {
        if (it->second.paquete >= 0) {
            ++it;
            continue;
        }
        if (const scene::NodePtr n = it->second.nodo.lock()) {
            n->opacity = 1.0;
            if (scene::Material* m = primerMaterial(*n))
                m->diffuse.contents = it->second.diffuse;
        }
        it = originales_.erase(it);
    }
    resolucionValida_ = true;
}

void Sincronizacion4D::aplicar(scene::Node& nodo, const Guardado& g) const
{
    scene::Material* m = primerMaterial(nodo);
    if (!m)
        return;
    switch (estados_[std::size_t(g.paquete)]) {
    case 0: nodo.opacity = 0.0; break;
    case 1:
        nodo.opacity = opacidadEnCurso;
        m->diffuse.contents = verdeEnCurso();
        break;
    default:
        nodo.opacity = 1.0;
        m->diffuse.contents = g.diffuse;
        break;
    }
}

QString Sincronizacion4D::sincronizar(const TimeLinerConfig& config, std::uint64_t version, const QDateTime& fecha,
                                      const RaicesEscena& raices)
{
    if (!paquetesValidos_ || version != version_) {
        // The nodes found stay valid while every name keeps its deciding package: a change of
        // dates, progress or unlinked packages needs no new walk of the scene.
        const std::unordered_map<std::string, int> antes = std::move(decide_);
        prepararPaquetes(config);
        if (decide_ != antes)
            resolucionValida_ = false;
        version_ = version;
        paquetesValidos_ = true;
    }
    if (paquetes_.empty()) {
        // Nodes coloured while packages named them are named by none now: their own look, as
        // for a finished element.
        devolverAspecto();
        return QStringLiteral("⚠ Sin elementos asignados");
    }

    // Each package's state comes from its dates in milliseconds. cuenta is indexed by that state.
    const qint64 t = fecha.toMSecsSinceEpoch();
    long long cuenta[3] = {0, 0, 0};
    for (std::size_t i = 0; i < paquetes_.size(); ++i) {
        const PaqueteFechas& p = paquetes_[i];
        // For example, with inicio 1000 and fin 2000, t=999 gives 0, t=2000 gives 1 and t=2001
        // gives 2.
        const std::int8_t e = t < p.inicio ? 0 : t <= p.fin ? 1 : 2;
        estados_[i] = e;
        cuenta[e] += p.nombres;
    }

    const scene::Node* raiz = raices.hayVista ? raices.raizVista.get() : nullptr;
    // The roots are compared by pointer and in order, so any change of view root, count or order
    // forces a new walk.
    bool mismasRaices = raiz == raizResuelta_ && raices.raicesEspecialidades.size() == raicesResueltas_.size();
    for (std::size_t i = 0; mismasRaices && i < raicesResueltas_.size(); ++i)
        mismasRaices = raices.raicesEspecialidades[i].get() == raicesResueltas_[i];
    if (!resolucionValida_ || !mismasRaices)
        resolver(raices);

    bool perdidos = false;
    for (const Resuelto& r : resueltos_) {
        // Freed nodes are skipped now, and the flag makes the next call walk the scene again.
        if (r.nodo.expired()) {
            perdidos = true;
            continue;
        }
        aplicar(*r.crudo, *r.guardado);
    }
    if (perdidos)
        resolucionValida_ = false;

    if (resueltos_.empty()) {
        if (!raices.hayVista)
            return QStringLiteral("⚠ Vista 3D no disponible");
        return QStringLiteral("⚠ Nombres no coinciden (%1 buscados)").arg(decide_.size());
    }
    // The counts are shown as finished, under way and not started.
    return QStringLiteral("🔵%1 ✅%2 ⬜%3").arg(cuenta[2]).arg(cuenta[1]).arg(cuenta[0]);
}

void Sincronizacion4D::alRecolorear(scene::Node& nodo, const scene::Color& color)
{
    // Only nodes this class has saved are touched.
    Guardado* g = buscar(nodo);
    if (!g)
        return;
    // The green of an element under way is the timeline's own look, never the element's colour.
    if (!casiIgual(color, verdeEnCurso()))
        g->diffuse = color;
    // The 4D look is reapplied at once, so the main window's new colour is only recorded while the
    // package's state still governs what is shown.
    if (g->paquete >= 0 && std::size_t(g->paquete) < estados_.size())
        aplicar(nodo, *g);
}

void Sincronizacion4D::quitarDestacado()
{
    // Emission goes back to black on each highlighted node that is still alive.
    for (const std::weak_ptr<scene::Node>& w : destacados_)
        if (const scene::NodePtr n = w.lock())
            if (scene::Material* m = primerMaterial(*n))
                m->emission.contents = scene::Color::black();
    destacados_.clear();
}

void Sincronizacion4D::destacar(const std::set<QString>& nombres, const std::vector<scene::NodePtr>& raices)
{
    // The previous highlight is always cleared, so an empty set only removes it.
    quitarDestacado();
    if (nombres.empty())
        return;
    std::unordered_set<std::string> buscados;
    for (const QString& n : nombres)
        buscados.insert(n.toStdString());
    for (const scene::NodePtr& raiz : raices) {
        if (!raiz)
            continue;
        raiz->visitDescendants([&](scene::Node& n) {
            // Weak pointers are kept so that nodes freed before quitarDestacado are skipped.
            if (n.geometry && n.name && buscados.count(*n.name)) {
                if (scene::Material* m = primerMaterial(n))
                    m->emission.contents = colorDestacado();
                destacados_.push_back(n.weak_from_this());
            }
            return false;
        });
    }
}

std::size_t Sincronizacion4D::nodosDestacados() const
{
    return destacados_.size();
}

void Sincronizacion4D::restaurar()
{
    quitarDestacado();
    devolverAspecto();
}

void Sincronizacion4D::devolverAspecto()
{
    // Live saved nodes get opacity 1 and their saved diffuse. Clearing the map and invalidating
    // the resolution makes the next sincronizar save and walk again.
    for (auto& [crudo, g] : originales_)
        if (const scene::NodePtr n = g.nodo.lock()) {
            n->opacity = 1.0;
            if (scene::Material* m = primerMaterial(*n))
                m->diffuse.contents = g.diffuse;
        }
    originales_.clear();
    resueltos_.clear();
    resolucionValida_ = false;
}

std::optional<scene::Contents> Sincronizacion4D::colorOriginal(const scene::Node& nodo) const
{
    const auto it = originales_.find(&nodo);
    // A dead entry at this address belongs to a freed node, so no colour is returned.
    if (it == originales_.end() || it->second.nodo.expired())
        return std::nullopt;
    return it->second.diffuse;
}

namespace {

void agregarNombres(std::set<QString>& nombres, const PaqueteAWP& p)
{
    for (const QString& n : p.elementosNombre)
        nombres.insert(n);
}

}  // namespace

std::set<QString> nombresDestacado(const TimeLinerConfig& config, const PaqueteAWP& paquete)
{
    std::set<QString> nombres;
    agregarNombres(nombres, paquete);
    // A CWP adds its direct IWPs and a CWA every IWP under it or its CWPs; other levels give only
    // their own names.
    if (paquete.nivel == NivelAWP::cwp)
        for (const PaqueteAWP& iwp : config.hijos(paquete.codigo, NivelAWP::iwp))
            agregarNombres(nombres, iwp);
    else if (paquete.nivel == NivelAWP::cwa)
        for (const PaqueteAWP& iwp : config.iwpsDeCWA(paquete.codigo))
            agregarNombres(nombres, iwp);
    return nombres;
}

std::set<QString> nombresFicha(const TimeLinerConfig& config, const PaqueteAWP& paquete)
{
    std::set<QString> nombres = nombresDestacado(config, paquete);
    // Only for a CWA, the card also shows the elements named by its CWPs themselves.
    if (paquete.nivel == NivelAWP::cwa)
        for (const PaqueteAWP& cwp : config.hijos(paquete.codigo, NivelAWP::cwp))
            agregarNombres(nombres, cwp);
    return nombres;
}

std::vector<std::pair<std::weak_ptr<scene::Node>, double>> aislarNombres(scene::Node& raiz,
                                                                        const std::set<QString>& nombres)
{
    std::unordered_set<std::string> buscados;
    for (const QString& n : nombres)
        buscados.insert(n.toStdString());
    std::vector<std::pair<std::weak_ptr<scene::Node>, double>> guardadas;
    // Every geometry node's opacity is saved before it changes: named nodes are set to 1 and all
    // others to 0. The saved list is what devolverOpacidades takes back.
    raiz.visitDescendants([&](scene::Node& n) {
        if (n.geometry) {
            guardadas.emplace_back(n.weak_from_this(), n.opacity);
            n.opacity = n.name && buscados.count(*n.name) ? 1.0 : 0.0;
        }
        return false;
    });
    return guardadas;
}

void devolverOpacidades(const std::vector<std::pair<std::weak_ptr<scene::Node>, double>>& guardadas)
{
    // Nodes freed since aislarNombres are skipped.
    for (const auto& [w, opacidad] : guardadas)
        if (const scene::NodePtr n = w.lock())
            n->opacity = opacidad;
}

}  // namespace quelva
