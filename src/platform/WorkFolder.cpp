/*
 * Keeps one private work folder for the run and a lasting reports folder in the user's cache that
 * is pruned by age. The work folder is made lazily behind a mutex, remade if it disappears, and
 * removed at exit by a handler registered once. If no private folder can be made, the system
 * temporary folder is handed out instead, and the cleanup leaves it alone.
 */
#include "platform/WorkFolder.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// Written only inside privateWorkFolder under its lock; the exit handler reads it to know what to
// remove.
QString carpetaTrabajo;

void borrarCarpetaTrabajo()
{
    // An empty name means no folder was ever made, and the system temporary folder is the
    // fallback, which must never be removed.
    if (!carpetaTrabajo.isEmpty() && carpetaTrabajo != QDir::tempPath())
        QDir(carpetaTrabajo).removeRecursively();
}

QString crearCarpetaPrivada()
{
    // Tried in order; a base that is unset or cannot be made is skipped.
    const QStringList bases{QDir::tempPath(), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
    for (const QString& base : bases) {
        if (base.isEmpty() || !QDir().mkpath(base))
            continue;
        // mkdtemp makes the folder readable by its owner only.
        QByteArray plantilla = QFile::encodeName(QDir(base).filePath(QStringLiteral("quelva-XXXXXX")));
        // mkdtemp replaces the six X's in place, so on success the buffer holds the path it
        // created.
        if (::mkdtemp(plantilla.data()))
            return QFile::decodeName(plantilla);
    }
    qWarning("No se pudo crear la carpeta de trabajo privada; se usa la carpeta temporal del sistema.");
    return QDir::tempPath();
}

}  // namespace

QString privateWorkFolder()
{
    static std::mutex guarda;
    static bool registrado = false;
    std::lock_guard<std::mutex> bloqueo(guarda);
    // Made again when something removed it (a cleaner of old temporary files).
    if (carpetaTrabajo.isEmpty() || !QFileInfo(carpetaTrabajo).isDir()) {
        carpetaTrabajo = crearCarpetaPrivada();
        // A remade folder needs no second handler, because the one registered reads carpetaTrabajo
        // at exit.
        if (!registrado && carpetaTrabajo != QDir::tempPath()) {
            std::atexit(borrarCarpetaTrabajo);
            registrado = true;
        }
    }
    return carpetaTrabajo;
}

QString reportsFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".cache/QUELVA"));
    const QString carpeta = QDir(base).filePath(QStringLiteral("reportes"));
    QDir().mkpath(carpeta);
    return carpeta;
}

int removeOldReports(const QString& folder, const QDateTime& now)
{
    if (folder.isEmpty())
        return 0;
    // Example: with now at noon on the 10th, the limit is noon on the 3rd; an entry changed at
    // 11:00 on the 3rd goes, and one changed exactly at noon stays.
    const QDateTime limite = now.addDays(-kReportDays);
    int borrados = 0;
    const QFileInfoList entradas = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entrada : entradas) {
        if (entrada.lastModified() >= limite)
            continue;
        // A link goes itself; what it points to is not ours.
        const bool ok = entrada.isDir() && !entrada.isSymLink()
                            ? QDir(entrada.absoluteFilePath()).removeRecursively()
                            : QFile::remove(entrada.absoluteFilePath());
        // A failed removal is not counted and is left where it is.
        if (ok)
            ++borrados;
    }
    return borrados;
}

int removeOldReports()
{
    return removeOldReports(reportsFolder(), QDateTime::currentDateTime());
}

}  // namespace platform
