/*
 * Converts markup comments and their parts (points, strokes, text labels, an optional JPEG and a
 * date) to and from nlohmann JSON. Encoding builds objects with fixed keys. Decoding descends
 * through small readers that each check one record's shape and types, extending the location
 * `donde` with each key and list index, so a message names the exact spot. The first failure
 * throws FalloDecodificacion, which stops the whole decode. `proteger` catches it at each public
 * entry point, so callers get a Decodificado holding either the value or that message.
 */
#include "comments/CodificacionMarkup.h"

#include "platform/DocumentNumber.h"
#include "platform/DocumentPath.h"
#include "platform/DocumentText.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace quelva {

using nlohmann::json;

using platform::documentPath;

namespace {

// Every text written into the JSON goes through this, so stored strings are UTF-8.
std::string utf8(const QString& s)
{
    return s.toStdString();
}

// One failure travels up as an exception inside this file only; the public
// functions turn it into a message.
struct FalloDecodificacion {
    QString mensaje;
};

[[noreturn]] void fallar(const QString& mensaje)
{
    throw FalloDecodificacion{mensaje};
}

// The message comes from platform::refusalAt, which combines the location and the Spanish reason.
[[noreturn]] void fallar(const QString& donde, const QString& motivo)
{
    fallar(platform::refusalAt(donde, motivo));
}

// Used only as a check. Without it, `find` on an array or number finds nothing, and the reader
// would report a misleading missing key instead of "se esperaba un objeto".
const json& registro(const json& j, const QString& donde)
{
    if (!j.is_object())
        fallar(donde, QStringLiteral("se esperaba un objeto."));
    return j;
}

// Only absence fails here; a key that holds null is returned, and the typed readers below decide
// whether to refuse it.
const json& campo(const json& j, const char* clave, const QString& donde)
{
    const auto it = j.find(clave);
    if (it == j.end())
        fallar(donde, QStringLiteral("falta la clave «%1».").arg(QLatin1String(clave)));
    return *it;
}

// The location points at the key itself rather than the record, e.g. the record's path plus "tag".
[[noreturn]] void tipoErroneo(const char* clave, const QString& donde, const char* esperado)
{
    fallar(documentPath(donde, clave), QStringLiteral("se esperaba %1.").arg(QString::fromUtf8(esperado)));
}

// documentReal returns either the number or a reason, which is reported at the key's path. The
// default bounds span every finite double.
double numero(const json& j, const char* clave, const QString& donde,
              double minimo = -std::numeric_limits<double>::max(), double maximo = std::numeric_limits<double>::max())
{
    auto leido = platform::documentReal(campo(j, clave, donde), minimo, maximo);
    if (const QString* motivo = std::get_if<QString>(&leido))
        fallar(documentPath(donde, clave), *motivo);
    return std::get<double>(leido);
}

// A colour component, red, green or blue, from 0 to 1.
double componente(const json& j, const char* clave, const QString& donde)
{
    return numero(j, clave, donde, 0, 1);
}

QString texto(const json& j, const char* clave, const QString& donde)
{
    const json& v = campo(j, clave, donde);
    if (!v.is_string())
        tipoErroneo(clave, donde, "un texto");
    return QString::fromStdString(v.get_ref<const std::string&>());
}

const json& lista(const json& j, const char* clave, const QString& donde)
{
    const json& v = campo(j, clave, donde);
    if (!v.is_array())
        tipoErroneo(clave, donde, "una lista");
    return v;
}

// Always reads the record's "id" key. Text that documentUuid does not accept is quoted back in the
// message.
QUuid uuid(const json& j, const QString& donde)
{
    const QString t = texto(j, "id", donde);
    const auto id = platform::documentUuid(t);
    if (!id)
        fallar(documentPath(donde, "id"), QStringLiteral("«%1» no es un identificador UUID.").arg(t));
    return *id;
}

PuntoMarkup punto(const json& j, const QString& donde)
{
    registro(j, donde);
    PuntoMarkup p;
    p.x = numero(j, "x", donde);
    p.y = numero(j, "y", donde);
    return p;
}

// Keys are read in this order, so with several faults the first one met is the one reported.
TrazadoMarkup trazado(const json& j, const QString& donde)
{
    registro(j, donde);
    TrazadoMarkup t;
    t.id = uuid(j, donde);
    const json& puntos = lista(j, "puntos", donde);
    t.puntos.reserve(puntos.size());
    for (std::size_t i = 0; i < puntos.size(); ++i)
        t.puntos.push_back(punto(puntos[i], documentPath(documentPath(donde, "puntos"), i)));
    t.r = componente(j, "r", donde);
    t.g = componente(j, "g", donde);
    t.b = componente(j, "b", donde);
    // Only the numeric type is checked for the width; unlike the colour components, it gets no
    // range.
    t.grosor = numero(j, "grosor", donde);
    return t;
}

TextoMarkup textoMarkup(const json& j, const QString& donde)
{
    registro(j, donde);
    TextoMarkup t;
    t.id = uuid(j, donde);
    t.texto = texto(j, "texto", donde);
    t.x = numero(j, "x", donde);
    t.y = numero(j, "y", donde);
    t.r = componente(j, "r", donde);
    t.g = componente(j, "g", donde);
    t.b = componente(j, "b", donde);
    t.tamano = numero(j, "tamano", donde);
    return t;
}

ComentarioMarkup comentario(const json& j, const QString& donde)
{
    registro(j, donde);
    ComentarioMarkup c;
    c.id = uuid(j, donde);
    c.tag = texto(j, "tag", donde);
    const json& trazados = lista(j, "trazados", donde);
    for (std::size_t i = 0; i < trazados.size(); ++i)
        c.trazados.push_back(trazado(trazados[i], documentPath(documentPath(donde, "trazados"), i)));
    const json& textos = lista(j, "textos", donde);
    for (std::size_t i = 0; i < textos.size(); ++i)
        c.textos.push_back(textoMarkup(textos[i], documentPath(documentPath(donde, "textos"), i)));
    // The image is optional: a missing key and a null both leave imagenJPEG empty. Only a string
    // is decoded, and it must be valid Base64.
    if (const auto it = j.find("imagenJPEG"); it != j.end() && !it->is_null()) {
        if (!it->is_string())
            tipoErroneo("imagenJPEG", donde, "un texto Base64");
        const auto bytes = platform::documentBase64(it->get_ref<const std::string&>());
        if (!bytes)
            fallar(documentPath(donde, "imagenJPEG"), QStringLiteral("no es Base64 válido."));
        c.imagenJPEG = *bytes;
    }
    // The date is required and must match the single form leerFechaISO reads; the message shows an
    // example of that form.
    const QString fecha = texto(j, "fecha", donde);
    const auto cuando = leerFechaISO(fecha);
    if (!cuando)
        fallar(documentPath(donde, "fecha"),
               QStringLiteral("«%1» no es una fecha como 2025-03-01T09:30:00Z.").arg(fecha));
    c.fecha = *cuando;
    c.autor = texto(j, "autor", donde);
    c.descripcion = texto(j, "descripcion", donde);
    return c;
}

// Only FalloDecodificacion is turned into a message; any other exception passes through to the
// caller.
template <typename T, typename F>
Decodificado<T> proteger(F&& f)
{
    try {
        return f();
    } catch (const FalloDecodificacion& e) {
        return e.mensaje;
    }
}

}  // namespace

std::optional<QDateTime> leerFechaISO(const QString& texto)
{
    // The document's one date form: a fraction of a second or an offset does not read.
    return platform::documentDate(texto);
}

json codificar(const PuntoMarkup& p)
{
    return json{{"x", p.x}, {"y", p.y}};
}

json codificar(const TrazadoMarkup& t)
{
    json puntos = json::array();
    for (const PuntoMarkup& p : t.puntos)
        puntos.push_back(codificar(p));
    return json{{"id", utf8(platform::documentUuidText(t.id))}, {"puntos", std::move(puntos)}, {"r", t.r}, {"g", t.g},
                {"b", t.b}, {"grosor", t.grosor}};
}

json codificar(const TextoMarkup& t)
{
    return json{{"id", utf8(platform::documentUuidText(t.id))}, {"texto", utf8(t.texto)}, {"x", t.x}, {"y", t.y}, {"r", t.r},
                {"g", t.g}, {"b", t.b}, {"tamano", t.tamano}};
}

json codificar(const ComentarioMarkup& c)
{
    json trazados = json::array();
    for (const TrazadoMarkup& t : c.trazados)
        trazados.push_back(codificar(t));
    json textos = json::array();
    for (const TextoMarkup& t : c.textos)
        textos.push_back(codificar(t));
    json j{{"id", utf8(platform::documentUuidText(c.id))}, {"tag", utf8(c.tag)}, {"trazados", std::move(trazados)},
           {"textos", std::move(textos)}, {"fecha", utf8(platform::documentDateText(c.fecha))}, {"autor", utf8(c.autor)},
           {"descripcion", utf8(c.descripcion)}};
    // The key is omitted when there is no image, and decoding treats that the same as null.
    if (c.imagenJPEG)
        j["imagenJPEG"] = c.imagenJPEG->toBase64().toStdString();
    return j;
}

// Comments keep their order; decodificarComentarios reads them back by index.
json codificarComentarios(const std::vector<ComentarioMarkup>& comentarios)
{
    json lista = json::array();
    for (const ComentarioMarkup& c : comentarios)
        lista.push_back(codificar(c));
    return lista;
}

Decodificado<PuntoMarkup> decodificarPunto(const json& j, const QString& donde)
{
    return proteger<PuntoMarkup>([&] { return punto(j, donde); });
}

Decodificado<TrazadoMarkup> decodificarTrazado(const json& j, const QString& donde)
{
    return proteger<TrazadoMarkup>([&] { return trazado(j, donde); });
}

Decodificado<TextoMarkup> decodificarTexto(const json& j, const QString& donde)
{
    return proteger<TextoMarkup>([&] { return textoMarkup(j, donde); });
}

Decodificado<ComentarioMarkup> decodificarComentario(const json& j, const QString& donde)
{
    return proteger<ComentarioMarkup>([&] { return comentario(j, donde); });
}

// A non-array at the top level fails at once. Any bad comment fails the whole list, so no partial
// list is ever returned.
Decodificado<std::vector<ComentarioMarkup>> decodificarComentarios(const json& j, const QString& donde)
{
    return proteger<std::vector<ComentarioMarkup>>([&] {
        if (!j.is_array())
            fallar(donde, QStringLiteral("se esperaba una lista."));
        std::vector<ComentarioMarkup> lista;
        lista.reserve(j.size());
        // Each comment's location is the list's location plus its index, so nested messages begin
        // there.
        for (std::size_t i = 0; i < j.size(); ++i)
            lista.push_back(comentario(j[i], documentPath(donde, i)));
        return lista;
    });
}

}  // namespace quelva
