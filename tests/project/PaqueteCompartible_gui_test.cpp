// "Exportar paquete compartible..." and "Abrir paquete compartible..." through the main window,
// with the stand-in converter: a project travels to a machine without its sources, failures
// show their alert and leave the package and the open project as they were.

#include "main_window/ContentView.h"

#include "federation/ControladorFederacion.h"
#include "EntornoDosModelos.h"
#include "federation/EntornoConversor.h"
#include "platform/Queues.h"
#include "support/Esperar.h"
#include "project/CodificacionProyecto.h"
#include "project/GestorProyecto.h"
#include "project/PaqueteCompartible.h"
#include "support/ZipArmado.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace quelva {
namespace {

using testsupport::escribirArchivo;
using testsupport::leerArchivo;

// Fixture that adds window-level helpers to EntornoDosModelos: filling a window with the two-model
// project, finding the alert on display, pressing one of its buttons by object name, and driving
// the save panel of an export.
class PaqueteVentana : public testproject::EntornoDosModelos {
protected:
    // A window with one model in ARQ and one in EST, both converted and in the scene.
    void proyectoConDosModelos(ContentView& v) { EntornoDosModelos::proyectoConDosModelos(v, 0.5); }
    // qobject_cast gives null while the active dialog is anything but a message box, so
    // ESPERAR_QUE can poll this until an alert appears.
    static QMessageBox* alerta(const ContentView& v) { return qobject_cast<QMessageBox*>(v.dialogoActivo()); }
    // Buttons are found by object name ("botonCancelar", "botonConfirmar"), not by their text, and
    // clicked with the mouse so the dialog's own handlers run.
    static void pulsar(QMessageBox* a, const char* boton) { QTest::mouseClick(a->findChild<QPushButton*>(boton), Qt::LeftButton); }

    // Through the save panel, as the user would.
    void exportarA(ContentView& v, const QString& elegida)
    {
        // The panel opens without blocking, so the loop below polls dialogoActivo until the file
        // dialog shows up.
        v.exportarPaquete();
        QFileDialog* selector = nullptr;
        ESPERAR_QUE((selector = qobject_cast<QFileDialog*>(v.dialogoActivo())) != nullptr);
        // A name without extension is fine here: the panel's default suffix turns "obra" into
        // "obra.quelvapkg".
        selector->selectFile(elegida);
        // The call goes through QDialog's accept; being virtual, it still runs the file dialog's
        // own accept, which takes the selected file as if the user pressed Save.
        static_cast<QDialog*>(selector)->accept();
    }
};

TEST_F(PaqueteVentana, AProjectTravelsWithItsModelsToAMachineWithoutTheSources)
{
    ContentView v;
    v.show();
    // kLimiteCuelgue bounds the wait, so a window that never appears fails the test instead of
    // hanging it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    proyectoConDosModelos(v);
    // The project name becomes the suggested file name, checked below as "Obra Norte.quelvapkg".
    v.gestor()->setNombreProyecto("Obra Norte");

    v.exportarPaquete();
    QFileDialog* selector = nullptr;
    ESPERAR_QUE((selector = qobject_cast<QFileDialog*>(v.dialogoActivo())) != nullptr);
    EXPECT_EQ(selector->windowTitle(), "Exportar paquete compartible");
    EXPECT_EQ(selector->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(selector->defaultSuffix(), "quelvapkg");
    EXPECT_EQ(selector->findChild<QLabel*>("mensajePanel")->text(),
              "El paquete incluirá todos los modelos IFC. Envíalo a otro usuario con QUELVA.");
    EXPECT_EQ(QFileInfo(selector->selectedFiles().value(0)).fileName(), "Obra Norte.quelvapkg");
    // Chosen without extension; the alert text below confirms the default suffix was added.
    selector->selectFile(dir_.filePath("obra"));
    static_cast<QDialog*>(selector)->accept();
    QMessageBox* aviso = nullptr;
    ESPERAR_QUE((aviso = alerta(v)) != nullptr);
    EXPECT_EQ(aviso->text(), "Paquete exportado");
    EXPECT_EQ(aviso->informativeText(), "El archivo «obra.quelvapkg» está listo para compartir.");
    // By the time the success alert shows, the export must already count as finished.
    EXPECT_FALSE(v.proyecto.paqueteEnCurso);
    pulsar(aviso, "botonCancelar");
    ESPERAR_QUE(v.dialogoActivo() == nullptr);

    const QString paquete = dir_.filePath("obra.quelvapkg");
    QProcess unzip;
    // "unzip -Z1" prints one entry name per line, so the comparison checks both the entries and
    // their order: project file first, then the folder, then one IFC file per model.
    unzip.start(QStandardPaths::findExecutable("unzip"), {"-Z1", paquete});
    ASSERT_TRUE(unzip.waitForFinished(testsupport::kLimiteCuelgue));
    EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"proyecto.json", "modelos/", "modelos/planta.ifc", "modelos/estructura.ifc"}));

    // The other machine: no sources, a fresh window.
    ASSERT_TRUE(QDir(dir_.filePath("fuentes")).removeRecursively());
    ContentView w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, testsupport::kLimiteCuelgue));
    // Opened in a second, fresh window, so nothing of the first window's state can help the
    // import.
    w.importarPaquete();
    ESPERAR_QUE((selector = qobject_cast<QFileDialog*>(w.dialogoActivo())) != nullptr);
    EXPECT_EQ(selector->windowTitle(), "Abrir paquete compartible");
    EXPECT_EQ(selector->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(selector->findChild<QLabel*>("mensajePanel")->text(),
              "Selecciona un archivo .quelvapkg recibido de otro usuario.");
    selector->selectFile(paquete);
    static_cast<QDialog*>(selector)->accept();
    // Both models reach the scene from the extracted copies, since the sources were deleted just
    // before.
    ESPERAR_QUE(modelosEnEscena(w) == 2);
    EXPECT_EQ(w.dialogoActivo(), nullptr);
    EXPECT_FALSE(w.proyecto.paqueteEnCurso);
    // The name comes from the package's base name, and urlActual stays empty so the project is not
    // tied to the package file.
    EXPECT_EQ(w.gestor()->nombreProyecto(), "obra");
    EXPECT_EQ(w.gestor()->urlActual(), std::nullopt);
    const QString carpetas = carpetaPaquetes();
    // The extraction folder lies under the fixture's "datos" folder, so everything extracted stays
    // inside the temporary directory.
    ASSERT_TRUE(carpetas.startsWith(dir_.filePath("datos")));
    const QStringList extraidas = QDir(carpetas).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Exactly one folder for the one package opened; hidden entries are listed too so none escapes
    // the count.
    ASSERT_EQ(extraidas.size(), 1);
    const QString carpeta = QDir(carpetas).filePath(extraidas[0]);
    const ModeloVinculado& planta = w.federacion.especialidades.at("ARQ").modelos.at(0);
    EXPECT_EQ(planta.rutaOrigen, carpeta + "/modelos/planta.ifc");
    // The 0.5 transparency given by proyectoConDosModelos travels inside proyecto.json.
    EXPECT_EQ(planta.transparencia, 0.5);
    EXPECT_EQ(w.federacion.especialidades.at("EST").modelos.at(0).rutaOrigen, carpeta + "/modelos/estructura.ifc");

    // The next save asks for a place.
    w.guardarProyecto();
    // With no URL from the import, saving has to ask where to save.
    ESPERAR_QUE(qobject_cast<QFileDialog*>(w.dialogoActivo()) != nullptr);
    EXPECT_TRUE(w.proyecto.showSavePicker);
}

// Exported right after an open: the models still converting travel from their files, the one
// whose file is gone is named instead of a plain "Paquete exportado".
TEST_F(PaqueteVentana, AnExportRightAfterOpeningHoldsEveryModelOrNamesTheMissingOnes)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    // The converter waits for this file: the models stay converting until the end.
    const QString seguir = dir_.filePath("seguir");
    // The converter holds every model until this file exists, so the export below runs while
    // nothing is in the scene.
    fijar("QUELVA_CONV_ESPERA", seguir);
    ProyectoQUELVA p;
    p.ordenEspecialidades = {"ARQ", "EST"};
    // Consecutive pairs with the same key share one specialty: ARQ gets planta.ifc, EST gets
    // estructura.ifc and borrada.ifc.
    for (const auto& [key, nombre] : {std::pair{"ARQ", "planta.ifc"}, std::pair{"EST", "estructura.ifc"},
                                      std::pair{"EST", "borrada.ifc"}}) {
        if (p.especialidades.empty() || p.especialidades.back().key != key) {
            p.especialidades.emplace_back();
            p.especialidades.back().key = key;
            p.especialidades.back().nombre = key;
        }
        ModeloGuardado m;
        m.nombre = nombre;
        m.rutaAbsoluta = fuente(nombre);
        p.especialidades.back().modelos.push_back(m);
    }
    // Restored with no URL; the conversions start but stay blocked on the "seguir" file.
    v.restaurarProyecto(p, std::nullopt);

    exportarA(v, dir_.filePath("obra"));
    QMessageBox* aviso = nullptr;
    ESPERAR_QUE((aviso = alerta(v)) != nullptr);
    // A partial export is a warning, not an error: the package is still written.
    EXPECT_EQ(aviso->icon(), QMessageBox::Warning);
    EXPECT_EQ(aviso->text(), "Paquete exportado sin algunos modelos");
    EXPECT_EQ(aviso->informativeText(), "El archivo «obra.quelvapkg» se creó, pero no incluye este modelo porque no "
                                        "se encontró su archivo IFC:\n• borrada.ifc (EST): "
                                            + fuente("borrada.ifc"));
    // Still zero models in the scene, so the two IFC files in the package came from their source
    // files, not from converted models.
    EXPECT_EQ(modelosEnEscena(v), 0u);
    QProcess unzip;
    unzip.start(QStandardPaths::findExecutable("unzip"), {"-Z1", dir_.filePath("obra.quelvapkg")});
    ASSERT_TRUE(unzip.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList({"proyecto.json", "modelos/", "modelos/planta.ifc", "modelos/estructura.ifc"}));
    pulsar(aviso, "botonCancelar");
    // Creating the file releases the converter; only the two models whose files exist reach the
    // scene.
    ASSERT_TRUE(escribirArchivo(seguir, {}));
    ESPERAR_QUE(modelosEnEscena(v) == 2);
}

TEST_F(PaqueteVentana, FailuresShowTheirAlertAndKeepPackageAndProject)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    proyectoConDosModelos(v);
    const QString paquete = dir_.filePath("obra.quelvapkg");
    // Placeholder content, so any overwrite of the earlier package would show.
    ASSERT_TRUE(escribirArchivo(paquete, "paquete anterior"));

    // Replacing asks about the file really replaced; cancelling keeps it.
    exportarA(v, dir_.filePath("obra"));
    QMessageBox* pregunta = nullptr;
    ESPERAR_QUE((pregunta = alerta(v)) != nullptr);
    // The question names the final file, extension included, not the name typed in the panel.
    EXPECT_EQ(pregunta->text(), "El archivo «obra.quelvapkg» ya existe. ¿Deseas reemplazarlo?");
    EXPECT_EQ(pregunta->findChild<QPushButton*>("botonConfirmar")->text(), "Reemplazar");
    pulsar(pregunta, "botonCancelar");
    ESPERAR_QUE(v.dialogoActivo() == nullptr);
    // Background work and pending events are drained first, so a late write would already show in
    // the file.
    platform::BackgroundQueue::waitForIdle();
    testsupport::entregarEventos();
    EXPECT_EQ(leerArchivo(paquete), "paquete anterior");

    // A source gone: the exact alert, the earlier package untouched.
    ASSERT_TRUE(QFile::remove(fuente("estructura.ifc")));
    exportarA(v, dir_.filePath("obra"));
    ESPERAR_QUE((pregunta = alerta(v)) != nullptr);
    // Replacing is confirmed this time, so the failure comes from the missing source itself.
    pulsar(pregunta, "botonConfirmar");
    ESPERAR_QUE(v.federacion.showError);
    EXPECT_EQ(*v.federacion.errorMessage,
              "Error al exportar el paquete: El modelo «" + fuente("estructura.ifc") + "» ya no existe.");
    // A failed export leaves the earlier package exactly as it was.
    EXPECT_EQ(leerArchivo(paquete), "paquete anterior");
    EXPECT_FALSE(v.proyecto.paqueteEnCurso);
    pulsar(alerta(v), "botonCancelar");
    ESPERAR_QUE(v.dialogoActivo() == nullptr);

    // "obra.v2" still gets the extension, and the question names that file.
    ASSERT_TRUE(escribirArchivo(dir_.filePath("obra.v2.quelvapkg"), "otro anterior"));
    ASSERT_TRUE(escribirArchivo(fuente("estructura.ifc"), "ISO"));
    // ".v2" does not count as the extension; ".quelvapkg" is still appended.
    exportarA(v, dir_.filePath("obra.v2"));
    ESPERAR_QUE((pregunta = alerta(v)) != nullptr);
    EXPECT_EQ(pregunta->text(), "El archivo «obra.v2.quelvapkg» ya existe. ¿Deseas reemplazarlo?");
    pulsar(pregunta, "botonConfirmar");
    ESPERAR_QUE(alerta(v) != nullptr && alerta(v)->text() == "Paquete exportado");
    // "PK" starts a zip file, so the placeholder was replaced with a real package.
    EXPECT_TRUE(leerArchivo(dir_.filePath("obra.v2.quelvapkg")).startsWith("PK"));
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("obra.v2")));
    pulsar(alerta(v), "botonCancelar");
    ESPERAR_QUE(v.dialogoActivo() == nullptr);

    // A hostile package: refused, the open project as it was, nothing left behind.
    const QString sentinela = dir_.filePath("datos/x");
    ASSERT_TRUE(escribirArchivo(dir_.filePath("hostil.quelvapkg"), {}));
    // The second entry climbs out of the extraction folder with "..".
    ASSERT_TRUE(testsupport::escribirZip(dir_.filePath("hostil.quelvapkg"),
                                         {{"proyecto.json", "{}"}, {"../../../x", "fuera"}}));
    v.gestor()->setNombreProyecto("Abierto");
    // Opening runs in the background: right after the call the package is marked as in progress.
    v.abrirPaquete(dir_.filePath("hostil.quelvapkg"));
    EXPECT_TRUE(v.proyecto.paqueteEnCurso);
    ESPERAR_QUE(v.federacion.showError && v.federacion.errorMessage->contains("../../../x"));
    EXPECT_EQ(*v.federacion.errorMessage,
              "Error al abrir el paquete: La entrada «../../../x» sale de la carpeta de destino con «..».");
    EXPECT_FALSE(v.proyecto.paqueteEnCurso);
    EXPECT_EQ(v.gestor()->nombreProyecto(), "Abierto");
    EXPECT_EQ(modelosEnEscena(v), 2u);
    EXPECT_EQ(v.federacion.ordenEspecialidades, QStringList({"ARQ", "EST"}));
    // The refused package's extraction folder is removed too.
    EXPECT_TRUE(QDir(carpetaPaquetes()).isEmpty());
    // Nothing was written at datos/x.
    EXPECT_FALSE(QFileInfo::exists(sentinela));

    // Each alert says what failed once, in its own words: the package that is gone, the folder
    // that is not there (saving failed, not compressing). The open project stays as it was.
    const std::pair<std::function<void()>, QString> fallos[] = {
        {[&] { v.abrirPaquete(dir_.filePath("perdido.quelvapkg")); },
         "Error al abrir el paquete: No se pudo abrir «" + dir_.filePath("perdido.quelvapkg") + "»: el archivo no existe."},
        {[&] { v.confirmarDestinoPaquete(dir_.filePath("no-existe/obra")); },
         "Error al exportar el paquete: No se pudo guardar «" + dir_.filePath("no-existe/obra.quelvapkg")
             + "»: la carpeta no existe."},
    };
    for (const auto& [fallar, mensaje] : fallos) {
        // Each round first closes the alert left by the previous failure; the first round closes
        // the hostile-package alert.
        pulsar(alerta(v), "botonCancelar");
        // Waiting for showError to clear as well ensures the check below sees the new error, not a
        // stale one.
        ESPERAR_QUE(v.dialogoActivo() == nullptr && !v.federacion.showError);
        fallar();
        ESPERAR_QUE(v.federacion.showError);
        EXPECT_EQ(*v.federacion.errorMessage, mensaje);
        EXPECT_FALSE(v.proyecto.paqueteEnCurso);
        EXPECT_EQ(v.gestor()->nombreProyecto(), "Abierto");
        EXPECT_EQ(modelosEnEscena(v), 2u);
        EXPECT_EQ(v.federacion.ordenEspecialidades, QStringList({"ARQ", "EST"}));
    }
    // A failed export creates no folder along the way.
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("no-existe")));
    EXPECT_TRUE(QDir(carpetaPaquetes()).isEmpty());
}

TEST_F(PaqueteVentana, APackageOpenOvertakenByAnotherProjectLandsNowhere)
{
    ContentView v;
    // The window is never shown; the open and the load are driven by calls alone.
    proyectoConDosModelos(v);
    const QString paquete = dir_.filePath("obra.quelvapkg");
    // Exported by calling the package code directly, not through the window.
    ProyectoQUELVA p = proyectoDesdeEstado(v.estadoAplicacion());
    ASSERT_TRUE(std::holds_alternative<PaqueteExportado>(quelva::exportarPaquete(paquete, p)));
    ProyectoQUELVA otro;
    otro.ordenEspecialidades = {"MEP"};
    const QString otroArchivo = dir_.filePath("otro.json");
    // std::get throws if encoding produced no bytes, which fails the test right here.
    ASSERT_TRUE(escribirArchivo(otroArchivo, std::get<QByteArray>(codificarProyectoQUELVA(otro))));

    v.abrirPaquete(paquete);
    // Issued before the package open finishes, so both reads are in flight at once.
    v.cargarProyecto(otroArchivo);
    // Both reads have ended: the package open and the project load.
    ESPERAR_QUE(!v.proyecto.paqueteEnCurso && v.proyecto.lecturasEnCurso == 0);
    // Any queued work is drained, so a late result from the package would already have landed.
    testfed::vaciarColas();
    // The later load wins: name, specialty order and an empty scene all come from otro.json.
    EXPECT_EQ(v.gestor()->nombreProyecto(), "otro");
    EXPECT_EQ(v.federacion.ordenEspecialidades, QStringList({"MEP"}));
    EXPECT_EQ(modelosEnEscena(v), 0u);
    // The overtaken package leaves no extracted folder behind.
    EXPECT_TRUE(QDir(carpetaPaquetes()).isEmpty());
}

}  // namespace
}  // namespace quelva
