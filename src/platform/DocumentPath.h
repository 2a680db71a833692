#pragma once

#include <QString>

#include <cstddef>

namespace platform {

// Where a value lies in a stored document, as the user reads it: "comentarios[3].trazados[0].grosor".
// The document's top level has no name of its own: a key there is its own path.
inline QString documentPath(const QString& where, const char* key)
{
    return where.isEmpty() ? QString::fromLatin1(key) : where + QLatin1Char('.') + QLatin1String(key);
}

inline QString documentPath(const QString& where, std::size_t index)
{
    return where + QStringLiteral("[%1]").arg(index);
}

// A refusal told at its place: "secciones[1].eje: se esperaba un número entero."
inline QString refusalAt(const QString& where, const QString& reason)
{
    return where + QStringLiteral(": ") + reason;
}

}  // namespace platform
