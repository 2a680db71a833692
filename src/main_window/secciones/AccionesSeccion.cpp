// The section actions of the main window: the switch, axis, position and depth of the card,
// the plane indicator with the hiding rule, the 2D drawing windows and the saved sections.

#include "main_window/ContentView.h"

#include "scene/Primitives.h"
#include "sections/AlmacenesSeccion.h"
#include "sections/CorteSeccion.h"
#include "sections/Ventana2D.h"
#include "sections/Vista2DController.h"
#include "viewport/NombresEscena.h"

#include <algorithm>
#include <cmath>

namespace quelva {

namespace {

scene::Color colorEje(int eje)
{
    switch (eje) {
    case 0: return {0.2, 0.6, 1.0, 0.18};
    case 1: return {0.2, 1.0, 0.3, 0.18};
    default: return {1.0, 0.8, 0.2, 0.18};
    }
}

}  // namespace

// Stores the switch, then recomputes the position range only when switching on. It always rebuilds
// the plane node, because that call also shows or hides the geometry beyond the cut for the new
// state.
void ContentView::activarSeccion(bool activa)
{
    secciones.seccionActiva = activa;
    if (activa)
        recalcularRangoSeccion();
    actualizarPlanoSeccion();
    refrescar();
}

void ContentView::cambiarEjeSeccion(int eje)
{
    // An out-of-range axis is clamped rather than rejected: for example, 5 becomes 2 (Z) and -1
    // becomes 0 (X). The range is then recomputed along the new axis before the plane is placed.
    secciones.seccionEje = std::clamp(eje, 0, 2);
    recalcularRangoSeccion();
    actualizarPlanoSeccion();
    refrescar();
}

// Unlike the other setters it does not call refrescar. Only the plane node and the hiding beyond
// the cut follow the new position.
void ContentView::moverSeccion(double posicion)
{
    secciones.seccionPosicion = posicion;
    actualizarPlanoSeccion();
}

void ContentView::cambiarModoProfundidad(int modo)
{
    // Modes outside 0..2 are clamped to the nearest end.
    secciones.seccionModoProfundidad = std::clamp(modo, 0, 2);
    refrescar();
}

void ContentView::cambiarProfundidadSeccion(double profundidad)
{
    // Depth is kept between 1 and 50: for example, 0.3 becomes 1.0 and 80 becomes 50.
    secciones.seccionProfundidad = std::clamp(profundidad, 1.0, 50.0);
    refrescar();
}

// When there are no models on the axis, or the range is empty or inverted (first not below
// second), the previous range and position are kept. Otherwise the range is widened by half a unit
// on each side: for example, 0..12 becomes -0.5..12.5. A position of 20 is then clamped to 12.5.
void ContentView::recalcularRangoSeccion()
{
    const auto rango = CorteSeccion::rangoModelos(federacion.especialidades, secciones.seccionEje);
    if (!rango || !(rango->first < rango->second))
        return;
    secciones.seccionRangoMin = double(rango->first) - 0.5;
    secciones.seccionRangoMax = double(rango->second) + 0.5;
    secciones.seccionPosicion =
        std::clamp(secciones.seccionPosicion, secciones.seccionRangoMin, secciones.seccionRangoMax);
}

// The stored node is removed first, so each call leaves at most one plane indicator in the scene.
// The hiding call runs even when the cut is off, with the inactive flag.
void ContentView::actualizarPlanoSeccion()
{
    if (secciones.nodoPlanVisual) {
        secciones.nodoPlanVisual->removeFromParent();
        secciones.nodoPlanVisual.reset();
    }
    const int eje = secciones.seccionEje;
    CorteSeccion::ocultarMasAllaDelCorte(federacion.especialidades, secciones.seccionActiva, eje,
                                         secciones.seccionPosicion);
    if (!secciones.seccionActiva)
        return;
    // The 100 by 100 plane is double-sided, so it shows from either side of the cut.
    auto geometria = scene::makePlane(100, 100);
    auto material = scene::makeMaterial();
    material->diffuse.contents = colorEje(eje);
    material->doubleSided = true;
    geometria->materials = {material};
    auto nodo = scene::Node::make(geometria);
    nodo->name = std::string(kNombrePlanoSeccion);
    const double p = double(float(secciones.seccionPosicion));
    // X and Y turn the plane a quarter turn about Y and X respectively. Z keeps it as made and
    // only moves it along Z.
    if (eje == 0) {
        nodo->setEulerAngles({0, scene::kPi / 2, 0});
        nodo->position = {p, 0, 0};
    } else if (eje == 1) {
        nodo->setEulerAngles({scene::kPi / 2, 0, 0});
        nodo->position = {0, p, 0};
    } else {
        nodo->position = {0, 0, p};
    }
    escena.scene->rootNode()->addChild(nodo);
    secciones.nodoPlanVisual = nodo;
}

void ContentView::generarPlano2D()
{
    const int eje = secciones.seccionEje;
    const double posicion = secciones.seccionPosicion;
    std::vector<Segmento2D> segmentos = CorteSeccion::cortarModelos(
        federacion.especialidades, federacion.ordenEspecialidades, eje, posicion,
        CorteSeccion::profundidadDeModo(secciones.seccionModoProfundidad, secciones.seccionProfundidad));
    // An empty cut reports an error and opens no window.
    if (segmentos.empty()) {
        informarError(
            QStringLiteral("No se encontraron elementos en el plano de corte. Ajusta la posición de la sección."));
        return;
    }
    const QString titulo = CorteSeccion::tituloPlano(eje, posicion, secciones.seccionModoProfundidad,
                                                     secciones.seccionProfundidad);

    // An open window of the same title hands its edits back first, so the new one starts
    // from them and no later close can overwrite them with older lists.
    auto& ventanas2D = secciones.vista2DWindows;
    for (const QPointer<QWidget>& v : ventanas2D)
        if (v && v->windowTitle() == titulo) {
            if (v->isVisible())
                v->close();
            v->deleteLater();
        }
    // Both the windows just closed and any pointers already nulled by a destroyed window leave the
    // list.
    ventanas2D.erase(std::remove_if(ventanas2D.begin(), ventanas2D.end(),
                                    [&](const QPointer<QWidget>& v) { return !v || v->windowTitle() == titulo; }),
                     ventanas2D.end());

    DatosPlano2D datos;
    datos.titulo = titulo;
    datos.segmentos = std::move(segmentos);
    datos.etiquetas = CorteSeccion::generarEtiquetas(federacion.especialidades, federacion.ordenEspecialidades, eje,
                                                     federacion.propiedadesIFC, posicion);
    // Saved dimensions and labels are looked up by the title. The same axis, position, mode and
    // depth therefore reopen with the earlier edits.
    if (const auto it = almacenCotas_->porTitulo.find(titulo); it != almacenCotas_->porTitulo.end())
        datos.cotas = it->second;
    if (const auto it = almacenEtiquetas_->porTitulo.find(titulo); it != almacenEtiquetas_->porTitulo.end())
        datos.etiquetas = CorteSeccion::aplicarEtiquetasGuardadas(std::move(datos.etiquetas), it->second);
    datos.segmentosGrilla = CorteSeccion::segmentosGrilla(federacion.grillasIFC, eje);

    auto* controller = new Vista2DController;
    controller->alGuardar = devolucionAlmacenes(controller, titulo, almacenCotas_, almacenEtiquetas_);
    // Axis and position are captured as they were when the plan was generated. Saving from the
    // window stores that cut even if the sidebar has moved since.
    auto* ventana = new Ventana2D(datos, controller, [this, eje, posicion](const QString& nombre) {
        guardarSeccionActual(nombre, eje, posicion);
    });
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
    ventanas2D.append(ventana);
}

void ContentView::restaurarSeccionGuardada(const QUuid& id)
{
    const auto& lista = secciones.seccionesGuardadas;
    const auto it = std::find_if(lista.begin(), lista.end(), [&](const SeccionGuardada& s) { return s.id == id; });
    if (it == lista.end())
        return;
    // The stored position is set before the range is recomputed, so it ends up clamped into the
    // models' current range.
    secciones.seccionEje = it->eje == 0 ? 0 : it->eje == 1 ? 1 : 2;  // any other value is Z
    secciones.seccionPosicion = it->posicion;
    recalcularRangoSeccion();
    actualizarPlanoSeccion();
    generarPlano2D();
    refrescar();
}

// Only marks the section as pending deletion. Nothing is removed from the saved list here.
void ContentView::pedirEliminarSeccion(const QUuid& id)
{
    secciones.seccionPendienteEliminar = id;
    refrescar();
}

void ContentView::guardarSeccionActual(const QString& nombre, int eje, double posicion)
{
    SeccionGuardada s;
    // The requested name passes through nombreSeccionNueva together with the existing list before
    // it is stored.
    s.nombre = CorteSeccion::nombreSeccionNueva(secciones.seccionesGuardadas, nombre);
    s.eje = eje;
    s.posicion = posicion;
    secciones.seccionesGuardadas.push_back(s);
    refrescar();
}

}  // namespace quelva
