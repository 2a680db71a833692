/*
 * Opens a zip archive read-only through libzip and serves its directory and the contents of its
 * entries, turning each failure into a Spanish message. open() builds a fresh State holding the
 * path and the libzip handle. entryCount, entry, indexOf and read all work on whatever archive the
 * last open left, and answer with zero, an empty entry or a message when none is open. readAll()
 * is built on read(): it collects the pieces read() hands over and stops once a size limit would
 * be passed.
 */
#include "platform/ZipReader.h"

#include "platform/SystemErrors.h"
#include "platform/ZipErrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace platform {

// Kept behind a unique pointer, which keeps libzip's types out of the header.
struct ZipReader::State {
    QString path;
    zip_t* archivo = nullptr;

    ~State()
    {
        // zip_discard closes without writing anything back. The handle is null when open failed or
        // was never called.
        if (archivo)
            zip_discard(archivo);
    }
};

ZipReader::ZipReader() : state_(std::make_unique<State>()) {}

ZipReader::~ZipReader() = default;

std::optional<QString> ZipReader::open(const QString& path)
{
    // The old state is replaced first, which discards any earlier archive, so a failed open leaves
    // the reader with no archive rather than the previous one.
    state_ = std::make_unique<State>();
    state_->path = path;
    // Only a regular file is read, in the project opener's words: a folder, a FIFO (whose open
    // would wait for a writer) or a device (read without end) is refused before libzip sees it.
    // Non-blocking, so a FIFO with no writer opens at once and is refused below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // If open itself refuses a folder, the message is the same one the S_ISREG check gives
        // below.
        if (error == EISDIR)
            return QStringLiteral("«%1» no es un archivo.").arg(path);
        return QStringLiteral("No se pudo abrir «%1»: %2.").arg(path, systemErrorText(error, FileAccess::reading));
    }
    struct stat info {};
    // fstat checks the descriptor that will be read, not the path, which could name another file
    // by then.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return QStringLiteral("No se pudo abrir «%1»: %2.").arg(path, systemErrorText(error, FileAccess::reading));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return QStringLiteral("«%1» no es un archivo.").arg(path);
    }
    // Clearing O_NONBLOCK gives libzip ordinary blocking reads. If F_GETFL fails, the flags are
    // left untouched.
    if (const int banderas = ::fcntl(fd, F_GETFL); banderas >= 0)
        ::fcntl(fd, F_SETFL, banderas & ~O_NONBLOCK);
    // The archive is read through the descriptor that was checked (libzip takes it on success).
    int codigo = 0;
    zip_t* archivo = zip_fdopen(fd, 0, &codigo);
    if (!archivo) {
        // errno is saved before close can change it. The descriptor is closed here because libzip
        // takes it only on success.
        const int sistema = errno;
        ::close(fd);
        return QStringLiteral("No se pudo abrir «%1»: %2.").arg(path, zipErrorText(codigo, sistema));
    }
    state_->archivo = archivo;
    return std::nullopt;
}

const QString& ZipReader::path() const
{
    return state_->path;
}

std::uint64_t ZipReader::entryCount() const
{
    if (!state_->archivo)
        return 0;
    const zip_int64_t n = zip_get_num_entries(state_->archivo, 0);
    // A negative count from libzip is an error and is reported as no entries.
    return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

ZipEntry ZipReader::entry(std::uint64_t index) const
{
    ZipEntry e;
    zip_stat_t st;
    zip_stat_init(&st);
    // With no archive or an index out of range, the result is a default ZipEntry: empty name, zero
    // sizes, not a folder.
    if (!state_->archivo || zip_stat_index(state_->archivo, index, 0, &st) != 0)
        return e;
    // Each field is filled only when libzip marks it valid; otherwise it keeps its default.
    if (st.valid & ZIP_STAT_NAME)
        e.name = QString::fromUtf8(st.name);
    if (st.valid & ZIP_STAT_SIZE)
        e.size = st.size;
    if (st.valid & ZIP_STAT_COMP_SIZE)
        e.compressedSize = st.comp_size;
    if (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
        e.encrypted = st.encryption_method != ZIP_EM_NONE;
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (zip_file_get_external_attributes(state_->archivo, index, 0, &sistema, &atributos) == 0) {
        // Unix archivers keep st_mode in the high half; other systems leave it at zero.
        e.unixMode = atributos >> 16;
    }
    // For example, attributes 0x41ED0000 give unixMode 040755, so the entry is a folder even if
    // its name lacks a trailing separator.
    e.folder = e.name.endsWith(u'/') || e.name.endsWith(u'\\') || (e.unixMode & S_IFMT) == S_IFDIR;
    return e;
}

std::optional<std::uint64_t> ZipReader::indexOf(const QString& name) const
{
    if (!state_->archivo)
        return std::nullopt;
    // Flags 0 give an exact, case-sensitive match on the UTF-8 name.
    const zip_int64_t i = zip_name_locate(state_->archivo, name.toUtf8().constData(), 0);
    if (i < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(i);
}

std::optional<QString> ZipReader::read(std::uint64_t index,
                                       const std::function<bool(const char*, std::size_t)>& sink) const
{
    // The name is looked up for the messages only. It is empty when no archive is open or the
    // index is bad.
    const QString nombre = entry(index).name;
    if (!state_->archivo)
        return QStringLiteral("No se pudo leer la entrada «%1»: el archivo zip no está abierto.").arg(nombre);
    zip_file_t* f = zip_fopen_index(state_->archivo, index, 0);
    if (!f)
        return QStringLiteral("No se pudo leer la entrada «%1» de «%2»: %3.")
            .arg(nombre, state_->path, zipErrorText(zip_get_error(state_->archivo)));
    // The sink gets at most 256 KiB per call.
    std::vector<char> bloque(256 * 1024);
    std::optional<QString> error;
    for (;;) {
        const zip_int64_t leidos = zip_fread(f, bloque.data(), bloque.size());
        if (leidos < 0) {
            error = QStringLiteral("No se pudo leer la entrada «%1» de «%2»: %3.")
                        .arg(nombre, state_->path, zipErrorText(zip_file_get_error(f)));
            break;
        }
        // zip_fread returning zero marks the end of the entry.
        if (leidos == 0 || !sink(bloque.data(), static_cast<std::size_t>(leidos)))
            break;
    }
    // Reached on every path out of the loop, so the entry is always closed.
    zip_fclose(f);
    return error;
}

std::variant<QByteArray, QString> ZipReader::readAll(std::uint64_t index, std::uint64_t limit) const
{
    QByteArray bytes;
    bool excedido = false;
    auto error = read(index, [&](const char* data, std::size_t size) {
        // The check runs before appending, so bytes never grows past limit. With limit 100 and 80
        // bytes held, a 30-byte piece gives 110 > 100 and the read stops. An entry of exactly
        // limit bytes is accepted.
        if (static_cast<std::uint64_t>(bytes.size()) + size > limit) {
            excedido = true;
            return false;
        }
        bytes.append(data, static_cast<qsizetype>(size));
        return true;
    });
    // A read error takes precedence. A refused piece stops read() without an error, so excedido is
    // the only sign of it.
    if (error)
        return *error;
    if (excedido)
        return QStringLiteral("La entrada «%1» de «%2» es demasiado grande para leerla en memoria.")
            .arg(entry(index).name, state_->path);
    return bytes;
}

}  // namespace platform
