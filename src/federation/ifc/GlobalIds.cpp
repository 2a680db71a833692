#include "federation/ifc/GlobalIds.h"

#include "federation/ifc/ElementTypes.h"
#include "federation/ifc/NombreElemento.h"
#include "federation/ifc/ProductTypes.h"

#include <new>
#include <utility>

namespace quelva {

MapaGlobalIds parsearGlobalIds(const TablaRegistrosSTEP& tabla, const std::function<bool()>& cancelada)
{
    MapaGlobalIds mapa;
    // Every element record in file order, also those whose number repeats or is
    // not an integer: the number plays no part here.
    size_t vistas = 0;
    for (const auto& entrada : tabla.entradas()) {
        if (cancelada && ++vistas % kRegistrosPorVistazo == 0 && cancelada())
            return {};
        if (!esTipoElementoIFC(entrada.registro.tipo))
            continue;
        const auto atributos = separarAtributosSTEP(entrada.registro.argumentos);
        if (atributos.size() < 3)
            continue;
        std::string globalId = limpiarCadenaSTEP(atributos[0]);
        std::string nombre = nombreElementoIFC(atributos);
        if (!globalId.empty() && !nombre.empty())
            mapa.insert_or_assign(std::move(nombre), std::move(globalId));
    }
    return mapa;
}

MapaGlobalIds parsearGlobalIdsUnivocos(const TablaRegistrosSTEP& tabla, const std::function<bool()>& cancelada)
{
    MapaGlobalIds mapa;
    std::vector<std::string_view> atributos;
    size_t vistas = 0;
    for (const auto& entrada : tabla.entradas()) {
        if (cancelada && ++vistas % kRegistrosPorVistazo == 0 && cancelada())
            return {};
        if (!esTipoProductoIFC(entrada.registro.tipo))
            continue;
        separarAtributosSTEP(entrada.registro.argumentos, atributos, 3);
        if (atributos.size() < 3)
            continue;
        std::string globalId = limpiarCadenaSTEP(atributos[0]);
        std::string nombre = nombreElementoIFC(atributos);
        if (globalId.empty() || nombre.empty())
            continue;
        const auto [it, nuevo] = mapa.try_emplace(std::move(nombre), globalId);
        if (!nuevo && it->second != globalId)
            it->second.clear();
    }
    return mapa;
}

void fusionarGlobalIdsUnivocos(MapaGlobalIds& destino, MapaGlobalIds nuevos)
{
    // The rule does not depend on which side a name comes from: a large model lands on the GUI
    // thread as the map it came in, and the smaller one is walked.
    if (nuevos.size() > destino.size())
        std::swap(destino, nuevos);
    destino.merge(nuevos);  // names only one side knows
    for (const auto& [nombre, globalId] : nuevos) {
        std::string& actual = destino.find(nombre)->second;
        if (actual != globalId)
            actual.clear();
    }
}

MapaGlobalIds parsearGlobalIds(const std::filesystem::path& ruta, const std::function<bool()>& cancelada)
{
    try {
        return parsearGlobalIds(leerArchivoSTEP(ruta, cancelada), cancelada);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace quelva
