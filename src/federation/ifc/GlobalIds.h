#pragma once

#include "federation/ifc/StepReader.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

namespace quelva {

// Element display name (nombreElementoIFC) to IFC GlobalId.
using MapaGlobalIds = std::unordered_map<std::string, std::string>;

// Building elements (the comparison's element types) with a GlobalId, unnamed ones under their
// GlobalId; a later element of the same name replaces an earlier one (file order). Both readings
// give the empty map once `cancelada` says so (asked every few thousand records).
MapaGlobalIds parsearGlobalIds(const TablaRegistrosSTEP& tabla, const std::function<bool()>& cancelada = {});
// Every product with a GlobalId, whatever its type (a panelboard, an alarm panel, a storey), so
// that whatever the converter draws can be named to other tools; a name that products with
// different GlobalIds share maps to the empty text: the name alone cannot tell which one it is.
MapaGlobalIds parsearGlobalIdsUnivocos(const TablaRegistrosSTEP& tabla, const std::function<bool()>& cancelada = {});
// Adds `nuevos` to `destino` by the same rule (a name known with another GlobalId turns empty).
// Entries are moved, never copied, and only the smaller map is walked.
void fusionarGlobalIdsUnivocos(MapaGlobalIds& destino, MapaGlobalIds nuevos);

// An unreadable file or one that is not UTF-8 gives the empty map, as does the reading cancelled.
MapaGlobalIds parsearGlobalIds(const std::filesystem::path& ruta, const std::function<bool()>& cancelada = {});

}  // namespace quelva
