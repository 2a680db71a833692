/*
 * Connects a scene to a render::SceneView. makeNSView creates and configures the view and routes
 * its click, move and leave signals to a Coordinator. updateNSView then pushes the current scene,
 * measurement state and near-clip override into that coordinator on each update. When not
 * measuring, the Coordinator turns clicks into selections; when measuring, it turns them into
 * measured points (the nearest vertex, else the hit point). While measuring, pointer moves add a
 * snap ring and a preview line under the scene root, which limpiarPreview removes. makeNSView has
 * to run first, since it gives the coordinator its view.
 */
#include "viewport/SceneKitView.h"

#include "render/SceneView.h"
#include "viewport/AnilloSnap.h"
#include "viewport/CajaEscena.h"
#include "viewport/DibujosMedicion.h"
#include "viewport/GeometriaLineas.h"
#include "viewport/Iluminacion.h"
#include "viewport/NombresEscena.h"
#include "viewport/VerticeMasCercano.h"
#include "viewport/ViewportController.h"

#include <cmath>

namespace quelva {

namespace {

// Runs only when a scene is first given to the view or replaced, so background and lights are not
// rebuilt on every update.
void prepararEscena(scene::Scene& escena)
{
    escena.background.contents = dibujarDegradado();
    configurarIluminacion(escena);
}

}  // namespace

std::unique_ptr<SceneKitView::Coordinator> SceneKitView::makeCoordinator() const
{
    // The coordinator copies onNodeSelected here once; updateNSView does not pass it again.
    return std::make_unique<Coordinator>(onNodeSelected);
}

render::SceneView* SceneKitView::makeNSView(Coordinator& coordinador, QWidget* parent) const
{
    auto* vista = new render::SceneView(parent);
    // The mouse works it, no key does: a click takes the keyboard there, Tab passes it by.
    vista->setObjectName(QStringLiteral("vista3D"));
    vista->setFocusPolicy(Qt::ClickFocus);
    vista->setAccessibleName(QStringLiteral("Vista 3D"));
    vista->setAccessibleDescription(QStringLiteral("Modelos federados; arrastra para girar la cámara, con la rueda se "
                                                   "acerca y un clic selecciona un elemento"));
    vista->setScene(scene);
    vista->setAllowsCameraControl(true);
    if (scene)
        prepararEscena(*scene);
    vista->setMultisampling(4);
    // Once attached, camera moves requested through the ViewportController reach this view.
    if (viewport)
        viewport->scnView = vista;
    coordinador.scnViewRef = vista;
    // The scene is held weakly: mouseMoved locks it and clears the markers when it is gone.
    coordinador.escena = scene;
    // The coordinator is the connection context, so these connections end when it is destroyed.
    QObject::connect(vista, &render::SceneView::clicked, &coordinador,
                     [c = &coordinador](QPointF p) { c->handleClick(p); });
    QObject::connect(vista, &render::SceneView::mouseMoved, &coordinador,
                     [c = &coordinador](QPointF p) { c->mouseMoved(p); });
    // Over the toolbar or out of the window the ring and the preview would point at nothing.
    QObject::connect(vista, &render::SceneView::mouseLeft, &coordinador, [c = &coordinador] { c->limpiarPreview(); });
    return vista;
}

void SceneKitView::updateNSView(render::SceneView& vista, Coordinator& coordinador) const
{
    // Lights and background are rebuilt only for a different scene object.
    if (!vista.scene() || vista.scene() != scene) {
        vista.setScene(scene);
        coordinador.escena = scene;
        if (scene)
            prepararEscena(*scene);
    }
    coordinador.modoMedicion = modoMedicion;
    // An empty callback is swapped for a no-op.
    coordinador.onMedicion = onMedicion ? onMedicion : MedicionCallback([](const scene::Vec3&) {});
    coordinador.puntoA = puntoA;
    coordinador.puntosArea = puntosArea;
    // Example: in distance mode, once the second point is taken puntoA is empty, so the preview
    // line goes, while the ring stays until the next move; in area mode the line stays while
    // points remain.
    if (modoMedicion == ModoMedicion3D::inactivo) {
        coordinador.limpiarPreview();
    } else if (!puntoA && (modoMedicion != ModoMedicion3D::area || puntosArea.empty()) && coordinador.nodoPreview) {
        // The measurement just ended: no line from its last point follows the pointer.
        coordinador.nodoPreview->removeFromParent();
        coordinador.nodoPreview.reset();
    }
    // The previous override is passed so that the automatic near distance is restored only when an
    // override has just been removed.
    const std::optional<double> anterior = coordinador.nearClipOverride;
    coordinador.nearClipOverride = nearClipOverride;
    coordinador.aplicarNearClip(anterior);
    // The state changed: the view looks at the scene now rather than at its next poll.
    vista.update();
}

// The snap ring sits right under the pointer: without hiding it, the next hit test would hit the
// ring itself and the snapped point would creep towards the camera.
class SceneKitView::Coordinator::OcultarMarcadores {
public:
    // Only markers that are visible are hidden and later shown again, so one already hidden stays
    // hidden; the destructor restores them when the hit test's scope ends.
    explicit OcultarMarcadores(Coordinator& c)
    {
        for (const auto& nodo : {c.nodoSnap, c.nodoPreview})
            if (nodo && !nodo->hidden) {
                nodo->hidden = true;
                ocultos_.push_back(nodo);
            }
    }
    ~OcultarMarcadores()
    {
        for (const auto& nodo : ocultos_)
            nodo->hidden = false;
    }

private:
    std::vector<scene::NodePtr> ocultos_;
};

SceneKitView::Coordinator::Coordinator(SeleccionCallback seleccion) : onNodeSelected(std::move(seleccion)) {}

SceneKitView::Coordinator::~Coordinator() { limpiarPreview(); }

void SceneKitView::Coordinator::limpiarPreview()
{
    if (nodoSnap)
        nodoSnap->removeFromParent();
    if (nodoPreview)
        nodoPreview->removeFromParent();
    nodoSnap.reset();
    nodoPreview.reset();
}

void SceneKitView::Coordinator::handleClick(QPointF posicion)
{
    render::SceneView* vista = scnViewRef.data();
    if (!vista)
        return;
    std::optional<scene::HitResult> hit;
    {
        OcultarMarcadores ocultar(*this);
        hit = vista->hitTest(posicion);
    }
    if (modoMedicion == ModoMedicion3D::inactivo) {
        // The floor is never selected; a click on it clears the selection like empty space.
        const bool valido = hit && hit->node && !hit->node->hasName(kNombrePiso);
        if (onNodeSelected)
            onNodeSelected(valido ? hit->node : nullptr);
        return;
    }
    if (!hit)
        return;
    // Snapping to a nearby vertex makes measurements land on corners when the pointer is close to
    // one.
    const auto vertice = verticeMasCercano(*hit, *vista, posicion);
    if (onMedicion)
        onMedicion(vertice ? *vertice : hit->worldCoordinates);
}

void SceneKitView::Coordinator::mouseMoved(QPointF posicion)
{
    if (modoMedicion == ModoMedicion3D::inactivo) {
        limpiarPreview();
        return;
    }
    render::SceneView* vista = scnViewRef.data();
    const scene::ScenePtr laEscena = escena.lock();
    if (!vista || !laEscena) {
        limpiarPreview();
        return;
    }
    std::optional<scene::HitResult> hit;
    {
        OcultarMarcadores ocultar(*this);
        scene::HitTestOptions opciones;
        // Faces seen from behind still count, so the ring follows the pointer from inside closed
        // geometry too.
        opciones.backFaceCulling = false;
        hit = vista->hitTest(posicion, opciones);
    }
    if (!hit) {
        limpiarPreview();
        return;
    }
    const auto vertice = verticeMasCercano(*hit, *vista, posicion);
    const scene::Vec3 p = vertice ? *vertice : hit->worldCoordinates;

    if (nodoSnap)
        nodoSnap->removeFromParent();
    const scene::NodePtr& camara = vista->pointOfView();
    const scene::Vec3 origenCamara = camara ? camara->worldPosition() : scene::Vec3{};
    // The camera distance goes to nodoAnilloSnap; with no point of view it is measured from the
    // origin.
    const float d = float(scene::length(p - origenCamara));

    const scene::NodePtr& raiz = laEscena->rootNode();
    nodoSnap = nodoAnilloSnap(p, d);
    raiz->addChild(nodoSnap);

    if (nodoPreview)
        nodoPreview->removeFromParent();
    nodoPreview.reset();
    // Area mode with points draws the outline through them to the pointer; otherwise a first
    // distance point draws the line from it.
    if (modoMedicion == ModoMedicion3D::area && !puntosArea.empty())
        nodoPreview = geometriaLineas(puntosArea, p);
    else if (puntoA)
        nodoPreview = nodoMedicion(*puntoA, p);
    if (nodoPreview)
        raiz->addChild(nodoPreview);
}

// An override that is finite and positive sets zNear; any other override leaves zNear as it is but
// still redraws. Once the override is gone, zNear returns to the automatic value, for instance
// 0.04 for a model whose largest side is 40 m. With no override now or before, nothing changes and
// there is no redraw.
void SceneKitView::Coordinator::aplicarNearClip(std::optional<double> anterior)
{
    render::SceneView* vista = scnViewRef.data();
    if (!vista)
        return;
    const scene::NodePtr& puntoDeVista = vista->pointOfView();
    if (!puntoDeVista || !puntoDeVista->camera)
        return;
    scene::Camera& camara = *puntoDeVista->camera;
    if (nearClipOverride) {
        if (std::isfinite(*nearClipOverride) && *nearClipOverride > 0)
            camara.zNear = *nearClipOverride;
    } else if (anterior) {
        const scene::ScenePtr& laEscena = vista->scene();
        camara.zNear = distanciaNearAutomatica(laEscena ? laEscena->rootNode().get() : nullptr);
    } else {
        return;
    }
    vista->update();
}

}  // namespace quelva
