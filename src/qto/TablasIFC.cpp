/*
 * Holds a fixed table of 28 known IFC classes, each with a Spanish name and a density, and answers
 * lookups on it. buscarTipoIFC scans the table for an exact class match. nombreTipoIFC and
 * densidadIFC turn a miss into the class's own text or kDensidadPorDefecto.
 */
#include "qto/TablasIFC.h"

#include <algorithm>

namespace quelva {

const std::array<TipoIFCConocido, 28>& tiposIFCConocidos()
{
    // A function-local static built on the first call, so the returned reference and the pointers
    // buscarTipoIFC hands out stay valid for the rest of the run. Three classes share the name
    // "Mobiliario" and the density 500.
    static const std::array<TipoIFCConocido, 28> tabla = {{
        {"IFCWALL", "Muro", 1800},
        {"IFCWALLSTANDARDCASE", "Muro estándar", 1800},
        {"IFCSLAB", "Losa", 2400},
        {"IFCBEAM", "Viga", 2400},
        {"IFCCOLUMN", "Columna", 2400},
        {"IFCDOOR", "Puerta", 700},
        {"IFCWINDOW", "Ventana", 100},
        {"IFCSTAIR", "Escalera", 2400},
        {"IFCSTAIRFLIGHT", "Tramo escalera", 2400},
        {"IFCROOF", "Techo", 1200},
        {"IFCSPACE", "Espacio", 0},
        {"IFCFURNISHINGELEMENT", "Mobiliario", 500},
        {"IFCMEMBER", "Elemento estructural", 7850},
        {"IFCPLATE", "Placa", 7850},
        {"IFCFLOWSEGMENT", "Segmento hidráulico", 2000},
        {"IFCFLOWTERMINAL", "Terminal hidráulico", 2000},
        {"IFCFLOWFITTING", "Accesorio hidráulico", 2000},
        {"IFCPIPESEGMENT", "Tubería", 7850},
        {"IFCPIPEFITTING", "Accesorio tubería", 7850},
        {"IFCDUCTSEGMENT", "Ducto", 7000},
        {"IFCDUCTFITTING", "Accesorio ducto", 7000},
        {"IFCBUILDINGELEMENTPROXY", "Elemento genérico", 1000},
        {"IFCCOVERING", "Revestimiento", 1200},
        {"IFCFOOTING", "Cimiento", 2400},
        {"IFCPILE", "Pilote", 2400},
        {"IFCRAILING", "Barandal", 7850},
        // IFC 4 furniture comes as these subtypes, and is furniture all the same.
        {"IFCFURNITURE", "Mobiliario", 500},
        {"IFCSYSTEMFURNITUREELEMENT", "Mobiliario", 500},
    }};
    return tabla;
}

const TipoIFCConocido* buscarTipoIFC(std::string_view clase)
{
    const auto& tabla = tiposIFCConocidos();
    // A linear scan comparing the string_view against each C string; the match is exact, so
    // "IfcWall" or a trailing space finds nothing.
    const auto it = std::find_if(tabla.begin(), tabla.end(),
                                 [&](const TipoIFCConocido& t) { return clase == t.clase; });
    return it == tabla.end() ? nullptr : &*it;
}

QString nombreTipoIFC(const QString& clase)
{
    // The std::string temporary lives until the end of this full expression, which covers the
    // lookup. A miss returns the class as given: "IFCFOO" stays "IFCFOO".
    const TipoIFCConocido* t = buscarTipoIFC(clase.toStdString());
    return t ? QString::fromUtf8(t->nombre) : clase;
}

float densidadIFC(const QString& clase)
{
    const TipoIFCConocido* t = buscarTipoIFC(clase.toStdString());
    return t ? t->densidad : kDensidadPorDefecto;
}

}  // namespace quelva
