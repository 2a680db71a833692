// What the user waits for in the 3D view of the application's main window, the frames drawn on
// the view's render thread. A 5 ms timer stamps the GUI thread; the longest gap between stamps is
// the longest the window did not answer. Needs a display:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" vista3d_ventana_bench
//
// BM_PresetsCasa links the project's house (QUELVA_CASA_IFC, or the duplex of the shared test
// data) to "Arquitectura" and clicks the seven view presets one after the other, each once the
// frame at rest of the one before is shown; then orbits with the mouse and opens a dialog at once.
// Counters: presets_pausa_ms, the longest pause over the seven; presets_peor_s, the longest from a
// click to its frame at rest shown; orbita_pausa_ms and dialogo_ms, the longest pause from the
// drag to the dialog on screen, and from asking for the dialog to its being on screen.
//
// BM_CambiosModeloGrande links the generated model (the argument is the storeys of 1,201
// products each: 120 gives about 144,000) to "Estructura", and once it is drawn hides the
// discipline, shows it, puts its model at 50 % and back to opaque. Counters: each change's time
// from the call to the view first showing it (a frame drawn from the snapshot that holds the
// change, maybe at reduced quality), and to its showing it whole (at rest, nothing left out),
// in seconds, and to its first frame with the whole outline (_contorno_s: nothing left out but as
// a box); the longest pause over all of them and a two-second orbit after them; and of that
// orbit, the frames shown, their mean time on the render thread, how many left something out, the
// least and the largest share of the model they drew and how often it changed between frames.

#include "CasaVinculada.h"
#include "Esperar.h"
#include "ModeloIFC.h"
#include "Sello.h"
#include "VentanaPrincipal.h"

#include "app/QUELVAApp.h"
#include "main_window/ColumnaViewport.h"
#include "main_window/ContentView.h"
#include "federation/ControladorFederacion.h"
#include "platform/NumberFormat.h"
#include "platform/Queues.h"
#include "platform/Resources.h"
#include "render/SceneRenderer.h"
#include "render/SceneView.h"
#include "viewport/BarraViewport.h"
#include "viewport/NombresEscena.h"
#include "viewport/VistaPreset.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quelva::ContentView;

using bench::casa;
using bench::muestraLaEscena;
using bench::Sello;
using bench::vincular;

using Ventana = bench::VentanaPrincipal;

// With QUELVA_CAPTURAS set to a folder, the main window as the user sees it at `nombre`.
void capturar(const Ventana& ventana, const char* nombre)
{
    if (const char* carpeta = std::getenv("QUELVA_CAPTURAS"))
        ventana.app.ventanaPrincipal()->grab().save(QString::fromLocal8Bit(carpeta) + "/" + nombre + ".png");
}

fs::path modeloGrande(int plantas)
{
    return bench::modeloEnTemporal("quelva_vincular", plantas, 15);
}

// Waits for a change to be shown: first in any frame of a snapshot other than `antes`, then
// whole. The moments, or none.
struct Visto {
    std::optional<qint64> primero, contorno, entero;
};

Visto esperarCambio(const render::SceneView& v, const Sello& sello, std::size_t antes)
{
    Visto visto;
    bench::esperar(
        [&] {
            // A frame of a snapshot taken after the change (a first one may be followed by another
            // of the same change, which the whole frame waits for).
            const bool nuevo = v.sceneSnapshot() && v.sceneSnapshot()->version != antes &&
                               v.shownSceneVersion() == v.sceneSnapshot()->version;
            if (v.lastFrameStats() && v.shownSceneVersion() != antes && v.shownSceneVersion() != 0 &&
                !visto.primero)
                visto.primero = sello.ahora();
            // Its whole outline: nothing left out but as a box (a frame while moving keeps the
            // largest elements of every part of the model).
            if (nuevo && !visto.contorno && v.lastFrameStats()->itemsWaiting == v.lastFrameStats()->proxies)
                visto.contorno = sello.ahora();
            if (nuevo && muestraLaEscena(v) && !v.lastFrameStats()->cutShort)
                visto.entero = sello.ahora();
            return visto.entero.has_value();
        },
        120'000);
    return visto;
}

// The changes a user makes to the discipline `est`'s first model, in order: the discipline hidden,
// shown, its model at 50 % and back to opaque.
std::vector<std::pair<std::string, std::function<void()>>> cambiosDelModelo(ContentView& vista, const QString& est)
{
    const QUuid modelo = vista.federacion.especialidades.at(est).modelos.front().id;
    return {
        {"ocultar", [&vista, est] { vista.alternarVisibilidadEspecialidad(est); }},
        {"mostrar", [&vista, est] { vista.alternarVisibilidadEspecialidad(est); }},
        {"transparencia50", [&vista, est, modelo] { vista.aplicarTransparenciaModelo(est, modelo, 0.5); }},
        {"opaco", [&vista, est, modelo] { vista.aplicarTransparenciaModelo(est, modelo, 0.0); }},
    };
}

void BM_PresetsCasa(benchmark::State& state)
{
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    double presetsPausa = 0, presetsPeor = 0, orbitaPausa = 0, dialogo = 0;
    for (auto _ : state) {
        Ventana ventana;
        quelva::QUELVAApp& app = ventana.app;
        ContentView& vista = ventana.vista;
        render::SceneView& v = ventana.v;
        if (!vincular(vista, QStringLiteral("ARQ"), casa())) {
            state.SkipWithError("the house was not drawn");
            return;
        }
        bench::esperar([] { return false; }, 1000);
        capturar(ventana, "casa");
        Sello sello;
        const qint64 inicio = sello.ahora();
        for (const quelva::BotonPreset& b : quelva::kBotonesPreset) {
            QToolButton* boton = vista.columnaViewport()->barra()->botonPreset(b.preset);
            int cuadros = 0;
            const auto conexion =
                QObject::connect(&v, &render::SceneView::frameRendered, &v, [&] { ++cuadros; });
            const qint64 clic = sello.ahora();
            boton->click();
            bench::esperar([&] { return cuadros > 0 && !v.isAnimatingCamera() && muestraLaEscena(v); }, 120'000);
            bench::esperar([&] { return !v.isMoving() && muestraLaEscena(v); }, 120'000);
            QObject::disconnect(conexion);
            presetsPeor = std::max(presetsPeor, double(sello.ahora() - clic) / 1e9);
            capturar(ventana, b.etiqueta);
        }
        presetsPausa = sello.pausaMaxMs(inicio, sello.ahora());

        // An orbit, and a dialog asked for as the drag ends.
        const qint64 arrastre = sello.ahora();
        const QPoint centro = v.rect().center();
        QTest::mousePress(&v, Qt::LeftButton, {}, centro);
        for (int i = 1; i <= 20; ++i) {
            QTest::mouseMove(&v, centro + QPoint(8 * i, 2 * i));
            QCoreApplication::processEvents();
        }
        bench::esperar([] { return false; }, 100);
        capturar(ventana, "casa_orbitando");
        QTest::mouseRelease(&v, Qt::LeftButton, {}, centro + QPoint(160, 40));
        const qint64 pedido = sello.ahora();
        QDialog hoja(app.ventanaPrincipal());
        hoja.resize(300, 200);
        hoja.show();
        bench::esperar([&] { return hoja.windowHandle() && hoja.windowHandle()->isExposed(); }, 120'000);
        const qint64 visible = sello.ahora();
        hoja.close();
        orbitaPausa = sello.pausaMaxMs(arrastre, visible);
        state.SetIterationTime(double(visible - inicio) / 1e9);
        benchmark::DoNotOptimize(visible);
        dialogo = double(visible - pedido) / 1e6;
        ventana.desvincular(QStringLiteral("ARQ"));
    }
    state.counters["presets_pausa_ms"] = presetsPausa;
    state.counters["presets_peor_s"] = presetsPeor;
    state.counters["orbita_pausa_ms"] = orbitaPausa;
    state.counters["dialogo_ms"] = dialogo;
}

void BM_CambiosModeloGrande(benchmark::State& state)
{
    const fs::path ruta = modeloGrande(int(state.range(0)));
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    std::vector<std::pair<std::string, double>> tiempos;
    double pausa = 0, orbitaCuadroMs = 0;
    int orbitaCuadros = 0, orbitaCortados = 0;
    for (auto _ : state) {
        Ventana ventana;
        ContentView& vista = ventana.vista;
        render::SceneView& v = ventana.v;
        const QString est = QStringLiteral("EST");
        if (!vincular(vista, est, ruta)) {
            state.SkipWithError("the model was not drawn");
            return;
        }
        bench::esperar([] { return false; }, 2000);
        const auto cambios = cambiosDelModelo(vista, est);
        Sello sello;
        tiempos.clear();
        const qint64 inicio = sello.ahora();
        for (const auto& [cambiado, cambio] : cambios) {
            const std::string nombre = cambiado + "_s";
            const std::size_t antes = v.sceneSnapshot() ? v.sceneSnapshot()->version : 0;
            const qint64 t0 = sello.ahora();
            cambio();
            const Visto visto = esperarCambio(v, sello, antes);
            if (!visto.entero) {
                state.SkipWithError(("not shown: " + nombre).c_str());
                return;
            }
            tiempos.emplace_back(nombre, double(*visto.primero - t0) / 1e9);
            tiempos.emplace_back(cambiado + "_contorno_s",
                                 visto.contorno ? double(*visto.contorno - t0) / 1e9 : -1);
            tiempos.emplace_back(cambiado + "_entero_s", double(*visto.entero - t0) / 1e9);
            bench::esperar([] { return false; }, 1000);
        }
        // Two seconds of orbit: the frames shown meanwhile, what they took, and how many left
        // something out.
        int cuadros = 0, cortados = 0, cambiosParte = 0;
        double tiempo = 0, parteMin = 1, parteMax = 0;
        std::optional<double> parteAnterior;
        const auto conexion = QObject::connect(&v, &render::SceneView::frameRendered, &v, [&] {
            if (!v.isMoving() || !v.shownFrameMoving())
                return;
            ++cuadros;
            tiempo += v.lastFrameSeconds();
            const render::FrameStats& s = *v.lastFrameStats();
            cortados += s.cutShort ? 1 : 0;
            parteMin = std::min(parteMin, s.share);
            parteMax = std::max(parteMax, s.share);
            if (parteAnterior && *parteAnterior != s.share)
                ++cambiosParte;
            parteAnterior = s.share;
        });
        const QPoint centro = v.rect().center();
        QTest::mousePress(&v, Qt::LeftButton, {}, centro);
        QElapsedTimer arrastre;
        arrastre.start();
        for (int i = 1; arrastre.elapsed() < 2000; ++i) {
            QTest::mouseMove(&v, centro + QPoint(i % 200, 0));
            bench::esperar([] { return false; }, 30);
        }
        QTest::mouseRelease(&v, Qt::LeftButton, {}, centro);
        QObject::disconnect(conexion);
        orbitaCuadros = cuadros;
        orbitaCuadroMs = cuadros ? 1000 * tiempo / cuadros : 0;
        orbitaCortados = cortados;
        tiempos.emplace_back("orbita_parte_min", parteMin);
        tiempos.emplace_back("orbita_parte_max", parteMax);
        tiempos.emplace_back("orbita_cambios_parte", cambiosParte);
        pausa = sello.pausaMaxMs(inicio, sello.ahora());
        state.SetIterationTime(double(sello.ahora() - inicio) / 1e9);
        ventana.desvincular(est);
    }
    for (const auto& [nombre, t] : tiempos)
        state.counters[nombre] = t;
    state.counters["pausa_ms"] = pausa;
    state.counters["orbita_cuadros"] = orbitaCuadros;
    state.counters["orbita_cuadro_ms"] = orbitaCuadroMs;
    state.counters["orbita_cortados"] = orbitaCortados;
}

// The generated model linked to "Estructura": from the conversion's end (its overlay goes) to the
// first frame that shows the floor with the model in the scene (piso_s), to the first that shows
// all of the model, what is not ready yet as boxes (reducido_s), and to the frame at rest with
// nothing left out (entero_s); the longest pause of the window meanwhile (vinculo_pausa_ms).
// Then five clicks on elements of the model, each once the one before is shown: the longest
// pause over them (clics_pausa_ms) and the longest from a click to its frame at rest (clic_peor_s).
void BM_VinculoModeloGrande(benchmark::State& state)
{
    const fs::path ruta = modeloGrande(int(state.range(0)));
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    double piso = 0, reducido = 0, entero = 0, vinculoPausa = 0, clicsPausa = 0, clicPeor = 0;
    for (auto _ : state) {
        Ventana ventana;
        ContentView& vista = ventana.vista;
        render::SceneView& v = ventana.v;
        Sello sello;
        const std::size_t antes = v.sceneSnapshot() ? v.sceneSnapshot()->list.items.size() : 0;
        vista.federacion.seleccionActual = QStringLiteral("EST");
        vista.seleccionarArchivoIFC({QString::fromStdString(ruta.string())});
        if (!bench::esperar([&] { return vista.controladorFederacion().ejecucionesEnCurso() == 0; }, 900'000)) {
            state.SkipWithError("the conversion did not end");
            return;
        }
        const qint64 fin = sello.ahora();
        std::optional<qint64> vistoPiso, vistoReducido, vistoEntero;
        bench::esperar(
            [&] {
                const render::FrameStats* s = v.lastFrameStats();
                const auto& tomada = v.sceneSnapshot();
                if (!s || !tomada || v.shownSceneVersion() != tomada->version)
                    return false;
                // The floor laid for the model, maybe before the model's snapshot is whole.
                const scene::NodePtr suelo = v.scene()->rootNode()->childNamed(quelva::kNombrePiso, false);
                if (!vistoPiso && suelo && v.showsNode(*suelo))
                    vistoPiso = sello.ahora();
                // A frame of a snapshot that holds the model.
                if (tomada->partial || tomada->list.items.size() < antes + 1000)
                    return false;
                if (!vistoReducido && s->itemsWaiting == s->proxies && s->drawCalls > 0) {
                    vistoReducido = sello.ahora();
                    capturar(ventana, "modelo_grande_preparando");
                }
                if (!vistoEntero && muestraLaEscena(v))
                    vistoEntero = sello.ahora();
                return vistoPiso && vistoReducido && vistoEntero;
            },
            900'000);
        if (!vistoEntero) {
            state.SkipWithError("the model was not drawn whole");
            return;
        }
        capturar(ventana, "modelo_grande");
        piso = vistoPiso ? double(*vistoPiso - fin) / 1e9 : -1;
        reducido = vistoReducido ? double(*vistoReducido - fin) / 1e9 : -1;
        entero = double(*vistoEntero - fin) / 1e9;
        vinculoPausa = sello.pausaMaxMs(fin, *vistoEntero);

        // Five points of the view over the model's elements.
        std::vector<QPoint> puntos;
        for (int y = v.height() / 4; y < v.height() * 3 / 4 && puntos.size() < 5; y += v.height() / 10)
            for (int x = v.width() / 4; x < v.width() * 3 / 4 && puntos.size() < 5; x += v.width() / 7) {
                const auto hit = v.hitTest(QPointF(x, y));
                if (hit && hit->node && !hit->node->hasName(quelva::kNombrePiso))
                    puntos.push_back({x, y});
            }
        const qint64 clics = sello.ahora();
        for (const QPoint& p : puntos) {
            const qint64 clic = sello.ahora();
            QTest::mouseClick(&v, Qt::LeftButton, {}, p);
            bench::esperar([&] { return !v.isMoving() && muestraLaEscena(v); }, 120'000);
            bench::esperar([] { return false; }, 300);
            clicPeor = std::max(clicPeor, double(sello.ahora() - clic) / 1e9 - 0.3);
        }
        clicsPausa = sello.pausaMaxMs(clics, sello.ahora());
        state.counters["clics"] = double(puntos.size());
        state.SetIterationTime(double(sello.ahora() - fin) / 1e9);
        ventana.desvincular(QStringLiteral("EST"));
    }
    state.counters["piso_s"] = piso;
    state.counters["reducido_s"] = reducido;
    state.counters["entero_s"] = entero;
    state.counters["vinculo_pausa_ms"] = vinculoPausa;
    state.counters["clics_pausa_ms"] = clicsPausa;
    state.counters["clic_peor_s"] = clicPeor;
}

// Every frame the view shows after a change, against the picture before it. A picture's outline
// is the pixels where something is drawn over what the model stands on (its frame with the
// model hidden: the sky and the floor under it); what stays in the
// scene is the outline of the frame at rest before the change that the frame at rest after it
// still has. Of each change: the least share of what stays that a frame after it showed
// (X_parte_min: 1 is never less), the frames that left the floor out (X_sin_piso), the time to the
// first frame holding the outline of the frame at rest after it (X_contorno_s; what is not
// ready may stand as boxes) and to that frame (X_entero_s), the frames shown (X_cuadros) and the
// longest pause of the window meanwhile (X_pausa_ms; of the link: while the model is prepared,
// and llegada_pausa_ms from the file chosen to the model in the scene).
// With QUELVA_CAPTURAS set to a folder, the frames that showed less or no floor are saved there.
// The link counts from the conversion's end; "seleccion" is the worst of five picks. The longest
// pause over everything: pausa_ms; with QUELVA_PAUSAS_SOBRE_MS set, each gap longer than that goes
// to the standard error with its start on the monotonic clock (`perf record -k CLOCK_MONOTONIC`).
struct Mostrado {
    qint64 t = 0;
    QImage imagen;
    bool piso = false;
    std::size_t version = 0;  // of the snapshot it was drawn from
};

// Pixels where something is drawn over `fondo`. A shadow on the floor (the same colour, darker)
// is not the model's outline.
std::vector<bool> contorno(const QImage& imagen, const QImage& fondo)
{
    std::vector<bool> out;
    if (imagen.size() != fondo.size())
        return out;
    const QImage a = imagen.convertToFormat(QImage::Format_RGB32), b = fondo.convertToFormat(QImage::Format_RGB32);
    out.resize(std::size_t(a.width()) * std::size_t(a.height()));
    const auto sombra = [](QRgb p, QRgb f) {
        const double r[3] = {double(qRed(p) + 1) / (qRed(f) + 1), double(qGreen(p) + 1) / (qGreen(f) + 1),
                             double(qBlue(p) + 1) / (qBlue(f) + 1)};
        const double medio = (r[0] + r[1] + r[2]) / 3;
        return medio < 0.97 && std::max({std::abs(r[0] - medio), std::abs(r[1] - medio), std::abs(r[2] - medio)}) < 0.06;
    };
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            out[std::size_t(y) * std::size_t(a.width()) + std::size_t(x)] = d > 12 && !sombra(pa[x], pb[x]);
        }
    }
    return out;
}

// Share of `de` (a mask) that `en` holds too; 1 for an empty `de`.
double parte(const std::vector<bool>& de, const std::vector<bool>& en)
{
    if (de.size() != en.size())
        return 0;
    std::size_t todos = 0, tenidos = 0;
    for (std::size_t i = 0; i < de.size(); ++i)
        if (de[i]) {
            ++todos;
            tenidos += en[i] ? 1 : 0;
        }
    return todos ? double(tenidos) / double(todos) : 1.0;
}

struct Medida {
    double parteMin = 1, contorno = -1, entero = -1, pausa = 0;
    int sinPiso = 0, cuadros = 0;
};

// The frames shown from `t0` to the whole frame at rest after a change, against `antes` (the
// whole frame before it).
Medida medir(const std::vector<Mostrado>& cuadros, qint64 t0, const QImage& antes, const QImage& fondo,
             const char* nombre)
{
    Medida m;
    if (cuadros.empty())
        return m;
    const std::vector<bool> inicial = contorno(antes, fondo);
    const std::vector<bool> final = contorno(cuadros.back().imagen, fondo);
    std::vector<bool> queda(final.size());
    for (std::size_t i = 0; i < queda.size() && i < inicial.size(); ++i)
        queda[i] = inicial[i] && final[i];
    for (std::size_t k = 0; k < cuadros.size(); ++k) {
        const Mostrado& c = cuadros[k];
        const std::vector<bool> este = contorno(c.imagen, fondo);
        const double p = parte(queda, este);
        m.parteMin = std::min(m.parteMin, p);
        if (p < 0.99 || !c.piso)
            if (const char* carpeta = std::getenv("QUELVA_CAPTURAS"))
                c.imagen.save(QStringLiteral("%1/%2_%3.png").arg(QString::fromLocal8Bit(carpeta), nombre).arg(k));
        m.sinPiso += c.piso ? 0 : 1;
        if (m.contorno < 0 && parte(final, este) >= 0.99)
            m.contorno = double(c.t - t0) / 1e9;
    }
    m.entero = double(cuadros.back().t - t0) / 1e9;
    m.cuadros = int(cuadros.size());
    return m;
}

void BM_CuadrosVeraces(benchmark::State& state)
{
    const fs::path ruta = modeloGrande(int(state.range(0)));
    platform::Resources::setBundleDir(QCoreApplication::applicationDirPath());
    std::vector<std::pair<std::string, double>> cifras;
    for (auto _ : state) {
        Ventana ventana;
        ContentView& vista = ventana.vista;
        render::SceneView& v = ventana.v;
        bench::esperar([&] { return v.lastFrameStats() && !v.isMoving() && v.showsLastRequest(); }, 60'000);
        Sello sello;
        std::vector<Mostrado> cuadros;
        const auto conexion = QObject::connect(&v, &render::SceneView::frameRendered, &v, [&] {
            const scene::NodePtr suelo = v.scene()->rootNode()->childNamed(quelva::kNombrePiso, false);
            cuadros.push_back({sello.ahora(), v.shownFrame(), suelo && v.showsNode(*suelo), v.shownSceneVersion()});
        });
        // The frame of the scene as it is, whole and at rest, recorded.
        const auto entero = [&] {
            return !cuadros.empty() && v.sceneSnapshot() && cuadros.back().version == v.sceneSnapshot()->version &&
                   muestraLaEscena(v);
        };
        const auto guardar = [&](const std::string& nombre, const Medida& m) {
            cifras.emplace_back(nombre + "_parte_min", m.parteMin);
            cifras.emplace_back(nombre + "_sin_piso", m.sinPiso);
            cifras.emplace_back(nombre + "_contorno_s", m.contorno);
            cifras.emplace_back(nombre + "_entero_s", m.entero);
            cifras.emplace_back(nombre + "_cuadros", m.cuadros);
            cifras.emplace_back(nombre + "_pausa_ms", m.pausa);
        };
        const qint64 inicio = sello.ahora();

        // The link: from the conversion's end to the model shown whole.
        const QString est = QStringLiteral("EST");
        vista.federacion.seleccionActual = est;
        const qint64 pedido = sello.ahora();
        vista.seleccionarArchivoIFC({QString::fromStdString(ruta.string())});
        if (!bench::esperar([&] { return vista.controladorFederacion().ejecucionesEnCurso() == 0; }, 900'000) ||
            vista.federacion.showError) {
            state.SkipWithError("the conversion did not end");
            return;
        }
        cuadros.clear();
        const qint64 fin = sello.ahora();
        const QImage antesDelVinculo = v.shownFrame();
        bench::esperar([&] { return v.sceneSnapshot() && v.sceneSnapshot()->list.items.size() > 1000 && entero(); },
                       900'000);
        const std::vector<Mostrado> cuadrosVinculo = std::move(cuadros);
        const double vinculoPausa = sello.pausaMaxMs(fin, sello.ahora());
        cifras.emplace_back("llegada_pausa_ms", sello.pausaMaxMs(pedido, fin));
        bench::esperar([] { return false; }, 2000);

        // What the model stands on, without it: the sky and the floor under the model, which lies
        // behind it in the view. A frame's outline is what differs from this.
        const auto cambiarSinMedir = [&](const std::function<void()>& cambio) {
            const std::size_t antes = v.sceneSnapshot() ? v.sceneSnapshot()->version : 0;
            cuadros.clear();
            cambio();
            bench::esperar([&] { return v.sceneSnapshot() && v.sceneSnapshot()->version != antes && entero(); },
                           120'000);
        };
        cambiarSinMedir([&] { vista.alternarVisibilidadEspecialidad(est); });
        const QImage fondo = v.shownFrame();
        cambiarSinMedir([&] { vista.alternarVisibilidadEspecialidad(est); });
        cuadros.clear();
        // Nothing was there before the link: each of its frames is measured against the model whole.
        Medida vinculo = medir(cuadrosVinculo, fin, fondo, fondo, "vinculo");
        vinculo.pausa = vinculoPausa;
        guardar("vinculo", vinculo);
        bench::esperar([] { return false; }, 1000);

        const auto cambios = cambiosDelModelo(vista, est);
        const auto cambiar = [&](const std::string& nombre, const std::function<void()>& cambio) {
            const std::size_t antes = v.sceneSnapshot() ? v.sceneSnapshot()->version : 0;
            const QImage antesDelCambio = v.shownFrame();
            cuadros.clear();
            const qint64 t0 = sello.ahora();
            cambio();
            bench::esperar([&] { return v.sceneSnapshot() && v.sceneSnapshot()->version != antes && entero(); },
                           120'000);
            Medida m = medir(cuadros, t0, antesDelCambio, fondo, nombre.c_str());
            m.pausa = sello.pausaMaxMs(t0, sello.ahora());
            bench::esperar([] { return false; }, 1000);
            return m;
        };
        for (const auto& [nombre, cambio] : cambios)
            guardar(nombre, cambiar(nombre, cambio));

        // Five picks on elements of the model: the worst of them. The points are found by the
        // benchmark's own hit tests, in one go: that pause is not the window's.
        const qint64 antesDeBuscar = sello.ahora();
        std::vector<QPoint> puntos;
        for (int y = v.height() / 4; y < v.height() * 3 / 4 && puntos.size() < 5; y += v.height() / 10)
            for (int x = v.width() / 4; x < v.width() * 3 / 4 && puntos.size() < 5; x += v.width() / 7) {
                const auto hit = v.hitTest(QPointF(x, y));
                if (hit && hit->node && !hit->node->hasName(quelva::kNombrePiso))
                    puntos.push_back({x, y});
            }
        const qint64 trasBuscar = sello.ahora();
        Medida peor;
        for (const QPoint& p : puntos) {
            const Medida m = cambiar("seleccion", [&] { QTest::mouseClick(&v, Qt::LeftButton, {}, p); });
            peor.parteMin = std::min(peor.parteMin, m.parteMin);
            peor.sinPiso += m.sinPiso;
            peor.contorno = std::max(peor.contorno, m.contorno);
            peor.entero = std::max(peor.entero, m.entero);
            peor.cuadros += m.cuadros;
            peor.pausa = std::max(peor.pausa, m.pausa);
        }
        guardar("seleccion", peor);
        cifras.emplace_back("clics", double(puntos.size()));
        cifras.emplace_back("pausa_ms", std::max(sello.pausaMaxMs(inicio, antesDeBuscar),
                                                 sello.pausaMaxMs(trasBuscar, sello.ahora())));
        sello.informarPausas(inicio, sello.ahora());
        QObject::disconnect(conexion);
        state.SetIterationTime(double(sello.ahora() - inicio) / 1e9);
        ventana.desvincular(est);
    }
    for (const auto& [nombre, cifra] : cifras)
        state.counters[nombre] = cifra;
}

BENCHMARK(BM_PresetsCasa)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CambiosModeloGrande)->Arg(25)->Arg(120)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_VinculoModeloGrande)->Arg(25)->Arg(120)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_CuadrosVeraces)->Arg(25)->Arg(120)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::pinNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
