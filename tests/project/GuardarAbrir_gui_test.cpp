// "Guardar proyecto" and "Abrir proyecto..." through the main window: the first save asks for a
// place, later ones overwrite it; failures leave the old file and the open project as they were.

#include "main_window/ContentView.h"

#include "support/Esperar.h"
#include "project/CodificacionProyecto.h"
#include "project/GestorProyecto.h"
#include "support/Fixtures.h"
#include "support/LimiteTamano.h"
#include "timeline/TimeLinerStore.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include <sys/stat.h>

namespace quelva {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file just compares unequal
// to the expected bytes instead of stopping the test.
QByteArray leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open fails the test through ASSERT_TRUE, which in a void helper ends only this helper;
// the caller keeps running.
void escribir(const QString& ruta, const QByteArray& bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The window is shown and exposed because the save picker is a real dialog, reached through
// dialogoActivo().
TEST(GuardarProyecto, FirstSaveAsksForAPlaceThenOverwritesIt)
{
    QTemporaryDir dir;
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    // One comment with its JPEG cleared: the saved JSON should then hold a comments list with no
    // imagenJPEG key.
    v.markup.comentarios.resize(1);
    v.markup.comentarios[0].imagenJPEG.reset();

    // No URL is set yet, so this opens a save picker instead of writing; ESPERAR_QUE polls until
    // the picker appears.
    v.guardarProyecto();
    QFileDialog* selector = nullptr;
    ESPERAR_QUE((selector = qobject_cast<QFileDialog*>(v.dialogoActivo())) != nullptr);
    EXPECT_EQ(selector->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(selector->nameFilters(), QStringList{"Proyecto QUELVA (*.json)"});
    EXPECT_EQ(selector->defaultSuffix(), "json");
    const QString ruta = dir.filePath("Obra Norte.json");
    selector->selectFile(ruta);
    static_cast<QDialog*>(selector)->accept();
    // The test waits until the picked path becomes the current URL; the project name is the file's
    // base name, so "Obra Norte.json" gives "Obra Norte".
    ESPERAR_QUE(v.gestor()->urlActual() == ruta);
    EXPECT_EQ(v.gestor()->nombreProyecto(), "Obra Norte");
    EXPECT_FALSE(v.proyecto.showSavePicker);
    const QByteArray primero = leer(ruta);
    // startsWith fixes both the key order (comentarios first) and the two-space indentation of the
    // output.
    EXPECT_TRUE(primero.startsWith("{\n  \"comentarios\": ["));
    EXPECT_FALSE(primero.contains("imagenJPEG"));
    EXPECT_TRUE(primero.contains("\"especialidades\": ["));

    // The second save asks nothing and rewrites the same file.
    v.markup.comentarios.clear();
    // With a URL set, no dialog opens and the file is rewritten at once, so it can be read back on
    // the next line.
    v.guardarProyecto();
    EXPECT_EQ(v.dialogoActivo(), nullptr);
    EXPECT_TRUE(leer(ruta).contains("\"comentarios\": []"));
    testsupport::entregarEventos();
    // After pending events run, the folder holds only the project file: the overwrite leaves
    // nothing beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Obra Norte.json"});
}

TEST(GuardarProyecto, FailedWritesLeaveTheOldFileAndTheLocation)
{
    QTemporaryDir dir;
    ContentView v;
    const QString ruta = dir.filePath("obra.json");
    // Known old bytes, so any partial write shows up as a difference.
    const QByteArray viejo = "{\"version\": 2}\n";
    escribir(ruta, viejo);
    // Setting the URL directly skips the picker, so guardarProyecto goes straight to writing.
    v.gestor()->establecerURL(ruta);

    // A write cut short by the file-size limit (it binds root too; a read-only folder does not).
    {
        // The 64-byte limit lasts only for this block; the project JSON is longer than that, so
        // the write is cut short.
        testsupport::LimiteTamano limite(64);
        v.guardarProyecto();
    }
    ASSERT_TRUE(v.federacion.showError);
    EXPECT_TRUE(v.federacion.errorMessage->startsWith("Error al guardar: ")) << v.federacion.errorMessage->toStdString();
    EXPECT_EQ(leer(ruta), viejo);
    // Hidden files are listed too, so a temporary file left by the failed write would appear here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"obra.json"});
    // The flag is cleared by hand between cases so each ASSERT sees only its own case's error.
    v.federacion.showError = false;

    // A folder that was deleted.
    const QString borrada = dir.filePath("borrada/obra.json");
    // A path whose parent folder does not exist.
    v.gestor()->establecerURL(borrada);
    testsupport::entregarEventos();
    v.guardarProyecto();
    ASSERT_TRUE(v.federacion.showError);
    EXPECT_TRUE(v.federacion.errorMessage->startsWith("Error al guardar: "));
    testsupport::entregarEventos();
    // The failed save keeps the chosen URL and creates nothing at it.
    EXPECT_EQ(v.gestor()->urlActual(), borrada);
    EXPECT_FALSE(QFileInfo::exists(borrada));

    // A number that cannot be written: nothing touched either.
    v.gestor()->establecerURL(ruta);
    v.federacion.showError = false;
    // A saved section holding NaN, a value the encoder refuses, so this save fails as well and the
    // old bytes must stay.
    v.secciones.seccionesGuardadas.push_back(SeccionGuardada{QUuid::createUuid(), "S", 2, std::nan("")});
    v.guardarProyecto();
    ASSERT_TRUE(v.federacion.showError);
    EXPECT_TRUE(v.federacion.errorMessage->startsWith("Error al guardar: "));
    EXPECT_EQ(leer(ruta), viejo);
}

TEST(AbrirProyecto, ABadFileLeavesTheOpenProjectUntouched)
{
    QTemporaryDir dir;
    ContentView v;
    // Three comments and the current discipline order: state every failed load below must leave as
    // it is.
    v.markup.comentarios.resize(3);
    const QStringList orden = v.federacion.ordenEspecialidades;
    const QString bueno = dir.filePath("bueno.json");
    escribir(bueno, QByteArray::fromStdString(testsupport::readFixture("project/proyecto.json")));
    // bueno becomes the current URL so each failed load can be checked not to move it.
    v.gestor()->establecerURL(bueno);
    testsupport::entregarEventos();

    const QByteArray fixture = QByteArray::fromStdString(testsupport::readFixture("project/proyecto.json"));
    // Each bad file is paired with the exact reason the loader gives: JSON cut off after an
    // opening bracket, a date with fractional seconds, a colour above 1, and 1e400, which is too
    // large for a double yet is reported as out of range with its text as written.
    const std::tuple<const char*, QByteArray, QString> malos[] = {
        {"cortado.json", "{\"version\": 2, \"ordenEspecialidades\": [",
         "El archivo no es un documento JSON válido (byte 40)."},
        {"fraccion.json", QByteArray(fixture).replace("2025-02-14T18:05:09Z", "2025-02-14T18:05:09.5Z"),
         "historialAnalisis[0].fecha: «2025-02-14T18:05:09.5Z» no es una fecha como 2025-03-01T09:30:00Z."},
        {"color.json", QByteArray(fixture).replace("\"colorG\": 0.85", "\"colorG\": 7.5"),
         "especialidades[0].colorG: el valor 7.5 está fuera de rango (de 0 a 1)."},
        {"desbordado.json", QByteArray(fixture).replace("\"colorB\": 0.85", "\"colorB\": 1e400"),
         "especialidades[0].colorB: el valor 1e400 está fuera de rango (de 0 a 1)."},
    };
    for (const auto& [nombre, bytes, motivo] : malos) {
        escribir(dir.filePath(nombre), bytes);
        v.federacion.showError = false;
        // Loading does not finish inside the call, so each case waits for the error flag before
        // checking.
        v.cargarProyecto(dir.filePath(nombre));
        ESPERAR_QUE(v.federacion.showError);
        EXPECT_EQ(*v.federacion.errorMessage, "Error al cargar el proyecto: " + motivo) << nombre;
        // The comment count, the order and the URL are all unchanged after a rejected file.
        EXPECT_EQ(v.markup.comentarios.size(), 3u);
        EXPECT_EQ(v.federacion.ordenEspecialidades, orden);
        EXPECT_EQ(v.gestor()->urlActual(), bueno);
    }
    v.federacion.showError = false;
    // A path that does not exist gets its own message, which names the path.
    v.cargarProyecto(dir.filePath("no-existe.json"));
    ESPERAR_QUE(v.federacion.showError);
    EXPECT_EQ(*v.federacion.errorMessage, "Error al cargar el proyecto: No se pudo leer «" + dir.filePath("no-existe.json")
                                              + "»: el archivo no existe.");

    // The good one replaces the project and names it after its file.
    v.federacion.showError = false;
    v.cargarProyecto(bueno);
    // lecturasEnCurso counts reads in flight; waiting for zero and then delivering events lets the
    // loaded project take effect.
    ESPERAR_QUE(v.proyecto.lecturasEnCurso == 0);
    testsupport::entregarEventos();
    // The name comes from the file's base name, "bueno.json" giving "bueno".
    EXPECT_EQ(v.gestor()->nombreProyecto(), "bueno");
    EXPECT_EQ(v.markup.comentarios.size(), 1u);
    EXPECT_EQ(v.federacion.ordenEspecialidades, QStringList({"ARQ", "EST"}));
    // The currency comes from the fixture, which shows the timeline configuration was loaded too.
    EXPECT_EQ(v.timeLinerStore()->config().moneda, "CLP");
}

// "Abrir proyecto..." on what is not a project file: refused with a clear reason while the window
// keeps answering (a FIFO with no writer used to hold it for good), and the open project stays.
TEST(AbrirProyecto, WhatIsNotARegularFileIsRefusedWithoutHoldingTheWindow)
{
    QTemporaryDir dir;
    ContentView v;
    v.markup.comentarios.resize(2);
    const QString bueno = dir.filePath("bueno.json");
    escribir(bueno, QByteArray::fromStdString(testsupport::readFixture("project/proyecto.json")));
    v.gestor()->establecerURL(bueno);
    testsupport::entregarEventos();
    const QString fifo = dir.filePath("tuberia.json");
    // A FIFO with no writer: opening it to read would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString enlace = dir.filePath("enlace.json");
    // A symlink to the FIFO is refused as well, so the check follows links rather than trusting
    // the .json name.
    ASSERT_TRUE(QFile::link(fifo, enlace));
    const QString carpeta = dir.filePath("carpeta.json");
    ASSERT_TRUE(QDir().mkpath(carpeta));

    // /dev/zero is a device that never reaches end of file.
    const QString rutas[] = {fifo, enlace, carpeta, QStringLiteral("/dev/zero")};
    for (const QString& ruta : rutas) {
        SCOPED_TRACE(ruta.toStdString());
        v.federacion.showError = false;
        v.cargarProyecto(ruta);
        ESPERAR_QUE(v.federacion.showError);
        EXPECT_EQ(*v.federacion.errorMessage, "Error al cargar el proyecto: «" + ruta + "» no es un archivo.");
        EXPECT_EQ(v.markup.comentarios.size(), 2u);
        EXPECT_EQ(v.gestor()->urlActual(), bueno);
        // A refused path leaves no read counted and no read notice.
        EXPECT_EQ(v.proyecto.lecturasEnCurso, 0);
        EXPECT_FALSE(v.proyecto.avisoLectura);
    }
}

// Two opens in flight: the one asked for last is the project, whichever file is read first.
TEST(AbrirProyecto, TheLastOpenAskedForWins)
{
    QTemporaryDir dir;
    ProyectoQUELVA grande;
    grande.ordenEspecialidades = {"GRANDE"};
    ComentarioMarkup c;
    // Four comments of 4 MiB each make grande.json about 16 MiB, far larger than chico.json, so it
    // can be read second even though it was asked for first.
    c.imagenJPEG = QByteArray(4 << 20, 'x');
    grande.comentarios = std::vector<ComentarioMarkup>(4, c);
    ProyectoQUELVA chico;
    chico.ordenEspecialidades = {"CHICO"};
    escribir(dir.filePath("grande.json"), std::get<QByteArray>(codificarProyectoQUELVA(grande)));
    escribir(dir.filePath("chico.json"), std::get<QByteArray>(codificarProyectoQUELVA(chico)));

    ContentView v;
    v.cargarProyecto(dir.filePath("grande.json"));
    // Asked for while the first read may still be running; only this later request may set the
    // project.
    v.cargarProyecto(dir.filePath("chico.json"));
    ESPERAR_QUE(v.proyecto.lecturasEnCurso == 0);
    testsupport::entregarEventos();
    // CHICO wins, and no error is raised for the superseded read.
    EXPECT_EQ(v.federacion.ordenEspecialidades, QStringList{"CHICO"});
    EXPECT_EQ(v.gestor()->nombreProyecto(), "chico");
    EXPECT_FALSE(v.federacion.showError);
}

// What was saved is what is opened: neither the saving window nor the one that opens the file
// asks about changes nobody made.
TEST(AbrirProyecto, ASavedProjectReopensWithoutUnsavedChanges)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("obra.json");
    ContentView guarda;
    // A project just loaded counts as having no unsaved changes.
    guarda.cargarProyecto(testsupport::fixturePath("project/proyecto.json"));
    ESPERAR_QUE(guarda.federacion.ordenEspecialidades == QStringList({"ARQ", "EST"}));
    EXPECT_FALSE(guarda.hayCambiosSinGuardar());
    guarda.markup.comentarios.at(0).descripcion = "Cambiada antes de guardar";
    EXPECT_TRUE(guarda.hayCambiosSinGuardar());
    guarda.gestor()->establecerURL(ruta);
    guarda.federacion.showError = false;  // the fixture's models are nowhere: that alert is not the save's
    guarda.guardarProyecto();
    ASSERT_FALSE(guarda.federacion.showError);
    // A successful save marks the current state as saved.
    EXPECT_FALSE(guarda.hayCambiosSinGuardar());

    ContentView abre;
    abre.cargarProyecto(ruta);
    ESPERAR_QUE(abre.gestor()->urlActual() == ruta);
    EXPECT_EQ(abre.markup.comentarios.at(0).descripcion, "Cambiada antes de guardar");
    // The reopened file starts clean; any later edit, such as clearing the comments, counts as a
    // change.
    EXPECT_FALSE(abre.hayCambiosSinGuardar());
    abre.markup.comentarios.clear();
    EXPECT_TRUE(abre.hayCambiosSinGuardar());
}

TEST(AbrirProyecto, DialogIsTitledAndLimitedToProjects)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));
    v.abrirProyecto();
    QFileDialog* selector = nullptr;
    ESPERAR_QUE((selector = qobject_cast<QFileDialog*>(v.dialogoActivo())) != nullptr);
    EXPECT_EQ(selector->windowTitle(), "Abrir proyecto QUELVA");
    // ExistingFile lets the picker choose only files that already exist.
    EXPECT_EQ(selector->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(selector->nameFilters(), QStringList{"Proyecto QUELVA (*.json)"});
    // Cancelling closes the dialog and leaves no URL set.
    selector->reject();
    ESPERAR_QUE(v.dialogoActivo() == nullptr);
    EXPECT_EQ(v.gestor()->urlActual(), std::nullopt);
}

}  // namespace
}  // namespace quelva
