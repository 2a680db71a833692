// The project document: a hand-written file read and written back byte for byte, the documents
// that must be refused as a whole, and what a reader must accept.

#include "project/ArchivoProyecto.h"
#include "project/CodificacionProyecto.h"
#include "project/HuellaProyecto.h"

#include "support/Fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <limits>

namespace quelva {
namespace {

using nlohmann::json;

QByteArray fixture() { return QByteArray::fromStdString(testsupport::readFixture("project/proyecto.json")); }

ProyectoQUELVA decodificar(const QByteArray& bytes)
{
    auto r = decodificarProyectoQUELVA(bytes);
    if (auto* e = std::get_if<QString>(&r))
        ADD_FAILURE() << e->toStdString();
    return std::holds_alternative<ProyectoQUELVA>(r) ? std::get<ProyectoQUELVA>(r) : ProyectoQUELVA{};
}

QByteArray codificar(const ProyectoQUELVA& p)
{
    auto r = codificarProyectoQUELVA(p);
    if (auto* e = std::get_if<QString>(&r))
        ADD_FAILURE() << e->toStdString();
    return std::holds_alternative<QByteArray>(r) ? std::get<QByteArray>(r) : QByteArray{};
}

QByteArray texto(const json& j) { return QByteArray::fromStdString(j.dump()); }

// The same refusal from the whole bytes and from a device read as it streams.
void esperarRechazo(const QByteArray& bytes, const QString& motivo, const std::string& nombre)
{
    auto r = decodificarProyectoQUELVA(bytes);
    ASSERT_TRUE(std::holds_alternative<QString>(r)) << nombre;
    EXPECT_EQ(std::get<QString>(r), motivo) << nombre;
    QBuffer dispositivo;
    dispositivo.setData(bytes);
    dispositivo.open(QIODevice::ReadOnly);
    auto leido = leerProyectoQUELVA(dispositivo);
    ASSERT_TRUE(std::holds_alternative<QString>(leido)) << nombre;
    EXPECT_EQ(std::get<QString>(leido), motivo) << nombre;
}

TEST(CodificacionProyecto, HandWrittenDocumentReadsAndWritesBackByteForByte)
{
    const ProyectoQUELVA p = decodificar(fixture());
    EXPECT_EQ(codificar(p), fixture());

    // What the records carry, beyond surviving the trip.
    EXPECT_EQ(p.version, 2);
    EXPECT_EQ(p.ordenEspecialidades, QStringList({"ARQ", "EST"}));
    ASSERT_EQ(p.especialidades.size(), 1u);
    const auto& modelos = p.especialidades[0].modelos;
    ASSERT_EQ(modelos.size(), 2u);
    ASSERT_TRUE(modelos[0].transformacion);
    EXPECT_EQ(modelos[0].transformacion->unidades, TransformacionModelo::Unidades::milimetros);
    EXPECT_EQ(modelos[0].transformacion->giroZ, 30.0);
    EXPECT_FALSE(modelos[0].rutaRelativa);
    EXPECT_EQ(modelos[1].rutaRelativa, "modelos/cubierta.ifc");
    EXPECT_FALSE(modelos[1].transformacion);
    const InterferenciaGuardada& i = p.historialAnalisis.at(0).interferencias.at(0);
    EXPECT_EQ(i.estado, "En revisión");
    EXPECT_EQ(i.vpPosY, -2.5);
    EXPECT_EQ(p.historialAnalisis[0].fecha, QDateTime(QDate(2025, 2, 14), QTime(18, 5, 9), Qt::UTC));
    EXPECT_EQ(p.cotasPorSeccion->at("Planta Z = 1.00 m").at(0).p2.u, 1.1f);
    EXPECT_TRUE(p.etiquetasPorSeccion->at("Vacía").empty());
    EXPECT_EQ(p.comentarios->at(0).imagenJPEG, QByteArray::fromHex("ffd8ffe0"));
    EXPECT_EQ(p.timeLiner->paquetes.at(0).parentCodigo, "CWP-01");
    EXPECT_FALSE(p.timeLiner->paquetes[0].fechaInicioReal);
}

TEST(CodificacionProyecto, WrittenDocumentIsSortedPrettyAndOmitsWhatIsAbsent)
{
    ProyectoQUELVA p;
    p.timeLiner = TimeLinerConfig{};
    p.secciones.emplace();
    p.cotasPorSeccion.emplace();
    p.etiquetasPorSeccion.emplace();
    ComentarioMarkup sinImagen;
    sinImagen.fecha = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 999), Qt::UTC);
    p.comentarios = std::vector{sinImagen};
    EspecialidadGuardada e;
    e.key = "ARQ";
    ModeloGuardado m;
    m.transformacion = TransformacionModelo{};  // the identity is not written
    e.modelos = {m};
    p.especialidades = {e};

    const QByteArray bytes = codificar(p);
    EXPECT_TRUE(bytes.startsWith("{\n  \"comentarios\": ["));
    EXPECT_TRUE(bytes.endsWith("  \"version\": 2\n}\n"));
    for (const char* ausente : {"imagenJPEG", "rutaRelativa", "transformacion", "null", ".999"})
        EXPECT_FALSE(bytes.contains(ausente)) << ausente;
    EXPECT_TRUE(bytes.contains("\"fecha\": \"2025-03-01T09:30:00Z\""));
}

TEST(CodificacionProyecto, NumbersThatAreNotFiniteAreRefusedInEveryRecord)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ProyectoQUELVA base = decodificar(fixture());
    const std::pair<const char*, std::function<void(ProyectoQUELVA&)>> casos[] = {
        {"transparencia", [&](ProyectoQUELVA& p) { p.especialidades[0].modelos[0].transparencia = nan; }},
        {"giroZ", [&](ProyectoQUELVA& p) { p.especialidades[0].modelos[0].transformacion->giroZ = inf; }},
        {"radio", [&](ProyectoQUELVA& p) { p.historialAnalisis[0].interferencias[0].radio = nan; }},
        {"hh", [&](ProyectoQUELVA& p) { p.timeLiner->paquetes[0].hh = inf; }},
        {"posicion", [&](ProyectoQUELVA& p) { p.secciones->at(0).posicion = nan; }},
        {"offsetLateral",
         [&](ProyectoQUELVA& p) { p.cotasPorSeccion->begin()->second[0].offsetLateral = float(inf); }},
        {"offsetTexto", [&](ProyectoQUELVA& p) { p.etiquetasPorSeccion->begin()->second[0].offsetTexto.u = float(nan); }},
        {"grosor", [&](ProyectoQUELVA& p) { p.comentarios->at(0).trazados[0].grosor = nan; }},
        {"x", [&](ProyectoQUELVA& p) { p.comentarios->at(0).trazados[0].puntos[0].x = -inf; }},
    };
    for (const auto& [campo, cambiar] : casos) {
        ProyectoQUELVA p = base;
        cambiar(p);
        auto r = codificarProyectoQUELVA(p);
        ASSERT_TRUE(std::holds_alternative<QString>(r)) << campo;
        EXPECT_TRUE(std::get<QString>(r).contains(campo)) << std::get<QString>(r).toStdString();
    }
}

// Each case breaks the fixture in one place; the whole document must be refused.
TEST(CodificacionProyecto, RefusedDocuments)
{
    const json base = json::parse(fixture().toStdString());
    using Cambio = std::function<void(json&)>;
    auto quitar = [](std::function<json&(json&)> donde, const char* clave) {
        return Cambio([=](json& j) { donde(j).erase(clave); });
    };
    auto poner = [](std::function<json&(json&)> donde, const char* clave, json valor) {
        return Cambio([=](json& j) { donde(j)[clave] = valor; });
    };
    auto raiz = [](json& j) -> json& { return j; };
    auto esp = [](json& j) -> json& { return j["especialidades"][0]; };
    auto modelo = [](json& j) -> json& { return j["especialidades"][0]["modelos"][0]; };
    auto analisis = [](json& j) -> json& { return j["historialAnalisis"][0]; };
    auto clash = [](json& j) -> json& { return j["historialAnalisis"][0]["interferencias"][0]; };
    auto paquete = [](json& j) -> json& { return j["timeLiner"]["paquetes"][0]; };
    auto seccion = [](json& j) -> json& { return j["secciones"][0]; };
    auto cota = [](json& j) -> json& { return j["cotasPorSeccion"]["Planta Z = 1.00 m"][0]; };
    auto etiqueta = [](json& j) -> json& { return j["etiquetasPorSeccion"]["Planta Z = 1.00 m"][0]; };
    auto comentario = [](json& j) -> json& { return j["comentarios"][0]; };
    auto trazado = [](json& j) -> json& { return j["comentarios"][0]["trazados"][0]; };
    auto textoMk = [](json& j) -> json& { return j["comentarios"][0]["textos"][0]; };

    std::vector<std::pair<std::string, Cambio>> casos;
    // Every required key of every record.
    const std::pair<std::function<json&(json&)>, std::vector<const char*>> requeridas[] = {
        {raiz, {"version", "ordenEspecialidades", "especialidades", "historialAnalisis"}},
        {esp, {"key", "nombre", "icono", "colorR", "colorG", "colorB", "isVisible", "modelos"}},
        {modelo, {"nombre", "rutaAbsoluta", "isVisible", "transparencia"}},
        {analisis, {"id", "nombre", "fecha", "tolerancia", "interferencias"}},
        {clash, {"id", "nombreA", "especialidadA", "nombreB", "especialidadB", "estado", "vpPosX", "vpPosY", "vpPosZ",
                 "vpTgtX", "vpTgtY", "vpTgtZ", "radio"}},
        {[](json& j) -> json& { return j["timeLiner"]; }, {"paquetes", "fechaInicio", "fechaFin", "moneda"}},
        {paquete, {"id", "codigo", "nombre", "nivel", "fechaInicio", "fechaFin", "progreso", "presupuesto", "costoReal",
                   "hh", "hhReal", "elementosNombre", "colorIdx"}},
        {seccion, {"id", "nombre", "eje", "posicion"}},
        {cota, {"id", "p1", "p2", "offsetLateral"}},
        {etiqueta, {"nombre", "key", "visible", "offsetTexto"}},
        {comentario, {"id", "tag", "trazados", "textos", "fecha", "autor", "descripcion"}},
        {trazado, {"id", "puntos", "r", "g", "b", "grosor"}},
        {textoMk, {"id", "texto", "x", "y", "r", "g", "b", "tamano"}},
        {[](json& j) -> json& { return j["comentarios"][0]["trazados"][0]["puntos"][0]; }, {"x", "y"}},
        {[](json& j) -> json& { return j["especialidades"][0]["modelos"][0]["transformacion"]; },
         {"unidades", "offsetX", "offsetY", "offsetZ", "giroZ"}},
    };
    for (const auto& [donde, claves] : requeridas)
        for (const char* c : claves)
            casos.push_back({std::string("sin ") + c, quitar(donde, c)});
    // A required key written as null is missing.
    casos.push_back({"version null", poner(raiz, "version", nullptr)});
    // Types.
    casos.push_back({"version 2.7", poner(raiz, "version", 2.7)});
    casos.push_back({"version 2.0", poner(raiz, "version", 2.0)});
    casos.push_back({"version texto", poner(raiz, "version", "2")});
    casos.push_back({"eje 2.7", poner(seccion, "eje", 2.7)});
    casos.push_back({"colorIdx 2.7", poner(paquete, "colorIdx", 2.7)});
    casos.push_back({"radio true", poner(clash, "radio", true)});
    casos.push_back({"transparencia true", poner(modelo, "transparencia", true)});
    casos.push_back({"isVisible 1", poner(modelo, "isVisible", 1)});
    casos.push_back({"nombre número", poner(esp, "nombre", 5)});
    casos.push_back({"modelos objeto", poner(esp, "modelos", json::object())});
    casos.push_back({"orden con número", poner(raiz, "ordenEspecialidades", json::array({"ARQ", 1}))});
    casos.push_back({"p1 de tres", poner(cota, "p1", json::array({1, 2, 3}))});
    casos.push_back({"cotas lista", poner(raiz, "cotasPorSeccion", json::array())});
    casos.push_back({"unidades desconocidas",
                     Cambio([](json& j) { j["especialidades"][0]["modelos"][0]["transformacion"]["unidades"] = "Varas"; })});
    casos.push_back({"raíz lista", Cambio([](json& j) { j = json::array(); })});
    // Dates, identifiers, Base64.
    for (const char* f : {"2025-02-14T18:05:09.123Z", "2025-02-14T18:05:09+00:00", "2025-02-14", "2025-02-30T00:00:00Z"})
        casos.push_back({std::string("fecha ") + f, poner(analisis, "fecha", f)});
    casos.push_back({"fecha de comentario con fracción", poner(comentario, "fecha", "2025-03-01T09:30:00.5Z")});
    casos.push_back({"fecha de paquete con fracción", poner(paquete, "fechaFinReal", "2025-04-20T12:00:00.000Z")});
    for (const char* id : {"no-uuid", "{C0FFEE00-0000-4000-8000-000000000001}", "C0FFEE00000040008000000000000001"})
        casos.push_back({std::string("uuid ") + id, poner(analisis, "id", id)});
    casos.push_back({"uuid de cota", poner(cota, "id", "{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}")});
    casos.push_back({"uuid de trazado", poner(trazado, "id", "x")});
    casos.push_back({"base64", poner(comentario, "imagenJPEG", "no es base64!")});

    for (const auto& [nombre, cambiar] : casos) {
        json j = base;
        cambiar(j);
        auto r = decodificarProyectoQUELVA(texto(j));
        EXPECT_TRUE(std::holds_alternative<QString>(r)) << nombre;
    }

    // Bytes the JSON reader itself refuses.
    const std::pair<const char*, QByteArray> bytesMalos[] = {
        {"vacío", QByteArray()},
        {"no JSON", "proyecto"},
        {"cortado", fixture().left(200)},
        {"UTF-8 inválido", fixture().replace("Ana Pérez", "Ana P\xff\xferez")},
        {"anidamiento profundo", QByteArray(100000, '[') + QByteArray(100000, ']')},
    };
    for (const auto& [nombre, bytes] : bytesMalos) {
        auto r = decodificarProyectoQUELVA(bytes);
        EXPECT_TRUE(std::holds_alternative<QString>(r)) << nombre;
    }
}

// Damage the JSON library would read past or describe in English: refused, in Spanish, at the
// byte where it stands, whether the document comes whole or from a device.
TEST(CodificacionProyecto, DamagedBytesAreRefusedInSpanishAtTheirByte)
{
    const QByteArray valido = fixture();
    QByteArray conNulo = valido;
    conNulo.append('\0').append(R"({"trailing": garbage})");
    QByteArray nuloDentro = valido;
    nuloDentro[100] = '\0';

    const std::tuple<const char*, QByteArray, QString> casos[] = {
        {"nulo y basura tras el documento", conNulo,
         QStringLiteral("El archivo no es un documento JSON válido (byte %1): hay un byte nulo.").arg(valido.size() + 1)},
        {"nulo dentro del documento", nuloDentro,
         QStringLiteral("El archivo no es un documento JSON válido (byte 101).")},
    };
    for (const auto& [nombre, bytes, motivo] : casos) {
        esperarRechazo(bytes, motivo, nombre);
    }
}

// A refused document says where the fault is as the user finds it, by list, position and key,
// and how the value is wrong: missing, of the wrong kind, out of range, malformed. The same from
// bytes in memory and from a device. Lists hold two records, so a position shows.
TEST(CodificacionProyecto, RefusalsNameTheListThePositionAndTheKey)
{
    json base = json::parse(fixture().toStdString());
    base["comentarios"].push_back(base["comentarios"][0]);
    base["historialAnalisis"][0]["interferencias"].push_back(base["historialAnalisis"][0]["interferencias"][0]);
    base["timeLiner"]["paquetes"].push_back(base["timeLiner"]["paquetes"][0]);
    base["secciones"].push_back(base["secciones"][0]);
    const std::string planta = "Planta Z = 1.00 m";
    const QString cotas = QStringLiteral("cotasPorSeccion[«Planta Z = 1.00 m»][0]");
    const QString etiquetas = QStringLiteral("etiquetasPorSeccion[«Planta Z = 1.00 m»][0]");
    const QString rangoFloat = QStringLiteral("(de %1 a %2)").arg(QString::number(-double(std::numeric_limits<float>::max())),
                                                                   QString::number(double(std::numeric_limits<float>::max())));

    using Cambio = std::function<void(json&)>;
    const std::tuple<const char*, Cambio, QString> casos[] = {
        // Comments, their strokes, points and texts.
        {"fecha de comentario", [](json& j) { j["comentarios"][1]["fecha"] = 5; },
         "comentarios[1].fecha: se esperaba un texto."},
        {"fecha con fracción", [](json& j) { j["comentarios"][1]["fecha"] = "2025-03-01T09:30:00.5Z"; },
         "comentarios[1].fecha: «2025-03-01T09:30:00.5Z» no es una fecha como 2025-03-01T09:30:00Z."},
        {"comentario sin autor", [](json& j) { j["comentarios"][1].erase("autor"); },
         "comentarios[1]: falta la clave «autor»."},
        {"comentario número", [](json& j) { j["comentarios"][1] = 5; }, "comentarios[1]: se esperaba un objeto."},
        {"imagen", [](json& j) { j["comentarios"][1]["imagenJPEG"] = "no es base64!"; },
         "comentarios[1].imagenJPEG: no es Base64 válido."},
        {"grosor", [](json& j) { j["comentarios"][1]["trazados"][0]["grosor"] = "3"; },
         "comentarios[1].trazados[0].grosor: se esperaba un número."},
        {"punto sin y", [](json& j) { j["comentarios"][1]["trazados"][0]["puntos"][0].erase("y"); },
         "comentarios[1].trazados[0].puntos[0]: falta la clave «y»."},
        {"id de texto", [](json& j) { j["comentarios"][1]["textos"][0]["id"] = "x"; },
         "comentarios[1].textos[0].id: «x» no es un identificador UUID."},
        {"comentarios objeto", [](json& j) { j["comentarios"] = json::object(); },
         "comentarios: se esperaba una lista."},
        {"el primero de dos malos",
         [](json& j) {
             j["comentarios"][1].erase("tag");
             j["comentarios"][0]["tag"] = false;
         },
         "comentarios[0].tag: se esperaba un texto."},
        // Sections, dimensions and labels.
        {"eje fuera de rango", [](json& j) { j["secciones"][1]["eje"] = 5000000000LL; },
         "secciones[1].eje: el valor 5000000000 está fuera de rango (de -2147483648 a 2147483647)."},
        {"eje negativo fuera de rango", [](json& j) { j["secciones"][1]["eje"] = -5000000000LL; },
         "secciones[1].eje: el valor -5000000000 está fuera de rango (de -2147483648 a 2147483647)."},
        {"eje con fracción", [](json& j) { j["secciones"][1]["eje"] = 2.5; },
         "secciones[1].eje: se esperaba un número entero."},
        {"sección sin eje", [](json& j) { j["secciones"][1].erase("eje"); }, "secciones[1]: falta la clave «eje»."},
        {"id de sección", [](json& j) { j["secciones"][1]["id"] = "no-uuid"; },
         "secciones[1].id: «no-uuid» no es un identificador UUID."},
        {"p1 fuera de rango", [&](json& j) { j["cotasPorSeccion"][planta][0]["p1"][1] = 1e39; },
         cotas + ".p1[1]: el valor 1e+39 está fuera de rango " + rangoFloat + "."},
        {"offsetLateral fuera de rango", [&](json& j) { j["cotasPorSeccion"][planta][0]["offsetLateral"] = -1e39; },
         cotas + ".offsetLateral: el valor -1e+39 está fuera de rango " + rangoFloat + "."},
        {"offsetLateral texto", [&](json& j) { j["cotasPorSeccion"][planta][0]["offsetLateral"] = "0.6"; },
         cotas + ".offsetLateral: se esperaba un número."},
        {"p2 de tres", [&](json& j) { j["cotasPorSeccion"][planta][0]["p2"] = {1, 2, 3}; },
         cotas + ".p2: se esperaba una lista de dos números."},
        {"cota sin p1", [&](json& j) { j["cotasPorSeccion"][planta][0].erase("p1"); }, cotas + ": falta la clave «p1»."},
        {"visible", [&](json& j) { j["etiquetasPorSeccion"][planta][0]["visible"] = 1; },
         etiquetas + ".visible: se esperaba true o false."},
        // The timeline and its packages.
        {"colorIdx con fracción", [](json& j) { j["timeLiner"]["paquetes"][1]["colorIdx"] = 2.5; },
         "timeLiner.paquetes[1].colorIdx: se esperaba un número entero."},
        {"colorIdx fuera de rango", [](json& j) { j["timeLiner"]["paquetes"][1]["colorIdx"] = 3000000000LL; },
         "timeLiner.paquetes[1].colorIdx: el valor 3000000000 está fuera de rango (de -2147483648 a 2147483647)."},
        {"paquete sin hh", [](json& j) { j["timeLiner"]["paquetes"][1].erase("hh"); },
         "timeLiner.paquetes[1]: falta la clave «hh»."},
        {"nombre de elemento", [](json& j) { j["timeLiner"]["paquetes"][1]["elementosNombre"][1] = 7; },
         "timeLiner.paquetes[1].elementosNombre[1]: se esperaba un texto."},
        {"nivel", [](json& j) { j["timeLiner"]["paquetes"][1]["nivel"] = "iwp"; },
         "timeLiner.paquetes[1].nivel: «iwp» no es un nivel CWA, CWP, IWP o PWP."},
        {"timeLiner sin moneda", [](json& j) { j["timeLiner"].erase("moneda"); }, "timeLiner: falta la clave «moneda»."},
        {"fecha del timeLiner", [](json& j) { j["timeLiner"]["fechaFin"] = "mañana"; },
         "timeLiner.fechaFin: «mañana» no es una fecha como 2025-03-01T09:30:00Z."},
        {"timeLiner lista", [](json& j) { j["timeLiner"] = json::array(); }, "timeLiner: se esperaba un objeto."},
        // Analyses, disciplines and the top level.
        {"radio", [](json& j) { j["historialAnalisis"][0]["interferencias"][1]["radio"] = true; },
         "historialAnalisis[0].interferencias[1].radio: se esperaba un número."},
        {"análisis sin tolerancia", [](json& j) { j["historialAnalisis"][0].erase("tolerancia"); },
         "historialAnalisis[0]: falta la clave «tolerancia»."},
        {"un análisis antes que un comentario",
         [](json& j) {
             j["comentarios"][0]["fecha"] = 5;
             j["historialAnalisis"][0]["interferencias"][1]["radio"] = true;
         },
         "historialAnalisis[0].interferencias[1].radio: se esperaba un número."},
        {"isVisible de modelo", [](json& j) { j["especialidades"][0]["modelos"][1]["isVisible"] = 1; },
         "especialidades[0].modelos[1].isVisible: se esperaba true o false."},
        {"version texto", [](json& j) { j["version"] = "2"; }, "version: se esperaba un número entero."},
        {"sin version", [](json& j) { j.erase("version"); }, "proyecto: falta la clave «version»."},
        {"orden con número", [](json& j) { j["ordenEspecialidades"][1] = 1; },
         "ordenEspecialidades[1]: se esperaba un texto."},
        {"raíz lista", [](json& j) { j = json::array(); }, "proyecto: se esperaba un objeto."},
    };
    for (const auto& [nombre, cambiar, motivo] : casos) {
        json j = base;
        cambiar(j);
        const QByteArray bytes = QByteArray::fromStdString(j.dump(2));
        esperarRechazo(bytes, motivo, nombre);
    }
}

// The document with the value at `ruta` written as the bytes `crudo`, which a tree cannot hold
// (1e400, a whole number past 64 bits): written as a marker first, then put in place of it.
QByteArray conValorCrudo(json j, const std::function<json&(json&)>& ruta, const std::string& crudo)
{
    ruta(j) = "@crudo@";
    QByteArray bytes = QByteArray::fromStdString(j.dump(2));
    EXPECT_EQ(bytes.count("\"@crudo@\""), 1);
    return bytes.replace("\"@crudo@\"", QByteArray::fromStdString(crudo));
}

// A number beyond what its field holds, whether no number type holds it (1e400, 2^64) or the
// field does not (a colour component past 1, a whole number past int), is told as out of range
// at its list, position and key, in the digits written, whole fields included; a fraction that
// some type holds, in a whole field, stays a wrong kind. Lists hold two records, so a position shows.
TEST(CodificacionProyecto, NumbersBeyondTheirFieldAreToldOutOfRangeAtTheirPlace)
{
    json base = json::parse(fixture().toStdString());
    base["especialidades"].push_back(base["especialidades"][0]);
    base["especialidades"][1]["key"] = "EST";
    base["ordenEspecialidades"].push_back("EST");
    base["comentarios"].push_back(base["comentarios"][0]);
    base["historialAnalisis"][0]["interferencias"].push_back(base["historialAnalisis"][0]["interferencias"][0]);
    base["timeLiner"]["paquetes"].push_back(base["timeLiner"]["paquetes"][0]);
    base["secciones"].push_back(base["secciones"][0]);
    const QString reales = QStringLiteral("(de %1 a %2)").arg(QString::number(-std::numeric_limits<double>::max()),
                                                               QString::number(std::numeric_limits<double>::max()));
    const QString floats = QStringLiteral("(de %1 a %2)").arg(QString::number(-double(std::numeric_limits<float>::max())),
                                                               QString::number(double(std::numeric_limits<float>::max())));
    const QString enteros64 = QStringLiteral("(de -9223372036854775808 a 9223372036854775807).");
    const QString enteros = QStringLiteral("(de -2147483648 a 2147483647).");
    using Ruta = std::function<json&(json&)>;
    const std::tuple<const char*, Ruta, std::string, QString> casos[] = {
        // Disciplines: colour components are 0 to 1.
        {"colorR desbordado", [](json& j) -> json& { return j["especialidades"][1]["colorR"]; }, "1e400",
         "especialidades[1].colorR: el valor 1e400 está fuera de rango (de 0 a 1)."},
        {"colorG mayor que 1", [](json& j) -> json& { return j["especialidades"][1]["colorG"]; }, "7.5",
         "especialidades[1].colorG: el valor 7.5 está fuera de rango (de 0 a 1)."},
        {"colorB negativo", [](json& j) -> json& { return j["especialidades"][0]["colorB"]; }, "-0.25",
         "especialidades[0].colorB: el valor -0.25 está fuera de rango (de 0 a 1)."},
        {"colorR entero de 20 cifras", [](json& j) -> json& { return j["especialidades"][1]["colorR"]; },
         "18446744073709551616", "especialidades[1].colorR: el valor 18446744073709551616 está fuera de rango (de 0 a 1)."},
        {"transparencia desbordada",
         [](json& j) -> json& { return j["especialidades"][1]["modelos"][1]["transparencia"]; }, "-1E+400",
         "especialidades[1].modelos[1].transparencia: el valor -1E+400 está fuera de rango " + reales + "."},
        {"giroZ desbordado",
         [](json& j) -> json& { return j["especialidades"][0]["modelos"][0]["transformacion"]["giroZ"]; }, "2e308",
         "especialidades[0].modelos[0].transformacion.giroZ: el valor 2e308 está fuera de rango " + reales + "."},
        // The top level: a version is any 64-bit whole number.
        {"version de 2^64", [](json& j) -> json& { return j["version"]; }, "18446744073709551616",
         "version: el valor 18446744073709551616 está fuera de rango " + enteros64},
        {"version de 2^63", [](json& j) -> json& { return j["version"]; }, "9223372036854775808",
         "version: el valor 9223372036854775808 está fuera de rango " + enteros64},
        {"version negativa de 30 cifras", [](json& j) -> json& { return j["version"]; },
         "-123456789012345678901234567890",
         "version: el valor -123456789012345678901234567890 está fuera de rango " + enteros64},
        {"version desbordada con exponente", [](json& j) -> json& { return j["version"]; }, "1e400",
         "version: el valor 1e400 está fuera de rango " + enteros64},
        {"version negativa desbordada con exponente", [](json& j) -> json& { return j["version"]; }, "-1.5E+400",
         "version: el valor -1.5E+400 está fuera de rango " + enteros64},
        // Records of the lists decoded on the way, and of the rest of the tree.
        {"radio desbordado",
         [](json& j) -> json& { return j["historialAnalisis"][0]["interferencias"][1]["radio"]; }, "1e400",
         "historialAnalisis[0].interferencias[1].radio: el valor 1e400 está fuera de rango " + reales + "."},
        {"hh desbordado", [](json& j) -> json& { return j["timeLiner"]["paquetes"][1]["hh"]; }, "1e400",
         "timeLiner.paquetes[1].hh: el valor 1e400 está fuera de rango " + reales + "."},
        {"colorIdx de 2^64", [](json& j) -> json& { return j["timeLiner"]["paquetes"][1]["colorIdx"]; },
         "18446744073709551616", "timeLiner.paquetes[1].colorIdx: el valor 18446744073709551616 está fuera de rango " + enteros},
        {"eje de 2^64", [](json& j) -> json& { return j["secciones"][1]["eje"]; }, "18446744073709551616",
         "secciones[1].eje: el valor 18446744073709551616 está fuera de rango " + enteros},
        {"eje desbordado con exponente", [](json& j) -> json& { return j["secciones"][1]["eje"]; }, "1e400",
         "secciones[1].eje: el valor 1e400 está fuera de rango " + enteros},
        {"posicion desbordada", [](json& j) -> json& { return j["secciones"][1]["posicion"]; }, "1e400",
         "secciones[1].posicion: el valor 1e400 está fuera de rango " + reales + "."},
        {"p1 desbordado", [](json& j) -> json& { return j["cotasPorSeccion"]["Planta Z = 1.00 m"][0]["p1"][0]; },
         "1e400", "cotasPorSeccion[«Planta Z = 1.00 m»][0].p1[0]: el valor 1e400 está fuera de rango " + floats + "."},
        {"grosor desbordado", [](json& j) -> json& { return j["comentarios"][1]["trazados"][0]["grosor"]; }, "1e400",
         "comentarios[1].trazados[0].grosor: el valor 1e400 está fuera de rango " + reales + "."},
        {"rojo de trazado mayor que 1", [](json& j) -> json& { return j["comentarios"][1]["trazados"][0]["r"]; }, "1.5",
         "comentarios[1].trazados[0].r: el valor 1.5 está fuera de rango (de 0 a 1)."},
        {"verde de texto negativo", [](json& j) -> json& { return j["comentarios"][1]["textos"][0]["g"]; }, "-1e400",
         "comentarios[1].textos[0].g: el valor -1e400 está fuera de rango (de 0 a 1)."},
        {"punto desbordado", [](json& j) -> json& { return j["comentarios"][0]["trazados"][0]["puntos"][0]["y"]; },
         "1e400", "comentarios[0].trazados[0].puntos[0].y: el valor 1e400 está fuera de rango " + reales + "."},
        // Too large a number is still a number: where a text is due, the kind is what is wrong.
        {"nombre desbordado", [](json& j) -> json& { return j["especialidades"][1]["nombre"]; }, "1e400",
         "especialidades[1].nombre: se esperaba un texto."},
    };
    for (const auto& [nombre, ruta, crudo, motivo] : casos)
        esperarRechazo(conValorCrudo(base, ruta, crudo), motivo, nombre);

    // A whole number past 64 bits where a real is due is that real.
    const ProyectoQUELVA p = decodificar(conValorCrudo(
        base, [](json& j) -> json& { return j["historialAnalisis"][0]["interferencias"][1]["radio"]; },
        "18446744073709551616"));
    EXPECT_EQ(p.historialAnalisis.at(0).interferencias.at(1).radio, 18446744073709551616.0);
}

// What a key the reader does not know holds is skipped unread, whatever it is: numbers no type
// holds, nesting far past what a record may have, at the top level and inside records of every
// list. The document reads as if the key were not there.
TEST(CodificacionProyecto, UnknownKeysAreSkippedWhateverTheyHold)
{
    const json base = json::parse(fixture().toStdString());
    const ProyectoQUELVA esperado = decodificar(fixture());
    const std::string hondo = std::string(5000, '[') + "1e400" + std::string(5000, ']');
    const std::string objetosHondos = [] {
        std::string t;
        for (int i = 0; i < 300; ++i)
            t += R"({"a":)";
        return t + "-1e999" + std::string(300, '}');
    }();
    using Ruta = std::function<json&(json&)>;
    const std::pair<const char*, Ruta> lugares[] = {
        {"proyecto", [](json& j) -> json& { return j["futuro"]; }},
        {"especialidad", [](json& j) -> json& { return j["especialidades"][0]["futuro"]; }},
        {"modelo", [](json& j) -> json& { return j["especialidades"][0]["modelos"][1]["futuro"]; }},
        {"interferencia", [](json& j) -> json& { return j["historialAnalisis"][0]["interferencias"][0]["futuro"]; }},
        {"paquete", [](json& j) -> json& { return j["timeLiner"]["paquetes"][0]["futuro"]; }},
        {"cota", [](json& j) -> json& { return j["cotasPorSeccion"]["Planta Z = 1.00 m"][0]["futuro"]; }},
        {"trazado", [](json& j) -> json& { return j["comentarios"][0]["trazados"][0]["futuro"]; }},
    };
    const std::pair<const char*, std::string> valores[] = {
        {"número desbordado", "1e400"},
        {"entero de 20 cifras", "18446744073709551616"},
        {"lista con desbordados", "[1e400, -1e400, 123456789012345678901234567890, {\"x\": 2e308}]"},
        {"listas anidadas 5000 veces", hondo},
        {"objetos anidados 300 veces", objetosHondos},
    };
    for (const auto& [lugar, ruta] : lugares) {
        for (const auto& [valor, crudo] : valores) {
            const std::string caso = std::string(valor) + " en " + lugar;
            const QByteArray bytes = conValorCrudo(base, ruta, crudo);
            QBuffer dispositivo;
            dispositivo.setData(bytes);
            dispositivo.open(QIODevice::ReadOnly);
            for (auto r : {decodificarProyectoQUELVA(bytes), leerProyectoQUELVA(dispositivo)}) {
                ASSERT_TRUE(std::holds_alternative<ProyectoQUELVA>(r)) << caso << ": " << std::get<QString>(r).toStdString();
                EXPECT_EQ(codificar(std::get<ProyectoQUELVA>(r)), codificar(esperado)) << caso;
            }
        }
    }
    // What is read is still held to the nesting limit.
    json hondoConocido = base;
    hondoConocido["ordenEspecialidades"] = "@crudo@";
    QByteArray bytes = QByteArray::fromStdString(hondoConocido.dump());
    bytes.replace("\"@crudo@\"", QByteArray::fromStdString(std::string(100, '[') + std::string(100, ']')));
    esperarRechazo(bytes, QStringLiteral("El documento anida más de 64 niveles."), "lista conocida anidada 100 veces");
}

// A device that counts the bytes it hands out and the times it is sent back to the start.
class LecturaContada : public QIODevice {
public:
    explicit LecturaContada(QByteArray datos) : datos_(std::move(datos))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 entregados = 0;
    int vueltas = 0;
    bool seek(qint64 pos) override
    {
        if (pos < posicion_)
            ++vueltas;
        posicion_ = pos;
        return QIODevice::seek(pos);
    }
    qint64 size() const override { return datos_.size(); }

protected:
    qint64 readData(char* destino, qint64 max) override
    {
        const qint64 n = std::min(max, datos_.size() - posicion_);
        std::memcpy(destino, datos_.constData() + posicion_, std::size_t(n));
        posicion_ += n;
        entregados += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray datos_;
    qint64 posicion_ = 0;
};

// A document is read once whether it opens or is refused: damage found by the JSON reader, by
// a record decoded on the way, or by the rest of the tree costs no second reading.
TEST(CodificacionProyecto, ADocumentIsReadOnceWhetherItOpensOrIsRefused)
{
    json roto = json::parse(fixture().toStdString());
    roto["timeLiner"]["paquetes"][0]["colorIdx"] = 2.5;
    json sinVersion = json::parse(fixture().toStdString());
    sinVersion.erase("version");
    QByteArray cortado = fixture();
    cortado.chop(10);
    const std::pair<const char*, QByteArray> casos[] = {
        {"bueno", fixture()},
        {"paquete dañado", texto(roto)},
        {"sin versión", texto(sinVersion)},
        {"cortado", cortado},
        {"nulo al final", fixture() + QByteArray(1, '\0')},
    };
    for (const auto& [nombre, bytes] : casos) {
        LecturaContada dispositivo(bytes);
        const auto leido = leerProyectoQUELVA(dispositivo);
        EXPECT_EQ(std::holds_alternative<ProyectoQUELVA>(leido), std::string(nombre) == "bueno") << nombre;
        EXPECT_EQ(dispositivo.vueltas, 0) << nombre;
        EXPECT_LE(dispositivo.entregados, bytes.size()) << nombre;
    }
}

TEST(CodificacionProyecto, ReadersAcceptWhatOlderOrNewerWritersLeave)
{
    const json base = json::parse(fixture().toStdString());
    const std::pair<const char*, std::function<void(json&)>> casos[] = {
        {"sin opcionales",
         [](json& j) {
             for (const char* c : {"timeLiner", "secciones", "cotasPorSeccion", "etiquetasPorSeccion", "comentarios"})
                 j.erase(c);
         }},
        {"opcionales null",
         [](json& j) {
             for (const char* c : {"timeLiner", "secciones", "cotasPorSeccion", "etiquetasPorSeccion", "comentarios"})
                 j[c] = nullptr;
             j["especialidades"][0]["modelos"][1]["rutaRelativa"] = nullptr;
             j["especialidades"][0]["modelos"][0]["transformacion"] = nullptr;
             j["comentarios"] = json::array();
         }},
        {"claves desconocidas",
         [](json& j) {
             j["futuro"] = {{"a", 1}};
             j["especialidades"][0]["modelos"][0]["hash"] = "abc";
             j["historialAnalisis"][0]["interferencias"][0]["nota"] = true;
         }},
        {"versión 7", [](json& j) { j["version"] = 7; }},
        {"versión negativa", [](json& j) { j["version"] = -1; }},
        {"estado desconocido", [](json& j) { j["historialAnalisis"][0]["interferencias"][0]["estado"] = "Cerrado"; }},
        {"enteros en reales", [](json& j) { j["especialidades"][0]["colorR"] = 1; }},
        {"colores en sus extremos",
         [](json& j) {
             j["especialidades"][0]["colorG"] = 0;
             j["especialidades"][0]["colorB"] = 1.0;
             j["comentarios"][0]["trazados"][0]["r"] = 0.0;
         }},
        {"versión extrema", [](json& j) { j["version"] = std::numeric_limits<std::int64_t>::min(); }},
        {"uuid en minúsculas", [](json& j) { j["historialAnalisis"][0]["id"] = "c0ffee00-0000-4000-8000-000000000001"; }},
        {"sin imagen", [](json& j) { j["comentarios"][0].erase("imagenJPEG"); }},
        {"paquete sin opcionales",
         [](json& j) {
             for (const char* c : {"parentCodigo", "fechaInicioReal", "fechaFinReal"})
                 j["timeLiner"]["paquetes"][0].erase(c);
         }},
    };
    for (const auto& [nombre, cambiar] : casos) {
        json j = base;
        cambiar(j);
        auto r = decodificarProyectoQUELVA(texto(j));
        EXPECT_TRUE(std::holds_alternative<ProyectoQUELVA>(r))
            << nombre << ": " << (std::holds_alternative<QString>(r) ? std::get<QString>(r).toStdString() : "");
    }

    json j = base;
    j["version"] = 7;
    j["historialAnalisis"][0]["interferencias"][0]["estado"] = "Cerrado";
    j.erase("timeLiner");
    const ProyectoQUELVA p = decodificar(texto(j));
    EXPECT_EQ(p.version, 7);
    EXPECT_EQ(p.historialAnalisis[0].interferencias[0].estado, "Cerrado");
    EXPECT_FALSE(p.timeLiner);
    // Written back, the version is what was read; absent stays absent.
    const QByteArray escrito = codificar(p);
    EXPECT_TRUE(escrito.contains("\"version\": 7"));
    EXPECT_FALSE(escrito.contains("timeLiner"));
}

// Saving streams the document piece by piece and opening reads it as it arrives: the bytes must
// still be the one canonical pretty form, and the file must read back whole.
TEST(CodificacionProyecto, StreamedDocumentIsTheCanonicalFormAndReadsBackFromDisk)
{
    ProyectoQUELVA p = decodificar(fixture());
    // Titles whose UTF-16 order differs from the file's UTF-8 key order, and texts to escape.
    const std::vector<Cota2D> cotas = p.cotasPorSeccion->begin()->second;
    for (const QString& titulo : {QStringLiteral("Ω"), QStringLiteral("𝔸 planta"), QStringLiteral("\uFF21"), QStringLiteral("a\"b\\c\n\t\u0001")})
        (*p.cotasPorSeccion)[titulo] = cotas;
    p.especialidades[0].nombre = QStringLiteral("Arq \"tabs\"\t\u0007 ünï");
    ComentarioMarkup conImagen = p.comentarios->at(0);
    conImagen.imagenJPEG = QByteArray(70000, '\xd9');
    ComentarioMarkup sinImagen = conImagen;
    sinImagen.imagenJPEG.reset();
    p.comentarios = std::vector{conImagen, sinImagen, conImagen};
    const PaqueteAWP q = p.timeLiner->paquetes.at(0);
    p.timeLiner->paquetes = std::vector(5, q);
    p.historialAnalisis = std::vector(3, p.historialAnalisis.at(0));
    p.secciones->clear();

    const QByteArray bytes = codificar(p);
    EXPECT_EQ(bytes.toStdString(), json::parse(bytes.toStdString()).dump(2) + "\n");

    QTemporaryDir dir;
    const QString ruta = dir.filePath("obra.json");
    const auto guardado = guardarArchivoProyecto(p, ruta);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(guardado));
    // The save's one encoding gives the same unsaved-changes mark as encoding the project again.
    EXPECT_EQ(std::get<QByteArray>(guardado), huellaProyecto(p));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll(), bytes);
    auto leido = leerArchivoProyecto(ruta);
    ASSERT_TRUE(std::holds_alternative<ProyectoQUELVA>(leido));
    EXPECT_EQ(codificar(std::get<ProyectoQUELVA>(leido)), bytes);
    EXPECT_EQ(std::get<ProyectoQUELVA>(leido).comentarios->size(), 3u);
    EXPECT_EQ(std::get<ProyectoQUELVA>(leido).timeLiner->paquetes.size(), 5u);

    // A refused file gives the same reason as the same bytes do.
    json roto = json::parse(fixture().toStdString());
    roto["timeLiner"]["paquetes"][0]["colorIdx"] = 2.5;
    const QByteArray malos = texto(roto);
    QFile salida(ruta);
    ASSERT_TRUE(salida.open(QIODevice::WriteOnly | QIODevice::Truncate));
    salida.write(malos);
    salida.close();
    auto desdeArchivo = leerArchivoProyecto(ruta);
    auto desdeBytes = decodificarProyectoQUELVA(malos);
    ASSERT_TRUE(std::holds_alternative<QString>(desdeArchivo));
    EXPECT_EQ(std::get<QString>(desdeArchivo), std::get<QString>(desdeBytes));
}

// The lists read on the way must follow the reader's rule for a repeated key: the later wins.
TEST(CodificacionProyecto, RepeatedKeyKeepsTheLaterMember)
{
    const json base = json::parse(fixture().toStdString());
    const auto conMiembro = [](const json& j, const std::string& miembro) {
        std::string t = j.dump();
        t.pop_back();
        return QByteArray::fromStdString(t + "," + miembro + "}");
    };
    json sinTimeLiner = base;
    sinTimeLiner.erase("timeLiner");
    const std::string timeLinerRepetido = conMiembro(base["timeLiner"], R"("paquetes":[])").toStdString();
    using Espera = std::function<bool(const ProyectoQUELVA&)>;
    const std::tuple<const char*, QByteArray, Espera> casos[] = {
        {"comentarios", conMiembro(base, R"("comentarios":[])"),
         [](const ProyectoQUELVA& p) { return p.comentarios && p.comentarios->empty(); }},
        {"historialAnalisis", conMiembro(base, R"("historialAnalisis":[])"),
         [](const ProyectoQUELVA& p) { return p.historialAnalisis.empty(); }},
        {"timeLiner", conMiembro(base, R"("timeLiner":null)"), [](const ProyectoQUELVA& p) { return !p.timeLiner; }},
        {"paquetes", conMiembro(sinTimeLiner, "\"timeLiner\":" + timeLinerRepetido),
         [](const ProyectoQUELVA& p) { return p.timeLiner && p.timeLiner->paquetes.empty(); }},
    };
    for (const auto& [nombre, bytes, espera] : casos)
        EXPECT_TRUE(espera(decodificar(bytes))) << nombre;
}

}  // namespace
}  // namespace quelva
