/*
 * Turns a project into JSON and back. Writing streams the members in sorted key order through
 * EscritorJsonEnFlujo, one record at a time, and refuses any record holding a non-finite number;
 * only then is the whole tree built with proyectoAJson to find the path and reason. Reading is one
 * pass of LectorJsonEnFlujo, guided by a schema of kept keys. Records of comentarios,
 * historialAnalisis and timeLiner.paquetes go to TareasAparte helpers that fill ordered Ranuras
 * slots; the rest stays in a tree that proyectoDesdeJson checks, splicing in the slot lists.
 * Faults travel as ErrorProyecto.
 */
#include "project/CodificacionProyecto.h"

#include "comments/CodificacionMarkup.h"
#include "federation/Transformacion.h"
#include "platform/DocumentNumber.h"
#include "platform/DocumentPath.h"
#include "platform/DocumentText.h"
#include "project/JsonEnFlujo.h"
#include "project/TareasAparte.h"
#include "sections/JsonSeccion.h"
#include "timeline/CodificacionTimeLiner.h"

#include <nlohmann/json.hpp>

#include <QBuffer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

namespace quelva {

using platform::documentPath;

namespace {

using nlohmann::json;

// Deeper documents are refused as soon as the reader gets that deep: no saved record nests this far.
constexpr int kProfundidadMaxima = 64;

// Records read and not yet decoded: a few pictures' worth at most.
constexpr std::size_t kRegistrosEnEspera = 8;

// The reason a document is refused, already placed. It is thrown by the checks below and caught
// wherever a reason is returned as a QString, including inside the helper task that decodes each
// analysis.
struct ErrorProyecto {
    QString motivo;
};

// With an empty place the reason is told as it stands. The codecs' results pass through this way
// because their reasons already carry their own path.
[[noreturn]] void fallar(const QString& donde, const QString& motivo)
{
    throw ErrorProyecto{donde.isEmpty() ? motivo : platform::refusalAt(donde, motivo)};
}

// Paths start at the document's top level, which has no name of its own ("version",
// "historialAnalisis[2].interferencias[3].radio"); what fails on the top-level object itself is
// told of "proyecto".
constexpr auto kRaiz = "proyecto";
QString lugar(const QString& donde) { return donde.isEmpty() ? QString::fromLatin1(kRaiz) : donde; }

// Both convert through UTF-8, the text the JSON library keeps in its strings.
std::string s(const QString& t) { return t.toStdString(); }
QString q(const std::string& t) { return QString::fromStdString(t); }


// --- Writing --------------------------------------------------------------------------------

json modeloAJson(const ModeloGuardado& m)
{
    // Optional members are left out when unset. A transform equal to a default
    // TransformacionModelo is also left out, so it reads back as no transform at all.
    json o = json::object();
    o["nombre"] = s(m.nombre);
    o["rutaAbsoluta"] = s(m.rutaAbsoluta);
    if (m.rutaRelativa)
        o["rutaRelativa"] = s(*m.rutaRelativa);
    o["isVisible"] = m.isVisible;
    o["transparencia"] = m.transparencia;
    if (m.transformacion && *m.transformacion != TransformacionModelo{}) {
        const TransformacionModelo& t = *m.transformacion;
        o["transformacion"] = {{"unidades", s(textoUnidades(t.unidades))},
                               {"offsetX", t.offsetX},
                               {"offsetY", t.offsetY},
                               {"offsetZ", t.offsetZ},
                               {"giroZ", t.giroZ}};
    }
    return o;
}

json especialidadAJson(const EspecialidadGuardada& e)
{
    json modelos = json::array();
    for (const ModeloGuardado& m : e.modelos)
        modelos.push_back(modeloAJson(m));
    // The JSON object keeps its keys sorted whatever order is given here; the streamed writer
    // relies on that order when it places members.
    return {{"key", s(e.key)},         {"nombre", s(e.nombre)}, {"icono", s(e.icono)},
            {"colorR", e.colorR},      {"colorG", e.colorG},    {"colorB", e.colorB},
            {"isVisible", e.isVisible}, {"modelos", std::move(modelos)}};
}

json analisisAJson(const AnalisisGuardado& a)
{
    json lista = json::array();
    // Identifiers and dates go out in the document's own text forms, the same ones uuid() and
    // fecha() parse back.
    for (const InterferenciaGuardada& i : a.interferencias)
        lista.push_back({{"id", s(platform::documentUuidText(i.id))},
                         {"nombreA", s(i.nombreA)},
                         {"especialidadA", s(i.especialidadA)},
                         {"nombreB", s(i.nombreB)},
                         {"especialidadB", s(i.especialidadB)},
                         {"estado", s(i.estado)},
                         {"vpPosX", i.vpPosX},
                         {"vpPosY", i.vpPosY},
                         {"vpPosZ", i.vpPosZ},
                         {"vpTgtX", i.vpTgtX},
                         {"vpTgtY", i.vpTgtY},
                         {"vpTgtZ", i.vpTgtZ},
                         {"radio", i.radio}});
    return {{"id", s(platform::documentUuidText(a.id))},
            {"nombre", s(a.nombre)},
            {"fecha", s(platform::documentDateText(a.fecha))},
            {"tolerancia", a.tolerancia},
            {"interferencias", std::move(lista)}};
}

// Where the first number that is not finite lies, as "proyecto.secciones[0].posicion".
std::optional<QString> rutaNoFinito(const json& j, const QString& donde)
{
    // The search is depth first: list items go by index and object members by sorted key, so of
    // several bad numbers the first in that order is told. Only floating numbers are tested,
    // because integers are always finite.
    switch (j.type()) {
    case json::value_t::number_float:
        if (!std::isfinite(j.get<double>()))
            return donde;
        break;
    case json::value_t::array:
        for (std::size_t i = 0; i < j.size(); ++i)
            if (auto r = rutaNoFinito(j[i], documentPath(donde, i)))
                return r;
        break;
    case json::value_t::object:
        for (const auto& [clave, valor] : j.items())
            if (auto r = rutaNoFinito(valor, donde + QLatin1Char('.') + q(clave)))
                return r;
        break;
    default: break;
    }
    return std::nullopt;
}

bool todoFinito(const json& j)
{
    // This is the same walk as rutaNoFinito without building any path. Iterating an object visits
    // its values.
    switch (j.type()) {
    case json::value_t::number_float: return std::isfinite(j.get<double>());
    case json::value_t::array:
    case json::value_t::object:
        for (const json& v : j)
            if (!todoFinito(v))
                return false;
        return true;
    default: return true;
    }
}

// Every number of every record passes here once, whichever tool coded it; the path is worked
// out only for a document that fails.
void exigirFinitos(const json& j, const QString& donde)
{
    if (todoFinito(j))
        return;
    // value_or keeps the given place should the search come back empty.
    fallar(rutaNoFinito(j, donde).value_or(donde), QStringLiteral("el valor no es un número finito."));
}

json jsonDeCodec(std::variant<json, QString> r, const QString& donde)
{
    // A codec's reason is placed at donde, so a refused time-liner is told under timeLiner.
    if (auto* error = std::get_if<QString>(&r))
        fallar(donde, *error);
    return std::get<json>(std::move(r));
}

json proyectoAJson(const ProyectoQUELVA& p)
{
    // This builds the whole document as one tree. Within this file it only runs from
    // motivoNoEscribible, to find why a streamed write stopped. Optional parts appear only when
    // set.
    json o = json::object();
    o["version"] = p.version;
    json orden = json::array();
    for (const QString& k : p.ordenEspecialidades)
        orden.push_back(s(k));
    o["ordenEspecialidades"] = std::move(orden);
    json especialidades = json::array();
    for (const EspecialidadGuardada& e : p.especialidades)
        especialidades.push_back(especialidadAJson(e));
    o["especialidades"] = std::move(especialidades);
    json historial = json::array();
    for (const AnalisisGuardado& a : p.historialAnalisis)
        historial.push_back(analisisAJson(a));
    o["historialAnalisis"] = std::move(historial);
    if (p.timeLiner)
        o["timeLiner"] = jsonDeCodec(codificarTimeLiner(*p.timeLiner), QStringLiteral("timeLiner"));
    if (p.secciones) {
        json lista = json::array();
        for (const SeccionGuardada& sec : *p.secciones)
            lista.push_back(seccionGuardadaAJson(sec));
        o["secciones"] = std::move(lista);
    }
    if (p.cotasPorSeccion) {
        json dic = json::object();
        for (const auto& [titulo, cotas] : *p.cotasPorSeccion) {
            json lista = json::array();
            for (const Cota2D& c : cotas)
                lista.push_back(cotaAJson(c));
            // Titles are keyed by their UTF-8 text. Two titles giving the same bytes share one
            // key, and the later in map order wins, as in escribirDiccionario.
            dic[s(titulo)] = std::move(lista);
        }
        o["cotasPorSeccion"] = std::move(dic);
    }
    if (p.etiquetasPorSeccion) {
        json dic = json::object();
        for (const auto& [titulo, etiquetas] : *p.etiquetasPorSeccion) {
            json lista = json::array();
            for (const Etiqueta2DGuardada& e : etiquetas)
                lista.push_back(etiquetaGuardadaAJson(e));
            dic[s(titulo)] = std::move(lista);
        }
        o["etiquetasPorSeccion"] = std::move(dic);
    }
    if (p.comentarios)
        o["comentarios"] = codificarComentarios(*p.comentarios);
    // The check runs last over the finished tree, so any path told starts at proyecto.
    exigirFinitos(o, QStringLiteral("proyecto"));
    return o;
}

// --- Reading --------------------------------------------------------------------------------

const json& objeto(const json& j, const QString& donde)
{
    // The argument is returned, so callers can bind the checked object in one step.
    if (!j.is_object())
        fallar(lugar(donde), QStringLiteral("se esperaba un objeto."));
    return j;
}

// The member, or none when it is missing or null.
const json* miembro(const json& o, const char* clave)
{
    const auto it = o.find(clave);
    // A member written as null counts as missing: an optional one reads as absent, and a required
    // one fails in requerido.
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

const json& requerido(const json& o, const char* clave, const QString& donde)
{
    const json* v = miembro(o, clave);
    // A missing key is placed at the object that should hold it, not at the key.
    if (!v)
        fallar(lugar(donde), QStringLiteral("falta la clave «%1».").arg(QLatin1String(clave)));
    return *v;
}

[[noreturn]] void tipo(const QString& donde, const char* clave, const char* esperado)
{
    // A wrong type is placed at the key itself, as donde.clave.
    fallar(documentPath(donde, clave), QStringLiteral("se esperaba %1.").arg(QString::fromUtf8(esperado)));
}

QString texto(const json& o, const char* clave, const QString& donde)
{
    const json& v = requerido(o, clave, donde);
    if (!v.is_string())
        tipo(donde, clave, "un texto");
    // get_ref reads the stored string without a copy. The type was checked just above, so the call
    // cannot throw.
    return q(v.get_ref<const std::string&>());
}

double numero(const json& o, const char* clave, const QString& donde,
              double minimo = -std::numeric_limits<double>::max(), double maximo = std::numeric_limits<double>::max())
{
    // The type and range checks live in documentReal. The default bounds span every finite double,
    // and a refusal is placed at donde.clave.
    auto leido = platform::documentReal(requerido(o, clave, donde), minimo, maximo);
    if (const QString* motivo = std::get_if<QString>(&leido))
        fallar(documentPath(donde, clave), *motivo);
    return std::get<double>(leido);
}

// A colour component, red, green or blue, from 0 to 1.
double componente(const json& o, const char* clave, const QString& donde)
{
    return numero(o, clave, donde, 0, 1);
}

bool logico(const json& o, const char* clave, const QString& donde)
{
    const json& v = requerido(o, clave, donde);
    if (!v.is_boolean())
        tipo(donde, clave, "true o false");
    return v.get<bool>();
}

const json& lista(const json& o, const char* clave, const QString& donde)
{
    const json& v = requerido(o, clave, donde);
    if (!v.is_array())
        tipo(donde, clave, "una lista");
    return v;
}

QUuid uuid(const json& o, const char* clave, const QString& donde)
{
    // The id is read as text first, so an id that is not a string is a type fault. Only a string
    // is parsed, and a bad one is quoted in the message.
    const QString t = texto(o, clave, donde);
    const std::optional<QUuid> id = platform::documentUuid(t);
    if (!id)
        fallar(documentPath(donde, clave), QStringLiteral("«%1» no es un identificador UUID.").arg(t));
    return *id;
}

QDateTime fecha(const json& o, const char* clave, const QString& donde)
{
    const QString t = texto(o, clave, donde);
    // A date goes the same way as uuid(): text first, then parsed, quoting the text on failure.
    const std::optional<QDateTime> f = platform::documentDate(t);
    if (!f)
        fallar(documentPath(donde, clave), QStringLiteral("«%1» no es una fecha como 2025-03-01T09:30:00Z.").arg(t));
    return *f;
}

ModeloGuardado modeloDesdeJson(const json& j, const QString& donde)
{
    const json& o = objeto(j, donde);
    ModeloGuardado m;
    m.nombre = texto(o, "nombre", donde);
    m.rutaAbsoluta = texto(o, "rutaAbsoluta", donde);
    // rutaRelativa is read only when it is present and not null; otherwise it stays unset.
    if (miembro(o, "rutaRelativa"))
        m.rutaRelativa = texto(o, "rutaRelativa", donde);
    m.isVisible = logico(o, "isVisible", donde);
    m.transparencia = numero(o, "transparencia", donde);
    // A missing or null transform leaves m.transformacion empty, the same as a default one that
    // modeloAJson left out.
    if (const json* t = miembro(o, "transformacion")) {
        const QString dt = documentPath(donde, "transformacion");
        // This call is made only for its check; the object itself is *t.
        objeto(*t, dt);
        TransformacionModelo tr;
        const QString unidades = texto(*t, "unidades", dt);
        const auto u = unidadesDesdeTexto(unidades);
        // An unknown unit name is told at transformacion.unidades, quoting the text.
        if (!u)
            fallar(documentPath(dt, "unidades"), QStringLiteral("«%1» no es una unidad conocida.").arg(unidades));
        tr.unidades = *u;
        tr.offsetX = numero(*t, "offsetX", dt);
        tr.offsetY = numero(*t, "offsetY", dt);
        tr.offsetZ = numero(*t, "offsetZ", dt);
        tr.giroZ = numero(*t, "giroZ", dt);
        m.transformacion = tr;
    }
    return m;
}

EspecialidadGuardada especialidadDesdeJson(const json& j, const QString& donde)
{
    const json& o = objeto(j, donde);
    EspecialidadGuardada e;
    e.key = texto(o, "key", donde);
    e.nombre = texto(o, "nombre", donde);
    e.icono = texto(o, "icono", donde);
    // Colour components must lie between 0 and 1, while transparencia above takes any finite
    // number.
    e.colorR = componente(o, "colorR", donde);
    e.colorG = componente(o, "colorG", donde);
    e.colorB = componente(o, "colorB", donde);
    e.isVisible = logico(o, "isVisible", donde);
    const json& modelos = lista(o, "modelos", donde);
    for (std::size_t i = 0; i < modelos.size(); ++i)
        e.modelos.push_back(modeloDesdeJson(modelos[i], documentPath(documentPath(donde, "modelos"), i)));
    return e;
}

AnalisisGuardado analisisDesdeJson(const json& j, const QString& donde)
{
    // This runs on a decoding helper, not on the reader. Its ErrorProyecto is caught there and
    // stored as the record's reason.
    const json& o = objeto(j, donde);
    AnalisisGuardado a;
    a.id = uuid(o, "id", donde);
    a.nombre = texto(o, "nombre", donde);
    a.fecha = fecha(o, "fecha", donde);
    a.tolerancia = numero(o, "tolerancia", donde);
    const json& lista_ = lista(o, "interferencias", donde);
    a.interferencias.reserve(lista_.size());
    for (std::size_t n = 0; n < lista_.size(); ++n) {
        const QString d = documentPath(documentPath(donde, "interferencias"), n);
        const json& io = objeto(lista_[n], d);
        InterferenciaGuardada i;
        i.id = uuid(io, "id", d);
        i.nombreA = texto(io, "nombreA", d);
        i.especialidadA = texto(io, "especialidadA", d);
        i.nombreB = texto(io, "nombreB", d);
        i.especialidadB = texto(io, "especialidadB", d);
        i.estado = texto(io, "estado", d);
        i.vpPosX = numero(io, "vpPosX", d);
        i.vpPosY = numero(io, "vpPosY", d);
        i.vpPosZ = numero(io, "vpPosZ", d);
        i.vpTgtX = numero(io, "vpTgtX", d);
        i.vpTgtY = numero(io, "vpTgtY", d);
        i.vpTgtZ = numero(io, "vpTgtZ", d);
        i.radio = numero(io, "radio", d);
        a.interferencias.push_back(std::move(i));
    }
    return a;
}

template <class T, class R>
T desdeCodec(R r, const QString& donde)
{
    // This is the reading counterpart of jsonDeCodec, generic over the codec's result type.
    // Callers pass an empty place because the decoders place their own reasons.
    if (auto* error = std::get_if<QString>(&r))
        fallar(donde, *error);
    return std::get<T>(std::move(r));
}

// A JSON object of window title to a list of records.
template <class T, class Decodificar>
std::map<QString, std::vector<T>> diccionario(const json& v, const char* clave, Decodificar decodificar)
{
    // Each title's records are placed as cotasPorSeccion[«title»][i]; the title is quoted rather
    // than joined as a member name.
    const QString donde = QString::fromLatin1(clave);
    objeto(v, donde);
    std::map<QString, std::vector<T>> dic;
    for (const auto& [titulo, registros] : v.items()) {
        const QString d = donde + QStringLiteral("[«%1»]").arg(q(titulo));
        if (!registros.is_array())
            fallar(d, QStringLiteral("se esperaba una lista."));
        std::vector<T>& destino = dic[q(titulo)];
        for (std::size_t i = 0; i < registros.size(); ++i)
            destino.push_back(desdeCodec<T>(decodificar(registros[i], documentPath(d, i)), QString()));
    }
    return dic;
}

// The big lists, decoded as they were read (each a list, or why its first bad record is refused).
struct ListasLeidas {
    std::variant<std::vector<AnalisisGuardado>, QString> historial;
    std::variant<std::vector<PaqueteAWP>, QString> paquetes;
    std::variant<std::vector<ComentarioMarkup>, QString> comentarios;
};

template <class T>
std::vector<T> listaLeida(std::variant<std::vector<T>, QString>& leida)
{
    // The reason already names its record, so it is thrown unplaced. On success the list is moved
    // out of the variant.
    if (auto* error = std::get_if<QString>(&leida))
        fallar(QString(), *error);
    return std::move(std::get<std::vector<T>>(leida));
}

// The rest of the tree, checked in a fixed order whatever the document's: the first fault found
// is the one told. The lists read on the way take their place in that order.
ProyectoQUELVA proyectoDesdeJson(const json& j, ListasLeidas& leidas)
{
    const QString raiz;
    const json& o = objeto(j, raiz);
    ProyectoQUELVA p;
    // Any 64-bit integer is taken as the version. Anything documentInteger refuses is told at
    // version.
    auto version = platform::documentInteger(requerido(o, "version", raiz), std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max());
    if (const QString* motivo = std::get_if<QString>(&version))
        fallar(QStringLiteral("version"), *motivo);
    p.version = std::get<std::int64_t>(version);
    const json& orden = lista(o, "ordenEspecialidades", raiz);
    for (std::size_t i = 0; i < orden.size(); ++i) {
        // Every entry of the order must be text, and a bad one is placed at its index.
        if (!orden[i].is_string())
            fallar(documentPath(QStringLiteral("ordenEspecialidades"), i), QStringLiteral("se esperaba un texto."));
        p.ordenEspecialidades.append(q(orden[i].get_ref<const std::string&>()));
    }
    const json& especialidades = lista(o, "especialidades", raiz);
    for (std::size_t i = 0; i < especialidades.size(); ++i)
        p.especialidades.push_back(
            especialidadDesdeJson(especialidades[i], documentPath(QStringLiteral("especialidades"), i)));
    // This only checks that the key is there and holds a list. Its records were taken out while
    // reading and come from leidas, at this point in the check order.
    lista(o, "historialAnalisis", raiz);
    p.historialAnalisis = listaLeida(leidas.historial);
    if (const json* v = miembro(o, "timeLiner")) {
        // The time-liner is decoded from the tree without its packages. The packages decoded aside
        // then replace the codec's list.
        p.timeLiner = desdeCodec<TimeLinerConfig>(decodificarTimeLiner(*v, QStringLiteral("timeLiner")), QString());
        p.timeLiner->paquetes = listaLeida(leidas.paquetes);
    }
    if (const json* v = miembro(o, "secciones")) {
        // secciones is optional, but when present it must be a list. Each section is decoded with
        // its own place.
        if (!v->is_array())
            tipo(raiz, "secciones", "una lista");
        std::vector<SeccionGuardada> secciones;
        for (std::size_t i = 0; i < v->size(); ++i)
            secciones.push_back(desdeCodec<SeccionGuardada>(
                seccionGuardadaDesdeJson((*v)[i], documentPath(QStringLiteral("secciones"), i)), QString()));
        p.secciones = std::move(secciones);
    }
    if (const json* v = miembro(o, "cotasPorSeccion"))
        p.cotasPorSeccion = diccionario<Cota2D>(*v, "cotasPorSeccion",
                                                [](const json& r, const QString& d) { return cotaDesdeJson(r, d); });
    if (const json* v = miembro(o, "etiquetasPorSeccion"))
        p.etiquetasPorSeccion = diccionario<Etiqueta2DGuardada>(
            *v, "etiquetasPorSeccion", [](const json& r, const QString& d) { return etiquetaGuardadaDesdeJson(r, d); });
    if (const json* v = miembro(o, "comentarios")) {
        // The comments' records were taken out while reading, so only the key's type is checked in
        // the tree.
        if (!v->is_array())
            tipo(raiz, "comentarios", "una lista");
        p.comentarios = listaLeida(leidas.comentarios);
    }
    return p;
}

// What the reader keeps of a document: the records' own keys. Anything else is skipped unread,
// however large.
struct Esquemas {
    using E = EsquemaJson;
    static constexpr const E* v = nullptr;  // replaced by the value form below

    // The forms point at one another by address inside this one object. A member given v is kept
    // whole as a plain value, and the others name the form read under that key.
    E punto, trazado, textoMarkup, comentario, seccion, cota, etiqueta, paquete, timeLiner, interferencia, analisis,
        transformacion, modelo, especialidad, cotas, etiquetas, proyecto;

    static E registro(std::initializer_list<std::pair<const char*, const E*>> miembros)
    {
        // A null form becomes E::valor(), the plain-value form.
        E e;
        for (const auto& [clave, forma] : miembros)
            e.miembros.emplace_back(clave, forma ? forma : &E::valor());
        return e;
    }

    Esquemas()
    {
        punto = registro({{"x", v}, {"y", v}});
        trazado = registro({{"id", v}, {"puntos", &punto}, {"r", v}, {"g", v}, {"b", v}, {"grosor", v}});
        textoMarkup = registro({{"id", v}, {"texto", v}, {"x", v}, {"y", v}, {"r", v}, {"g", v}, {"b", v}, {"tamano", v}});
        comentario = registro({{"id", v}, {"tag", v}, {"trazados", &trazado}, {"textos", &textoMarkup}, {"imagenJPEG", v},
                               {"fecha", v}, {"autor", v}, {"descripcion", v}});
        seccion = registro({{"id", v}, {"nombre", v}, {"eje", v}, {"posicion", v}});
        cota = registro({{"id", v}, {"p1", v}, {"p2", v}, {"offsetLateral", v}});
        etiqueta = registro({{"nombre", v}, {"key", v}, {"visible", v}, {"offsetTexto", v}});
        paquete = registro({{"id", v}, {"codigo", v}, {"nombre", v}, {"nivel", v}, {"parentCodigo", v},
                            {"fechaInicio", v}, {"fechaFin", v}, {"fechaInicioReal", v}, {"fechaFinReal", v},
                            {"progreso", v}, {"presupuesto", v}, {"costoReal", v}, {"hh", v}, {"hhReal", v},
                            {"elementosNombre", v}, {"colorIdx", v}});
        timeLiner = registro({{"paquetes", &paquete}, {"fechaInicio", v}, {"fechaFin", v}, {"moneda", v}});
        interferencia = registro({{"id", v}, {"nombreA", v}, {"especialidadA", v}, {"nombreB", v}, {"especialidadB", v},
                                  {"estado", v}, {"vpPosX", v}, {"vpPosY", v}, {"vpPosZ", v}, {"vpTgtX", v},
                                  {"vpTgtY", v}, {"vpTgtZ", v}, {"radio", v}});
        analisis = registro({{"id", v}, {"nombre", v}, {"fecha", v}, {"tolerancia", v}, {"interferencias", &interferencia}});
        transformacion = registro({{"unidades", v}, {"offsetX", v}, {"offsetY", v}, {"offsetZ", v}, {"giroZ", v}});
        modelo = registro({{"nombre", v}, {"rutaAbsoluta", v}, {"rutaRelativa", v}, {"isVisible", v},
                           {"transparencia", v}, {"transformacion", &transformacion}});
        especialidad = registro({{"key", v}, {"nombre", v}, {"icono", v}, {"colorR", v}, {"colorG", v}, {"colorB", v},
                                 {"isVisible", v}, {"modelos", &modelo}});
        // The keys of these two dictionaries are titles of any spelling, so each takes one form
        // for whatever member it meets.
        cotas.cualquierMiembro = &cota;
        etiquetas.cualquierMiembro = &etiqueta;
        proyecto = registro({{"version", v}, {"ordenEspecialidades", v}, {"especialidades", &especialidad},
                             {"historialAnalisis", &analisis}, {"timeLiner", &timeLiner}, {"secciones", &seccion},
                             {"cotasPorSeccion", &cotas}, {"etiquetasPorSeccion", &etiquetas},
                             {"comentarios", &comentario}});
    }
    // Copying is refused, because a copy's forms would still point into this object.
    Esquemas(const Esquemas&) = delete;
};

const EsquemaJson& esquemaProyecto()
{
    // A function-local static is built once, on first use, and kept for the program's life, so the
    // reader can hold its address.
    static const Esquemas esquemas;
    return esquemas.proyecto;
}

// --- Streaming ------------------------------------------------------------------------------

// A record that cannot be written: the reason comes from the whole-tree writer.
struct NoEscribible {};

void escribirRegistro(EscritorJsonEnFlujo& w, const json& registro)
{
    // No reason is given here, because motivoNoEscribible rebuilds the whole tree to find the
    // path. Bytes of earlier records may already have reached the device.
    if (!todoFinito(registro))
        throw NoEscribible{};
    w.valor(registro);
}

template <class Lista, class AJson>
void escribirLista(EscritorJsonEnFlujo& w, const Lista& lista, AJson aJson)
{
    w.abrirLista();
    for (const auto& r : lista)
        escribirRegistro(w, aJson(r));
    w.cerrar();
}

// Titles in the document's key order (UTF-8 bytes); of two titles with one spelling the later wins.
template <class T, class AJson>
void escribirDiccionario(EscritorJsonEnFlujo& w, const std::map<QString, std::vector<T>>& dic, AJson aJson)
{
    // The QString map sorts by UTF-16 units, which differ from UTF-8 byte order for characters
    // beyond the basic plane. Re-sorting by std::string matches the tree's key order.
    std::map<std::string, const std::vector<T>*> ordenado;
    for (const auto& [titulo, registros] : dic)
        ordenado[s(titulo)] = &registros;
    w.abrirObjeto();
    for (const auto& [titulo, registros] : ordenado) {
        w.clave(titulo);
        escribirLista(w, *registros, aJson);
    }
    w.cerrar();
}

// The picture, the bulk of a comment, goes out as its Base64 text without a copy in the tree.
void escribirComentario(EscritorJsonEnFlujo& w, const ComentarioMarkup& c)
{
    // The codec sees the comment without its picture, so the tree it builds holds only the small
    // members. The picture is written straight from c.
    ComentarioMarkup sinImagen = c;
    sinImagen.imagenJPEG.reset();
    const json j = codificar(sinImagen);
    if (!todoFinito(j))
        throw NoEscribible{};
    constexpr std::string_view kImagen = "imagenJPEG";
    // imagenEscrita starts true when there is no picture, so then no imagenJPEG key is written.
    bool imagenEscrita = !c.imagenJPEG;
    const auto escribirImagen = [&] {
        w.clave(std::string(kImagen));
        const QByteArray base64 = c.imagenJPEG->toBase64();
        // Base64 text uses only letters, digits, +, / and =, none of which JSON escapes, so it
        // goes out unescaped.
        w.textoSinEscapes(std::string_view(base64.constData(), std::size_t(base64.size())));
        imagenEscrita = true;
    };
    w.abrirObjeto();
    for (const auto& [clave, valor] : j.items()) {
        // j.items() runs in sorted key order. The picture therefore goes just before the first key
        // that sorts after imagenJPEG, or last when none does, and the document stays sorted.
        if (!imagenEscrita && std::string_view(clave) > kImagen)
            escribirImagen();
        w.clave(clave);
        w.valor(valor);
    }
    if (!imagenEscrita)
        escribirImagen();
    w.cerrar();
}

void escribirTimeLiner(EscritorJsonEnFlujo& w, const TimeLinerConfig& config)
{
    // Only the header is encoded as a tree, with no packages. The packages are then written one at
    // a time into its paquetes member.
    TimeLinerConfig cabecera;
    cabecera.fechaInicio = config.fechaInicio;
    cabecera.fechaFin = config.fechaFin;
    cabecera.moneda = config.moneda;
    auto r = codificarTimeLiner(cabecera);
    if (std::holds_alternative<QString>(r))
        throw NoEscribible{};
    w.abrirObjeto();
    for (const auto& [clave, valor] : std::get<json>(r).items()) {
        w.clave(clave);
        // Header members pass the same finite-number check as any record.
        if (clave != "paquetes") {
            escribirRegistro(w, valor);
            continue;
        }
        w.abrirLista();
        for (const PaqueteAWP& q : config.paquetes) {
            auto paquete = codificarPaquete(q);
            // A package the codec refuses stops the write, and motivoNoEscribible gives the
            // reason.
            if (std::holds_alternative<QString>(paquete))
                throw NoEscribible{};
            escribirRegistro(w, std::get<json>(paquete));
        }
        w.cerrar();
    }
    w.cerrar();
}

// Members in the order the whole-tree writer sorts them.
void escribirProyecto(EscritorJsonEnFlujo& w, const ProyectoQUELVA& p)
{
    // Keys go out alphabetically, from comentarios to version, as the tree holds them. A new
    // member must go at its sorted place here.
    w.abrirObjeto();
    if (p.comentarios) {
        w.clave("comentarios");
        w.abrirLista();
        for (const ComentarioMarkup& c : *p.comentarios)
            escribirComentario(w, c);
        w.cerrar();
    }
    if (p.cotasPorSeccion) {
        w.clave("cotasPorSeccion");
        escribirDiccionario(w, *p.cotasPorSeccion, [](const Cota2D& c) { return cotaAJson(c); });
    }
    w.clave("especialidades");
    escribirLista(w, p.especialidades, especialidadAJson);
    if (p.etiquetasPorSeccion) {
        w.clave("etiquetasPorSeccion");
        escribirDiccionario(w, *p.etiquetasPorSeccion, [](const Etiqueta2DGuardada& e) { return etiquetaGuardadaAJson(e); });
    }
    w.clave("historialAnalisis");
    escribirLista(w, p.historialAnalisis, analisisAJson);
    w.clave("ordenEspecialidades");
    // The order list is written as a single value rather than record by record.
    json orden = json::array();
    for (const QString& k : p.ordenEspecialidades)
        orden.push_back(s(k));
    w.valor(orden);
    if (p.secciones) {
        w.clave("secciones");
        escribirLista(w, *p.secciones, [](const SeccionGuardada& sec) { return seccionGuardadaAJson(sec); });
    }
    if (p.timeLiner) {
        w.clave("timeLiner");
        escribirTimeLiner(w, *p.timeLiner);
    }
    w.clave("version");
    w.valor(p.version);
    w.cerrar();
    w.crudo("\n");
}

// Why a document cannot be written, from the whole tree (only for documents that fail).
QString motivoNoEscribible(const ProyectoQUELVA& proyecto)
{
    try {
        // The tree is rebuilt only to catch the reason. If it builds without fault, a general
        // message is told instead.
        proyectoAJson(proyecto);
    } catch (const ErrorProyecto& e) {
        return e.motivo;
    } catch (const json::exception& e) {
        return QStringLiteral("No se pudo escribir el documento: %1").arg(QString::fromUtf8(e.what()));
    }
    return QStringLiteral("No se pudo escribir el documento.");
}

// Records of the big lists (comments, analyses, packages) are decoded on helpers as each one
// closes, and kept out of the tree, each into the slot kept for it when it was read, so every list
// keeps the document's order whichever finishes first. Slots are only added by the reader; a
// deque leaves the ones already handed out where they are. Once a record is refused, later ones
// are not decoded: the first refused is the one told.
template <class T>
class Ranuras {
public:
    using Ranura = std::variant<std::monostate, T, QString>;
    // indice counts from the start of the current list and names the record in reasons. absoluto
    // indexes the deque and is what rechazado takes.
    struct Nueva {
        Ranura* ranura;  // null when an earlier record of the list was refused
        std::size_t indice;
        std::size_t absoluto;
    };

    // The list (met again when its key is repeated: the later one is the document's).
    void empezar()
    {
        std::lock_guard<std::mutex> candado(mutex_);
        // The current list starts at the present end. A repeated key's earlier slots stay in place
        // for helpers still writing them, but resultado skips them.
        inicio_ = ranuras_.size();
        primerRechazo_ = SIZE_MAX;
    }
    Nueva nueva()
    {
        // The slot is appended outside the lock because only the reader adds slots, and appending
        // at a deque's back keeps the addresses of slots helpers may be writing.
        Ranura& r = ranuras_.emplace_back();
        const std::size_t absoluto = ranuras_.size() - 1;
        std::lock_guard<std::mutex> candado(mutex_);
        // For example, with primerRechazo_ at 5 and the new slot at 7, no pointer is handed out
        // and the slot stays empty. resultado meets the reason in slot 5 first.
        return {absoluto > primerRechazo_ ? nullptr : &r, absoluto - inicio_, absoluto};
    }
    // On a helper.
    void rechazado(std::size_t absoluto)
    {
        std::lock_guard<std::mutex> candado(mutex_);
        // Helpers finish in any order, so the earliest refusal is kept. Refusals from before the
        // current start, from an older list under a repeated key, are ignored.
        if (absoluto >= inicio_)
            primerRechazo_ = std::min(primerRechazo_, absoluto);
    }
    // Once every helper is done.
    std::variant<std::vector<T>, QString> resultado()
    {
        // The current list is walked in document order, and the first reason met is returned.
        std::vector<T> v;
        v.reserve(ranuras_.size() - inicio_);
        for (std::size_t i = inicio_; i < ranuras_.size(); ++i) {
            if (auto* error = std::get_if<QString>(&ranuras_[i]))
                return *error;
            // A slot never filled yields the general message.
            if (!std::holds_alternative<T>(ranuras_[i]))
                return QStringLiteral("No se pudo leer el documento.");
            v.push_back(std::move(std::get<T>(ranuras_[i])));
        }
        return v;
    }

private:
    std::deque<Ranura> ranuras_;
    // mutex_ guards inicio_ and primerRechazo_, which helpers read and set. Each slot in ranuras_
    // is written only by its own task.
    std::mutex mutex_;
    std::size_t inicio_ = 0;
    std::size_t primerRechazo_ = SIZE_MAX;
};

QString motivoJson(const LectorJsonEnFlujo& lector)
{
    const auto noValido = [&](const char* porque) {
        // Syntax faults quote the byte offset the reader reports. Otherwise a document that is too
        // deep is told with the limit, and anything else gets a general message.
        return QStringLiteral("El archivo no es un documento JSON válido (byte %1)%2.")
            .arg(qulonglong(lector.byteDelFallo()))
            .arg(QString::fromUtf8(porque));
    };
    switch (lector.fallo()) {
    case FalloJson::sintaxis: return noValido("");
    case FalloJson::byteNulo: return noValido(": hay un byte nulo");
    case FalloJson::ninguno:
    case FalloJson::detenido: break;
    }
    if (lector.demasiadoHondo())
        return QStringLiteral("El documento anida más de %1 niveles.").arg(kProfundidadMaxima);
    return QStringLiteral("No se pudo leer el documento.");
}

// One pass over the document, whether it opens or is refused.
template <class Leer>
std::variant<ProyectoQUELVA, QString> leerEnFlujo(Leer leer)
{
    // The slots are declared before the helpers, so they outlive any task still writing to them.
    Ranuras<ComentarioMarkup> comentarios;
    Ranuras<AnalisisGuardado> historial;
    Ranuras<PaqueteAWP> paquetes;
    // Records are decoded (pictures, texts, dates) beside the parser, which goes on with the next.
    TareasAparte aparte(kRegistrosEnEspera);
    const auto decodificarAparte = [&aparte](auto& ranuras, json& o, auto decodificar) {
        // The record is moved into the task. After a refusal earlier in the list, the record is
        // dropped undecoded.
        const auto nueva = ranuras.nueva();
        if (!nueva.ranura)
            return;
        // Any exception in the task becomes the general reason in the slot, so none escapes a
        // helper.
        aparte.agregar([&ranuras, nueva, o = std::move(o), decodificar]() mutable {
            try {
                *nueva.ranura = decodificar(o, nueva.indice);
            } catch (...) {
                *nueva.ranura = QStringLiteral("No se pudo leer el documento.");
            }
            // The refusal is reported so that later records of the list are not decoded.
            if (std::holds_alternative<QString>(*nueva.ranura))
                ranuras.rechazado(nueva.absoluto);
        });
    };
    const auto esRuta = [](const std::vector<std::string>& ruta, std::initializer_list<const char*> claves) {
        // The whole path must match key by key: {"timeLiner","paquetes"} matches only that
        // nesting, not a top-level paquetes.
        return std::equal(ruta.begin(), ruta.end(), claves.begin(), claves.end());
    };
    const auto alAbrirLista = [&](const std::vector<std::string>& ruta) {
        // A list opening at one of the three paths restarts its slots, so a key met twice keeps
        // only its later list.
        if (esRuta(ruta, {"comentarios"}))
            comentarios.empezar();
        else if (esRuta(ruta, {"historialAnalisis"}))
            historial.empezar();
        else if (esRuta(ruta, {"timeLiner", "paquetes"}))
            paquetes.empezar();
    };
    // Each closing record comes with the path of the list holding it. Returning true means it was
    // taken here and kept out of the tree; false leaves it there for proyectoDesdeJson.
    LectorJsonEnFlujo lector(
        kProfundidadMaxima,
        [&](const std::vector<std::string>& ruta, json& o) {
            if (esRuta(ruta, {"comentarios"})) {
                decodificarAparte(comentarios, o, [](const json& j, std::size_t i) -> Ranuras<ComentarioMarkup>::Ranura {
                    // Reasons are placed as comentarios[i], with i counted within the current
                    // list.
                    auto r = decodificarComentario(j, documentPath(QStringLiteral("comentarios"), i));
                    if (auto* c = std::get_if<ComentarioMarkup>(&r))
                        return std::move(*c);
                    return std::get<QString>(std::move(r));
                });
                return true;
            }
            if (esRuta(ruta, {"historialAnalisis"})) {
                decodificarAparte(historial, o, [](const json& j, std::size_t i) -> Ranuras<AnalisisGuardado>::Ranura {
                    try {
                        return analisisDesdeJson(j, documentPath(QStringLiteral("historialAnalisis"), i));
                    } catch (const ErrorProyecto& e) {
                        return e.motivo;
                    }
                });
                return true;
            }
            if (esRuta(ruta, {"timeLiner", "paquetes"})) {
                decodificarAparte(paquetes, o, [](const json& j, std::size_t i) -> Ranuras<PaqueteAWP>::Ranura {
                    // Packages are placed as timeLiner.paquetes[i].
                    auto r = decodificarPaquete(j, documentPath(QStringLiteral("timeLiner.paquetes"), i));
                    if (auto* p = std::get_if<PaqueteAWP>(&r))
                        return std::move(*p);
                    return std::get<QString>(std::move(r));
                });
                return true;
            }
            return false;
        },
        &esquemaProyecto(), alAbrirLista);
    const bool leido = leer(lector);
    // The helpers are waited for even when reading failed, because their tasks write into the
    // slots on this stack.
    aparte.terminar();
    if (!leido)
        return motivoJson(lector);
    // The fields are listed in the order ListasLeidas declares them: historial, paquetes,
    // comentarios.
    ListasLeidas leidas{historial.resultado(), paquetes.resultado(), comentarios.resultado()};
    try {
        return proyectoDesdeJson(lector.raiz(), leidas);
    } catch (const ErrorProyecto& e) {
        return e.motivo;
    } catch (const json::exception&) {
        return QStringLiteral("No se pudo leer el documento.");
    }
}

}  // namespace

std::optional<QString> escribirProyectoQUELVA(const ProyectoQUELVA& proyecto, QIODevice& destino)
{
    // Bytes written before a refused record may already be on destino; guardarArchivoProyecto
    // aborts its writer in that case.
    EscritorJsonEnFlujo w(destino);
    try {
        escribirProyecto(w, proyecto);
    } catch (const NoEscribible&) {
        // The streamed check gives no reason, so the whole tree is built to find one.
        return motivoNoEscribible(proyecto);
    } catch (const ErrorProyecto& e) {
        return e.motivo;
    } catch (const json::exception& e) {
        return QStringLiteral("No se pudo escribir el documento: %1").arg(QString::fromUtf8(e.what()));
    }
    // terminar reports device trouble, and the device's error string is told.
    if (!w.terminar())
        return QStringLiteral("No se pudo escribir el documento: %1").arg(destino.errorString());
    return std::nullopt;
}

std::variant<QByteArray, QString> codificarProyectoQUELVA(const ProyectoQUELVA& proyecto)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The same streaming writer runs into memory, and the bytes are returned only when the whole
    // document was written.
    buffer.open(QIODevice::WriteOnly);
    if (auto error = escribirProyectoQUELVA(proyecto, buffer))
        return *error;
    buffer.close();
    return bytes;
}

std::variant<ProyectoQUELVA, QString> decodificarProyectoQUELVA(const QByteArray& bytes)
{
    // Both readers share leerEnFlujo and differ only in where the bytes come from.
    return leerEnFlujo([&](LectorJsonEnFlujo& l) { return l.leer(bytes.constData(), bytes.constData() + bytes.size()); });
}

std::variant<ProyectoQUELVA, QString> leerProyectoQUELVA(QIODevice& origen)
{
    return leerEnFlujo([&](LectorJsonEnFlujo& l) { return l.leer(origen); });
}

}  // namespace quelva
