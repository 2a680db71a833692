#pragma once

#include <string_view>

namespace quelva {

// Names by which tools recognise the auxiliary nodes of the scene: the app's own carry the prefix.
inline constexpr std::string_view kPrefijoAuxiliar = "_QUELVA_";
inline constexpr std::string_view kNombrePiso = "_QUELVA_Piso";
inline constexpr std::string_view kNombrePlanoSeccion = "_QUELVA_PlanoSeccion";
// The IFC grid axes: drawn guides, not elements.
inline constexpr std::string_view kNombreGrillas = "GrillasIFC";
inline constexpr std::string_view kPrefijoLuz = "_QUELVA_Luz";
inline constexpr std::string_view kNombreLuzDireccional = "_QUELVA_LuzDir";
inline constexpr std::string_view kNombreLuzAmbiente = "_QUELVA_LuzAmb";

}  // namespace quelva
