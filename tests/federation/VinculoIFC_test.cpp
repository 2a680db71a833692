// Link, slot and restore runs through the controller, with the stand-in converter.

#include "federation/ControladorFederacion.h"

#include "EntornoConversor.h"
#include "federation/grid/GridNode.h"
#include "viewport/NombresEscena.h"

#include <QFileInfo>

#include <csignal>

namespace quelva {
namespace {

using testfed::esperarHasta;
using testfed::vaciarColas;

// Fixture for link, slot and restore runs: each test gets a fresh federation state, scene and
// controller, and the services record camera fits and comparison runs in counters the tests read
// back.
class LinkRun : public testfed::EntornoConversor {
protected:
    void SetUp() override
    {
        EntornoConversor::SetUp();
        escena = scene::makeScene();
        ControladorFederacion::Servicios s;
        // Each camera fit the controller asks for is counted, so tests can tell when the fit
        // happened and how often, e.g. once per placed model.
        s.encuadrarTodo = [this]() { ++encuadres; };
        // The controller reads trelmActivo through this service; the slot test sets it to true so
        // that reloading a slot also reruns the comparison.
        s.trelmActivo = [this]() { return trelmActivo; };
        s.compararVersionesTRELM = [this]() { ++comparaciones; };
        // The controller gets the state, the scene and these services; the tests then check its
        // effects by reading estado and the scene directly.
        controlador = std::make_unique<ControladorFederacion>(estado, escena, s);
        // Sets QUELVA_CONV_OBJ to dos_muros.obj before any run starts; the two child elements
        // asserted under each model node match that file's name.
        fijar("QUELVA_CONV_OBJ", conv("dos_muros.obj"));
    }

    // Sends a result with one file and no error (nullopt), the same shape the importer-error test
    // builds by hand.
    void elegir(const QString& archivo) { controlador->seleccionarArchivoIFC({{archivo}, std::nullopt}); }
    // Returns false if runs are still in progress when the wait gives up, which is why callers
    // wrap it in ASSERT_TRUE.
    bool terminar() { return esperarHasta([this]() { return controlador->ejecucionesEnCurso() == 0; }); }
    // Returns null when the root has no child with that name; tests use this to prove a discipline
    // node or the floor was never made.
    scene::NodePtr raiz(const char* nombre) const { return escena->rootNode()->childNamed(nombre, false); }
    // May return null when the first material's diffuse contents are not a colour; callers assert
    // the pointer before reading it.
    static const scene::Color* difuso(const scene::Node& n) { return n.geometry->firstMaterial()->diffuse.color(); }

    EstadoFederacion estado;
    scene::ScenePtr escena;
    std::unique_ptr<ControladorFederacion> controlador;
    int encuadres = 0;
    int comparaciones = 0;
    bool trelmActivo = false;
};

TEST_F(LinkRun, InsertsTheModelUnderItsDisciplineWithColourPropertiesGridAndFloor)
{
    const QString archivo = conv("muros_a.ifc");
    std::optional<int> encuadresAlInsertar;
    // Records the fit count at the first state change that shows a loaded model, so the test can
    // tell the fit comes after the insertion and not with it.
    QObject::connect(controlador.get(), &ControladorFederacion::estadoCambiado, [&]() {
        if (!encuadresAlInsertar && estado.hayModelosCargados())
            encuadresAlInsertar = encuadres;
    });
    elegir(archivo);
    // The overlay flag and the file name are set as soon as the file is chosen, before the
    // conversion ends.
    EXPECT_TRUE(estado.isProcessing);
    EXPECT_EQ(estado.fileName, "muros_a.ifc");
    ASSERT_TRUE(terminar());

    EXPECT_FALSE(estado.isProcessing);
    EXPECT_FALSE(estado.showError);
    // No discipline was selected, and the model still lands under ARQ.
    const EspecialidadBIM& arq = estado.especialidades.at("ARQ");
    ASSERT_EQ(arq.modelos.size(), 1u);
    const ModeloVinculado& m = arq.modelos[0];
    EXPECT_EQ(m.nombre, "muros_a.ifc");
    EXPECT_EQ(m.rutaOrigen, archivo);
    EXPECT_TRUE(m.isVisible);
    EXPECT_EQ(m.transparencia, 0);
    EXPECT_EQ(m.transformacion, TransformacionModelo{});

    // Discipline roots are children of the scene root named esp_ plus the key, e.g. esp_ARQ.
    ASSERT_EQ(arq.nodoRaiz, raiz("esp_ARQ"));
    ASSERT_EQ(m.nodo->parent(), arq.nodoRaiz.get());
    ASSERT_EQ(m.nodo->children().size(), 2u);
    for (const scene::NodePtr& e : m.nodo->children()) {
        const scene::Color* c = difuso(*e);
        ASSERT_TRUE(c);
        // Linked elements get a neutral grey of 0.85 in place of the OBJ's colours.
        EXPECT_NEAR(c->r, 0.85, 1e-4);
        EXPECT_NEAR(c->b, 0.85, 1e-4);
        // Material transparency is 1 minus the model's transparencia: here 1 - 0 = 1.0, fully
        // opaque, while the restore test turns 0.7 into 0.3.
        EXPECT_EQ(e->geometry->firstMaterial()->transparency, 1.0);
        EXPECT_FALSE(e->hidden);
    }

    // Property keys join the property set and the property name with " › ", and they are filed
    // under discipline and element name.
    EXPECT_EQ(estado.propiedadesIFC.at("ARQ").at("Muro-A").at("Pset_WallCommon \u203A Material"), "Hormigón");
    ASSERT_EQ(estado.grillasIFC.size(), 2u);
    ASSERT_TRUE(estado.nodoGrillasIFC);
    EXPECT_EQ(estado.nodoGrillasIFC, raiz(kNombreNodoGrillas));

    const scene::NodePtr piso = raiz(std::string(kNombrePiso).c_str());
    ASSERT_TRUE(piso);
    // The floor sits just below z = 0, at -0.01.
    EXPECT_NEAR(piso->position.z, -0.01, 1e-9);

    // The camera fit comes a moment later, and the OBJ is gone (removed in the background).
    EXPECT_EQ(encuadresAlInsertar, 0);
    EXPECT_TRUE(esperarHasta([this]() { return encuadres == 1; }));
    platform::BackgroundQueue::waitForIdle();
    // The OBJ is removed on the background queue, so the check waits for the queue to go idle
    // first.
    EXPECT_TRUE(archivosTemporales().isEmpty()) << archivosTemporales().join(", ").toStdString();
}

TEST_F(LinkRun, SecondFileReplacesSharedElementsPropertiesAndAddsOnlyNewGridAxes)
{
    elegir(conv("muros_a.ifc"));
    ASSERT_TRUE(terminar());
    elegir(conv("muros_b.ifc"));
    ASSERT_TRUE(terminar());

    const EspecialidadBIM& arq = estado.especialidades.at("ARQ");
    ASSERT_EQ(arq.modelos.size(), 2u);
    // Both models hang under one discipline node, and the loop below proves the second link did
    // not make a second esp_ARQ root.
    EXPECT_EQ(arq.nodoRaiz->children().size(), 2u);
    int raices = 0;
    for (const scene::NodePtr& n : escena->rootNode()->children())
        raices += n->hasName("esp_ARQ");
    EXPECT_EQ(raices, 1);

    const auto& muroA = estado.propiedadesIFC.at("ARQ").at("Muro-A");
    EXPECT_EQ(muroA.at("Pset_Obra \u203A Acabado"), "Pintura");
    // Muro-A's properties from the first file are replaced as a whole, not merged: only the second
    // file's keys remain.
    EXPECT_FALSE(muroA.contains("Pset_WallCommon \u203A Material"));
    EXPECT_TRUE(estado.propiedadesIFC.at("ARQ").contains("Muro-B"));

    // A/U and 1/V from the first file; of the second only 2/V is new.
    std::vector<std::pair<std::string, bool>> ejes;
    for (const EjeGrilla& e : estado.grillasIFC)
        ejes.emplace_back(e.tag, e.esU);
    // Axes keep the order they arrived in; those already present are skipped by their tag and
    // direction.
    const std::vector<std::pair<std::string, bool>> esperados = {{"A", true}, {"1", false}, {"2", false}};
    EXPECT_EQ(ejes, esperados);
}

TEST_F(LinkRun, AxisListedTwiceInOneFileIsKeptTwice)
{
    elegir(conv("muros_b.ifc"));
    ASSERT_TRUE(terminar());
    // The dedup only compares against axes already in the state, so an axis that repeats inside
    // one file is kept both times.
    ASSERT_EQ(estado.grillasIFC.size(), 3u);
    EXPECT_EQ(estado.grillasIFC[0].tag, "A");
    EXPECT_EQ(estado.grillasIFC[1].tag, "A");
}

TEST_F(LinkRun, KeepsTheDisciplineAndNameOfTheMomentTheFileWasChosen)
{
    const QString puerta = otro("abrir");
    // The converter waits until this gate file exists, so both runs stay open while the selection
    // changes under them.
    fijar("QUELVA_CONV_ESPERA", puerta);

    estado.seleccionActual = "ARQ";
    elegir(conv("muros_a.ifc"));
    // The selection changes right after each choice; each run must keep the discipline it had when
    // its file was chosen.
    estado.seleccionActual = "EST";
    elegir(conv("muros_b.ifc"));
    estado.seleccionActual = "MEP";
    EXPECT_EQ(controlador->ejecucionesEnCurso(), 2);
    EXPECT_TRUE(estado.isProcessing);

    // The overlay stays while either run is still going.
    std::vector<std::pair<int, bool>> vistos;
    QObject::connect(controlador.get(), &ControladorFederacion::estadoCambiado, [&]() {
        const size_t n = estado.especialidades.at("ARQ").modelos.size() + estado.especialidades.at("EST").modelos.size();
        vistos.emplace_back(int(n), estado.isProcessing);
    });
    // Creating the gate file releases both waiting converters.
    QFile(puerta).open(QIODevice::WriteOnly);
    ASSERT_TRUE(terminar());

    ASSERT_EQ(estado.especialidades.at("ARQ").modelos.size(), 1u);
    ASSERT_EQ(estado.especialidades.at("EST").modelos.size(), 1u);
    EXPECT_TRUE(estado.especialidades.at("MEP").modelos.empty());
    EXPECT_EQ(estado.especialidades.at("ARQ").modelos[0].nombre, "muros_a.ifc");
    EXPECT_EQ(estado.especialidades.at("EST").modelos[0].nombre, "muros_b.ifc");
    EXPECT_TRUE(estado.propiedadesIFC.at("EST").contains("Muro-A"));
    // muros_b's Acabado property went to EST, and ARQ's Muro-A kept only what muros_a gave it.
    EXPECT_FALSE(estado.propiedadesIFC.at("ARQ").at("Muro-A").contains("Pset_Obra \u203A Acabado"));
    for (const auto& [modelos, procesando] : vistos) {
        if (modelos > 0) {
            // With one model placed the overlay must still show, and with both placed it must be
            // gone: seen counts of 1 go with true, 2 with false.
            EXPECT_EQ(procesando, modelos < 2);
        }
    }
    EXPECT_FALSE(estado.isProcessing);
    // One camera fit per placed model.
    EXPECT_TRUE(esperarHasta([this]() { return encuadres == 2; }));
    platform::BackgroundQueue::waitForIdle();
    EXPECT_TRUE(archivosTemporales().isEmpty());
}

TEST_F(LinkRun, DisciplineGoneWhileConvertingIsReportedWithoutAnEmptyRootNode)
{
    const QString puerta = otro("abrir");
    fijar("QUELVA_CONV_ESPERA", puerta);
    estado.seleccionActual = "TOP";
    elegir(conv("muros_a.ifc"));
    // The discipline is removed while the converter waits, so the result comes back to a
    // discipline that no longer exists.
    estado.especialidades.erase("TOP");
    QFile(puerta).open(QIODevice::WriteOnly);
    ASSERT_TRUE(terminar());

    // No empty esp_TOP root is created just to report the failure.
    EXPECT_FALSE(raiz("esp_TOP"));
    EXPECT_FALSE(estado.propiedadesIFC.contains("TOP"));
    EXPECT_TRUE(estado.showError);
    EXPECT_EQ(estado.errorMessage, "No se pudo vincular «muros_a.ifc»: la especialidad TOP ya no existe.");
    EXPECT_FALSE(estado.isProcessing);
    vaciarColas();
    EXPECT_TRUE(archivosTemporales().isEmpty());
}

TEST_F(LinkRun, FailuresEndInTheAlertWithNothingLinked)
{
    // Makes the converter exit with status 1 and print this text on stderr; both appear in the
    // message below.
    fijar("QUELVA_CONV_STATUS", "1");
    fijar("QUELVA_CONV_STDERR", "sin esquema");
    elegir(conv("muros_a.ifc"));
    ASSERT_TRUE(terminar());
    EXPECT_TRUE(estado.showError);
    EXPECT_EQ(estado.errorMessage, "IfcConvert falló (código 1):\nsin esquema");
    EXPECT_FALSE(estado.isProcessing);
    EXPECT_FALSE(estado.hayModelosCargados());
    // Nothing left standing in for it either: a save would write a model that never linked.
    EXPECT_TRUE(estado.especialidades.at("ARQ").pendientes.empty());
    EXPECT_TRUE(estado.propiedadesIFC.empty());
    EXPECT_TRUE(archivosTemporales().isEmpty());

    // Without the converter in the bundle nothing starts.
    QTemporaryDir vacio;
    // With an empty bundle directory the converter cannot be found, so no run starts and the error
    // is set at once.
    platform::Resources::setBundleDir(vacio.path());
    // Cleared so the next assertion proves that a new error was raised.
    estado.showError = false;
    elegir(conv("muros_a.ifc"));
    EXPECT_EQ(controlador->ejecucionesEnCurso(), 0);
    EXPECT_FALSE(estado.isProcessing);
    EXPECT_TRUE(estado.showError);
    EXPECT_EQ(estado.errorMessage, "No se encontró el motor IfcConvert en el bundle de la app.");
    EXPECT_TRUE(estado.especialidades.at("ARQ").pendientes.empty());
}

TEST_F(LinkRun, FileImporterErrorsAndEmptyChoices)
{
    // An importer error reaches the alert with a prefix, and no run starts.
    controlador->seleccionarArchivoIFC({{}, QStringLiteral("permiso denegado")});
    EXPECT_TRUE(estado.showError);
    EXPECT_EQ(estado.errorMessage, "Error al seleccionar archivo: permiso denegado");

    estado.showError = false;
    estado.isProcessing = false;
    // An empty choice with no error is ignored: no alert, no overlay, no run.
    controlador->seleccionarArchivoIFC({{}, std::nullopt});
    EXPECT_FALSE(estado.showError);
    EXPECT_FALSE(estado.isProcessing);
    EXPECT_EQ(controlador->ejecucionesEnCurso(), 0);
}

TEST_F(LinkRun, FileForAPendingSlotGoesToTheComparisonHidden)
{
    // A pending slot choice sends the next chosen file to the comparison slot instead of to a
    // discipline.
    estado.seleccionandoTRELM = "BASE";
    elegir(conv("muros_a.ifc"));
    // The pending slot is cleared at once, and the link file name goes back to its empty label.
    EXPECT_FALSE(estado.seleccionandoTRELM);
    EXPECT_EQ(estado.fileName, "Ningún archivo seleccionado");
    ASSERT_TRUE(terminar());

    ASSERT_TRUE(estado.modeloBase);
    EXPECT_EQ(estado.modeloBase->parent(), escena->rootNode().get());
    // The slot model sits under the scene root but hidden, and it is not counted as a loaded
    // model.
    EXPECT_TRUE(estado.modeloBase->hidden);
    EXPECT_EQ(estado.fileNameBase, "muros_a.ifc");
    EXPECT_EQ(estado.globalIdTrelmBase.at("Muro-A"), "1bNzHUq5P1YuqiAq7JxM3P");
    EXPECT_FALSE(estado.isProcessing);
    EXPECT_FALSE(estado.hayModelosCargados());
    // No comparison is run while trelmActivo is false.
    EXPECT_EQ(comparaciones, 0);

    // Loading the base slot again replaces its node; with a comparison shown it is run again.
    const scene::NodePtr anterior = estado.modeloBase;
    trelmActivo = true;
    controlador->cargarIFCEnSlot(conv("muros_b.ifc"), "BASE");
    ASSERT_TRUE(terminar());
    // The previous base node is detached from the scene, and the GlobalId map holds only the new
    // file's single entry.
    EXPECT_EQ(anterior->parent(), nullptr);
    EXPECT_NE(estado.modeloBase, anterior);
    EXPECT_EQ(estado.fileNameBase, "muros_b.ifc");
    EXPECT_EQ(estado.globalIdTrelmBase.size(), 1u);
    EXPECT_EQ(comparaciones, 1);

    // A slot name other than BASE, here "otro", fills the new-version slot.
    controlador->cargarIFCEnSlot(conv("muros_a.ifc"), "otro");
    ASSERT_TRUE(terminar());
    EXPECT_EQ(estado.fileNameNuevo, "muros_a.ifc");
    EXPECT_TRUE(estado.modeloNuevo);
    EXPECT_TRUE(archivosTemporales().isEmpty());
}

TEST_F(LinkRun, SlotRunFailureKeepsTheSlot)
{
    fijar("QUELVA_CONV_STATUS", "4");
    fijar("QUELVA_CONV_STDERR", "roto");
    controlador->cargarIFCEnSlot(conv("muros_a.ifc"), "NUEVO");
    ASSERT_TRUE(terminar());
    // Slot failures show stderr without the exit code, unlike link failures.
    EXPECT_EQ(estado.errorMessage, "IfcConvert falló:\nroto");
    EXPECT_FALSE(estado.modeloNuevo);
    // The slot keeps its empty label and no model.
    EXPECT_EQ(estado.fileNameNuevo, "Sin versión nueva");
    EXPECT_TRUE(archivosTemporales().isEmpty());
}

// The link OBJ waits in the temporary directory for the completion to place the model; when
// nobody places it (the controller destroyed, or the result dropped as the application quits
// and discards what is still queued) it must still go.
TEST_F(LinkRun, LinkOBJIsRemovedWhenTheResultIsNeverPlaced)
{
    // The first pass destroys the controller while its run waits; the second keeps it but drops
    // the queued completion.
    for (const bool sinControlador : {true, false}) {
        SCOPED_TRACE(sinControlador ? "controller destroyed" : "completion discarded");
        const QString puerta = otro(sinControlador ? "abrir1" : "abrir2");
        fijar("QUELVA_CONV_ESPERA", puerta);
        elegir(conv("muros_a.ifc"));
        if (sinControlador)
            controlador.reset();
        QFile(puerta).open(QIODevice::WriteOnly);
        platform::BackgroundQueue::waitForIdle();
        if (!sinControlador)
            QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        vaciarColas();
        EXPECT_TRUE(archivosTemporales().isEmpty()) << archivosTemporales().join(", ").toStdString();
        EXPECT_FALSE(estado.hayModelosCargados());
        // The first pass left no controller, so one with empty services is made for the second
        // pass.
        if (!controlador) {
            ControladorFederacion::Servicios s;
            controlador = std::make_unique<ControladorFederacion>(estado, escena, s);
        }
    }
}

// The application quitting stops the converters of runs under way (link and restore alike) at
// once; their work files go and nothing is placed.
TEST_F(LinkRun, RunsUnderWayWhenTheApplicationQuitsStopTheirConverterAndLeaveNoWorkFile)
{
    // The gate file is never created, so the converters wait until they are stopped.
    fijar("QUELVA_CONV_ESPERA", otro("nunca"));
    // The converter writes its arguments to this file when it starts; its appearance shows the run
    // has begun.
    fijar("QUELVA_CONV_ARGS", otro("argumentos"));
    elegir(conv("muros_a.ifc"));
    ASSERT_TRUE(esperarHasta([this] { return QFileInfo::exists(otro("argumentos")); }));
    // Removed so that the next wait sees the restore run's converter start, not the link run's.
    QFile::remove(otro("argumentos"));
    // Arguments: source path, discipline, saved name, visibility and transparencia.
    ASSERT_TRUE(controlador->restaurarModeloGuardado(conv("muros_b.ifc"), "EST", "guardado.ifc", true, 0));
    ASSERT_TRUE(esperarHasta([this] { return QFileInfo::exists(otro("argumentos")); }));

    // Does what the application does on quitting: it stops background work at once.
    platform::finishBackgroundWork();
    vaciarColas();
    EXPECT_TRUE(archivosTemporales().isEmpty()) << archivosTemporales().join(", ").toStdString();
    EXPECT_FALSE(estado.hayModelosCargados());
}

// Another project replacing this one stops the converters of the runs it started (link and
// restore alike) at once, rather than letting them run to their end: nothing of them lands in the
// new one and no work file stays.
TEST_F(LinkRun, ReplacingTheProjectStopsTheConvertersOfItsRunsAndLeavesNoWorkFile)
{
    fijar("QUELVA_CONV_ESPERA", otro("nunca"));
    // Each converter writes its process id to this file, one per line.
    fijar("QUELVA_CONV_PID", otro("pids"));
    const auto conversores = [this] {
        QFile f(otro("pids"));
        QList<int> pids;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& linea : f.readAll().split('\n'))
                if (!linea.trimmed().isEmpty())
                    pids.append(linea.trimmed().toInt());
        return pids;
    };
    elegir(conv("muros_a.ifc"));
    ASSERT_TRUE(controlador->restaurarModeloGuardado(conv("muros_b.ifc"), "EST", "guardado.ifc", true, 0));
    // Both the link and the restore converter have started.
    ASSERT_TRUE(esperarHasta([&] { return conversores().size() == 2; }));

    // Starting a new project generation must stop the converters of runs from the old one.
    controlador->nuevaGeneracionProyecto();
    // Ended, and reaped: the converters never got past their wait.
    for (const int pid : conversores())
        EXPECT_TRUE(esperarHasta([pid] { return ::kill(pid, 0) != 0; })) << pid;
    ASSERT_TRUE(esperarHasta([this] { return controlador->ejecucionesEnCurso() == 0; }));
    vaciarColas();
    EXPECT_TRUE(archivosTemporales().isEmpty()) << archivosTemporales().join(", ").toStdString();
    EXPECT_FALSE(estado.hayModelosCargados());
}

// Restore tests share the link fixture unchanged.
class RestoreRun : public LinkRun {};

TEST_F(RestoreRun, InsertsWithTheSavedVisibilityAndTransparencyAndFitsAtOnce)
{
    const QString archivo = conv("muros_a.ifc");
    ASSERT_TRUE(controlador->restaurarModeloGuardado(archivo, "EST", "guardado.ifc", false, 0.7));
    // Waits on the model appearing rather than on the run count, so the fit is checked at the
    // moment of insertion.
    ASSERT_TRUE(esperarHasta([this]() { return !estado.especialidades.at("EST").modelos.empty(); }));

    const EspecialidadBIM& est = estado.especialidades.at("EST");
    const ModeloVinculado& m = est.modelos[0];
    EXPECT_EQ(m.nombre, "guardado.ifc");
    EXPECT_FALSE(m.isVisible);
    EXPECT_DOUBLE_EQ(m.transparencia, 0.7);
    EXPECT_EQ(m.rutaOrigen, archivo);
    EXPECT_TRUE(m.nodo->hidden);
    for (const scene::NodePtr& e : m.nodo->children())
        EXPECT_NEAR(e->geometry->firstMaterial()->transparency, 0.3, 1e-12);
    EXPECT_EQ(est.nodoRaiz, raiz("esp_EST"));
    // A restore fits the camera at once, not a moment later as a link does.
    EXPECT_EQ(encuadres, 1);
    EXPECT_TRUE(raiz(std::string(kNombrePiso).c_str()));
    EXPECT_TRUE(estado.propiedadesIFC.at("EST").contains("Muro-A"));
    // Grid axes are read in the same pass as the properties; no processing flag.
    ASSERT_EQ(estado.grillasIFC.size(), 2u);
    EXPECT_TRUE(estado.nodoGrillasIFC);
    EXPECT_FALSE(estado.isProcessing);
    vaciarColas();
    EXPECT_TRUE(archivosTemporales().isEmpty());
}

TEST_F(RestoreRun, ModelOfAProjectClosedMeanwhileIsDropped)
{
    const QString puerta = otro("abrir");
    fijar("QUELVA_CONV_ESPERA", puerta);
    ASSERT_TRUE(controlador->restaurarModeloGuardado(conv("muros_a.ifc"), "ARQ", "viejo.ifc", true, 0));
    // The project generation changes while the restore waits, so its result belongs to a closed
    // project.
    controlador->nuevaGeneracionProyecto();
    QFile(puerta).open(QIODevice::WriteOnly);
    vaciarColas();

    // Nothing of the old project lands: no model, no discipline node, no properties and no camera
    // fit.
    EXPECT_TRUE(estado.especialidades.at("ARQ").modelos.empty());
    EXPECT_FALSE(raiz("esp_ARQ"));
    EXPECT_TRUE(estado.propiedadesIFC.empty());
    EXPECT_EQ(encuadres, 0);
    EXPECT_TRUE(archivosTemporales().isEmpty());
}

TEST_F(RestoreRun, ModelOfAMissingDisciplineIsReportedNotDropped)
{
    ASSERT_TRUE(controlador->restaurarModeloGuardado(conv("muros_a.ifc"), "SAN", "sanitarias.ifc", true, 0));
    ASSERT_TRUE(esperarHasta([this]() { return estado.showError; }));
    // A missing discipline is reported, and no root node or property table is made for it.
    EXPECT_EQ(estado.errorMessage, "No se pudo restaurar «sanitarias.ifc»: la especialidad SAN no existe.");
    EXPECT_FALSE(raiz("esp_SAN"));
    EXPECT_FALSE(estado.propiedadesIFC.contains("SAN"));
    vaciarColas();
    EXPECT_TRUE(archivosTemporales().isEmpty());
}

TEST_F(RestoreRun, FailsSilentlyAndNeedsTheConverter)
{
    fijar("QUELVA_CONV_STATUS", "1");
    ASSERT_TRUE(controlador->restaurarModeloGuardado(conv("muros_a.ifc"), "ARQ", "x.ifc", true, 0));
    vaciarColas();
    // A failed restore sets no alert and places nothing.
    EXPECT_FALSE(estado.showError);
    EXPECT_FALSE(estado.hayModelosCargados());
    EXPECT_TRUE(archivosTemporales().isEmpty());

    QTemporaryDir vacio;
    platform::Resources::setBundleDir(vacio.path());
    // Without the converter in the bundle, restaurarModeloGuardado returns false and no run
    // starts.
    EXPECT_FALSE(controlador->restaurarModeloGuardado(conv("muros_a.ifc"), "ARQ", "x.ifc", true, 0));
}

}  // namespace
}  // namespace quelva
