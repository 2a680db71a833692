/*
 * Writes clash results as a zipped BCF package of hand-built XML text. The package holds a version
 * file, a project file, and one folder per interference, named by its UUID, with a markup file, a
 * viewpoint file and an optional PNG snapshot. The markup and viewpoint files of a topic share one
 * freshly made viewpoint UUID. exportar builds the package in a private work file on the
 * background queue. It then moves to the main queue to ask for the destination, copy the bytes
 * there atomically and report the outcome.
 */
#include "clash/BCFExporter.h"

#include "platform/AtomicFile.h"
#include "platform/DocumentText.h"
#include "platform/NumberFormat.h"
#include "platform/Queues.h"
#include "platform/RegularFile.h"
#include "platform/WorkFolder.h"
#include "platform/XmlText.h"
#include "platform/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace quelva {

namespace {

// Every XML file in the package begins with this declaration line.
const QString kDeclaracion = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString kXsi = QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");

// Four spaces per level: level 2 gives 8 spaces.
QString sangria(int nivel)
{
    return QString(nivel * 4, QLatin1Char(' '));
}

// One simple element on one line.
QString simple(int nivel, const QString& etiqueta, const QString& contenido)
{
    // The content goes in as given, so callers escape model text with escapeXml. For example,
    // simple(1, "Name", "A") gives "    <Name>A</Name>".
    return sangria(nivel) + QLatin1Char('<') + etiqueta + QLatin1Char('>') + contenido + QStringLiteral("</") +
           etiqueta + QLatin1Char('>');
}

// Maps the four states to BCF TopicStatus words: aprobado becomes Resolved and resuelto becomes
// Closed. A value outside the enum falls through to Open.
QString palabraEstado(EstadoClash e)
{
    switch (e) {
    case EstadoClash::abierto: return QStringLiteral("Open");
    case EstadoClash::enRevision: return QStringLiteral("InProgress");
    case EstadoClash::aprobado: return QStringLiteral("Resolved");
    case EstadoClash::resuelto: return QStringLiteral("Closed");
    }
    return QStringLiteral("Open");
}

// Writes the X, Y and Z children on three lines using the caller's printf pattern: 4 decimals for
// the position and 6 for the unit vectors.
void xyz(QStringList& lineas, int nivel, const std::array<float, 3>& v, const char* patron)
{
    lineas << simple(nivel, QStringLiteral("X"), platform::qformat(patron, double(v[0])))
           << simple(nivel, QStringLiteral("Y"), platform::qformat(patron, double(v[1])))
           << simple(nivel, QStringLiteral("Z"), platform::qformat(patron, double(v[2])));
}

}  // namespace

CamaraBCF camaraBCF(const scene::Vec3& posicion, const scene::Vec3& objetivo)
{
    CamaraBCF c;
    c.posicion = {float(posicion.x), float(posicion.y), float(posicion.z)};
    const float dx = float(objetivo.x - posicion.x);
    const float dy = float(objetivo.y - posicion.y);
    const float dz = float(objetivo.z - posicion.z);
    const float largo = std::sqrt(dx * dx + dy * dy + dz * dz);
    c.direccion = largo > 0.001f ? std::array<float, 3>{dx / largo, dy / largo, dz / largo}
                                 : std::array<float, 3>{0, 0, -1};
    // BCF cameras live in IFC coordinates, Z up: the world Z made orthogonal to the direction.
    const auto& d = c.direccion;
    // Removes from world Z its component along d, giving Z − d_z·d. For example, d=(0,0.6,−0.8)
    // gives (0,0.48,0.36), with length 0.6, so up is (0,0.8,0.6), which is orthogonal to d.
    const float ux = -d[0] * d[2];
    const float uy = -d[1] * d[2];
    const float uz = 1 - d[2] * d[2];
    const float m = std::sqrt(ux * ux + uy * uy + uz * uz);
    // A vertical or near-vertical direction, including the (0,0,-1) fallback, leaves almost
    // nothing of Z. The up vector then falls back to (0,1,0), which is orthogonal to any direction
    // along Z.
    c.arriba = m > 0.001f ? std::array<float, 3>{ux / m, uy / m, uz / m} : std::array<float, 3>{0, 1, 0};
    return c;
}

// Fixed text, identical in every package.
QString BCFExporter::xmlVersion()
{
    return QStringList{kDeclaracion,
                       QStringLiteral("<Version VersionId=\"2.1\" ") + kXsi +
                           QStringLiteral(" xsi:noNamespaceSchemaLocation=\"version.xsd\">"),
                       simple(1, QStringLiteral("DetailedVersion"), QStringLiteral("2.1")),
                       QStringLiteral("</Version>")}
        .join(QLatin1Char('\n'));
}

// The project name is escaped; the ProjectId attribute comes from documentUuidText, as every other
// GUID in the package does.
QString BCFExporter::xmlProyecto(const QUuid& proyecto) const
{
    return QStringList{kDeclaracion,
                       QStringLiteral("<ProjectExtension ") + kXsi +
                           QStringLiteral(" xsi:noNamespaceSchemaLocation=\"project.xsd\">"),
                       sangria(1) + QStringLiteral("<Project ProjectId=\"") + platform::documentUuidText(proyecto) + QStringLiteral("\">"),
                       simple(2, QStringLiteral("Name"), platform::escapeXml(nombreProyecto)),
                       sangria(1) + QStringLiteral("</Project>"),
                       simple(1, QStringLiteral("ExtensionSchema"), QStringLiteral("extensions.xsd")),
                       QStringLiteral("</ProjectExtension>")}
        .join(QLatin1Char('\n'));
}

// One date serves as both creation and modification date. The Viewpoints element points at the
// viewpoint file of the same folder, under the GUID that xmlViewpoint receives too, so the two
// files must be given the same UUID.
QString BCFExporter::xmlMarkup(const Interferencia& i, const QUuid& viewpoint, bool conSnapshot) const
{
    const QString fecha = platform::documentDateText(analisis.fecha);
    QStringList l;
    l << kDeclaracion
      << QStringLiteral("<Markup ") + kXsi + QStringLiteral(" xsi:noNamespaceSchemaLocation=\"markup.xsd\">")
      << sangria(1) + QStringLiteral("<Topic Guid=\"") + platform::documentUuidText(i.id) + QStringLiteral("\" TopicType=\"Clash\" TopicStatus=\"") +
             palabraEstado(i.estado) + QStringLiteral("\">")
      << simple(2, QStringLiteral("Title"), platform::escapeXml(i.nombreA + QStringLiteral(" ↔ ") + i.nombreB))
      << simple(2, QStringLiteral("Labels"), QStringLiteral("Clash"))
      << simple(2, QStringLiteral("Labels"), platform::escapeXml(i.especialidadA))
      << simple(2, QStringLiteral("Labels"), platform::escapeXml(i.especialidadB))
      << simple(2, QStringLiteral("CreationDate"), fecha) << simple(2, QStringLiteral("CreationAuthor"), QStringLiteral("QUELVA"))
      << simple(2, QStringLiteral("ModifiedDate"), fecha) << simple(2, QStringLiteral("ModifiedAuthor"), QStringLiteral("QUELVA"))
      << simple(2, QStringLiteral("Description"),
                platform::escapeXml(QStringLiteral("Interferencia entre ") + i.especialidadA + QStringLiteral(" y ") +
                                    i.especialidadB + QStringLiteral(". Tolerancia: ") +
                                    platform::qformat("%.3f", analisis.tolerancia) + QStringLiteral(" m.")))
      << sangria(1) + QStringLiteral("</Topic>")
      << sangria(1) + QStringLiteral("<Viewpoints Guid=\"") + platform::documentUuidText(viewpoint) + QStringLiteral("\">")
      << simple(2, QStringLiteral("Viewpoint"), QStringLiteral("viewpoint.bcfv"));
    // The Snapshot reference is written only when escribirPaquete adds snapshot.png to the folder,
    // so the markup never names a missing entry.
    if (conSnapshot)
        l << simple(2, QStringLiteral("Snapshot"), QStringLiteral("snapshot.png"));
    l << simple(2, QStringLiteral("Index"), QStringLiteral("0")) << sangria(1) + QStringLiteral("</Viewpoints>")
      << QStringLiteral("</Markup>");
    return l.join(QLatin1Char('\n'));
}

QString BCFExporter::xmlViewpoint(const Interferencia& i, const QUuid& viewpoint) const
{
    const CamaraBCF c = camaraBCF(i.viewpointPos, i.viewpointTarget);
    QStringList l;
    l << kDeclaracion
      << QStringLiteral("<VisualizationInfo ") + kXsi + QStringLiteral(" Guid=\"") + platform::documentUuidText(viewpoint) +
             QStringLiteral("\" xsi:noNamespaceSchemaLocation=\"visinfo.xsd\">")
      << sangria(1) + QStringLiteral("<Components>") << sangria(2) + QStringLiteral("<Selection>");
    // An interference with no entry in globalIds is given a default-constructed
    // GlobalIdsInterferencia. Each component then gets an IfcGuid attribute only if esIfcGuid
    // accepts its id.
    const auto ids = globalIds.find(i.id);
    const GlobalIdsInterferencia sinIds;
    const GlobalIdsInterferencia& g = ids != globalIds.end() ? ids->second : sinIds;
    // Exactly two components are written, A then B, each pairing a display name with its id.
    for (const auto& [nombre, guid] : {std::pair{&i.nombreA, &g.a}, std::pair{&i.nombreB, &g.b}}) {
        // Other tools select the element by its IfcGuid; the schema takes only well-formed ones.
        const QString atributo = esIfcGuid(*guid) ? QStringLiteral(" IfcGuid=\"") + *guid + QLatin1Char('"') : QString();
        l << sangria(3) + QStringLiteral("<Component") + atributo + QLatin1Char('>')
          << simple(4, QStringLiteral("OriginatingSystem"), QStringLiteral("QUELVA"))
          << simple(4, QStringLiteral("AuthoringToolId"), platform::escapeXml(*nombre))
          << sangria(3) + QStringLiteral("</Component>");
    }
    l << sangria(2) + QStringLiteral("</Selection>") << sangria(2) + QStringLiteral("<Visibility DefaultVisibility=\"true\"/>")
      << sangria(1) + QStringLiteral("</Components>") << sangria(1) + QStringLiteral("<PerspectiveCamera>")
      << sangria(2) + QStringLiteral("<CameraViewPoint>");
    xyz(l, 3, c.posicion, "%.4f");
    l << sangria(2) + QStringLiteral("</CameraViewPoint>") << sangria(2) + QStringLiteral("<CameraDirection>");
    xyz(l, 3, c.direccion, "%.6f");
    l << sangria(2) + QStringLiteral("</CameraDirection>") << sangria(2) + QStringLiteral("<CameraUpVector>");
    xyz(l, 3, c.arriba, "%.6f");
    // The field of view is fixed at 60 degrees whatever the clash.
    l << sangria(2) + QStringLiteral("</CameraUpVector>") << simple(2, QStringLiteral("FieldOfView"), QStringLiteral("60.0"))
      << sangria(1) + QStringLiteral("</PerspectiveCamera>") << sangria(1) + QStringLiteral("<ClippingPlanes/>")
      << QStringLiteral("</VisualizationInfo>");
    return l.join(QLatin1Char('\n'));
}

// Keeps letters, digits, combining marks, hyphens, underscores and spaces, and drops every other
// code point. For example, "Obra: Norte/2" becomes "Obra Norte2". Working on UCS-4 keeps
// characters outside the BMP whole, and a name with nothing kept becomes empty.
QString BCFExporter::nombreArchivoSeguro(const QString& nombre)
{
    QString limpio;
    const QList<uint> puntos = nombre.toUcs4();
    for (uint cp : puntos) {
        const char32_t c = char32_t(cp);
        const bool conservar = QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'-' || c == U'_' || c == U' ';
        if (conservar)
            limpio += QString::fromUcs4(&c, 1);
    }
    return limpio;
}

// Returns whatever ZipWriter::finish reports for ruta. Each call makes new viewpoint UUIDs, so two
// exports of the same analysis differ in those GUIDs.
std::optional<QString> BCFExporter::escribirPaquete(const QString& ruta) const
{
    platform::ZipWriter zip;
    zip.addFile(QStringLiteral("bcf.version"), xmlVersion().toUtf8());
    zip.addFile(QStringLiteral("project.bcfp"), xmlProyecto().toUtf8());
    for (const Interferencia& i : analisis.interferencias) {
        const QString carpeta = platform::documentUuidText(i.id) + QLatin1Char('/');
        const QUuid viewpoint = QUuid::createUuid();
        const auto snapshot = snapshots.find(i.id);
        // A snapshot that is present but empty counts as absent: no file and no markup reference.
        const bool conSnapshot = snapshot != snapshots.end() && !snapshot->second.isEmpty();
        zip.addDirectory(carpeta);
        zip.addFile(carpeta + QStringLiteral("markup.bcf"), xmlMarkup(i, viewpoint, conSnapshot).toUtf8());
        zip.addFile(carpeta + QStringLiteral("viewpoint.bcfv"), xmlViewpoint(i, viewpoint).toUtf8());
        if (conSnapshot)
            zip.addFile(carpeta + QStringLiteral("snapshot.png"), snapshot->second);
    }
    return zip.finish(ruta);
}

void BCFExporter::exportar(std::function<std::optional<QString>(const QString&)> elegirDestino,
                           std::function<void(const std::optional<QString>&)> terminado) const
{
    // Captures a copy of the exporter, so the background work reads its own data rather than the
    // object's.
    platform::BackgroundQueue::post([copia = *this, elegirDestino = std::move(elegirDestino),
                                     terminado = std::move(terminado)]() mutable {
        // A new UUID per export gives each export its own work file, so exports running side by
        // side do not share one.
        const QString trabajo = QDir(platform::privateWorkFolder()).filePath(platform::documentUuidText(QUuid::createUuid()) + QStringLiteral(".bcf"));
        const std::optional<QString> errorPaquete = copia.escribirPaquete(trabajo);
        const QString nombre = copia.nombreArchivo();
        platform::MainQueue::post([errorPaquete, trabajo, nombre, elegirDestino = std::move(elegirDestino),
                                   terminado = std::move(terminado)] {
            std::optional<QString> error = errorPaquete;
            if (!error) {
                // The destination is asked for on the main queue and only after the package was
                // built. A missing callback, or one returning nullopt, becomes the "nowhere
                // chosen" error.
                const std::optional<QString> destino = elegirDestino ? elegirDestino(nombre) : std::nullopt;
                if (!destino) {
                    error = QStringLiteral("No se eligió dónde guardar el paquete BCF.");
                } else {
                    // The prepared file is read back whole. A read shorter than the size recorded
                    // on opening becomes an error instead of a partial package at the destination.
                    auto leido = platform::openRegularFileForReading(trabajo);
                    if (const QString* motivo = std::get_if<QString>(&leido)) {
                        error = *motivo;
                    } else {
                        platform::OpenedRegularFile& archivo = std::get<platform::OpenedRegularFile>(leido);
                        const QByteArray bytes = archivo.file->readAll();
                        // The user's file is replaced whole or not at all; a folder there is an error.
                        error = bytes.size() != archivo.size
                                    ? QStringLiteral("No se pudo leer entero el paquete preparado «%1».")
                                          .arg(QDir::toNativeSeparators(trabajo))
                                    : platform::replaceFileAtomically(*destino, bytes);
                    }
                }
            }
            // The work file is removed on every path, whether the package failed, no destination
            // was chosen or the copy failed.
            QFile::remove(trabajo);
            // terminado receives nullopt on success, otherwise the first error met.
            if (terminado)
                terminado(error);
        });
    });
}

}  // namespace quelva
