#pragma once

// JSON that streams: a writer that gives the same bytes as the library's dump(2) without the
// whole document in memory, and a reader that builds the tree while handing finished records
// inside lists to the caller, who may keep them out of the tree, and skips what nobody reads.

#include "project/AnalizadorJson.h"

#include <nlohmann/json.hpp>

#include <QIODevice>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelva {

// Pretty JSON, two spaces, as nlohmann::json::dump(2): "{}" and "[]" when empty, "key": value.
// Members are written in the order given: the caller writes them sorted.
class EscritorJsonEnFlujo {
public:
    explicit EscritorJsonEnFlujo(QIODevice& destino);

    void abrirObjeto();
    void abrirLista();
    void cerrar();
    void clave(const std::string& clave);
    void valor(const nlohmann::json& valor);
    // A text that needs no escaping (Base64): written as it is, between quotes.
    void textoSinEscapes(std::string_view texto);
    // Bytes outside any value (the final line break).
    void crudo(std::string_view bytes) { buffer_ += bytes; }
    // Writes what is buffered; false when the device refused a write.
    bool terminar();

private:
    void antesDeValor();
    void vaciarSiLleno();

    struct Nivel {
        char cierre;
        std::size_t hijos = 0;
    };
    QIODevice& destino_;
    std::string buffer_;
    nlohmann::detail::serializer<nlohmann::json> serializador_;
    std::vector<Nivel> niveles_;
    bool trasClave_ = false;
    bool fallo_ = false;
};

// The members a reader keeps of an object, and the form of each one's value; members it does not
// name are skipped as they are read, never built. A list takes the form of its elements. An
// object whose form names nothing (a value's form) keeps none of its members.
struct EsquemaJson {
    std::vector<std::pair<std::string, const EsquemaJson*>> miembros;
    const EsquemaJson* cualquierMiembro = nullptr;  // a dictionary: every member has this form

    // The form of a value that is not a record (a text, a number, a list of them).
    static const EsquemaJson& valor();
    // The form of the member `clave`, or null when it is to be skipped.
    const EsquemaJson* miembro(std::string_view clave) const;
};

// Reads a document into a tree, refusing what the JSON library refuses. Each value that closes
// as an element of a list whose own ancestors are all objects is offered to `tomar` with the keys
// that lead to that list; when it returns true the value leaves the tree. `alAbrirLista` hears of
// each such list as it opens (a key met twice opens its list again: the later one is the
// document's). With an `esquema`, members it does not name are skipped unbuilt, whatever they
// hold and however deep. A number too large for its kind is kept as its digits
// (platform::largeDocumentNumber) for the decoder to tell. Stops (false) on a parse error, on
// what it builds nested deeper than `profundidadMaxima`, or when `tomar` throws.
class LectorJsonEnFlujo {
public:
    using Tomar = std::function<bool(const std::vector<std::string>& claves, nlohmann::json& valor)>;
    using AlAbrirLista = std::function<void(const std::vector<std::string>& claves)>;

    LectorJsonEnFlujo(int profundidadMaxima, Tomar tomar, const EsquemaJson* esquema = nullptr,
                      AlAbrirLista alAbrirLista = {});

    bool leer(const char* inicio, const char* fin);
    bool leer(QIODevice& origen);
    nlohmann::json& raiz() { return raiz_; }

    // Why the last leer() stopped: for the JSON itself, the byte as the JSON library counts it.
    FalloJson fallo() const { return fallo_; }
    std::uint64_t byteDelFallo() const { return byte_; }
    bool demasiadoHondo() const { return demasiadoHondo_; }

    // The reader's events, named as the JSON library's SAX interface names them.
    bool null();
    bool boolean(bool v);
    bool number_integer(nlohmann::json::number_integer_t v);
    bool number_unsigned(nlohmann::json::number_unsigned_t v);
    bool number_float(nlohmann::json::number_float_t v, const std::string&);
    bool number_too_large(const std::string& texto);
    bool string(std::string& v);
    bool start_object(std::size_t);
    bool key(std::string& v);
    bool end_object();
    bool start_array(std::size_t);
    bool end_array();

private:
    template <class Analizador>
    bool analizar(Analizador&& analizador);
    bool escalar(nlohmann::json&& v);
    nlohmann::json* poner(nlohmann::json&& v);
    bool abrir(nlohmann::json&& vacio);
    bool cerrar();
    bool saltando() const { return saltar_ || saltados_ > 0; }

    int profundidadMaxima_;
    Tomar tomar_;
    const EsquemaJson* esquemaRaiz_;
    AlAbrirLista alAbrirLista_;
    nlohmann::json raiz_;
    std::vector<nlohmann::json*> pila_;
    std::vector<const EsquemaJson*> formas_;  // each open container's form
    std::vector<std::string> claves_;         // the key of each open object's current member
    const EsquemaJson* formaMiembro_ = nullptr;
    int listasAbiertas_ = 0;
    nlohmann::json* miembro_ = nullptr;
    bool saltar_ = false;  // the next value is a member to skip
    int saltados_ = 0;     // containers open inside the value being skipped
    FalloJson fallo_ = FalloJson::ninguno;
    std::uint64_t byte_ = 0;
    bool demasiadoHondo_ = false;
};

}  // namespace quelva
