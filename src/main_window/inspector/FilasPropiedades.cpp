/*
 * Turns a scene node into the ordered rows the inspector shows. The rows are the IFC type and name
 * split from the node's name, the specialty, the bounding-box size, centre and volume, the clash
 * state, and finally any IFC properties found for the element. partirNombreElemento and
 * nombreCompletoNodo work out the name rows, buscarElemento looks the name up in the specialty's
 * property table, and estaEnInterferencia checks the clash list.
 */
#include "main_window/inspector/FilasPropiedades.h"

#include "platform/NumberFormat.h"
#include "viewport/CajaEscena.h"

namespace quelva {

NombreElemento partirNombreElemento(const QString& nombreCompleto)
{
    // A "/" that would close an empty part is skipped; the first one that closes a non-empty part
    // splits the name, and everything after it is the second part.
    qsizetype inicio = 0;
    while (inicio < nombreCompleto.size() && nombreCompleto[inicio] == u'/')
        ++inicio;
    // E.g. "IfcWall/Muro 1" gives {"IfcWall", "Muro 1"}, and "//IfcDoor/Puerta" skips the leading
    // slashes and gives {"IfcDoor", "Puerta"}. "IfcWall/" has an empty rest, and "Muro" has no
    // slash; both fall back to {"Elemento", whole name}.
    const qsizetype barra = nombreCompleto.indexOf(u'/', inicio);
    if (barra > inicio) {
        const QString tipo = nombreCompleto.mid(inicio, barra - inicio);
        const QString resto = nombreCompleto.mid(barra + 1);
        if (!resto.isEmpty())
            return {tipo, resto};
    }
    // The fallback keeps the full name as given, leading slashes included.
    return {QStringLiteral("Elemento"), nombreCompleto};
}

QString nombreCompletoNodo(const scene::Node& nodo)
{
    // The node's own name comes first, then the geometry's name, then a fixed placeholder.
    if (nodo.name)
        return QString::fromStdString(*nodo.name);
    if (nodo.geometry && nodo.geometry->name)
        return QString::fromStdString(*nodo.geometry->name);
    return QStringLiteral("Sin nombre");
}

namespace {

const PropiedadesElementoIFC* buscarElemento(const TablaPropiedadesIFC& tabla, const QString& nombreCompleto,
                                             const QString& nombreTrasBarra)
{
    // Element names may hold "/" themselves ("Puerta 90/210"): the whole name first.
    for (const QString& candidato : {nombreCompleto, nombreTrasBarra}) {
        const auto it = tabla.find(candidato.toStdString());
        if (it != tabla.end() && !it->second.empty())
            return &it->second;
    }
    return nullptr;
}

bool estaEnInterferencia(const scene::Node& nodo, const std::vector<Interferencia>& interferencias)
{
    // Matches by address, so only this exact node object counts, not another node with equal
    // contents.
    for (const Interferencia& i : interferencias)
        if (i.nodoA.get() == &nodo || i.nodoB.get() == &nodo)
            return true;
    return false;
}

}  // namespace

std::vector<FilaPropiedad> filasPropiedades(const scene::Node& nodo,
                                            const std::optional<QString>& claveEspecialidad,
                                            const std::map<QString, EspecialidadBIM>& especialidades,
                                            const std::vector<Interferencia>& interferencias,
                                            const std::map<QString, TablaPropiedadesIFC>& propiedadesIFC)
{
    std::vector<FilaPropiedad> filas;
    const QString completo = nombreCompletoNodo(nodo);
    const NombreElemento partes = partirNombreElemento(completo);
    filas.push_back({QStringLiteral("Tipo IFC"), partes.tipo});
    filas.push_back({QStringLiteral("Nombre"), partes.nombre});

    if (claveEspecialidad) {
        const auto esp = especialidades.find(*claveEspecialidad);
        if (esp != especialidades.end())
            filas.push_back({QStringLiteral("Especialidad"), esp->second.nombre});
    }

    // Sizes as the model stands in the scene, after its transformation. The scene is Z-up:
    // the height is the Z extent and the depth the Y extent.
    const scene::Box caja = cajaModelo(nodo).value_or(scene::Box{});
    // abs makes each extent non-negative whichever corner holds the larger coordinate.
    const double w = std::abs(caja.max.x - caja.min.x);
    const double h = std::abs(caja.max.z - caja.min.z);
    const double d = std::abs(caja.max.y - caja.min.y);
    const scene::Vec3 centro = caja.center();
    filas.push_back({QStringLiteral("Dimensiones (m)"), platform::qformat("W:%.2f H:%.2f D:%.2f", w, h, d)});
    filas.push_back({QStringLiteral("Posición (m)"),
                     platform::qformat("X:%.2f Y:%.2f Z:%.2f", centro.x, centro.y, centro.z)});
    // This is the bounding box's volume, not the solid's; e.g. W 2, H 3 and D 0.2 give 1.2000.
    filas.push_back({QStringLiteral("Vol. aprox. (m³)"), platform::qformat("%.4f", w * h * d)});
    filas.push_back({QStringLiteral("Interferencia"), estaEnInterferencia(nodo, interferencias)
                                                          ? QStringLiteral("Colisión detectada")
                                                          : QStringLiteral("Sin conflictos")});

    if (claveEspecialidad) {
        const auto tabla = propiedadesIFC.find(*claveEspecialidad);
        if (tabla != propiedadesIFC.end() && !tabla->second.empty()) {
            if (const PropiedadesElementoIFC* props = buscarElemento(tabla->second, completo, partes.nombre)) {
                // The heading row has an empty value; the IFC pairs follow it in the map's key
                // order.
                filas.push_back({QStringLiteral("── Propiedades IFC ──"), QString()});
                for (const auto& [clave, valor] : *props)  // std::map: ascending byte order
                    filas.push_back({QString::fromStdString(clave), QString::fromStdString(valor)});
            }
        }
    }
    return filas;
}

}  // namespace quelva
