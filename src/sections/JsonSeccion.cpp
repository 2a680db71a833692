/*
 * Converts dimension lines, saved section bookmarks and saved label states to nlohmann JSON
 * objects and reads them back. Each decoder runs its reads inside protegido. There the leer*
 * helpers throw the file-local Rechazo on the first bad value, and protegido returns its message
 * as the QString side of the result variant, so callers get a value and never an exception. Every
 * helper is handed the path of the value it checks, built with documentPath from the caller's
 * donde, so a refusal names the exact key or index. Decoders call exigirClaves before reading
 * anything, so a missing key is reported ahead of any type error.
 */
#include "sections/JsonSeccion.h"

#include "platform/DocumentNumber.h"
#include "platform/DocumentPath.h"
#include "platform/DocumentText.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace quelva {

using platform::documentPath;

namespace {

using nlohmann::json;

// The float's own shortest text read back as a double, so 0.6f is written 0.6. A value that
// is not finite stays so: the document writer refuses it rather than saving a made-up 0.
json numeroFloat(float f)
{
    if (!std::isfinite(f))
        return double(f);
    char texto[32];
    // to_chars with no precision gives the shortest text that reads back as the same float, and 32
    // characters hold any float in that form. Widening f straight to double would keep the float's
    // binary error in the written digits.
    const auto fin = std::to_chars(texto, texto + sizeof texto, f).ptr;
    double d = 0;
    std::from_chars(texto, fin, d);
    return d;
}

json textoUuid(const QUuid& id)
{
    return platform::documentUuidText(id).toStdString();
}

json punto(const Punto2D& p)
{
    // Written as a two-element array [u, v], the only form leerPunto accepts back.
    return json::array({numeroFloat(p.u), numeroFloat(p.v)});
}

// Thrown inside this file only, turned into the error value at each decoder's edge.
struct Rechazo {
    QString motivo;
};


// Adds the location through refusalAt and unwinds to the nearest protegido. It never returns, so
// callers need no value after it.
[[noreturn]] void rechazar(const QString& donde, const QString& motivo)
{
    throw Rechazo{platform::refusalAt(donde, motivo)};
}

[[noreturn]] void tipo(const QString& donde, const char* esperado)
{
    rechazar(donde, QStringLiteral("se esperaba %1.").arg(QString::fromUtf8(esperado)));
}

// Unwraps a platform reader's result: its QString reason becomes a refusal at donde, otherwise the
// value is returned.
template <class T>
T leido(std::variant<T, QString> r, const QString& donde)
{
    if (const QString* motivo = std::get_if<QString>(&r))
        rechazar(donde, *motivo);
    return std::get<T>(r);
}

// An object holding every key: a missing (or null) one is told before any value is checked.
void exigirClaves(const json& j, const QString& donde, std::initializer_list<const char*> claves)
{
    if (!j.is_object())
        rechazar(donde, QStringLiteral("se esperaba un objeto."));
    // Keys are checked in the order listed, so only the first absent or null one is reported.
    for (const char* c : claves)
        if (const auto it = j.find(c); it == j.end() || it->is_null())
            rechazar(donde, QStringLiteral("falta la clave «%1».").arg(QString::fromUtf8(c)));
}

float leerFloat(const json& j, const QString& donde)
{
    // The bounds are the float's finite range, so the value handed to the float cast below is
    // always representable.
    constexpr double maximo = std::numeric_limits<float>::max();
    return float(leido(platform::documentReal(j, -maximo, maximo), donde));
}

Punto2D leerPunto(const json& j, const QString& donde)
{
    // Anything other than exactly two elements is refused. Each element is read with its index
    // appended to the path.
    if (!j.is_array() || j.size() != 2)
        tipo(donde, "una lista de dos números");
    return Punto2D{leerFloat(j[0], documentPath(donde, std::size_t{0})),
                   leerFloat(j[1], documentPath(donde, std::size_t{1}))};
}

QUuid leerUuid(const json& j, const QString& donde)
{
    if (!j.is_string())
        tipo(donde, "un texto");
    const QString t = QString::fromStdString(j.get<std::string>());
    const std::optional<QUuid> id = platform::documentUuid(t);
    // Text that documentUuid cannot read is refused with the text quoted in the message.
    if (!id)
        rechazar(donde, QStringLiteral("«%1» no es un identificador UUID.").arg(t));
    return *id;
}

QString leerTexto(const json& j, const QString& donde)
{
    if (!j.is_string())
        tipo(donde, "un texto");
    return QString::fromStdString(j.get<std::string>());
}

template <class T, class F>
ResultadoDecodificacion<T> protegido(F&& leer)
{
    try {
        return leer();
    } catch (const Rechazo& r) {
        return r.motivo;
    }
}

}  // namespace

json cotaAJson(const Cota2D& cota)
{
    // Same four keys that cotaDesdeJson requires, so an encoded dimension always decodes.
    return {{"id", textoUuid(cota.id)},
            {"p1", punto(cota.p1)},
            {"p2", punto(cota.p2)},
            {"offsetLateral", numeroFloat(cota.offsetLateral)}};
}

ResultadoDecodificacion<Cota2D> cotaDesdeJson(const json& j, const QString& donde)
{
    return protegido<Cota2D>([&] {
        exigirClaves(j, donde, {"id", "p1", "p2", "offsetLateral"});
        Cota2D c;
        c.id = leerUuid(j["id"], documentPath(donde, "id"));
        c.p1 = leerPunto(j["p1"], documentPath(donde, "p1"));
        c.p2 = leerPunto(j["p2"], documentPath(donde, "p2"));
        c.offsetLateral = leerFloat(j["offsetLateral"], documentPath(donde, "offsetLateral"));
        return c;
    });
}

json seccionGuardadaAJson(const SeccionGuardada& s)
{
    // posicion is already a double and is written as is, without the shortest-float step.
    return {{"id", textoUuid(s.id)}, {"nombre", s.nombre.toStdString()}, {"eje", s.eje}, {"posicion", s.posicion}};
}

ResultadoDecodificacion<SeccionGuardada> seccionGuardadaDesdeJson(const json& j, const QString& donde)
{
    return protegido<SeccionGuardada>([&] {
        exigirClaves(j, donde, {"id", "nombre", "eje", "posicion"});
        SeccionGuardada s;
        s.id = leerUuid(j["id"], documentPath(donde, "id"));
        s.nombre = leerTexto(j["nombre"], documentPath(donde, "nombre"));
        // Any int is accepted for eje. Only JSON numbers that are not integers, or that fall
        // outside int, are refused.
        s.eje = int(leido(platform::documentInteger(j["eje"], std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()),
                          documentPath(donde, "eje")));
        // No bounds are given for posicion, unlike the float readers.
        s.posicion = leido(platform::documentReal(j["posicion"]), documentPath(donde, "posicion"));
        return s;
    });
}

json etiquetaGuardadaAJson(const Etiqueta2DGuardada& e)
{
    return {{"nombre", e.nombre.toStdString()},
            {"key", e.key.toStdString()},
            {"visible", e.visible},
            {"offsetTexto", punto(e.offsetTexto)}};
}

ResultadoDecodificacion<Etiqueta2DGuardada> etiquetaGuardadaDesdeJson(const json& j, const QString& donde)
{
    return protegido<Etiqueta2DGuardada>([&] {
        exigirClaves(j, donde, {"nombre", "key", "visible", "offsetTexto"});
        Etiqueta2DGuardada e;
        e.nombre = leerTexto(j["nombre"], documentPath(donde, "nombre"));
        e.key = leerTexto(j["key"], documentPath(donde, "key"));
        // Only a JSON boolean is accepted, so 0 or 1 are refused.
        if (!j["visible"].is_boolean())
            tipo(documentPath(donde, "visible"), "true o false");
        e.visible = j["visible"].get<bool>();
        e.offsetTexto = leerPunto(j["offsetTexto"], documentPath(donde, "offsetTexto"));
        return e;
    });
}

Etiqueta2DGuardada guardarEtiqueta(const Etiqueta2D& e)
{
    // Keeps only nombre, key, visible and offsetTexto, in Etiqueta2DGuardada's field order.
    return {e.nombre, e.key, e.visible, e.offsetTexto};
}

Etiqueta2D etiquetaDesdeGuardada(const Etiqueta2DGuardada& g)
{
    // Fields that are not saved keep their defaults: a freshly created id, empty texts and
    // elemento -1.
    Etiqueta2D e;
    e.nombre = g.nombre;
    e.key = g.key;
    e.visible = g.visible;
    e.offsetTexto = g.offsetTexto;
    return e;
}

}  // namespace quelva
