#pragma once

// A strict JSON reader for large documents. It gives the SAX events of the JSON library, with the
// same values, and refuses what that library refuses, save numbers too large for their kind (see
// number_too_large below); it is faster, as a text is taken a run of
// plain bytes at a time instead of a byte per call, and most of a project file is text (pictures
// in Base64, element names). Unlike the library it refuses a NUL byte outside a text: the library
// takes it for the end of the input and would hide whatever damage follows. Where it refuses, it
// names the byte the library names (the last one the library's lexer took), so a message about
// damage reads the same whichever reader found it.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <locale.h>
#include <string>
#include <vector>

namespace quelva {

namespace detalle_json {

// Numbers with a point are read as in the "C" locale whatever the user's is.
inline locale_t localeC()
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return c;
}

}  // namespace detalle_json

// `Sax` has the JSON library's SAX members (null, boolean, number_integer, number_unsigned,
// number_float, string, start_object, key, end_object, start_array, end_array), and one more,
// number_too_large(text), for a number that fits neither a 64-bit integer nor a double, which the
// library would read as a double or refuse: only whoever knows the field can tell whether it is
// out of range or of no interest. Any of them returning false stops the reading.
// Why a reading stopped.
enum class FalloJson {
    ninguno,
    sintaxis,  // at byte()
    byteNulo,  // a NUL byte at byte() after a whole document
    detenido,  // the Sax returned false
};

template <class Sax>
class AnalizadorJson {
public:
    // The next block of bytes into [pos, fin); false when there are no more.
    using Rellenar = std::function<bool(const char*& pos, const char*& fin)>;

    AnalizadorJson(const char* pos, const char* fin, Rellenar rellenar, Sax& sax)
        : pos_(pos), fin_(fin), bloque_(pos), rellenar_(std::move(rellenar)), sax_(sax)
    {
    }

    FalloJson fallo() const { return fallo_; }
    // Counted from 1, as the library counts.
    std::uint64_t byte() const { return byte_; }

    // One value and nothing after it but white space.
    bool analizar()
    {
        if (!saltarMarcaDeOrden())
            return mal(false);
        // Whether each open container is an object: a bit each, as a skipped value may nest as deep
        // as the file is long.
        std::vector<bool> objetos;
        for (;;) {
            // A value is due here.
            saltarBlancos();
            bool completo = true;
            switch (actual()) {
            case '{':
                avanzar();
                if (!sax_.start_object(std::size_t(-1)))
                    return detenido();
                saltarBlancos();
                if (actual() == '}') {
                    avanzar();
                    if (!sax_.end_object())
                        return detenido();
                } else {
                    objetos.push_back(true);
                    if (!clave())
                        return false;
                    completo = false;
                }
                break;
            case '[':
                avanzar();
                if (!sax_.start_array(std::size_t(-1)))
                    return detenido();
                saltarBlancos();
                if (actual() == ']') {
                    avanzar();
                    if (!sax_.end_array())
                        return detenido();
                } else {
                    objetos.push_back(false);
                    completo = false;
                }
                break;
            case '"':
                if (!texto())
                    return false;
                if (!sax_.string(texto_))
                    return detenido();
                break;
            case 't':
                if (!literal("true"))
                    return mal(false);
                if (!sax_.boolean(true))
                    return detenido();
                break;
            case 'f':
                if (!literal("false"))
                    return mal(false);
                if (!sax_.boolean(false))
                    return detenido();
                break;
            case 'n':
                if (!literal("null"))
                    return mal(false);
                if (!sax_.null())
                    return detenido();
                break;
            default:
                if (!numero(true))
                    return false;
            }
            if (!completo)
                continue;
            // After a value: the containers it closes, then a comma or the end.
            for (;;) {
                saltarBlancos();
                if (objetos.empty()) {
                    if (actual() == kFin)
                        return true;
                    if (actual() == 0) {
                        fallo_ = FalloJson::byteNulo;
                        byte_ = consumidos() + 1;
                        return false;
                    }
                    return tokenInesperado();
                }
                const int c = actual();
                if (c == ',') {
                    avanzar();
                    if (objetos.back()) {
                        saltarBlancos();
                        if (!clave())
                            return false;
                    }
                    break;
                }
                const bool objeto = objetos.back();
                if (c != (objeto ? '}' : ']'))
                    return tokenInesperado();
                avanzar();
                objetos.pop_back();
                if (!(objeto ? sax_.end_object() : sax_.end_array()))
                    return detenido();
            }
        }
    }

private:
    static constexpr int kFin = -1;

    std::uint64_t consumidos() const { return base_ + std::uint64_t(pos_ - bloque_); }

    // The library counts the byte it failed on as read: one past what this reader took when it
    // stopped before the byte (`tomado` false).
    bool mal(bool tomado)
    {
        fallo_ = FalloJson::sintaxis;
        byte_ = consumidos() + (tomado ? 0 : 1);
        return false;
    }
    bool detenido()
    {
        fallo_ = FalloJson::detenido;
        return false;
    }

    // A token where another was due: the library reads it whole (or up to its own fault) first.
    bool tokenInesperado()
    {
        switch (const int c = actual()) {
        case '"':
            if (texto())
                mal(true);
            return false;
        case 't':
        case 'f':
        case 'n':
            return mal(literal(c == 't' ? "true" : c == 'f' ? "false" : "null"));
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                if (numero(false))
                    mal(true);
                return false;
            }
            return mal(false);
        }
    }

    int actual()
    {
        if (pos_ == fin_ && !rellenar())
            return kFin;
        return static_cast<unsigned char>(*pos_);
    }
    void avanzar() { ++pos_; }
    bool rellenar()
    {
        base_ += std::uint64_t(pos_ - bloque_);
        bloque_ = pos_;
        if (agotado_ || !rellenar_ || !rellenar_(pos_, fin_) || pos_ == fin_) {
            agotado_ = true;
            pos_ = fin_ = bloque_;
            return false;
        }
        bloque_ = pos_;
        return true;
    }

    // The library skips a UTF-8 byte-order mark at the start and refuses a partial one.
    bool saltarMarcaDeOrden()
    {
        if (actual() != 0xEF)
            return true;
        for (const int b : {0xEF, 0xBB, 0xBF}) {
            if (actual() != b)
                return false;
            avanzar();
        }
        return true;
    }

    void saltarBlancos()
    {
        for (;;) {
            const int c = actual();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            avanzar();
        }
    }

    bool literal(const char* palabra)
    {
        for (; *palabra; ++palabra) {
            if (actual() != static_cast<unsigned char>(*palabra))
                return false;
            avanzar();
        }
        return true;
    }

    // A member's key and its colon; the value follows.
    bool clave()
    {
        if (actual() != '"')
            return tokenInesperado();
        if (!texto())
            return false;
        if (!sax_.key(texto_))
            return detenido();
        saltarBlancos();
        if (actual() != ':')
            return tokenInesperado();
        avanzar();
        return true;
    }

    // A text between quotes into texto_: escapes decoded, UTF-8 checked as the library does.
    bool texto()
    {
        avanzar();  // the opening quote
        texto_.clear();
        for (;;) {
            if (pos_ == fin_ && !rellenar())
                return mal(false);
            const char* inicio = pos_;
            while (pos_ != fin_) {
                const auto b = static_cast<unsigned char>(*pos_);
                if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80)
                    break;
                ++pos_;
            }
            texto_.append(inicio, pos_);
            if (pos_ == fin_)
                continue;
            const auto b = static_cast<unsigned char>(*pos_);
            ++pos_;
            if (b == '"')
                return true;
            if (b < 0x20)
                return mal(true);
            if (!(b == '\\' ? escape() : multibyte(b)))
                return false;
        }
    }

    bool escape()
    {
        const int c = actual();
        if (c != kFin)
            avanzar();
        switch (c) {
        case '"': texto_ += '"'; return true;
        case '\\': texto_ += '\\'; return true;
        case '/': texto_ += '/'; return true;
        case 'b': texto_ += '\b'; return true;
        case 'f': texto_ += '\f'; return true;
        case 'n': texto_ += '\n'; return true;
        case 'r': texto_ += '\r'; return true;
        case 't': texto_ += '\t'; return true;
        case 'u': break;
        default: return mal(c != kFin);
        }
        long punto = cuatroHex();
        if (punto < 0)
            return mal(false);
        if (punto >= 0xDC00 && punto <= 0xDFFF)
            return mal(true);
        if (punto >= 0xD800 && punto <= 0xDBFF) {
            // Only the low half of a pair may follow.
            if (!literal("\\u"))
                return mal(false);
            const long bajo = cuatroHex();
            if (bajo < 0)
                return mal(false);
            if (bajo < 0xDC00 || bajo > 0xDFFF)
                return mal(true);
            punto = 0x10000 + ((punto - 0xD800) << 10) + (bajo - 0xDC00);
        }
        codificar(static_cast<std::uint32_t>(punto));
        return true;
    }

    long cuatroHex()
    {
        long v = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = actual();
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return -1;
            avanzar();
            v = v * 16 + d;
        }
        return v;
    }

    void codificar(std::uint32_t p)
    {
        if (p < 0x80) {
            texto_ += char(p);
        } else if (p < 0x800) {
            texto_ += char(0xC0 | (p >> 6));
            texto_ += char(0x80 | (p & 0x3F));
        } else if (p < 0x10000) {
            texto_ += char(0xE0 | (p >> 12));
            texto_ += char(0x80 | ((p >> 6) & 0x3F));
            texto_ += char(0x80 | (p & 0x3F));
        } else {
            texto_ += char(0xF0 | (p >> 18));
            texto_ += char(0x80 | ((p >> 12) & 0x3F));
            texto_ += char(0x80 | ((p >> 6) & 0x3F));
            texto_ += char(0x80 | (p & 0x3F));
        }
    }

    // A character of two to four bytes whose first is `b`: no overlong forms, no surrogates,
    // nothing past U+10FFFF.
    bool multibyte(unsigned char b)
    {
        int resto;
        int bajo = 0x80, alto = 0xBF;  // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            resto = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            resto = 2;
            if (b == 0xE0)
                bajo = 0xA0;
            else if (b == 0xED)
                alto = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            resto = 3;
            if (b == 0xF0)
                bajo = 0x90;
            else if (b == 0xF4)
                alto = 0x8F;
        } else {
            return mal(true);
        }
        texto_ += char(b);
        for (int i = 0; i < resto; ++i) {
            const int c = actual();
            if (c < bajo || c > alto)
                return mal(false);
            avanzar();
            texto_ += char(c);
            bajo = 0x80;
            alto = 0xBF;
        }
        return true;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, typed as the library types it: an integer
    // that fits is unsigned (or signed when negative), a fraction a finite double; an integer
    // past 64 bits or a number past the largest double goes on as its text. Only scanned, not
    // handed on, when it is not a value.
    bool numero(bool valor)
    {
        numero_.clear();
        bool entero = true;
        if (actual() == '-') {
            numero_ += '-';
            avanzar();
        }
        if (actual() == '0') {
            numero_ += '0';
            avanzar();
        } else if (!cifras()) {
            return mal(false);
        }
        if (actual() == '.') {
            entero = false;
            numero_ += '.';
            avanzar();
            if (!cifras())
                return mal(false);
        }
        if (actual() == 'e' || actual() == 'E') {
            entero = false;
            numero_ += char(actual());
            avanzar();
            if (actual() == '+' || actual() == '-') {
                numero_ += char(actual());
                avanzar();
            }
            if (!cifras())
                return mal(false);
        }
        if (!valor)
            return true;
        const char* inicio = numero_.data();
        const char* fin = inicio + numero_.size();
        if (entero && numero_[0] != '-') {
            std::uint64_t v = 0;
            const auto r = std::from_chars(inicio, fin, v);
            if (r.ec == std::errc() && r.ptr == fin)
                return sax_.number_unsigned(v) || detenido();
        } else if (entero) {
            std::int64_t v = 0;
            const auto r = std::from_chars(inicio, fin, v);
            if (r.ec == std::errc() && r.ptr == fin)
                return sax_.number_integer(v) || detenido();
        }
        if (entero)
            return sax_.number_too_large(numero_) || detenido();
        // A fraction: as the library, from strtod (which rounds what underflows and gives
        // infinity for what overflows).
        char* finLeido = nullptr;
        const double v = strtod_l(inicio, &finLeido, detalle_json::localeC());
        if (finLeido != fin || !std::isfinite(v))
            return sax_.number_too_large(numero_) || detenido();
        return sax_.number_float(v, numero_) || detenido();
    }

    // One or more digits.
    bool cifras()
    {
        const std::size_t antes = numero_.size();
        for (int c = actual(); c >= '0' && c <= '9'; c = actual()) {
            numero_ += char(c);
            avanzar();
        }
        return numero_.size() > antes;
    }

    const char* pos_;
    const char* fin_;
    const char* bloque_;      // where the block in hand starts
    std::uint64_t base_ = 0;  // bytes of the blocks before it
    FalloJson fallo_ = FalloJson::ninguno;
    std::uint64_t byte_ = 0;
    Rellenar rellenar_;
    bool agotado_ = false;
    Sax& sax_;
    std::string texto_;
    std::string numero_;
};

}  // namespace quelva
