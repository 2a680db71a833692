#pragma once

// A model linked in the main window as a user links it, and the 3D view showing it whole: for the
// benchmarks that time the window with the project's house or a generated model in it.

#include "Esperar.h"

#include "federation/ControladorFederacion.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "render/SceneView.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace bench {

// The project's house: QUELVA_CASA_IFC, or the duplex of the shared test data (its folder given by
// CMake to the benchmarks that link it as QUELVA_DATOS_COMPARTIDOS).
#ifdef QUELVA_DATOS_COMPARTIDOS
inline std::filesystem::path casa()
{
    if (const char* ruta = std::getenv("QUELVA_CASA_IFC"))
        return ruta;
    return std::filesystem::path(QUELVA_DATOS_COMPARTIDOS) / "ifc/duplex-ifc4/Duplex_A_IFC4_reexport_2020.ifc";
}
#endif

// The view shows the scene as it is now, whole and at rest.
inline bool muestraLaEscena(const render::SceneView& v)
{
    const render::FrameStats* s = v.lastFrameStats();
    return s && v.sceneSnapshot() && !v.sceneSnapshot()->partial && !v.isMoving() && s->itemsWaiting == 0 &&
           v.shownSceneVersion() == v.sceneSnapshot()->version && v.showsLastRequest();
}

// Links `archivo` to the discipline `key` and waits until the view shows it whole; false, with the
// alert's text, when the link failed.
inline bool vincular(quelva::ContentView& vista, const QString& key, const std::filesystem::path& archivo)
{
    render::SceneView& v = *vista.columnaViewport()->vista3D();
    vista.federacion.seleccionActual = key;
    vista.seleccionarArchivoIFC({QString::fromStdString(archivo.string())});
    const bool mostrado = esperar(
        [&] {
            return vista.federacion.showError ||
                   (vista.controladorFederacion().ejecucionesEnCurso() == 0 && v.lastFrameStats() &&
                    v.lastFrameStats()->drawCalls > 0 && muestraLaEscena(v));
        },
        900'000);
    if (vista.federacion.showError)
        std::fprintf(stderr, "%s\n", qPrintable(vista.federacion.errorMessage.value_or(QString())));
    return mostrado && !vista.federacion.showError;
}

}  // namespace bench
