#pragma once

#include "scene/Scene.h"
#include "viewport/ViewportController.h"
#include "viewport/VistaPreset.h"

namespace quelva {

// "Zoom extents": frames the model (cajaModelo: the floor, the section plane and the app's other
// nodes left out), in world space. An empty scene leaves the camera alone.
// In `segundos` (at once with 0).
void encuadrarTodo(const scene::Scene& escena, ViewportController& viewport,
                   double segundos = ViewportController::kSegundosEnfoque);

// A preset button: the same box as encuadrarTodo, seen from the preset.
void aplicarPresetVista(const scene::Scene& escena, ViewportController& viewport, VistaPreset preset);

}  // namespace quelva
