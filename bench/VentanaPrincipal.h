#pragma once

// The application's main window on screen and settled, as a user starts with it, for the
// benchmarks that time what the user waits for in it.

#include "Esperar.h"

#include "app/QUELVAApp.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "platform/Queues.h"
#include "render/SceneView.h"

#include <QMainWindow>
#include <QString>

namespace bench {

struct VentanaPrincipal {
    quelva::QUELVAApp app;
    quelva::ContentView& vista = *app.contentView();
    render::SceneView& v = *vista.columnaViewport()->vista3D();

    VentanaPrincipal()
    {
        app.ventanaPrincipal()->resize(1500, 950);
        app.ventanaPrincipal()->show();
        esperar([] { return false; }, 1000);  // the window settles
    }

    // Unlinks every model of `especialidad` and lets the work that leaves behind end, so the next
    // run starts as this one did.
    void desvincular(const QString& especialidad)
    {
        vista.desvincularTodos(especialidad);
        platform::BackgroundQueue::waitForIdle();
        esperar([] { return false; }, 500);
    }
};

}  // namespace bench
