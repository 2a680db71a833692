#pragma once

// The main window's tool windows, each with the command that opens it: for tests of what the
// main window's commands do while one of them is in front. The 2D plan and the take-off need an
// element in the scene (support/CajaEnVentana.h).

#include "clash/Interferencia.h"
#include "main_window/ContentView.h"

#include <functional>
#include <vector>

namespace testsupport {

struct VentanaHerramienta {
    const char* nombre;
    // Opens the window and returns it, or null when it did not open.
    std::function<QWidget*(quelva::ContentView&)> abrir;
};

inline std::vector<VentanaHerramienta> ventanasHerramientas()
{
    using quelva::ContentView;
    return {
        {"timeline",
         [](ContentView& v) -> QWidget* {
             v.abrirVentanaTimeLiner();
             return v.timeline.timeLinerWindows.back().data();
         }},
        {"reporte de interferencias",
         [](ContentView& v) -> QWidget* {
             v.mostrarReporteAnalisis(quelva::AnalisisInterferencias{});
             return v.ventanas.reportWindows.back().data();
         }},
        {"plano 2D",
         [](ContentView& v) -> QWidget* {
             v.secciones.seccionPosicion = 1.5;
             v.generarPlano2D();
             return v.secciones.vista2DWindows.isEmpty() ? nullptr : v.secciones.vista2DWindows.back().data();
         }},
        {"cuantificación",
         [](ContentView& v) -> QWidget* {
             v.abrirQTO();
             return v.ventanas.reportWindows.back().data();
         }},
    };
}

}  // namespace testsupport
