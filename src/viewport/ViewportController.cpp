#include "viewport/ViewportController.h"

#include <cmath>

namespace quelva {

ViewportController::ViewportController(QObject* parent) : QObject(parent) {}

void ViewportController::enfocar(double x, double y, double z, float r, double segundos)
{
    mover(poseEnfoque(x, y, z, r), segundos);
}

void ViewportController::aplicarVista(VistaPreset preset, double x, double y, double z, float r)
{
    mover(poseVista(preset, x, y, z, r), 0.6);
}

void ViewportController::mover(const std::optional<PoseCamara>& pose, double segundos)
{
    if (!scnView || !pose)
        return;
    const scene::NodePtr& camara = scnView->pointOfView();
    if (!camara)
        return;
    if (camara->camera) {
        camara->camera->zFar = pose->zFar;
        camara->camera->zNear = pose->zNear;
    }
    // The orientation at the destination, worked out on the node itself and put back, so that
    // the animation starts from where the camera is now.
    const scene::Vec3 posicionActual = camara->position;
    const scene::Quat orientacionActual = camara->orientation;
    camara->position = pose->posicion;
    camara->lookAt(pose->objetivo, pose->arriba, {0, 0, -1});
    const scene::Quat orientacion = camara->orientation;
    camara->position = posicionActual;
    camara->orientation = orientacionActual;

    scnView->setCameraTarget(pose->objetivo);
    // Where it already is, nothing moves: a flight there would only draw the quick frames of a move.
    const scene::Quat giro = orientacion * orientacionActual.conjugate();
    if (scene::length(pose->posicion - posicionActual) < 1e-9 && std::abs(std::abs(giro.w) - 1.0) < 1e-12 &&
        !scnView->isAnimatingCamera())
        return;
    scnView->animateCamera(pose->posicion, orientacion, segundos);
}

}  // namespace quelva
