#include "project/JsonEnFlujo.h"

#include "platform/DocumentNumber.h"

#include "support/JsonParejo.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator, which stands in for malloc in these builds, counts for itself.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <cstdint>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using quelva::EsquemaJson;
using quelva::FalloJson;
using testsupport::Parada;
using testsupport::paradaDeReferencia;
using quelva::LectorJsonEnFlujo;

std::string mostrar(const std::string& texto)
{
    std::string visible;
    for (const char c : texto)
        visible += c == '\0' ? std::string("\\0") : std::string(1, c);
    return visible;
}

// Each text, whole and a few bytes at a time: read as the JSON library reads it, or refused
// where the library refuses it or where a NUL byte stands; a number no number type holds is kept
// as its digits where the library rounds or refuses it.
TEST(LectorJsonEnFlujo, ReadsAndRefusesAsTheJsonLibraryDoes)
{
    const std::vector<std::string> textos = {
        // Structure.
        "{}", "[]", " \t\r\n{ \"a\" : [ 1 , { } , [ ] ] }\n ", R"({"a":{"b":{"c":[[[]]]}}})", R"([{"x":1},{"x":2}])",
        "", " ", "{", "[", "}", "]", "[1,]", "{,}", R"({"a":1,})", R"({"a" 1})", R"({"a":})", "{1:2}", "{a:1}",
        "[1 2]", "[1]x", "[1] [2]", "[1]\x0b", R"({"a":1 "b":2})", "[,1]",
        // A NUL byte, which the library takes for the end of the input.
        std::string("[1] \0x", 6), std::string("18\0garbage", 11), std::string("\0", 1), std::string("[1,\0]", 6),
        std::string("tru\0", 4), std::string("\"a\0b\"", 5),
        // Literals.
        "true", "false", "null", "[true,false,null]", "tru", "nul", "nulll", "True", "[t]", "falsey",
        // Byte-order mark: skipped whole, refused in part.
        "\xEF\xBB\xBF[1]", "\xEF\xBB[1]", "\xEF[1]", "[\xEF\xBB\xBF" "1]",
        // Numbers.
        "0", "-0", "7", "-7", "01", "-01", "00", "1.5", "-1.5e-3", "1e5", "1E+5", "1e-5", "0.0", "-0.0", "1.", ".5",
        "+1", "-", "1e", "1e+", "1.e5", "0x10", "1.5.5", "18446744073709551615", "9223372036854775807",
        "-9223372036854775808", "1e308", "1e-400", "4.9e-324", "2.2250738585072014e-308", "0.1",
        "[1.7976931348623157e308]", "[-0]", "[1,-2,3.25]",
        // Numbers no number type holds, kept as their digits.
        "18446744073709551616", "-9223372036854775809", "123456789012345678901234567890", "1e309", "-1e400",
        "[1e400, 2, 1e400]", R"({"a": 1e400, "b": [18446744073709551616, "x"]})", "[1e400 2]", "[1e400,]", "1e400x",
        "{1e400: 2}", "[1, 1e400 ]]",
        // Texts.
        R"("")", R"("abc")", R"("a\"b\\c\/d\be\ff\ng\rh\ti")", R"("\u0041\u00e9\u20AC")", R"("\u0000")",
        R"("\ud83d\ude00")", R"("\uD834\uDD1E")", R"("\ud800")", R"("\udc00")", R"("\ud800\u0041")", R"("\ud800x")",
        R"("\ud800\udbff")", R"("\u12G4")", R"("\u12")", R"("\x")", R"("\U0041")", R"("abc)", "\"a\nb\"",
        "\"a\tb\"", "\"\x7f\"", "\"\x1f\"",
        // UTF-8 as it stands in a text: valid of every length, and what is not.
        "\"\xC3\xA9\"", "\"\xE2\x82\xAC\"", "\"\xF0\x9F\x98\x80\"", "\"\xF4\x8F\xBF\xBF\"", "\"\xED\x9F\xBF\"",
        "\"\xEE\x80\x80\"", "\"\xC0\x80\"", "\"\xC1\xBF\"", "\"\xE0\x80\x80\"", "\"\xE0\x9F\xBF\"", "\"\xED\xA0\x80\"",
        "\"\xF0\x80\x80\x80\"", "\"\xF0\x8F\xBF\xBF\"", "\"\xF4\x90\x80\x80\"", "\"\xF5\x80\x80\x80\"", "\"\xFF\"",
        "\"\x80\"", "\"\xC3\"", "\"\xE2\x82\"", "\"\xC3\x28\"", "\"\xE2\x28\xA1\"",
        // Keys are texts too, and a key met twice keeps the later value.
        R"({"\u00e9":1,"\ud83d\ude00":[2]})", R"({"a":1,"a":2})", "{\"\xC3\":1}", R"({"":0})",
        // A bit of everything, as a saved project has it.
        R"({"comentarios":[{"id":"X","imagenJPEG":"QUJD","tag":"MRK-1"}],"version":2,"timeLiner":{"paquetes":[{"progreso":0.4,"elementosNombre":["Muro-1","Viga \u00d1"]}]}})",
    };
    for (const std::string& texto : textos) {
        const std::optional<json> esperado = testsupport::lecturaDeReferencia(texto.data(), texto.data() + texto.size());
        for (const qint64 porVez : {qint64(0), qint64(1), qint64(2), qint64(3), qint64(7)}) {
            LectorJsonEnFlujo lector(64, [](const std::vector<std::string>&, json&) { return false; });
            bool leido;
            if (porVez == 0) {
                leido = lector.leer(texto.data(), texto.data() + texto.size());
            } else {
                testsupport::Goteo goteo(texto.data(), qint64(texto.size()), porVez);
                leido = lector.leer(goteo);
            }
            const std::string caso = "«" + mostrar(texto) + "» de a " + std::to_string(porVez);
            ASSERT_EQ(leido, esperado.has_value()) << caso;
            if (leido)
                EXPECT_TRUE(testsupport::mismoArbolJson(lector.raiz(), *esperado)) << caso << ": " << lector.raiz().dump();
            else
                EXPECT_EQ((Parada{lector.fallo(), lector.byteDelFallo()}), paradaDeReferencia(texto)) << caso;
        }
    }
}

// A number no number type holds, which the library reads rounded into a double or refuses, is
// kept as the digits written, wherever it stands and however the bytes arrive; damage after it is
// still found at its byte.
TEST(LectorJsonEnFlujo, KeepsNumbersNoTypeHoldsAsTheirDigits)
{
    const auto digitos = [](const json& v) { return platform::largeDocumentNumberDigits(v).value_or("<no>"); };
    const std::vector<std::pair<std::string, std::vector<std::string>>> legibles = {
        {"18446744073709551616", {"18446744073709551616"}},
        {"-9223372036854775809", {"-9223372036854775809"}},
        {"123456789012345678901234567890", {"123456789012345678901234567890"}},
        {"1e309", {"1e309"}},
        {"[-1E+400, 2, 1.7976931348623159e308]", {"-1E+400", "2", "1.7976931348623159e308"}},
        {R"({"a": {"b": 2e308}, "c": 18446744073709551615})", {"2e308", "18446744073709551615"}},
    };
    for (const auto& [texto, esperados] : legibles) {
        for (const qint64 porVez : {qint64(0), qint64(1), qint64(4)}) {
            LectorJsonEnFlujo lector(64, [](const std::vector<std::string>&, json&) { return false; });
            testsupport::Goteo goteo(texto.data(), qint64(texto.size()), porVez);
            ASSERT_TRUE(porVez == 0 ? lector.leer(texto.data(), texto.data() + texto.size()) : lector.leer(goteo))
                << texto << " de a " << porVez;
            std::vector<std::string> leidos;
            const json& r = lector.raiz();
            const auto uno = [&](const json& v) { leidos.push_back(v.is_number() ? v.dump() : digitos(v)); };
            if (r.is_array())
                for (const json& v : r)
                    uno(v);
            else if (r.is_object())
                for (const json* v : {&r["a"]["b"], &r["c"]})
                    uno(*v);
            else
                uno(r);
            EXPECT_EQ(leidos, esperados) << texto << " de a " << porVez;
        }
    }
    const std::pair<std::string, std::uint64_t> rotos[] = {{"[1e400 2]", 8}, {"[1e400,]", 8}, {"1e400x", 6}};
    for (const auto& [texto, byte] : rotos) {
        LectorJsonEnFlujo lector(64, [](const std::vector<std::string>&, json&) { return false; });
        EXPECT_FALSE(lector.leer(texto.data(), texto.data() + texto.size())) << texto;
        EXPECT_EQ((Parada{lector.fallo(), lector.byteDelFallo()}), (Parada{FalloJson::sintaxis, byte})) << texto;
    }
}

// A refusal names the byte the library names, wherever the damage stands and however the bytes
// arrive: every byte of a small document replaced in turn, and every cut of it.
TEST(LectorJsonEnFlujo, NamesTheByteTheJsonLibraryNames)
{
    const std::string documento =
        R"({"a": [1, -2.5e3, true, false, null], "b": {"c": "t\u00e9xt\n", "d": []}, "e": "é€", "f": 0})";
    std::vector<std::string> textos;
    for (std::size_t i = 0; i < documento.size(); ++i) {
        textos.push_back(documento.substr(0, i));
        for (const char c : std::string("x\"}]:,0-.e\\ t\0\x01\xFF", 16)) {
            std::string t = documento;
            t[i] = c;
            textos.push_back(t);
        }
    }
    textos.push_back(documento + " 12");
    textos.push_back(documento + " \"s\"");
    textos.push_back(documento + " nul");
    textos.push_back("[1, 2] -");
    textos.push_back("[1e400, 2]");
    textos.push_back("[1e400, 2");
    for (const std::string& texto : textos) {
        const Parada esperada = paradaDeReferencia(texto);
        for (const qint64 porVez : {qint64(0), qint64(3)}) {
            LectorJsonEnFlujo lector(64, [](const std::vector<std::string>&, json&) { return false; });
            testsupport::Goteo goteo(texto.data(), qint64(texto.size()), porVez);
            const bool leido = porVez == 0 ? lector.leer(texto.data(), texto.data() + texto.size()) : lector.leer(goteo);
            EXPECT_EQ(leido, esperada.fallo == FalloJson::ninguno) << mostrar(texto);
            if (!leido) {
                EXPECT_EQ((Parada{lector.fallo(), lector.byteDelFallo()}), esperada)
                    << "«" << mostrar(texto) << "» de a " << porVez;
            }
        }
    }
}

// Every element of a list under objects alone is handed out, with the keys that lead to it, and
// leaves the tree when taken; the caller hears of each such list as it opens (again, for a key
// met twice). Deeper documents than the limit are refused.
TEST(LectorJsonEnFlujo, HandsOutRecordsOfListsUnderObjectsAndRefusesDeepDocuments)
{
    const std::string texto =
        R"({"a":[{"n":1},{"n":2},7,[8]],"b":{"c":[{"n":3}]},"d":[[{"n":4}]],"a":[{"n":5}]})";
    std::vector<std::pair<std::string, std::string>> tomados;
    std::vector<std::string> abiertas;
    const auto ruta = [](const std::vector<std::string>& claves) {
        std::string r;
        for (const std::string& c : claves)
            r += "/" + c;
        return r;
    };
    LectorJsonEnFlujo lector(
        64,
        [&](const std::vector<std::string>& claves, json& v) {
            tomados.emplace_back(ruta(claves), v.dump());
            return v != json{{"n", 2}};
        },
        nullptr, [&](const std::vector<std::string>& claves) { abiertas.push_back(ruta(claves)); });
    ASSERT_TRUE(lector.leer(texto.data(), texto.data() + texto.size()));
    const std::vector<std::pair<std::string, std::string>> esperados = {
        {"/a", R"({"n":1})"}, {"/a", R"({"n":2})"}, {"/a", "7"},          {"/a", "[8]"},
        {"/b/c", R"({"n":3})"}, {"/d", R"([{"n":4}])"}, {"/a", R"({"n":5})"}};
    EXPECT_EQ(tomados, esperados);
    EXPECT_EQ(abiertas, (std::vector<std::string>{"/a", "/b/c", "/d", "/a"}));
    EXPECT_EQ(lector.raiz(), json::parse(R"({"a":[],"b":{"c":[]},"d":[]})"));

    const std::string hondo = std::string(10, '[') + std::string(10, ']');
    LectorJsonEnFlujo diez(10, [](const std::vector<std::string>&, json&) { return false; });
    EXPECT_TRUE(diez.leer(hondo.data(), hondo.data() + hondo.size()));
    LectorJsonEnFlujo nueve(9, [](const std::vector<std::string>&, json&) { return false; });
    EXPECT_FALSE(nueve.leer(hondo.data(), hondo.data() + hondo.size()));
}

}  // namespace

namespace {

// Heap bytes in use, from the allocator that serves this build.
std::size_t bytesEnUso()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace

// Members a form does not name are skipped as they are read: a large unknown value is never built
// (nothing of it is in the tree, no list in it is heard of, the heap does not grow with it), while
// what the form names is read as before, and a skipped value still counts for the nesting limit.
TEST(LectorJsonEnFlujo, SkipsUnbuiltWhatTheFormDoesNotName)
{
    EsquemaJson punto;
    punto.miembros = {{"x", &EsquemaJson::valor()}};
    EsquemaJson porNombre;
    porNombre.cualquierMiembro = &punto;
    EsquemaJson raiz;
    raiz.miembros = {{"puntos", &punto}, {"porNombre", &porNombre}, {"version", &EsquemaJson::valor()}};

    std::string anexo = "[";
    for (int i = 0; i < 200000; ++i)
        anexo += R"({"x":1.5,"lista":[1,2,{"y":"texto"}],"n":"Elemento"},)";
    anexo.back() = ']';
    const std::string texto = R"({"anexo":)" + anexo + R"(,"puntos":[{"x":1,"z":)" + anexo +
                              R"(}],"porNombre":{"a":{"x":2,"w":[3]},"b":[{"x":3}]},"version":{"v":[1]},"futuro":"dato"})";

    std::vector<std::string> abiertas;
    const std::size_t antes = bytesEnUso();
    LectorJsonEnFlujo lector(
        64, [](const std::vector<std::string>&, json&) { return false; }, &raiz,
        [&](const std::vector<std::string>& claves) { abiertas.push_back(claves.empty() ? "" : claves.back()); });
    ASSERT_TRUE(lector.leer(texto.data(), texto.data() + texto.size()));
    const std::size_t crecido = bytesEnUso() - antes;
    EXPECT_EQ(lector.raiz(), json::parse(R"({"puntos":[{"x":1}],"porNombre":{"a":{"x":2},"b":[{"x":3}]},"version":{}})"));
    EXPECT_EQ(abiertas, (std::vector<std::string>{"puntos", "b"}));
    // Built, the two unknown lists would take well over ten times their 20 MB of text.
    EXPECT_LT(crecido, texto.size() / 20) << crecido;

    // Nothing of a skipped value is built, so its depth is no limit's concern; what is built is.
    const std::string hondo = R"({"anexo":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    LectorJsonEnFlujo saltado(64, [](const std::vector<std::string>&, json&) { return false; }, &raiz);
    EXPECT_TRUE(saltado.leer(hondo.data(), hondo.data() + hondo.size()));
    EXPECT_EQ(saltado.raiz(), json::object());
    const std::string hondoLeido = R"({"version":)" + std::string(70, '[') + std::string(70, ']') + "}";
    LectorJsonEnFlujo limitado(64, [](const std::vector<std::string>&, json&) { return false; }, &raiz);
    EXPECT_FALSE(limitado.leer(hondoLeido.data(), hondoLeido.data() + hondoLeido.size()));
    EXPECT_TRUE(limitado.demasiadoHondo());
}
