/*
 * Converts timeline packages and their configuration to and from nlohmann::json values. Encoding
 * builds each package's object key by key and stops at the first number that is not finite.
 * Decoding walks the object with small readers (requerido, opcional, texto, numero, entero, fecha)
 * that throw ErrorLectura with a reason tied to the value's place. Each place is built with
 * documentPath as the walk goes down. The four public functions catch that exception at their edge
 * and return the reason as the variant's QString, so nothing thrown leaves this file.
 */
#include "timeline/CodificacionTimeLiner.h"

#include "platform/DocumentNumber.h"
#include "platform/DocumentPath.h"
#include "platform/DocumentText.h"

#include <cmath>
#include <limits>
#include <string>

namespace quelva {

using platform::documentPath;

namespace {

using nlohmann::json;

// Thrown inside the decoder only, turned into the error value at its edge.
struct ErrorLectura {
    // The finished message, already joined to its place by refusalAt, which the public functions
    // hand back as is.
    QString motivo;
};

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }


// Never returns, so the readers use it as an early exit where they would otherwise need a value to
// return.
[[noreturn]] void fallar(const QString& donde, const QString& motivo)
{
    throw ErrorLectura{platform::refusalAt(donde, motivo)};
}

// An absent key and a key holding null both count as missing, so an explicit null in a required
// field is refused here. The returned reference points into objeto.
const json& requerido(const json& objeto, const char* clave, const QString& donde)
{
    const auto it = objeto.find(clave);
    if (it == objeto.end() || it->is_null())
        fallar(donde, QStringLiteral("falta la clave «%1».").arg(QString::fromUtf8(clave)));
    return *it;
}

// The mirror of requerido: null and absence both give nullptr, so an explicit null reads as the
// optional being left out.
const json* opcional(const json& objeto, const char* clave)
{
    const auto it = objeto.find(clave);
    return it == objeto.end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void tipoIncorrecto(const QString& donde, const char* esperado)
{
    fallar(donde, QStringLiteral("se esperaba %1.").arg(QString::fromUtf8(esperado)));
}

QString texto(const json& v, const QString& donde)
{
    if (!v.is_string())
        tipoIncorrecto(donde, "un texto");
    return q(v.get<std::string>());
}

// documentReal gives either the double or a reason; the reason is thrown with this value's place
// in front.
double numero(const json& v, const QString& donde)
{
    auto leido = platform::documentReal(v);
    if (const QString* motivo = std::get_if<QString>(&leido))
        fallar(donde, *motivo);
    return std::get<double>(leido);
}

int entero(const json& v, const QString& donde)
{
    // A number written with a fraction (2.0 too) is not a whole number in the document.
    auto leido = platform::documentInteger(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (const QString* motivo = std::get_if<QString>(&leido))
        fallar(donde, *motivo);
    // The bounds passed above are int's own limits, and the 64-bit result is narrowed to int here.
    return int(std::get<std::int64_t>(leido));
}

// The value must first be a string, then parse as a date; an unparsable text is quoted back in the
// reason.
QDateTime fecha(const json& v, const QString& donde)
{
    const QString t = texto(v, donde);
    const std::optional<QDateTime> f = platform::documentDate(t);
    if (!f)
        fallar(donde, QStringLiteral("«%1» no es una fecha como 2025-03-01T09:30:00Z.").arg(t));
    return *f;
}

// Used only when encoding; the message names the key but no path, and codificarPaquete puts the
// package's code in front of it.
void finito(double v, const char* clave)
{
    if (!std::isfinite(v))
        throw ErrorLectura{QStringLiteral("El valor de «%1» no es un número finito.").arg(QString::fromUtf8(clave))};
}

// Optionals that are empty (parentCodigo and the real dates) are not written at all, which
// opcional reads back as empty.
json paqueteAJson(const PaqueteAWP& p)
{
    json o = json::object();
    o["id"] = s(platform::documentUuidText(p.id));
    o["codigo"] = s(p.codigo);
    o["nombre"] = s(p.nombre);
    o["nivel"] = s(textoNivelAWP(p.nivel));
    if (p.parentCodigo)
        o["parentCodigo"] = s(*p.parentCodigo);
    o["fechaInicio"] = s(platform::documentDateText(p.fechaInicio));
    o["fechaFin"] = s(platform::documentDateText(p.fechaFin));
    if (p.fechaInicioReal)
        o["fechaInicioReal"] = s(platform::documentDateText(*p.fechaInicioReal));
    if (p.fechaFinReal)
        o["fechaFinReal"] = s(platform::documentDateText(*p.fechaFinReal));
    // The five doubles share one loop so each is checked under its own key before it is stored; a
    // NaN or infinity throws and the half-built object is dropped.
    const std::pair<const char*, double> numeros[] = {{"progreso", p.progreso}, {"presupuesto", p.presupuesto},
                                                      {"costoReal", p.costoReal}, {"hh", p.hh},
                                                      {"hhReal", p.hhReal}};
    for (const auto& [clave, valor] : numeros) {
        finito(valor, clave);
        o[clave] = valor;
    }
    json elementos = json::array();
    for (const QString& e : p.elementosNombre)
        elementos.push_back(s(e));
    o["elementosNombre"] = std::move(elementos);
    o["colorIdx"] = p.colorIdx;
    return o;
}

// d is the package's own place; each field's place is d plus its key. Fields are read in a fixed
// order, so only the first bad one in that order is reported.
PaqueteAWP paqueteDesdeJson(const json& o, const QString& d)
{
    if (!o.is_object())
        fallar(d, QStringLiteral("se esperaba un objeto."));
    // Pairs a required value with its place, for the fields whose text needs a second check (UUID,
    // level) that reports at the same place.
    const auto campo = [&](const char* clave) {
        return std::pair<const json&, QString>(requerido(o, clave, d), documentPath(d, clave));
    };
    PaqueteAWP p;
    {
        const auto [v, donde] = campo("id");
        const QString t = texto(v, donde);
        const std::optional<QUuid> id = platform::documentUuid(t);
        if (!id)
            fallar(donde, QStringLiteral("«%1» no es un identificador UUID.").arg(t));
        p.id = *id;
    }
    // codigo and nombre need only be strings; an empty text is accepted.
    p.codigo = texto(requerido(o, "codigo", d), documentPath(d, "codigo"));
    p.nombre = texto(requerido(o, "nombre", d), documentPath(d, "nombre"));
    {
        const auto [v, donde] = campo("nivel");
        const QString t = texto(v, donde);
        const std::optional<NivelAWP> nivel = nivelAWPDesdeTexto(t);
        if (!nivel)
            fallar(donde, QStringLiteral("«%1» no es un nivel CWA, CWP, IWP o PWP.").arg(t));
        p.nivel = *nivel;
    }
    if (const json* v = opcional(o, "parentCodigo"))
        p.parentCodigo = texto(*v, documentPath(d, "parentCodigo"));
    p.fechaInicio = fecha(requerido(o, "fechaInicio", d), documentPath(d, "fechaInicio"));
    p.fechaFin = fecha(requerido(o, "fechaFin", d), documentPath(d, "fechaFin"));
    if (const json* v = opcional(o, "fechaInicioReal"))
        p.fechaInicioReal = fecha(*v, documentPath(d, "fechaInicioReal"));
    if (const json* v = opcional(o, "fechaFinReal"))
        p.fechaFinReal = fecha(*v, documentPath(d, "fechaFinReal"));
    p.progreso = numero(requerido(o, "progreso", d), documentPath(d, "progreso"));
    p.presupuesto = numero(requerido(o, "presupuesto", d), documentPath(d, "presupuesto"));
    p.costoReal = numero(requerido(o, "costoReal", d), documentPath(d, "costoReal"));
    p.hh = numero(requerido(o, "hh", d), documentPath(d, "hh"));
    p.hhReal = numero(requerido(o, "hhReal", d), documentPath(d, "hhReal"));
    // The list is required even when it has no entries: an empty array passes, a missing key
    // fails.
    const json& elementos = requerido(o, "elementosNombre", d);
    if (!elementos.is_array())
        tipoIncorrecto(documentPath(d, "elementosNombre"), "una lista de textos");
    p.elementosNombre.reserve(qsizetype(elementos.size()));
    // Each entry must be a string; its place adds the index i to the list's place, so the refusal
    // points at the single bad entry.
    for (std::size_t i = 0; i < elementos.size(); ++i)
        p.elementosNombre.append(texto(elementos[i], documentPath(documentPath(d, "elementosNombre"), i)));
    p.colorIdx = entero(requerido(o, "colorIdx", d), documentPath(d, "colorIdx"));
    return p;
}

}  // namespace

// The only exception paqueteAJson raises is ErrorLectura from finito, so that is all that is
// caught; the package's code tells the caller which package failed.
std::variant<nlohmann::json, QString> codificarPaquete(const PaqueteAWP& paquete)
{
    try {
        return paqueteAJson(paquete);
    } catch (const ErrorLectura& e) {
        return QStringLiteral("Paquete «%1»: %2").arg(paquete.codigo, e.motivo);
    }
}

// Packages are encoded in the configuration's order and the first failure ends the whole encoding
// with its message; no partial JSON is returned.
std::variant<nlohmann::json, QString> codificarTimeLiner(const TimeLinerConfig& config)
{
    json paquetes = json::array();
    for (const PaqueteAWP& p : config.paquetes) {
        auto r = codificarPaquete(p);
        if (auto* error = std::get_if<QString>(&r))
            return *error;
        paquetes.push_back(std::move(std::get<json>(r)));
    }
    json o = json::object();
    o["paquetes"] = std::move(paquetes);
    o["fechaInicio"] = s(platform::documentDateText(config.fechaInicio));
    o["fechaFin"] = s(platform::documentDateText(config.fechaFin));
    o["moneda"] = s(config.moneda);
    return o;
}

std::variant<PaqueteAWP, QString> decodificarPaquete(const nlohmann::json& json, const QString& donde)
{
    try {
        return paqueteDesdeJson(json, donde);
    } catch (const ErrorLectura& e) {
        return e.motivo;
    }
}

// The top-level keys are read before any package, so a bad top-level date is reported ahead of a
// bad package. One bad package fails the whole configuration.
std::variant<TimeLinerConfig, QString> decodificarTimeLiner(const nlohmann::json& o, const QString& donde)
{
    try {
        if (!o.is_object())
            fallar(donde, QStringLiteral("se esperaba un objeto."));
        TimeLinerConfig config;
        const json& paquetes = requerido(o, "paquetes", donde);
        if (!paquetes.is_array())
            tipoIncorrecto(documentPath(donde, "paquetes"), "una lista de paquetes");
        config.fechaInicio = fecha(requerido(o, "fechaInicio", donde), documentPath(donde, "fechaInicio"));
        config.fechaFin = fecha(requerido(o, "fechaFin", donde), documentPath(donde, "fechaFin"));
        config.moneda = texto(requerido(o, "moneda", donde), documentPath(donde, "moneda"));
        config.paquetes.reserve(paquetes.size());
        // Each package's place is the list's place plus its index, passed down to
        // paqueteDesdeJson.
        for (std::size_t i = 0; i < paquetes.size(); ++i)
            config.paquetes.push_back(paqueteDesdeJson(paquetes[i], documentPath(documentPath(donde, "paquetes"), i)));
        return config;
    } catch (const ErrorLectura& e) {
        return e.motivo;
    }
}

}  // namespace quelva
