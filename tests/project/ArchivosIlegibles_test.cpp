// A project file or a package the user cannot read: the reason is the system's, said once, in
// Spanish and worded for reading. The window puts "Error al cargar el proyecto: " or "Error al
// abrir el paquete: " before it.

#include "project/ArchivoProyecto.h"
#include "project/CodificacionProyecto.h"
#include "project/PaqueteCompartible.h"
#include "support/SinPrivilegios.h"
#include "support/ZipArmado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace quelva {
namespace {

TEST(ArchivosIlegibles, AFileThatCannotBeReadIsToldInSpanishForReading)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray documento = std::get<QByteArray>(codificarProyectoQUELVA(ProyectoQUELVA{}));
    const QString proyecto = dir.filePath("obra.quelva");
    ASSERT_TRUE(testsupport::escribirArchivo(proyecto, documento));
    const QString paquete = dir.filePath("obra.quelvapkg");
    ASSERT_TRUE(testsupport::escribirZip(paquete, {{"proyecto.json", documento}}));
    for (const QString& ruta : {proyecto, paquete})
        ASSERT_TRUE(QFile::setPermissions(ruta, {}));
    const QString paquetes = dir.filePath("paquetes");

    const auto abrirProyecto = [](const QString& ruta) {
        const auto r = leerArchivoProyecto(ruta);
        return r.index() == 1 ? std::get<QString>(r) : QStringLiteral("<abierto>");
    };
    const auto abrirPaquete = [&](const QString& ruta) {
        const auto r = importarPaquete(ruta, paquetes);
        return r.index() == 1 ? std::get<ErrorPaquete>(r).descripcion : QStringLiteral("<abierto>");
    };
    const struct {
        const char* caso;
        std::function<QString(const QString&)> abrir;
        QString ruta;
        bool sinPermiso;  // chmod 000; else the file is missing
        QString motivo;
    } casos[] = {
        {"project file missing", abrirProyecto, dir.filePath("falta.quelva"), false,
         "No se pudo leer «" + dir.filePath("falta.quelva") + "»: el archivo no existe."},
        {"project file unreadable", abrirProyecto, proyecto, true,
         "No se pudo leer «" + proyecto + "»: no hay permiso de lectura."},
        {"package missing", abrirPaquete, dir.filePath("falta.quelvapkg"), false,
         "No se pudo abrir «" + dir.filePath("falta.quelvapkg") + "»: el archivo no existe."},
        {"package unreadable", abrirPaquete, paquete, true,
         "No se pudo abrir «" + paquete + "»: no hay permiso de lectura."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QString motivo;
        if (!c.sinPermiso) {
            motivo = c.abrir(c.ruta);
        } else {
            // Root reads a chmod 000 file: these rows read on a thread that cannot.
            ASSERT_TRUE(testsupport::sinPrivilegiosDeArchivos([&] { motivo = c.abrir(c.ruta); }))
                << "a thread could not give up root's file privileges";
        }
        EXPECT_EQ(motivo, c.motivo);
    }
    // Nothing was unpacked from a package that could not be opened.
    EXPECT_TRUE(!QFileInfo::exists(paquetes) || QDir(paquetes).isEmpty());
}

}  // namespace
}  // namespace quelva
