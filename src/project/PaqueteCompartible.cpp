/*
 * Builds and opens shareable packages: a zip holding proyecto.json and a modelos folder with
 * copies of the project's model files. Export works on its own copy of the document.
 * modelosPendientesPaquete gathers where models flagged as pending might be found now.
 * asignarCopias gives each usable model an entry name under modelos and rewrites its paths to
 * match. exportarPaquete checks every source, encodes the document and compresses it all. Import
 * extracts into a fresh folder, decodes the project and points each model whose relative path
 * names an extracted file at that copy, removing the folder when a later step fails.
 */
#include "project/PaqueteCompartible.h"

#include "platform/RegularFile.h"
#include "platform/SafeExtraction.h"
#include "platform/ZipWriter.h"
#include "project/CodificacionProyecto.h"
#include "project/ConversionProyecto.h"
#include "project/LecturaProyecto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace quelva {

namespace {

const QString kProyectoJson = QStringLiteral("proyecto.json");
const QString kModelos = QStringLiteral("modelos");

}  // namespace

QString rutaConExtensionPaquete(const QString& elegida)
{
    // The suffix is lowered before the comparison. Any other suffix stays and the extension is
    // added after it, so "obra.json" gets a second dot and the package extension.
    if (QFileInfo(elegida).suffix().toLower() == extensionPaquete())
        return elegida;
    return elegida + QLatin1Char('.') + extensionPaquete();
}

QString nombreEnPaquete(const QString& rutaOrigen, QSet<QString>& usados)
{
    const QFileInfo info(rutaOrigen);
    // A backslash would read as a folder on the other side.
    QString nombre = info.fileName().replace(QLatin1Char('\\'), QLatin1Char('_'));
    // A clash adds the first free counter before the extension: with "casa.ifc" taken, the next is
    // "casa_1.ifc", then "casa_2.ifc".
    if (usados.contains(nombre)) {
        // Everything before the last dot is the base, so "planta.v2.ifc" splits into "planta.v2"
        // and "ifc".
        const QString raiz = QFileInfo(nombre).completeBaseName();
        const QString extension = QFileInfo(nombre).suffix();
        for (int n = 1;; ++n) {
            const QString candidato = raiz + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + extension;
            if (!usados.contains(candidato)) {
                nombre = candidato;
                break;
            }
        }
    }
    usados.insert(nombre);
    return nombre;
}

std::vector<ModeloPendientePaquete> modelosPendientesPaquete(const ProyectoQUELVA& documento,
                                                             const TablaEspecialidades& especialidades)
{
    std::vector<ModeloPendientePaquete> lista;
    for (std::size_t i = 0; i < documento.especialidades.size(); ++i) {
        const EspecialidadGuardada& esp = documento.especialidades[i];
        for (std::size_t j = 0; j < esp.modelos.size(); ++j) {
            const ModeloPendiente* p = modeloPendiente(especialidades, esp.key, j);
            // Only models the table reports as pending get an entry; the rest keep the paths they
            // already have.
            if (!p)
                continue;
            QStringList rutas;
            // The path found for the model comes before its saved absolute path; empty paths and
            // repeats are left out, so the list may be empty.
            for (const QString& r : {p->rutaEncontrada, p->rutaAbsoluta})
                if (!r.isEmpty() && !rutas.contains(r))
                    rutas << r;
            lista.push_back({i, j, rutas});
        }
    }
    return lista;
}

CopiasPaquete asignarCopias(ProyectoQUELVA& documento, const std::vector<ModeloPendientePaquete>& pendientes)
{
    CopiasPaquete resultado;
    QSet<QString> usados;
    for (std::size_t i = 0; i < documento.especialidades.size(); ++i) {
        auto& modelos = documento.especialidades[i].modelos;
        for (std::size_t j = 0; j < modelos.size(); ++j) {
            ModeloGuardado& m = modelos[j];
            // Matched by specialty and model index, so the pending list must come from this same
            // document's order.
            const auto pendiente = std::find_if(pendientes.begin(), pendientes.end(), [&](const ModeloPendientePaquete& p) {
                return p.especialidad == i && p.modelo == j;
            });
            if (pendiente != pendientes.end()) {
                // The first candidate that is a file now wins; candidates that have gone are
                // passed over.
                const auto encontrada = std::find_if(pendiente->rutas.begin(), pendiente->rutas.end(),
                                                     [](const QString& r) { return QFileInfo(r).isFile(); });
                if (encontrada == pendiente->rutas.end()) {
                    // An omitted model is reported with its absolute path, else its relative one,
                    // else the first candidate; with all of them empty it is left out of the
                    // report.
                    const QString ruta = !m.rutaAbsoluta.isEmpty() ? m.rutaAbsoluta : m.rutaRelativa.value_or(QString());
                    // A path the package does not hold would lead the receiver to another model's copy.
                    m.rutaRelativa.reset();
                    if (!ruta.isEmpty() || !pendiente->rutas.isEmpty())
                        resultado.omitidos.push_back(
                            {documento.especialidades[i].key, m.nombre, ruta.isEmpty() ? pendiente->rutas.first() : ruta});
                    continue;
                }
                // The copy is made from where the model was found, and the document carries that
                // path from now on.
                m.rutaAbsoluta = *encontrada;
            }
            // With no absolute path there is nothing to copy, so the model travels without a
            // relative path.
            if (m.rutaAbsoluta.isEmpty()) {
                m.rutaRelativa.reset();
                continue;
            }
            // One set of used names serves the whole document, so entry names are unique across
            // specialties.
            const QString entrada = kModelos + QLatin1Char('/') + nombreEnPaquete(m.rutaAbsoluta, usados);
            m.rutaRelativa = entrada;
            // Models that were not pending are not checked here; the source checks in
            // exportarPaquete cover every copy.
            resultado.copias.push_back({entrada, m.rutaAbsoluta});
        }
    }
    return resultado;
}

std::variant<PaqueteExportado, ErrorPaquete> exportarPaquete(const QString& destino, ProyectoQUELVA documento,
                                                             const std::vector<ModeloPendientePaquete>& pendientes)
{
    // documento is the function's own copy, so the rewritten paths and the version never reach the
    // caller's project.
    const CopiasPaquete asignadas = asignarCopias(documento, pendientes);
    // Every source before the first byte is compressed: a missing one fails at once.
    for (const CopiaModelo& c : asignadas.copias) {
        const QFileInfo info(c.origen);
        if (!info.exists())
            return ErrorPaquete{ErrorPaquete::otro,
                                QStringLiteral("El modelo «%1» ya no existe.").arg(QDir::toNativeSeparators(c.origen))};
        if (!info.isFile() || !info.isReadable())
            return ErrorPaquete{ErrorPaquete::otro,
                                QStringLiteral("No se pudo leer el modelo «%1».").arg(QDir::toNativeSeparators(c.origen))};
    }
    // The package declares the current format version, whatever version the document was read
    // with.
    documento.version = kVersionProyecto;
    auto bytes = codificarProyectoQUELVA(documento);
    if (const QString* motivo = std::get_if<QString>(&bytes))
        return ErrorPaquete{ErrorPaquete::otro, *motivo};

    platform::ZipWriter zip;
    zip.setParallelCompression(true);
    // The project goes in from memory, while the models are read from their paths as the archive
    // is written.
    zip.addFile(kProyectoJson, std::get<QByteArray>(bytes));
    zip.addDirectory(kModelos);
    for (const CopiaModelo& c : asignadas.copias)
        zip.addFileFromPath(c.entrada, c.origen);
    // The writer's reason names what failed (compressing a model, saving the archive): the window
    // puts the export's own words before it.
    if (const auto error = zip.finish(destino))
        return ErrorPaquete{ErrorPaquete::comprimir, *error};
    return PaqueteExportado{asignadas.omitidos};
}

QString textoModelosOmitidos(const QString& archivo, const std::vector<ModeloOmitido>& omitidos)
{
    QStringList lineas;
    lineas << QStringLiteral("El archivo «%1» se creó, pero no incluye %2 porque no se encontró su archivo IFC:")
                  .arg(archivo, omitidos.size() == 1 ? QStringLiteral("este modelo") : QStringLiteral("estos modelos"));
    for (const ModeloOmitido& m : omitidos)
        lineas << QStringLiteral("• %1 (%2): %3").arg(m.nombre, m.especialidad, QDir::toNativeSeparators(m.ruta));
    return lineas.join(QLatin1Char('\n'));
}

QString carpetaPaquetes()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/paquetes");
}

std::variant<PaqueteAbierto, ErrorPaquete> importarPaquete(const QString& paquete, const QString& carpetaDestino)
{
    const QFileInfo info(paquete);
    QString nombre = info.completeBaseName();
    // A name whose only dot comes first has an empty base, so the whole file name is used.
    if (nombre.isEmpty())
        nombre = info.fileName();
    // The name is cut to 100 characters and given an upper-case UUID, so each import, even of the
    // same package, gets its own folder.
    const QString carpeta = QDir(carpetaDestino)
                                .filePath(nombre.left(100) + QLatin1Char('-')
                                          + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // Told after the window's "Error al abrir el paquete: ", once.
    if (const auto error = platform::extractZipSafely(paquete, carpeta))
        return ErrorPaquete{ErrorPaquete::abrir, *error};

    // Every failure after the extraction removes the extracted folder before returning.
    auto fallo = [&](ErrorPaquete error) -> std::variant<PaqueteAbierto, ErrorPaquete> {
        QDir(carpeta).removeRecursively();
        return error;
    };
    QFile json(QDir(carpeta).filePath(kProyectoJson));
    if (!QFileInfo(json.fileName()).isFile())
        return fallo({ErrorPaquete::sinProyecto, QStringLiteral("El paquete no contiene un proyecto válido.")});
    // Checked before readAll, so an oversized project is never loaded into memory.
    if (json.size() > kTamanoMaximoProyecto)
        return fallo({ErrorPaquete::otro, QStringLiteral("El proyecto del paquete es demasiado grande para abrirlo.")});
    if (!json.open(QIODevice::ReadOnly))
        return fallo({ErrorPaquete::otro, platform::readErrorText(kProyectoJson, json)});
    auto decodificado = decodificarProyectoQUELVA(json.readAll());
    if (const QString* motivo = std::get_if<QString>(&decodificado))
        return fallo({ErrorPaquete::otro, *motivo});

    ProyectoQUELVA proyecto = std::move(std::get<ProyectoQUELVA>(decodificado));
    for (EspecialidadGuardada& esp : proyecto.especialidades) {
        for (ModeloGuardado& m : esp.modelos) {
            // A model without a relative path keeps the absolute path the sender saved.
            if (!m.rutaRelativa || m.rutaRelativa->isEmpty())
                continue;
            const platform::SafeEntryName ruta = platform::safeEntryPath(*m.rutaRelativa);
            if (ruta.refusal) {
                // An entry path safeEntryPath refuses is dropped and never joined to the folder.
                m.rutaRelativa.reset();
                continue;
            }
            // The copy that was sent wins over whatever the receiver has at the sender's path.
            const QString copia = QDir(carpeta).filePath(ruta.path);
            // When the archive holds no file at that entry, the sender's absolute path stays.
            if (QFileInfo(copia).isFile())
                m.rutaAbsoluta = copia;
        }
    }
    return PaqueteAbierto{std::move(proyecto), carpeta, nombre};
}

}  // namespace quelva
