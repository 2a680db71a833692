/*
 * Reads and writes timeline CSV files: opening rejects files over kTamanoMaximoCSV, reading takes
 * only the size seen at open, decodes the bytes and hands them to TimeLinerCSV::parsear, and
 * writing replaces the file atomically with the UTF-8 export text. Failures come back as
 * user-facing text in the variant or optional.
 */
#include "timeline/csv/ArchivoCSV.h"

#include "timeline/csv/TimeLinerCSV.h"

#include "platform/AtomicFile.h"
#include "platform/CsvReader.h"

#include <QDir>

namespace quelva {

std::variant<platform::OpenedRegularFile, QString> abrirArchivoCSV(const QString& ruta)
{
    auto abierto = platform::openRegularFileForReading(ruta);
    if (auto* archivo = std::get_if<platform::OpenedRegularFile>(&abierto); archivo && archivo->size > kTamanoMaximoCSV)
        return QStringLiteral("El archivo «%1» es demasiado grande para importarlo como CSV (más de %2 MiB).")
            .arg(QDir::toNativeSeparators(ruta))
            .arg(kTamanoMaximoCSV / (1024 * 1024));
    return abierto;
}

std::variant<std::vector<PaqueteAWP>, QString> leerArchivoCSV(const QString& ruta, platform::OpenedRegularFile archivo)
{
    // Only the size seen when it was opened: a file that grows meanwhile cannot pass the cap.
    const QByteArray bytes = archivo.file->read(archivo.size);
    // A read error returns its text before the file is closed or parsed.
    if (archivo.file->error() != QFileDevice::NoError)
        return platform::readErrorText(ruta, *archivo.file);
    archivo.file->close();
    return TimeLinerCSV::parsear(platform::decodeCsvBytes(bytes));
}

std::variant<std::vector<PaqueteAWP>, QString> leerArchivoCSV(const QString& ruta)
{
    auto abierto = abrirArchivoCSV(ruta);
    if (auto* error = std::get_if<QString>(&abierto))
        return *error;
    // The opened file is moved into the reader, which owns it from here.
    return leerArchivoCSV(ruta, std::move(std::get<platform::OpenedRegularFile>(abierto)));
}

std::optional<QString> escribirArchivoCSV(const QString& ruta, const std::vector<PaqueteAWP>& paquetes)
{
    return platform::replaceFileAtomically(ruta, TimeLinerCSV::textoExportacion(paquetes).toUtf8());
}

}  // namespace quelva
