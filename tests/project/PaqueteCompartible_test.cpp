// The shareable package without the window: names of the copies, the archive's layout, an
// earlier package kept on failure, and opening: the sent copies win, hostile archives and
// documents are refused or contained.

#include "project/PaqueteCompartible.h"

#include "platform/ZipReader.h"
#include "project/CodificacionProyecto.h"
#include "project/ConversionProyecto.h"
#include "support/LimiteTamano.h"
#include "support/ZipArmado.h"
#include "support/Esperar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quelva {
namespace {

using testsupport::escribirArchivo;
using testsupport::leerArchivo;

ModeloGuardado modelo(const QString& nombre, const QString& ruta)
{
    ModeloGuardado m;
    m.nombre = nombre;
    m.rutaAbsoluta = ruta;
    m.transparencia = 0.25;
    return m;
}

// The key doubles as the display name, so an omitted model reported as "MEP" reads the same
// whichever of the two the export uses; no assertion reads the fixed icon.
EspecialidadGuardada especialidad(const QString& key, std::vector<ModeloGuardado> modelos)
{
    EspecialidadGuardada e;
    e.key = key;
    e.nombre = key;
    e.icono = QStringLiteral("folder");
    e.modelos = std::move(modelos);
    return e;
}

// Adds each discipline key to ordenEspecialidades in the order given, then gives every optional
// section an empty value so the encoded document carries all of them; documento({}) yields a
// project with no disciplines.
ProyectoQUELVA documento(std::vector<EspecialidadGuardada> especialidades)
{
    ProyectoQUELVA p;
    for (const auto& e : especialidades)
        p.ordenEspecialidades << e.key;
    p.especialidades = std::move(especialidades);
    p.timeLiner = TimeLinerConfig{};
    p.secciones.emplace();
    p.cotasPorSeccion.emplace();
    p.etiquetasPorSeccion.emplace();
    p.comentarios.emplace();
    return p;
}

// Lists the entry names with the external unzip tool, in archive order and one per line, so a
// reader other than ZipReader checks the layout; a hang is cut off after kLimiteCuelgue, and no
// output gives an empty list.
QStringList listaUnzip(const QString& archivo)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("unzip"), {"-Z1", archivo});
    p.waitForFinished(testsupport::kLimiteCuelgue);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Each test gets a fresh temporary folder with four sources: a/planta.ifc and b/planta.ifc share a
// file name but differ in content, and b/cubierta and a/cubierta share a name that has no
// extension.
class Paquete : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without unzip, listaUnzip would return an empty list and the layout checks would fail
        // for the wrong reason, so the fixture stops here instead.
        ASSERT_FALSE(QStandardPaths::findExecutable("unzip").isEmpty()) << "scripts/setup installs unzip";
        ASSERT_TRUE(QDir().mkpath(fuente("a")) && QDir().mkpath(fuente("b")) && QDir().mkpath(paquetes()));
        ASSERT_TRUE(escribirArchivo(fuente("a/planta.ifc"), "ISO planta A"));
        ASSERT_TRUE(escribirArchivo(fuente("b/planta.ifc"), "ISO planta B"));
        ASSERT_TRUE(escribirArchivo(fuente("b/cubierta"), "ISO cubierta"));
        ASSERT_TRUE(escribirArchivo(fuente("a/cubierta"), "ISO otra cubierta"));
    }
    // Builds a saved model with a fixed transparency of 0.25, so the archive test can check that a
    // non-default field survives encoding into proyecto.json and decoding back.
    QString fuente(const QString& r) const { return dir_.filePath("fuentes/" + r); }
    QString paquetes() const { return dir_.filePath("paquetes"); }
    QString destino() const { return dir_.filePath("obra.quelvapkg"); }

    // ARQ: two plantas with one name, a model without file; MEP: the first source again,
    // two sources without extension sharing a name, and a pending model whose file is gone.
    ProyectoQUELVA ejemplo() const
    {
        // The indices matter here: pendientes() refers to discipline 1, model 3, which is MEP's
        // "Pendiente".
        return documento({especialidad("ARQ", {modelo("Planta A", fuente("a/planta.ifc")),
                                               modelo("Planta B", fuente("b/planta.ifc")), modelo("Sin archivo", "")}),
                          especialidad("MEP", {modelo("Planta A otra vez", fuente("a/planta.ifc")),
                                               modelo("Cubierta", fuente("b/cubierta")),
                                               modelo("Otra cubierta", fuente("a/cubierta")),
                                               modelo("Pendiente", fuente("a/planta.ifc"))})});
    }
    // Marks MEP's fourth model as pending, with a candidate path that is never written, so the
    // export finds no file for it, copies nothing and reports it by its saved path a/planta.ifc.
    std::vector<ModeloPendientePaquete> pendientes() const { return {{1, 3, {fuente("a/borrada.ifc")}}}; }
    // True when the export produced a package rather than an ErrorPaquete.
    static bool exportado(const std::variant<PaqueteExportado, ErrorPaquete>& r)
    {
        return std::holds_alternative<PaqueteExportado>(r);
    }

    // Removed with its contents when the fixture is destroyed, so no package or extraction folder
    // carries over between tests.
    QTemporaryDir dir_;
};

TEST(NombresPaquete, CopiesShareOneSetOfNamesNumberedOnAClash)
{
    // Names are numbered in order of arrival: in the second case the first path takes planta_1.ifc
    // and the second takes planta.ifc, so the third gets planta_2.ifc. A name without extension
    // keeps a trailing dot after its number, only the last dot splits a.b.ifc, and a backslash
    // becomes an underscore.
    const std::vector<std::pair<QStringList, QStringList>> casos = {
        {{"/a/planta.ifc", "/b/planta.ifc", "/c/planta.ifc"}, {"planta.ifc", "planta_1.ifc", "planta_2.ifc"}},
        {{"/a/planta_1.ifc", "/a/planta.ifc", "/b/planta.ifc"}, {"planta_1.ifc", "planta.ifc", "planta_2.ifc"}},
        {{"/a/stem", "/b/stem"}, {"stem", "stem_1."}},
        {{"/a/a.b.ifc", "/b/a.b.ifc"}, {"a.b.ifc", "a.b_1.ifc"}},
        {{"/a/x\\y.ifc"}, {"x_y.ifc"}},
    };
    for (const auto& [rutas, esperados] : casos) {
        // A fresh set for each case; nombreEnPaquete records in it each name it returns, and this
        // is what makes the later clashes visible.
        QSet<QString> usados;
        QStringList nombres;
        for (const QString& r : rutas)
            nombres << nombreEnPaquete(r, usados);
        EXPECT_EQ(nombres, esperados) << rutas.join(' ').toStdString();
    }
    // The extension is appended unless the name already ends in .quelvapkg in any letter case; .v2
    // stays part of the name, and a folder called .quelvapkg does not count.
    const std::pair<const char*, const char*> extensiones[] = {
        {"/d/obra", "/d/obra.quelvapkg"},         {"/d/obra.QUELVAPKG", "/d/obra.QUELVAPKG"},
        {"/d/obra.v2", "/d/obra.v2.quelvapkg"},   {"/d/obra.quelvapkg", "/d/obra.quelvapkg"},
        {"/d.quelvapkg/obra", "/d.quelvapkg/obra.quelvapkg"},
    };
    for (const auto& [elegida, ruta] : extensiones)
        EXPECT_EQ(rutaConExtensionPaquete(elegida), ruta);
}

TEST_F(Paquete, TheArchiveHoldsTheDocumentAndOneCopyPerLinkedSource)
{
    // Traced through ejemplo(): ARQ's plantas take planta.ifc and planta_1.ifc and "Sin archivo"
    // gets nothing; MEP's "Planta A otra vez" gets a second copy of the same source as
    // planta_2.ifc, the two cubiertas take cubierta and cubierta_1., and "Pendiente" is left out.
    const auto resultado = exportarPaquete(destino(), ejemplo(), pendientes());
    ASSERT_TRUE(exportado(resultado));
    EXPECT_EQ(std::get<PaqueteExportado>(resultado).omitidos,
              std::vector<ModeloOmitido>({{"MEP", "Pendiente", fuente("a/planta.ifc")}}));
    // proyecto.json comes first, then the modelos/ folder entry, then the copies in model order,
    // seven entries in all.
    const QStringList esperadas = {"proyecto.json",         "modelos/",        "modelos/planta.ifc",
                                   "modelos/planta_1.ifc", "modelos/planta_2.ifc", "modelos/cubierta",
                                   "modelos/cubierta_1."};
    EXPECT_EQ(listaUnzip(destino()), esperadas);

    platform::ZipReader zip;
    ASSERT_EQ(zip.open(destino()), std::nullopt);
    ASSERT_EQ(zip.entryCount(), 7u);
    // A missing entry yields "<falta>", so the comparison fails showing that text instead of
    // dereferencing an empty index.
    auto leerEntrada = [&](const QString& nombre) {
        const auto i = zip.indexOf(nombre);
        return i ? std::get<QByteArray>(zip.readAll(*i)) : QByteArray("<falta>");
    };
    EXPECT_EQ(leerEntrada("modelos/planta.ifc"), "ISO planta A");
    EXPECT_EQ(leerEntrada("modelos/planta_1.ifc"), "ISO planta B");
    EXPECT_EQ(leerEntrada("modelos/planta_2.ifc"), "ISO planta A");
    EXPECT_EQ(leerEntrada("modelos/cubierta_1."), "ISO otra cubierta");

    // The decoded document keeps each sender's absolute path in rutaAbsoluta and adds a
    // rutaRelativa that points at the copy; a model without a file keeps both empty.
    auto decodificado = decodificarProyectoQUELVA(leerEntrada("proyecto.json"));
    ASSERT_TRUE(std::holds_alternative<ProyectoQUELVA>(decodificado));
    const ProyectoQUELVA p = std::get<ProyectoQUELVA>(decodificado);
    EXPECT_EQ(p.version, 2);
    ASSERT_EQ(p.especialidades.size(), 2u);
    const auto& arq = p.especialidades[0].modelos;
    const auto& mep = p.especialidades[1].modelos;
    EXPECT_EQ(arq[0].rutaRelativa, "modelos/planta.ifc");
    EXPECT_EQ(arq[0].rutaAbsoluta, fuente("a/planta.ifc"));
    EXPECT_EQ(arq[0].transparencia, 0.25);
    EXPECT_EQ(arq[1].rutaRelativa, "modelos/planta_1.ifc");
    EXPECT_EQ(arq[2].rutaAbsoluta, "");
    EXPECT_EQ(arq[2].rutaRelativa, std::nullopt);
    EXPECT_EQ(mep[0].rutaRelativa, "modelos/planta_2.ifc");
    EXPECT_EQ(mep[2].rutaRelativa, "modelos/cubierta_1.");
    // Pending and not found: as saved, and no copy of it.
    EXPECT_EQ(mep[3].rutaAbsoluta, fuente("a/planta.ifc"));
    EXPECT_EQ(mep[3].rutaRelativa, std::nullopt);
}

// Right after an open the scene holds some models and waits for others: those still
// converting, or that did not convert, travel from their files; those without one are named.
TEST_F(Paquete, PendingModelsTravelFromTheirFilesOrAreNamed)
{
    // convertido becomes a linked model; the other three become pending models that differ in
    // enConversion and in whether a file was found.
    enum class Estado { convertido, convirtiendo, fallido, sinArchivo };
    struct Caso {
        const char* nombre;
        Estado estado;
        QString ruta;            // the saved path (the source of a converted model)
        QString encontrada;      // where the open found the file
        QString entrada;         // the copy in the package; empty: none
    };
    // Convertido is copied from its source, while Convirtiendo and Fallido are copied from the
    // file the open found. "Hallado en el paquete" is also copied from its found file, although
    // its saved path belongs to another machine. Perdido and "Sin ruta" get no copy.
    const Caso casos[] = {
        {"Convertido", Estado::convertido, fuente("a/planta.ifc"), {}, "modelos/planta.ifc"},
        {"Convirtiendo", Estado::convirtiendo, fuente("b/planta.ifc"), fuente("b/planta.ifc"), "modelos/planta_1.ifc"},
        {"Hallado en el paquete", Estado::fallido, "/en/otra/maquina/cubierta", fuente("b/cubierta"), "modelos/cubierta"},
        {"Fallido", Estado::fallido, fuente("a/cubierta"), fuente("a/cubierta"), "modelos/cubierta_1."},
        {"Perdido", Estado::sinArchivo, fuente("a/perdido.ifc"), {}, {}},
        {"Sin ruta", Estado::sinArchivo, {}, {}, {}},
    };
    TablaEspecialidades tabla;
    EspecialidadBIM& arq = tabla["ARQ"];
    arq.nombre = "Arquitectura";
    // orden takes the case index, so linked and pending models line up in case order in the saved
    // discipline, and the checks below rely on that order.
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const Caso& c = casos[i];
        if (c.estado == Estado::convertido) {
            ModeloVinculado m;
            m.nombre = c.nombre;
            m.rutaOrigen = c.ruta;
            m.orden = i;
            arq.modelos.push_back(m);
            continue;
        }
        ModeloPendiente p;
        p.orden = i;
        p.nombre = c.nombre;
        p.rutaAbsoluta = c.ruta;
        // A path from an earlier package that this one would give to another file.
        p.rutaRelativa = "modelos/planta.ifc";
        p.enConversion = c.estado == Estado::convirtiendo;
        p.rutaEncontrada = c.encontrada;
        arq.pendientes.push_back(p);
    }
    ProyectoQUELVA doc = documento({});
    doc.ordenEspecialidades = {"ARQ"};
    // Builds the saved disciplines from the table in the order of ordenEspecialidades.
    doc.especialidades = convertirEspecialidades(doc.ordenEspecialidades, tabla);

    // modelosPendientesPaquete derives the pending list from the same document and table, which
    // tells the export which models are waiting and where their files were found.
    const auto resultado = exportarPaquete(destino(), doc, modelosPendientesPaquete(doc, tabla));
    ASSERT_TRUE(std::holds_alternative<PaqueteExportado>(resultado));
    const std::vector<ModeloOmitido> omitidos = std::get<PaqueteExportado>(resultado).omitidos;
    // "Sin ruta" has no path to report, so only Perdido is listed as omitted.
    EXPECT_EQ(omitidos, std::vector<ModeloOmitido>({{"ARQ", "Perdido", fuente("a/perdido.ifc")}}));
    EXPECT_EQ(textoModelosOmitidos("obra.quelvapkg", omitidos),
              "El archivo «obra.quelvapkg» se creó, pero no incluye este modelo porque no se encontró su archivo "
              "IFC:\n• Perdido (ARQ): " + fuente("a/perdido.ifc"));

    platform::ZipReader zip;
    ASSERT_EQ(zip.open(destino()), std::nullopt);
    const auto i = zip.indexOf("proyecto.json");
    ASSERT_TRUE(i.has_value());
    const auto enviado = decodificarProyectoQUELVA(std::get<QByteArray>(zip.readAll(*i)));
    ASSERT_TRUE(std::holds_alternative<ProyectoQUELVA>(enviado));
    const auto& modelos = std::get<ProyectoQUELVA>(enviado).especialidades.at(0).modelos;
    // All six models are sent, whether copied or not.
    ASSERT_EQ(modelos.size(), std::size(casos));
    for (std::size_t n = 0; n < std::size(casos); ++n) {
        const Caso& c = casos[n];
        EXPECT_EQ(modelos[n].nombre, c.nombre);
        // Without a copy the model keeps its saved path and gets no relative path.
        if (c.entrada.isEmpty()) {
            EXPECT_EQ(modelos[n].rutaRelativa, std::nullopt) << c.nombre;
            EXPECT_EQ(modelos[n].rutaAbsoluta, c.ruta) << c.nombre;
            continue;
        }
        EXPECT_EQ(modelos[n].rutaRelativa, c.entrada) << c.nombre;
        // Copied from the file found, which is what a converted model would point at.
        const QString origen = c.encontrada.isEmpty() ? c.ruta : c.encontrada;
        EXPECT_EQ(modelos[n].rutaAbsoluta, origen) << c.nombre;
        const auto copia = zip.indexOf(c.entrada);
        ASSERT_TRUE(copia.has_value()) << c.nombre;
        // Comparing the copy's bytes with the source's shows that the right file went into the
        // package, not only the right name.
        EXPECT_EQ(std::get<QByteArray>(zip.readAll(*copia)), leerArchivo(origen)) << c.nombre;
    }
}

TEST_F(Paquete, AFailedExportLeavesTheEarlierPackageAsItWas)
{
    // An earlier package stands at the destination, and each failure below must leave its bytes
    // untouched.
    ASSERT_TRUE(escribirArchivo(destino(), "paquete anterior"));
    // Deleting a linked source makes the export fail with an "otro" error that names that model.
    ASSERT_TRUE(QFile::remove(fuente("b/cubierta")));
    EXPECT_EQ(exportarPaquete(destino(), ejemplo(), pendientes()),
              (std::variant<PaqueteExportado, ErrorPaquete>(
                  ErrorPaquete{ErrorPaquete::otro, "El modelo «" + fuente("b/cubierta") + "» ya no existe."})));
    EXPECT_EQ(leerArchivo(destino()), "paquete anterior");

    // 300000 random bytes barely compress, so under the 100000-byte limit set below, compressing
    // that source fails.
    QByteArray incompresible(300000, Qt::Uninitialized);
    // Seed 5 gives the same bytes on every run; 75000 32-bit words fill the whole array.
    QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(incompresible.data()), incompresible.size() / 4);
    ASSERT_TRUE(escribirArchivo(fuente("b/cubierta"), incompresible));
    std::optional<ErrorPaquete> error;
    {
        // The limit lasts only for this block, so the later export runs without it; the error is
        // copied out before the result goes out of scope.
        const testsupport::LimiteTamano limite(100000);
        const auto r = exportarPaquete(destino(), ejemplo(), pendientes());
        if (const ErrorPaquete* e = std::get_if<ErrorPaquete>(&r))
            error = *e;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->codigo, ErrorPaquete::comprimir);
    // Compressing is what failed here, and the reason says so.
    EXPECT_EQ(error->descripcion, "No se pudo comprimir «" + fuente("b/cubierta") + "» para el archivo zip «" + destino()
                                      + "»: el archivo supera el tamaño permitido.");
    EXPECT_EQ(leerArchivo(destino()), "paquete anterior");
    // Only the three original entries remain, so the failure left no temporary archive beside the
    // destination.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"fuentes", "obra.quelvapkg", "paquetes"}));

    // With the limit lifted and the source restored, the same export succeeds and replaces the
    // earlier package with all seven entries.
    ASSERT_TRUE(exportado(exportarPaquete(destino(), ejemplo(), pendientes())));
    EXPECT_EQ(listaUnzip(destino()).size(), 7);
}

// An archive that cannot be saved where the user chose says that saving failed and why, once:
// not that compressing did. The window puts "Error al exportar el paquete: " before it.
TEST_F(Paquete, AnExportThatCannotSaveSaysSavingFailedAndWhy)
{
    // A plain file where a folder is expected, so a path through it fails with its own reason.
    ASSERT_TRUE(escribirArchivo(dir_.filePath("archivo"), "no es una carpeta"));
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("carpeta.quelvapkg")));
    // Each destination fails for a different reason; the message names the path and that reason
    // once, with code comprimir.
    const std::pair<QString, QString> casos[] = {
        {dir_.filePath("no-existe/obra.quelvapkg"), "la carpeta no existe"},
        {dir_.filePath("archivo/obra.quelvapkg"), "una parte de la ruta no es una carpeta"},
        {dir_.filePath("carpeta.quelvapkg"), "en esa ruta hay una carpeta"},
    };
    for (const auto& [destino, motivo] : casos) {
        EXPECT_EQ(exportarPaquete(destino, ejemplo(), pendientes()),
                  (std::variant<PaqueteExportado, ErrorPaquete>(ErrorPaquete{
                      ErrorPaquete::comprimir, "No se pudo guardar «" + destino + "»: " + motivo + "."})))
            << destino.toStdString();
    }
    // None of the three attempts created a folder or file.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"archivo", "carpeta.quelvapkg", "fuentes", "paquetes"}));
}

TEST_F(Paquete, OpeningPointsEveryModelAtTheCopyThatWasSent)
{
    ASSERT_TRUE(exportado(exportarPaquete(destino(), ejemplo(), pendientes())));
    // Sources gone, except one: its namesake on this machine must not be taken.
    ASSERT_TRUE(QFile::remove(fuente("b/planta.ifc")));
    ASSERT_TRUE(escribirArchivo(fuente("a/planta.ifc"), "ISO otro archivo local"));

    // Extracts into a new folder under paquetes(), whose name starts with the archive's base name
    // followed by a dash.
    auto abierto = importarPaquete(destino(), paquetes());
    ASSERT_TRUE(std::holds_alternative<PaqueteAbierto>(abierto)) << std::get<ErrorPaquete>(abierto).descripcion.toStdString();
    const PaqueteAbierto& p = std::get<PaqueteAbierto>(abierto);
    EXPECT_EQ(p.nombre, "obra");
    EXPECT_EQ(QFileInfo(p.carpeta).absolutePath(), QDir(paquetes()).absolutePath());
    EXPECT_TRUE(QFileInfo(p.carpeta).fileName().startsWith("obra-"));
    // That one folder is the only thing created.
    EXPECT_EQ(QDir(paquetes()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QFileInfo(p.carpeta).fileName()}));
    const auto& arq = p.proyecto.especialidades[0].modelos;
    const auto& mep = p.proyecto.especialidades[1].modelos;
    // Copied models now point into the extracted folder, so arq[0] reads the sent "ISO planta A"
    // although the local a/planta.ifc holds other content.
    EXPECT_EQ(arq[0].rutaAbsoluta, p.carpeta + "/modelos/planta.ifc");
    EXPECT_EQ(leerArchivo(arq[0].rutaAbsoluta), "ISO planta A");
    // b/planta.ifc was deleted, yet the model still reads from its copy.
    EXPECT_EQ(leerArchivo(arq[1].rutaAbsoluta), "ISO planta B");
    // A model without a file stays without one.
    EXPECT_EQ(arq[2].rutaAbsoluta, "");
    EXPECT_EQ(mep[2].rutaAbsoluta, p.carpeta + "/modelos/cubierta_1.");
    // Without a copy the sender's path is all there is.
    EXPECT_EQ(mep[3].rutaAbsoluta, fuente("a/planta.ifc"));
}

TEST_F(Paquete, HostileOrEmptyPackagesAreRefusedAndLeaveNothing)
{
    const QString sinProyecto = "El paquete no contiene un proyecto válido.";
    // A valid empty document, so each case that includes it is refused for its other entries
    // alone.
    const QByteArray valido = std::get<QByteArray>(codificarProyectoQUELVA(documento({})));
    struct Caso {
        const char* titulo;
        std::vector<testsupport::EntradaZip> entradas;
        int codigo;
        QString mensaje;  // told after the window's "Error al abrir el paquete: "
    };
    // The cases are an entry climbing out with "..", a symbolic link named modelos, no
    // proyecto.json at all, one only inside a subfolder, one that is a folder, and one whose JSON
    // is cut short, each with its code and message.
    const Caso casos[] = {
        {"sube", {{"proyecto.json", valido}, {"../x", "fuera"}}, ErrorPaquete::abrir,
         "La entrada «../x» sale de la carpeta de destino con «..»."},
        {"enlace", {{"modelos", "..", S_IFLNK | 0777}, {"proyecto.json", valido}}, ErrorPaquete::abrir,
         "La entrada «modelos» es un enlace simbólico."},
        {"sin proyecto", {{"modelos/", {}, 0, true}, {"modelos/a.ifc", "ISO"}}, ErrorPaquete::sinProyecto, sinProyecto},
        {"proyecto en una subcarpeta", {{"obra/proyecto.json", valido}}, ErrorPaquete::sinProyecto, sinProyecto},
        {"proyecto que es carpeta", {{"proyecto.json/", {}, 0, true}}, ErrorPaquete::sinProyecto, sinProyecto},
        {"documento roto", {{"proyecto.json", "{\"version\": 2"}}, ErrorPaquete::otro,
         "El archivo no es un documento JSON válido (byte 14)."},
    };
    for (const Caso& c : casos) {
        // escribirZip writes the entries as given, including the "..", the link mode and the
        // folder flags.
        ASSERT_TRUE(testsupport::escribirZip(destino(), c.entradas)) << c.titulo;
        auto r = importarPaquete(destino(), paquetes());
        ASSERT_TRUE(std::holds_alternative<ErrorPaquete>(r)) << c.titulo;
        const ErrorPaquete& e = std::get<ErrorPaquete>(r);
        EXPECT_EQ(e.codigo, c.codigo) << c.titulo;
        EXPECT_EQ(e.descripcion, c.mensaje) << c.titulo;
        // A refused package leaves no extraction folder, and nothing was written one level up as
        // x.
        EXPECT_TRUE(QDir(paquetes()).isEmpty()) << c.titulo;
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath("x"))) << c.titulo;
        // Removed so that the next case starts without an archive.
        QFile::remove(destino());
    }
    // A path that does not exist is refused with code abrir and creates nothing.
    const QString perdido = dir_.filePath("no-existe.quelvapkg");
    const auto sinArchivo = importarPaquete(perdido, paquetes());
    ASSERT_TRUE(std::holds_alternative<ErrorPaquete>(sinArchivo));
    EXPECT_EQ(std::get<ErrorPaquete>(sinArchivo),
              (ErrorPaquete{ErrorPaquete::abrir, "No se pudo abrir «" + perdido + "»: el archivo no existe."}));
    EXPECT_TRUE(QDir(paquetes()).isEmpty());
}

TEST_F(Paquete, ARelativePathThatLeavesThePackageIsDropped)
{
    // "Intruso" climbs out with "..", "Absoluto" names a path outside the package, and "Bueno"
    // points at a real entry.
    ProyectoQUELVA p = documento({especialidad("ARQ", {modelo("Intruso", ""), modelo("Absoluto", ""),
                                                       modelo("Bueno", "/en/otra/maquina/a.ifc")})});
    p.especialidades[0].modelos[0].rutaRelativa = "../../../etc/passwd";
    p.especialidades[0].modelos[1].rutaRelativa = "/etc/passwd";
    p.especialidades[0].modelos[2].rutaRelativa = "modelos/a.ifc";
    ASSERT_TRUE(testsupport::escribirZip(destino(), {{"proyecto.json", std::get<QByteArray>(codificarProyectoQUELVA(p))},
                                                     {"modelos/a.ifc", "ISO"}}));
    auto r = importarPaquete(destino(), paquetes());
    ASSERT_TRUE(std::holds_alternative<PaqueteAbierto>(r));
    const auto& modelos = std::get<PaqueteAbierto>(r).proyecto.especialidades[0].modelos;
    // Both bad relative paths are dropped and the models keep their saved empty absolute path, so
    // they reference nothing outside the extraction folder.
    EXPECT_EQ(modelos[0].rutaRelativa, std::nullopt);
    EXPECT_EQ(modelos[0].rutaAbsoluta, "");
    EXPECT_EQ(modelos[1].rutaRelativa, std::nullopt);
    // The good path is repointed into the extraction folder and replaces the sender's path.
    EXPECT_EQ(modelos[2].rutaAbsoluta, std::get<PaqueteAbierto>(r).carpeta + "/modelos/a.ifc");
}

}  // namespace
}  // namespace quelva
