/*
 * Writes pretty JSON to a device through a string buffer that the library's serializer also
 * appends to, and reads JSON through SAX events that build a tree in place. The writer keeps, per
 * open container, its closing character and its child count, which decide between "\n" and ",\n"
 * and whether the closer gets a line of its own. The reader keeps parallel stacks of open
 * containers, their forms and their current keys. key() picks the slot the next value fills,
 * abrir() and poner() place values, and cerrar() offers finished elements of the outermost list to
 * tomar_. Skipping is a one-shot flag for the next value plus a counter of containers opened
 * inside it, so nothing under an unnamed member is built.
 */
#include "project/JsonEnFlujo.h"

#include "platform/DocumentNumber.h"
#include "project/AnalizadorJson.h"

#include <memory>

namespace quelva {

namespace {

using nlohmann::json;

// Written to the device in pieces of about this size.
constexpr std::size_t kTamanoBloque = 1 << 20;

}  // namespace

// --- Writing --------------------------------------------------------------------------------

EscritorJsonEnFlujo::EscritorJsonEnFlujo(QIODevice& destino)
    : destino_(destino), serializador_(nlohmann::detail::output_adapter<char>(buffer_), ' ')
{
    // Room for a block plus the overshoot of the value that crosses it, since the flush check runs
    // only after a value is appended.
    buffer_.reserve(kTamanoBloque + kTamanoBloque / 4);
}

void EscritorJsonEnFlujo::antesDeValor()
{
    // Right after a key the value follows the ": " on the same line, so there is no separator, and
    // the flag is spent here.
    if (trasClave_) {
        trasClave_ = false;
        return;
    }
    if (niveles_.empty())
        return;
    Nivel& n = niveles_.back();
    // The first child only starts a line, later ones end the previous with a comma; two spaces per
    // open level, so a root member gets "\n  " and its sibling ",\n  ".
    buffer_ += n.hijos++ == 0 ? "\n" : ",\n";
    buffer_.append(niveles_.size() * 2, ' ');
}

void EscritorJsonEnFlujo::abrirObjeto()
{
    antesDeValor();
    buffer_ += '{';
    niveles_.push_back({'}'});
}

void EscritorJsonEnFlujo::abrirLista()
{
    antesDeValor();
    buffer_ += '[';
    niveles_.push_back({']'});
}

void EscritorJsonEnFlujo::cerrar()
{
    // Must pair with an earlier abrirObjeto or abrirLista. A container with no children closes
    // right after its opener as "{}" or "[]"; otherwise the closer goes on its own line at the
    // parent's indent.
    const Nivel n = niveles_.back();
    niveles_.pop_back();
    if (n.hijos > 0) {
        buffer_ += '\n';
        buffer_.append(niveles_.size() * 2, ' ');
    }
    buffer_ += n.cierre;
    vaciarSiLleno();
}

void EscritorJsonEnFlujo::clave(const std::string& clave)
{
    antesDeValor();
    // Not pretty-printed, so quoting and escapes match what dump() gives a key. There is no flush
    // check here, because the value that follows does one.
    serializador_.dump(json(clave), false, false, 0);
    buffer_ += ": ";
    trasClave_ = true;
}

void EscritorJsonEnFlujo::valor(const json& valor)
{
    antesDeValor();
    // The current indent is passed so the inner lines of a nested value line up with the document
    // around it.
    serializador_.dump(valor, true, false, 2, unsigned(niveles_.size() * 2));
    vaciarSiLleno();
}

void EscritorJsonEnFlujo::textoSinEscapes(std::string_view texto)
{
    antesDeValor();
    buffer_ += '"';
    buffer_ += texto;
    buffer_ += '"';
    vaciarSiLleno();
}

void EscritorJsonEnFlujo::vaciarSiLleno()
{
    if (buffer_.size() >= kTamanoBloque)
        terminar();
}

bool EscritorJsonEnFlujo::terminar()
{
    // After the first short write nothing more is sent, but the buffer is still emptied; the
    // failure holds for every later call.
    if (!fallo_ && !buffer_.empty())
        fallo_ = destino_.write(buffer_.data(), qint64(buffer_.size())) != qint64(buffer_.size());
    buffer_.clear();
    return !fallo_;
}

// --- Reading --------------------------------------------------------------------------------

const EsquemaJson& EsquemaJson::valor()
{
    // No members and no dictionary form, so every key of an object read with this form is skipped.
    static const EsquemaJson hoja;
    return hoja;
}

const EsquemaJson* EsquemaJson::miembro(std::string_view clave) const
{
    // Linear search in declared order; an unlisted key falls back to the dictionary form, null
    // when there is none.
    for (const auto& [nombre, forma] : miembros)
        if (nombre == clave)
            return forma;
    return cualquierMiembro;
}

LectorJsonEnFlujo::LectorJsonEnFlujo(int profundidadMaxima, Tomar tomar, const EsquemaJson* esquema,
                                     AlAbrirLista alAbrirLista)
    : profundidadMaxima_(profundidadMaxima), tomar_(std::move(tomar)), esquemaRaiz_(esquema),
      alAbrirLista_(std::move(alAbrirLista))
{
}

template <class Analizador>
bool LectorJsonEnFlujo::analizar(Analizador&& analizador)
{
    bool leido = false;
    try {
        leido = analizador.analizar();
        fallo_ = analizador.fallo();
        byte_ = analizador.byte();
    } catch (...) {
        // This covers any exception, including one from tomar_; byte_ then keeps whatever the
        // previous read left.
        fallo_ = FalloJson::detenido;
    }
    return leido;
}

bool LectorJsonEnFlujo::leer(const char* inicio, const char* fin)
{
    return analizar(AnalizadorJson<LectorJsonEnFlujo>(inicio, fin, nullptr, *this));
}

bool LectorJsonEnFlujo::leer(QIODevice& origen)
{
    // One block serves every refill: each read overwrites the bytes handed over before.
    std::unique_ptr<char[]> bloque(new char[kTamanoBloque]);
    const auto rellenar = [&](const char*& pos, const char*& fin) {
        const qint64 n = origen.read(bloque.get(), qint64(kTamanoBloque));
        // End of data and a read error both end the input here.
        if (n <= 0)
            return false;
        pos = bloque.get();
        fin = pos + n;
        return true;
    };
    return analizar(AnalizadorJson<LectorJsonEnFlujo>(nullptr, nullptr, rellenar, *this));
}

json* LectorJsonEnFlujo::poner(json&& v)
{
    if (pila_.empty()) {
        raiz_ = std::move(v);
        return &raiz_;
    }
    json& contenedor = *pila_.back();
    // The new element stays its array's last until it closes, so no push_back can move it while
    // pila_ points at it.
    if (contenedor.is_array()) {
        contenedor.get_ref<json::array_t&>().push_back(std::move(v));
        return &contenedor.get_ref<json::array_t&>().back();
    }
    *miembro_ = std::move(v);
    return miembro_;
}

// A value just finished: when it is an element of a list with only objects above, offered.
bool LectorJsonEnFlujo::escalar(json&& v)
{
    if (saltando()) {
        // The skipped member was a scalar, so clearing the flag finishes it.
        saltar_ = false;
        return true;
    }
    poner(std::move(v));
    return cerrar();
}

bool LectorJsonEnFlujo::cerrar()
{
    // Offered only when the innermost open container is the one open list, so every ancestor is an
    // object. In {"comentarios":[{}]}, closing the inner object leaves claves_ = ["comentarios",
    // ""]; dropping the list's own slot gives the path ["comentarios"].
    if (pila_.empty() || !pila_.back()->is_array() || listasAbiertas_ != 1)
        return true;
    // Inside a list whose ancestors are all objects: the path is the keys alone.
    std::vector<std::string> ruta(claves_.begin(), claves_.end() - 1);
    if (tomar_(ruta, pila_.back()->get_ref<json::array_t&>().back()))
        pila_.back()->get_ref<json::array_t&>().pop_back();
    return true;
}

bool LectorJsonEnFlujo::abrir(json&& vacio)
{
    // What is skipped is never built: its depth costs nothing.
    if (saltando()) {
        saltar_ = false;
        // The skipped member is a container: from here the counter marks the skip, not the flag.
        ++saltados_;
        return true;
    }
    // With a limit of 2, a root and one nested container open; a third stops the parse.
    if (int(pila_.size()) >= profundidadMaxima_) {
        demasiadoHondo_ = true;
        return false;
    }
    const bool lista = vacio.is_array();
    // The root takes the reader's schema, a list element takes its list's form, and a member takes
    // the form key() found.
    const EsquemaJson* forma = pila_.empty()               ? esquemaRaiz_
                               : pila_.back()->is_array() ? formas_.back()
                                                          : formaMiembro_;
    pila_.push_back(poner(std::move(vacio)));
    formas_.push_back(forma);
    claves_.resize(pila_.size());
    // Only the outermost list is announced; lists inside its elements raise the count above one.
    if (lista && ++listasAbiertas_ == 1 && alAbrirLista_) {
        const std::vector<std::string> ruta(claves_.begin(), claves_.end() - 1);
        alAbrirLista_(ruta);
    }
    return true;
}

bool LectorJsonEnFlujo::null() { return escalar(json()); }

bool LectorJsonEnFlujo::boolean(bool v) { return escalar(json(v)); }

bool LectorJsonEnFlujo::number_integer(json::number_integer_t v) { return escalar(json(v)); }

bool LectorJsonEnFlujo::number_unsigned(json::number_unsigned_t v) { return escalar(json(v)); }

bool LectorJsonEnFlujo::number_float(json::number_float_t v, const std::string&) { return escalar(json(v)); }

bool LectorJsonEnFlujo::number_too_large(const std::string& texto)
{
    return saltando() ? escalar(json()) : escalar(platform::largeDocumentNumber(texto));
}

bool LectorJsonEnFlujo::string(std::string& v)
{
    // Copied, not moved: the parser keeps reusing the buffer's room for the next long text.
    return saltando() ? escalar(json()) : escalar(json(v));
}

bool LectorJsonEnFlujo::start_object(std::size_t) { return abrir(json::object()); }

bool LectorJsonEnFlujo::start_array(std::size_t) { return abrir(json::array()); }

bool LectorJsonEnFlujo::key(std::string& v)
{
    if (saltados_ > 0)
        return true;
    const EsquemaJson* forma = formas_.back();
    // Without a form every member is kept; with one, a key it does not name, or names with a null
    // form, is skipped.
    formaMiembro_ = forma ? forma->miembro(v) : nullptr;
    if (forma && !formaMiembro_) {
        saltar_ = true;  // nobody reads it: not even its key goes into the tree
        return true;
    }
    // A repeated key replaces the earlier member, as the library's own reader does.
    json& objeto = *pila_.back();
    miembro_ = &objeto[v];
    *miembro_ = json();
    claves_[pila_.size() - 1] = v;  // copied: the parser's buffer keeps its room
    return true;
}

bool LectorJsonEnFlujo::end_object()
{
    if (saltados_ > 0) {
        // Reaching zero here means the skipped member itself has closed.
        --saltados_;
        return true;
    }
    pila_.pop_back();
    formas_.pop_back();
    claves_.resize(pila_.size());
    return cerrar();
}

bool LectorJsonEnFlujo::end_array()
{
    if (saltados_ > 0) {
        --saltados_;
        return true;
    }
    pila_.pop_back();
    formas_.pop_back();
    --listasAbiertas_;
    claves_.resize(pila_.size());
    return cerrar();
}

}  // namespace quelva
