#include "viewport/Encuadre.h"

#include "viewport/CajaEscena.h"
#include "viewport/ViewportController.h"

namespace quelva {

void encuadrarTodo(const scene::Scene& escena, ViewportController& viewport, double segundos)
{
    const auto encuadre = encuadreDeCaja(cajaModelo(*escena.rootNode()));
    if (!encuadre)
        return;
    viewport.enfocar(encuadre->centro.x, encuadre->centro.y, encuadre->centro.z, encuadre->radio, segundos);
}

void aplicarPresetVista(const scene::Scene& escena, ViewportController& viewport, VistaPreset preset)
{
    // The floor (5 km wide) and the section plane (100 m) are left out: with them the model
    // would shrink to a dot.
    const auto encuadre = encuadreDeCaja(cajaModelo(*escena.rootNode()));
    if (!encuadre)
        return;
    viewport.aplicarVista(preset, encuadre->centro.x, encuadre->centro.y, encuadre->centro.z, encuadre->radio);
}

}  // namespace quelva
