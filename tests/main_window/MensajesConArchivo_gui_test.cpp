// What the user tried, and the message that answers it: each names the file and the reason the
// user can act on, in Spanish and in «…». Linking an IFC that cannot be read names the file and
// why (not the copy into a work folder); a package path that is not a file is refused in the
// project opener's words; a clash report that no application opens says where the page is.

#include "main_window/ContentView.h"

#include "federation/ConversionIFC.h"
#include "federation/EntornoConversor.h"
#include "main_window/interferencias/VentanaReporteAnalisis.h"
#include "platform/OpenWithDefault.h"
#include "platform/TemporaryFiles.h"
#include "platform/WorkFolder.h"
#include "project/PaqueteCompartible.h"
#include "support/Esperar.h"
#include "support/LimiteTamano.h"
#include "support/SinPrivilegios.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace quelva {
namespace {

class MensajesConArchivo : public testfed::EntornoConversor {
protected:
    void SetUp() override
    {
        EntornoConversor::SetUp();
        fijar("QUELVA_CONV_OBJ", conv("dos_muros.obj"));
        for (auto& [variable, antes] : entorno_) {
            antes = qgetenv(variable);
            qputenv(variable, QFile::encodeName(dir_.filePath(variable)));
        }
    }
    void TearDown() override
    {
        EntornoConversor::TearDown();
        platform::setDefaultApplicationOpener({});
        for (const auto& [variable, antes] : entorno_)
            antes.isNull() ? qunsetenv(variable) : qputenv(variable, antes);
    }

    // The alert the window shows once `accion` has run and its work has come back.
    static QString alertaVentana(ContentView& v, const std::function<void()>& accion)
    {
        v.federacion.showError = false;
        accion();
        if (!testsupport::esperarQue([&] { return v.federacion.showError && v.federacion.errorMessage; }))
            return QStringLiteral("<sin alerta>");
        testfed::vaciarColas();
        return *v.federacion.errorMessage;
    }
    // What linking `archivo` says, as the window shows it.
    static QString vincular(const QString& archivo)
    {
        const auto salida = convertirIFC(archivo, conversor(), platform::temporaryWorkPath(QStringLiteral(".obj")));
        const QString* error = std::get_if<QString>(&salida);
        return error ? *error : QStringLiteral("<vinculado>");
    }
    // What loading `archivo` as a version to compare says.
    static QString cargarVersion(const QString& archivo)
    {
        const auto salida = cargarSlotTRELM(archivo, conversor(), platform::temporaryWorkPath(QStringLiteral(".obj")),
                                            "BASE", QFileInfo(archivo).fileName());
        const QString* error = std::get_if<QString>(&salida);
        return error ? *error : QStringLiteral("<cargado>");
    }
    // Root reads a chmod 000 file: `f` runs on a thread that cannot.
    static QString sinPermisos(const std::function<QString()>& f)
    {
        QString r = QStringLiteral("<no se pudieron soltar los privilegios de root>");
        testsupport::sinPrivilegiosDeArchivos([&] { r = f(); });
        return r;
    }

    QTemporaryDir dir_;
    std::pair<const char*, QByteArray> entorno_[2] = {{"XDG_DATA_HOME", {}}, {"XDG_CACHE_HOME", {}}};
};

TEST_F(MensajesConArchivo, EachMessageNamesTheFileAndWhyInTheWordsOfWhatWasTried)
{
    ContentView v;
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v, testsupport::kLimiteCuelgue));

    // An IFC the user may not read, one that is gone, a folder; the work folder that cannot take the copy.
    const QString ilegible = dir_.filePath("planta ilegible.ifc");
    ASSERT_TRUE(QFile::copy(conv("muros_a.ifc"), ilegible));
    ASSERT_TRUE(QFile::setPermissions(ilegible, {}));
    const QString borrado = dir_.filePath("borrado.ifc");
    const QString carpetaIFC = dir_.filePath("modelo.ifc");
    ASSERT_TRUE(QDir().mkpath(carpetaIFC));
    const QString planta = dir_.filePath("planta.ifc");
    ASSERT_TRUE(QFile::copy(conv("muros_a.ifc"), planta));
    const QString trabajo = platform::privateWorkFolder();

    // What is not a file, as a package and as a project: a folder, a FIFO, a link to it, a device.
    const QString carpetaPaquete = dir_.filePath("obra.quelvapkg");
    ASSERT_TRUE(QDir().mkpath(carpetaPaquete));
    const QString fifo = dir_.filePath("tuberia.quelvapkg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString enlace = dir_.filePath("enlace.quelvapkg");
    ASSERT_TRUE(QFile::link(fifo, enlace));

    // The clash report, written to the cache, that no application opens.
    std::vector<QString> abiertos;
    platform::setDefaultApplicationOpener([&](const QUrl& u) {
        abiertos.push_back(u.toLocalFile());
        return false;
    });
    AnalisisInterferencias revision;
    revision.nombre = QStringLiteral("Revisión 3/2");
    VentanaReporteAnalisis reporte(revision, nullptr);
    const QString pagina = platform::reportsFolder() + "/Revisión 3-2.html";
    ASSERT_TRUE(pagina.startsWith(dir_.filePath("XDG_CACHE_HOME")));
    const auto imprimir = [&] {
        reporte.show();
        if (!QTest::qWaitForWindowExposed(&reporte, testsupport::kLimiteCuelgue))
            return QStringLiteral("<sin ventana>");
        QTest::mouseClick(reporte.botonImprimir(), Qt::LeftButton);
        QMessageBox* alerta = nullptr;
        if (!testsupport::esperarQue([&] { return (alerta = reporte.findChild<QMessageBox*>("reporteSinAbrir")); }))
            return QStringLiteral("<sin alerta>");
        const QString texto = alerta->windowTitle() + " | " + alerta->text() + " | " + alerta->informativeText();
        // Its way on: the path to paste into a browser.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(alerta->findChild<QPushButton*>("copiarRuta"), Qt::LeftButton);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), pagina);
        testsupport::esperarQue([&] { return !reporte.findChild<QMessageBox*>("reporteSinAbrir"); });
        return texto;
    };

    const struct {
        const char* intento;
        std::function<QString()> mensaje;
        QString esperado;
    } casos[] = {
        {"linking an IFC the user may not read", [&] { return sinPermisos([&] { return vincular(ilegible); }); },
         "No se pudo leer «" + ilegible + "»: no hay permiso de lectura."},
        {"loading it as a version to compare", [&] { return sinPermisos([&] { return cargarVersion(ilegible); }); },
         "No se pudo leer «" + ilegible + "»: no hay permiso de lectura."},
        {"linking an IFC that is gone, through the window",
         [&] { return alertaVentana(v, [&] { v.seleccionarArchivoIFC({borrado}); }); },
         "No se pudo leer «" + borrado + "»: el archivo no existe."},
        {"linking a folder, through the window",
         [&] { return alertaVentana(v, [&] { v.seleccionarArchivoIFC({carpetaIFC}); }); },
         "«" + carpetaIFC + "» no es un archivo."},
        {"linking while the work folder cannot take the copy",
         [&] {
             testsupport::LimiteTamano limite(16);
             return vincular(planta);
         },
         "No se pudo copiar «" + planta + "» a la carpeta de trabajo «" + trabajo
             + "»: el archivo supera el tamaño permitido."},
        {"opening a package that is a folder",
         [&] { return alertaVentana(v, [&] { v.abrirPaquete(carpetaPaquete); }); },
         "Error al abrir el paquete: «" + carpetaPaquete + "» no es un archivo."},
        {"opening a project that is that folder",
         [&] { return alertaVentana(v, [&] { v.cargarProyecto(carpetaPaquete); }); },
         "Error al cargar el proyecto: «" + carpetaPaquete + "» no es un archivo."},
        {"opening a package that is a FIFO", [&] { return alertaVentana(v, [&] { v.abrirPaquete(fifo); }); },
         "Error al abrir el paquete: «" + fifo + "» no es un archivo."},
        {"opening a package through a link to a FIFO",
         [&] { return alertaVentana(v, [&] { v.abrirPaquete(enlace); }); },
         "Error al abrir el paquete: «" + enlace + "» no es un archivo."},
        {"opening a package that is a device",
         [&] { return alertaVentana(v, [&] { v.abrirPaquete(QStringLiteral("/dev/zero")); }); },
         "Error al abrir el paquete: «/dev/zero» no es un archivo."},
        {"printing a clash report that no application opens", imprimir,
         "Imprimir / PDF | No se pudo abrir el reporte | Ninguna aplicación predeterminada abrió la página del "
         "reporte. Está guardada en «" + pagina
             + "» durante 7 días: ábrela con un navegador web para imprimirla o guardarla como PDF."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.intento);
        EXPECT_EQ(c.mensaje().toStdString(), c.esperado.toStdString());
        EXPECT_TRUE(archivosTemporales().isEmpty()) << archivosTemporales().join(", ").toStdString();
    }
    // The page was written whole before the alert named it.
    ASSERT_EQ(abiertos, std::vector<QString>{pagina});
    EXPECT_TRUE(QFile(pagina).size() > 0);
    // Nothing was unpacked from what was not a package, and the window still holds no project.
    EXPECT_TRUE(QDir(carpetaPaquetes()).isEmpty());
    EXPECT_FALSE(v.proyecto.paqueteEnCurso);
}

}  // namespace
}  // namespace quelva
