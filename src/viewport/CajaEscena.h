#pragma once

#include "scene/Math.h"
#include "scene/Node.h"

#include <optional>

namespace quelva {

// World-space box of the model under `raiz`: everything with geometry except the app's own
// nodes (named with the "_QUELVA_" prefix: floor, section plane) and the grid axes, left out at
// any depth with their descendants. Each node's geometry counts after its
// full transformation (scale, offset, rotation). None when nothing with finite extent is there.
std::optional<scene::Box> cajaModelo(const scene::Node& raiz);

// Largest side of a box; 0 for a non-finite box.
double ladoMayor(const scene::Box& caja);

// Near distance used when the camera cut is switched off: a thousandth of the largest side of
// the model (as cajaModelo measures it), never below 0.01.
double distanciaNearAutomatica(const scene::Node* raiz);

}  // namespace quelva
