/*
 * Opens a path for reading only if fstat on the already opened descriptor shows a regular file,
 * and turns each failure into a Spanish message that names the file. Since the check runs on the
 * descriptor, what is read is what was checked. readErrorText words later QFile failures the same
 * way.
 */
#include "platform/RegularFile.h"

#include "platform/SystemErrors.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString sinLeer(const QString& nombre, const QString& motivo)
{
    return QStringLiteral("No se pudo leer «%1»: %2.").arg(nombre, motivo);
}

QString sinLeer(const QString& nombre, int error)
{
    return sinLeer(nombre, systemErrorText(error, FileAccess::reading));
}

}  // namespace

std::variant<OpenedRegularFile, QString> openRegularFileForReading(const QString& path)
{
    const QString nombre = QDir::toNativeSeparators(path);
    // Non-blocking, so opening a FIFO with no writer returns at once and is refused below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == EISDIR ? QStringLiteral("«%1» no es un archivo.").arg(nombre) : sinLeer(nombre, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // errno is saved first because close may change it.
        const int error = errno;
        ::close(fd);
        return sinLeer(nombre, error);
    }
    // A folder, FIFO or device is closed and refused here.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return QStringLiteral("«%1» no es un archivo.").arg(nombre);
    }
    // The non-blocking flag is cleared again so that reads through the QFile block normally.
    const int banderas = ::fcntl(fd, F_GETFL);
    if (banderas >= 0)
        ::fcntl(fd, F_SETFL, banderas & ~O_NONBLOCK);
    OpenedRegularFile abierto;
    abierto.file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile owns fd once open succeeds; on failure fd is closed here.
    if (!abierto.file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return readErrorText(path, *abierto.file);
    }
    abierto.size = static_cast<qint64>(info.st_size);
    return abierto;
}

QString readErrorText(const QString& path, const QFileDevice& file)
{
    return sinLeer(QDir::toNativeSeparators(path), qtSystemErrorText(file.errorString(), FileAccess::reading));
}

}  // namespace platform
