/*
 * Extracts a zip archive only after every entry has passed every check, so nothing is written for
 * a refused archive. The checks are name, type, encryption, repeats, total size, expansion ratio,
 * files under files and free disk space. Files are written into a sibling folder ending in
 * ".partial". Folders are made first, then the files are split into batches that run on threads,
 * each with its own ZipReader, and the first error stops the rest. A failure removes the partial
 * folder, and success renames it to the destination.
 */
#include "platform/SafeExtraction.h"

#include "platform/SystemErrors.h"
#include "platform/ZipReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Everything that can fail here on the system's side is writing the extracted files.
QString motivoEscritura(int error)
{
    return systemErrorText(error, FileAccess::writing);
}

// Formats a byte count for messages: 3221225472 gives "3.0 GiB", 1572864 gives "1.5 MiB", and
// anything below 1 MiB is shown as a plain count.
QString tamano(std::uint64_t bytes)
{
    if (bytes >= (std::uint64_t{1} << 30))
        return QStringLiteral("%1 GiB").arg(QString::number(double(bytes) / double(std::uint64_t{1} << 30), 'f', 1));
    if (bytes >= (std::uint64_t{1} << 20))
        return QStringLiteral("%1 MiB").arg(QString::number(double(bytes) / double(std::uint64_t{1} << 20), 'f', 1));
    return QStringLiteral("%1 bytes").arg(bytes);
}

// Move-only owner of a descriptor. Move assignment swaps, so the old descriptor is closed when the
// moved-from object is destroyed. release() hands the descriptor out without closing it.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Descriptor& operator=(Descriptor&& o) noexcept
    {
        std::swap(fd_, o.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

struct Plan {
    std::uint64_t index;
    QString path;  // below the folder, "/"-separated
    bool folder;
    std::uint64_t size;
};

// Opens (making it when missing) each folder of `partes` below `raiz`, never
// through a link.
std::variant<Descriptor, int> abrirCarpeta(int raiz, const QStringList& partes)
{
    // The walk works on a duplicate of raiz, so replacing actual never closes the caller's
    // descriptor. With no parts, the duplicate itself is returned.
    Descriptor actual(::fcntl(raiz, F_DUPFD_CLOEXEC, 0));
    if (actual.get() < 0)
        return errno;
    for (const QString& parte : partes) {
        const QByteArray nombre = QFile::encodeName(parte);
        // EEXIST is accepted because an earlier entry may already have made the folder. The openat
        // with O_DIRECTORY and O_NOFOLLOW then fails on a link or on anything that is not a
        // folder.
        if (::mkdirat(actual.get(), nombre.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        Descriptor siguiente(
            ::openat(actual.get(), nombre.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (siguiente.get() < 0)
            return errno;
        actual = std::move(siguiente);
    }
    return actual;
}

bool escribirTodo(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes one file entry below `raiz`, counting the bytes really inflated.
std::optional<QString> escribirEntrada(const ZipReader& zip, int raiz, const Plan& p, const std::atomic<bool>& parar)
{
    // The last part is the file name and the rest are folders: "a/b/c.bin" opens folders a and b,
    // then creates c.bin.
    QStringList partes = p.path.split(u'/');
    const QString hoja = partes.takeLast();
    auto carpeta = abrirCarpeta(raiz, partes);
    if (const int* e = std::get_if<int>(&carpeta))
        return QStringLiteral("No se pudo crear la carpeta de «%1»: %2.").arg(p.path, motivoEscritura(*e));
    // O_EXCL and O_NOFOLLOW make the create fail rather than reuse an existing file or follow a
    // link.
    Descriptor archivo(::openat(std::get<Descriptor>(carpeta).get(), QFile::encodeName(hoja).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (archivo.get() < 0)
        return QStringLiteral("No se pudo crear «%1»: %2.").arg(p.path, motivoEscritura(errno));
    std::uint64_t deEsta = 0;
    std::optional<QString> problema;
    auto error = zip.read(p.index, [&](const char* data, std::size_t size) {
        deEsta += size;
        // Stops as soon as the inflated bytes pass the declared size, so an entry cannot write
        // more than the total and ratio checks allowed.
        if (deEsta > p.size) {
            problema = QStringLiteral("La entrada «%1» contiene más datos de los que declara.").arg(p.path);
            return false;
        }
        if (!escribirTodo(archivo.get(), data, size)) {
            problema = QStringLiteral("No se pudo escribir «%1»: %2.").arg(p.path, motivoEscritura(errno));
            return false;
        }
        // Another worker failed: the whole extraction is thrown away.
        return !parar.load();
    });
    // The callback's own reason is reported before the reader's error, because the callback's
    // false return is what ended the read.
    if (problema)
        return problema;
    if (error)
        return error;
    if (parar)
        return QStringLiteral("Extracción interrumpida.");
    if (deEsta != p.size)
        return QStringLiteral("La entrada «%1» contiene menos datos de los que declara.").arg(p.path);
    // The descriptor is released and closed here so that a failing close, which can report a
    // delayed write error, is caught. On earlier returns the Descriptor closes it unchecked.
    if (::close(archivo.release()) != 0)
        return QStringLiteral("No se pudo escribir «%1»: %2.").arg(p.path, motivoEscritura(errno));
    return std::nullopt;
}

}  // namespace

// Both slash kinds separate parts, empty and "." parts are dropped, and any ".." part is refused.
// So "dir\./sub//f.txt" becomes "dir/sub/f.txt", while "a/../b" is refused.
SafeEntryName safeEntryPath(const QString& entryName)
{
    auto rechazo = [&](const QString& motivo) {
        return SafeEntryName{{}, QStringLiteral("La entrada «%1» %2.").arg(entryName, motivo)};
    };
    if (entryName.isEmpty())
        return SafeEntryName{{}, QStringLiteral("Una entrada no tiene nombre.")};
    if (entryName.contains(QChar(0)))
        return rechazo(QStringLiteral("tiene un carácter nulo en el nombre"));
    if (entryName.startsWith(u'/') || entryName.startsWith(u'\\'))
        return rechazo(QStringLiteral("tiene una ruta absoluta"));
    static const QRegularExpression unidad(QStringLiteral("^[A-Za-z]:"));
    if (unidad.match(entryName).hasMatch())
        return rechazo(QStringLiteral("empieza con una letra de unidad"));
    static const QRegularExpression separador(QStringLiteral("[/\\\\]"));
    QStringList partes;
    for (const QString& parte : entryName.split(separador)) {
        if (parte == QLatin1String(".."))
            return rechazo(QStringLiteral("sale de la carpeta de destino con «..»"));
        if (parte.isEmpty() || parte == QLatin1String("."))
            continue;
        partes.append(parte);
    }
    if (partes.isEmpty())
        return rechazo(QStringLiteral("no nombra ningún archivo"));
    return SafeEntryName{partes.join(u'/'), std::nullopt};
}

std::optional<QString> extractZipSafely(const QString& archivePath, const QString& folder,
                                        const ZipExtractionLimits& limits)
{
    ZipReader zip;
    if (auto error = zip.open(archivePath))
        return error;
    const std::uint64_t cantidad = zip.entryCount();
    if (cantidad > limits.maxEntries)
        return QStringLiteral("«%1» tiene %2 entradas; se admiten hasta %3.")
            .arg(archivePath)
            .arg(cantidad)
            .arg(limits.maxEntries);

    // Everything is checked before the first byte is written.
    std::vector<Plan> plan;
    plan.reserve(cantidad);
    QSet<QString> nombres;
    QSet<QString> archivos;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < cantidad; ++i) {
        const ZipEntry e = zip.entry(i);
        const SafeEntryName ruta = safeEntryPath(e.name);
        if (ruta.refusal)
            return ruta.refusal;
        // The type comes from the entry's Unix mode; a type of 0 is accepted.
        const std::uint32_t tipo = e.unixMode & S_IFMT;
        if (tipo == S_IFLNK)
            return QStringLiteral("La entrada «%1» es un enlace simbólico.").arg(e.name);
        if (tipo != 0 && tipo != S_IFREG && tipo != S_IFDIR)
            return QStringLiteral("La entrada «%1» no es un archivo ni una carpeta.").arg(e.name);
        if (e.encrypted)
            return QStringLiteral("La entrada «%1» está cifrada.").arg(e.name);
        // Repeats are judged after normalisation, so "x/./y" and "x//y" are the same entry.
        if (nombres.contains(ruta.path))
            return QStringLiteral("La entrada «%1» está repetida.").arg(e.name);
        nombres.insert(ruta.path);
        if (!e.folder) {
            archivos.insert(ruta.path);
            // Comparing against the remaining allowance avoids overflowing the sum. With a limit
            // of 100 and 90 already counted, an entry of 11 is refused.
            if (e.size > limits.maxTotalBytes - std::min(total, limits.maxTotalBytes))
                return QStringLiteral("El contenido de «%1» supera el límite de %2.")
                    .arg(archivePath, tamano(limits.maxTotalBytes));
            total += e.size;
            // The ratio check is skipped when compressedSize times maxRatio would overflow. With a
            // ratio of 100, an entry compressed to 1000 bytes may expand to 100000.
            const bool excede = e.compressedSize <= UINT64_MAX / std::max<std::uint64_t>(limits.maxRatio, 1)
                                && e.size > e.compressedSize * limits.maxRatio;
            if (excede)
                return QStringLiteral("La entrada «%1» se expande más de %2 veces su tamaño comprimido.")
                    .arg(e.name)
                    .arg(limits.maxRatio);
        }
        plan.push_back({i, ruta.path, e.folder, e.size});
    }
    // For the entries "a" (a file) and "a/b", walking back over the slashes of "a/b" finds "a"
    // among the files, so the archive is refused.
    for (const Plan& p : plan) {
        qsizetype barra = p.path.lastIndexOf(u'/');
        while (barra > 0) {
            const QString arriba = p.path.left(barra);
            if (archivos.contains(arriba))
                return QStringLiteral("La entrada «%1» queda dentro de «%2», que es un archivo.").arg(p.path, arriba);
            barra = arriba.lastIndexOf(u'/');
        }
    }

    const QFileInfo destino(folder);
    const QString padre = destino.absolutePath();
    if (!QDir().mkpath(padre))
        return QStringLiteral("No se pudo crear la carpeta «%1».").arg(padre);
    // Free space is measured on the parent's filesystem, where the partial folder goes. The check
    // is skipped when Qt reports no valid figure.
    const QStorageInfo disco(padre);
    if (disco.isValid() && disco.bytesAvailable() >= 0 && total > static_cast<std::uint64_t>(disco.bytesAvailable()))
        return QStringLiteral("El contenido de «%1» (%2) no cabe en el espacio libre del disco (%3).")
            .arg(archivePath, tamano(total), tamano(static_cast<std::uint64_t>(disco.bytesAvailable())));

    const QString parcial = destino.absoluteFilePath() + QStringLiteral(".partial");
    const QByteArray parcialLocal = QFile::encodeName(parcial);
    // mkdir fails if the ".partial" folder already exists, so two extractions never write into
    // one.
    if (::mkdir(parcialLocal.constData(), 0777) != 0)
        return QStringLiteral("No se pudo crear la carpeta «%1»: %2.").arg(parcial, motivoEscritura(errno));
    // Every failure from here on goes through fallo, which removes the partial folder and whatever
    // was written into it.
    auto fallo = [&](const QString& motivo) -> std::optional<QString> {
        QDir(parcial).removeRecursively();
        return motivo;
    };
    Descriptor raiz(::open(parcialLocal.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (raiz.get() < 0)
        return fallo(QStringLiteral("No se pudo abrir la carpeta «%1»: %2.").arg(parcial, motivoEscritura(errno)));

    // Folders first, in archive order; then the files, several at a time, each
    // worker reading the archive through its own reader.
    std::vector<const Plan*> archivosPlan;
    // All folders are made on this thread before any worker starts, so workers only open existing
    // folders. A file entry gets only its parent folders.
    for (const Plan& p : plan) {
        QStringList partes = p.path.split(u'/');
        if (!p.folder)
            partes.removeLast();
        auto carpeta = abrirCarpeta(raiz.get(), partes);
        if (const int* e = std::get_if<int>(&carpeta))
            return fallo(QStringLiteral("No se pudo crear la carpeta de «%1»: %2.").arg(p.path, motivoEscritura(*e)));
        if (!p.folder)
            archivosPlan.push_back(&p);
    }
    // The thread count is at most eight and at most the number of files. With no files it is 0: no
    // batch exists and nothing runs.
    const std::size_t hilos =
        std::min<std::size_t>(archivosPlan.size(), static_cast<std::size_t>(std::clamp(QThread::idealThreadCount(), 1, 8)));
    std::vector<std::vector<const Plan*>> lotes(hilos);
    std::vector<std::uint64_t> carga(hilos, 0);
    std::vector<const Plan*> porTamano = archivosPlan;
    // Largest files go first, each to the least loaded batch, and the +1 gives empty files a
    // weight. With two batches and sizes 10, 5 and 3: 10 goes to batch 0 (load 11), 5 to batch 1
    // (6), then 3 to batch 1 (10).
    std::stable_sort(porTamano.begin(), porTamano.end(), [](const Plan* a, const Plan* b) { return a->size > b->size; });
    for (const Plan* p : porTamano) {
        const std::size_t k = static_cast<std::size_t>(std::min_element(carga.begin(), carga.end()) - carga.begin());
        lotes[k].push_back(p);
        carga[k] += p->size + 1;
    }
    std::mutex cerrojo;
    std::optional<QString> primerError;
    std::atomic<bool> parar{false};
    // Only the first error is kept, under the lock. parar then stops the other workers at their
    // next entry or chunk.
    auto anotar = [&](const QString& motivo) {
        {
            const std::lock_guard<std::mutex> guarda(cerrojo);
            if (!primerError)
                primerError = motivo;
        }
        parar = true;
    };
    auto extraerLote = [&](const std::vector<const Plan*>& lote) {
        // Each batch opens its own reader, so no ZipReader is shared between threads.
        ZipReader propio;
        if (auto error = propio.open(archivePath)) {
            anotar(*error);
            return;
        }
        for (const Plan* p : lote) {
            if (parar)
                return;
            if (auto error = escribirEntrada(propio, raiz.get(), *p, parar)) {
                anotar(*error);
                return;
            }
        }
    };
    // A single batch runs on the calling thread. blockingMap returns only after every batch has
    // finished.
    if (lotes.size() == 1) {
        extraerLote(lotes.front());
    } else if (lotes.size() > 1) {
        QThreadPool grupo;
        grupo.setMaxThreadCount(static_cast<int>(lotes.size()));
        QtConcurrent::blockingMap(&grupo, lotes, extraerLote);
    }
    if (primerError)
        return fallo(*primerError);

    const QByteArray final = QFile::encodeName(destino.absoluteFilePath());
    // RENAME_NOREPLACE makes the move fail rather than replace an existing destination.
    if (::renameat2(AT_FDCWD, parcialLocal.constData(), AT_FDCWD, final.constData(), RENAME_NOREPLACE) != 0)
        return fallo(QStringLiteral("No se pudo mover «%1» a «%2»: %3.")
                         .arg(parcial, destino.absoluteFilePath(), motivoEscritura(errno)));
    return std::nullopt;
}

}  // namespace platform
