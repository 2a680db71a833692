#pragma once

// Numbers of a stored JSON document as the decoders read them. A number that no number type
// holds whole (a whole number past 64 bits, or any number past the largest double) is kept by the
// reader as the digits written, so that the decoder, which alone knows the field, can tell it as
// out of range in the user's own digits, or skip it with the rest of an unknown key.

#include <nlohmann/json.hpp>

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>
#include <string>
#include <variant>

namespace platform {

namespace detail_number {

// A binary value never comes out of JSON text, so this mark cannot be mistaken for a value.
inline constexpr std::uint8_t kLargeNumberSubtype = 0x4E;

inline locale_t cLocale()
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return c;
}

}  // namespace detail_number

inline nlohmann::json largeDocumentNumber(const std::string& digits)
{
    return nlohmann::json::binary(nlohmann::json::binary_t::container_type(digits.begin(), digits.end()),
                                  detail_number::kLargeNumberSubtype);
}

// The digits of a number kept by largeDocumentNumber(), or nothing for any other value.
inline std::optional<std::string> largeDocumentNumberDigits(const nlohmann::json& v)
{
    if (!v.is_binary())
        return std::nullopt;
    const auto& b = v.get_binary();
    if (!b.has_subtype() || b.subtype() != detail_number::kLargeNumberSubtype)
        return std::nullopt;
    return std::string(b.begin(), b.end());
}

// "el valor 7.5 está fuera de rango (de 0 a 1)."
inline QString outOfRangeReason(const QString& value, const QString& lowest, const QString& highest)
{
    return QStringLiteral("el valor %1 está fuera de rango (de %2 a %3).").arg(value, lowest, highest);
}

// A real number field: its value, or the reason it is refused (to be told at the field's place).
inline std::variant<double, QString> documentReal(const nlohmann::json& v, double lowest = -std::numeric_limits<double>::max(),
                                                  double highest = std::numeric_limits<double>::max())
{
    QString texto;
    double d = 0;
    if (const auto digits = largeDocumentNumberDigits(v)) {
        // A whole number past 64 bits is still a real one.
        d = strtod_l(digits->c_str(), nullptr, detail_number::cLocale());
        texto = QString::fromStdString(*digits);
    } else if (v.is_number()) {
        d = v.get<double>();
        texto = std::isfinite(d) ? QString::fromStdString(v.dump()) : QString::number(d);
    } else {
        return QStringLiteral("se esperaba un número.");
    }
    if (!std::isfinite(d) || d < lowest || d > highest)
        return outOfRangeReason(texto, QString::number(lowest), QString::number(highest));
    return d;
}

// A whole number field: written without fraction or exponent ("2.0" is not whole), within range.
// A number no type holds (past 64 bits, or past the largest double however written: 1e400) is
// out of range before anything else, as in every other field.
inline std::variant<std::int64_t, QString> documentInteger(const nlohmann::json& v, std::int64_t lowest,
                                                           std::int64_t highest)
{
    const auto fuera = [&](const QString& texto) {
        return outOfRangeReason(texto, QString::number(lowest), QString::number(highest));
    };
    if (const auto digits = largeDocumentNumberDigits(v))
        return fuera(QString::fromStdString(*digits));
    if (v.is_number_unsigned()) {
        if (highest < 0 || v.get<std::uint64_t>() > std::uint64_t(highest))
            return fuera(QString::number(v.get<std::uint64_t>()));
        return std::int64_t(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) {
        const std::int64_t n = v.get<std::int64_t>();
        if (n < lowest || n > highest)
            return fuera(QString::number(n));
        return n;
    }
    return QStringLiteral("se esperaba un número entero.");
}

}  // namespace platform
