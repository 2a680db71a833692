#pragma once

// For setting the streaming JSON reader beside the JSON library: the same tree, value by value and
// kind by kind, the same byte named where it refuses, and a device that hands its bytes out a few
// at a time.

#include "platform/DocumentNumber.h"
#include "project/AnalizadorJson.h"

#include <nlohmann/json.hpp>

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace testsupport {

// Where the JSON library stops on a text, and so where the reader must say it stops: the library's
// fault and the byte it names; past a whole document, the first NUL byte.
struct Parada {
    quelva::FalloJson fallo;
    std::uint64_t byte;
    bool operator==(const Parada&) const = default;
};

namespace detalle {

// The library's tree, save that a number no number type holds is kept as its digits, as the
// reader keeps it: an integer past 64 bits, which the library rounds into a double, and a number
// past the largest double, which the library refuses. Scalar values are counted as they come, so
// that a refused number can be named by its place in that count.
class ArbolComoElLector : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

    // `rechazados`: for the place of each number the library refused, its digits.
    ArbolComoElLector(nlohmann::json& raiz, const std::map<std::size_t, std::string>& rechazados)
        : Base(raiz, false), rechazados_(rechazados)
    {
    }

    bool null() { return rechazado() ? digitos(*rechazado_) : Base::null(); }
    bool boolean(bool v) { return rechazado() ? digitos(*rechazado_) : Base::boolean(v); }
    bool number_integer(nlohmann::json::number_integer_t v)
    {
        return rechazado() ? digitos(*rechazado_) : Base::number_integer(v);
    }
    bool number_unsigned(nlohmann::json::number_unsigned_t v)
    {
        return rechazado() ? digitos(*rechazado_) : Base::number_unsigned(v);
    }
    bool number_float(nlohmann::json::number_float_t v, const std::string& texto)
    {
        if (rechazado())
            return digitos(*rechazado_);
        if (texto.find_first_of(".eE") == std::string::npos)
            return digitos(texto);
        return Base::number_float(v, texto);
    }
    bool string(std::string& v) { return rechazado() ? digitos(*rechazado_) : Base::string(v); }

    template <class Excepcion>
    bool parse_error(std::size_t b, const std::string& token, const Excepcion&)
    {
        if constexpr (std::is_same_v<Excepcion, nlohmann::json::out_of_range>)
            desbordado = Desbordado{valores_, b, token};
        else
            parada = {quelva::FalloJson::sintaxis, b};
        return false;
    }

    // A number past the largest double the library stopped on: its place among the values, the
    // byte it ends at and its digits.
    struct Desbordado {
        std::size_t valor;
        std::size_t fin;
        std::string digitos;
    };
    std::optional<Desbordado> desbordado;
    Parada parada{quelva::FalloJson::ninguno, 0};

private:
    bool rechazado()
    {
        const auto r = rechazados_.find(valores_++);
        rechazado_ = r == rechazados_.end() ? nullptr : &r->second;
        return rechazado_ != nullptr;
    }
    bool digitos(const std::string& texto)
    {
        nlohmann::json::binary_t b = platform::largeDocumentNumber(texto).get_binary();
        return Base::binary(b);
    }

    const std::map<std::size_t, std::string>& rechazados_;
    const std::string* rechazado_ = nullptr;
    std::size_t valores_ = 0;
};

struct Lectura {
    std::optional<nlohmann::json> arbol;
    Parada parada;
};

// Each number the library refuses is replaced by a text of the same length and the whole read
// again, so every byte after it keeps its count.
inline Lectura leerComoElLector(std::string texto)
{
    std::map<std::size_t, std::string> rechazados;
    for (;;) {
        nlohmann::json raiz;
        ArbolComoElLector arbol(raiz, rechazados);
        if (nlohmann::json::sax_parse(texto.begin(), texto.end(), &arbol))
            return {std::move(raiz), arbol.parada};
        if (!arbol.desbordado)
            return {std::nullopt, arbol.parada};
        const auto& [valor, fin, digitos] = *arbol.desbordado;
        if (digitos.size() < 2 || fin < digitos.size() || texto.compare(fin - digitos.size(), digitos.size(), digitos) != 0)
            throw std::logic_error("el número rechazado no está donde la biblioteca lo nombra: " + digitos);
        rechazados[valor] = digitos;
        texto.replace(fin - digitos.size(), digitos.size(), '"' + std::string(digitos.size() - 2, ' ') + '"');
    }
}

}  // namespace detalle

// What the streaming reader must give: the library's tree, or nothing where the library refuses,
// with a number no number type holds kept as its digits (platform::largeDocumentNumber). The
// library takes a NUL byte for the end of the input and reads a damaged file as whole; the reader
// refuses any NUL (inside a text the library refuses it too).
inline std::optional<nlohmann::json> lecturaDeReferencia(const char* inicio, const char* fin)
{
    if (std::find(inicio, fin, '\0') != fin)
        return std::nullopt;
    return detalle::leerComoElLector(std::string(inicio, fin)).arbol;
}

// Where the reader must stop on a text: where the library stops (reading past a number no number
// type holds, as the reader does); past a whole document, the first NUL byte.
inline Parada paradaDeReferencia(const std::string& texto)
{
    const detalle::Lectura lectura = detalle::leerComoElLector(texto);
    if (!lectura.arbol)
        return lectura.parada;
    if (const auto nulo = texto.find('\0'); nulo != std::string::npos)
        return {quelva::FalloJson::byteNulo, nulo + 1};
    return {quelva::FalloJson::ninguno, 0};
}

// Same values of the same kinds: 1 read as unsigned is not 1 read as a double.
inline bool mismoArbolJson(const nlohmann::json& a, const nlohmann::json& b)
{
    if (a.type() != b.type() || a.size() != b.size())
        return false;
    if (a.is_object()) {
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !mismoArbolJson(*ia, *ib))
                return false;
        return true;
    }
    if (a.is_array())
        return std::equal(a.begin(), a.end(), b.begin(), mismoArbolJson);
    if (a.is_number_float())  // -0.0 == 0.0, but they write apart
        return a.dump() == b.dump();
    return a == b;
}

// Gives `porVez` bytes per read, so every token can fall across a block's end.
class Goteo : public QIODevice {
public:
    Goteo(const char* datos, qint64 largo, qint64 porVez) : datos_(datos), largo_(largo), porVez_(porVez)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* destino, qint64 max) override
    {
        const qint64 n = std::min({max, porVez_, largo_ - pos_});
        std::memcpy(destino, datos_ + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const char* datos_;
    qint64 largo_;
    qint64 porVez_;
    qint64 pos_ = 0;
};

}  // namespace testsupport
