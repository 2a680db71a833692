#pragma once

// For setting the streaming JSON reader beside the JSON library: the same tree, value by value and
// kind by kind, the same byte named where it refuses, and a device that hands its bytes out a few
// at a time.

#include "project/AnalizadorJson.h"

#include <nlohmann/json.hpp>

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace testsupport {

// What the streaming reader must give: the library's tree, or nothing where the library refuses.
// The library takes a NUL byte for the end of the input and reads a damaged file as whole; the
// reader refuses any NUL (inside a text the library refuses it too).
inline std::optional<nlohmann::json> lecturaDeReferencia(const char* inicio, const char* fin)
{
    if (std::find(inicio, fin, '\0') != fin)
        return std::nullopt;
    try {
        return nlohmann::json::parse(inicio, fin);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Where the JSON library stops on a text, and so where the reader must say it stops: the library's
// fault and the byte it names; past a whole document, the first NUL byte.
struct Parada {
    quelva::FalloJson fallo;
    std::uint64_t byte;
    bool operator==(const Parada&) const = default;
};

struct ArbolConParada : nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
    explicit ArbolConParada(nlohmann::json& raiz) : json_sax_dom_parser(raiz, false) {}
    // Numbers the library cannot hold are not compared here: the reader keeps them as digits.
    template <class Excepcion>
    bool parse_error(std::size_t b, const std::string&, const Excepcion&)
    {
        parada = {quelva::FalloJson::sintaxis, b};
        return false;
    }
    Parada parada{quelva::FalloJson::ninguno, 0};
};

inline Parada paradaDeReferencia(const std::string& texto)
{
    nlohmann::json raiz;
    ArbolConParada arbol(raiz);
    if (!nlohmann::json::sax_parse(texto.begin(), texto.end(), &arbol))
        return arbol.parada;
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
