/*
 * Tests the Spanish reasons given for failed file operations: systemErrorText and systemErrorWords
 * turn an errno into a reason worded for reading or writing, qtSystemErrorText finds the reason
 * back from the English text Qt keeps, zipErrorText joins a libzip error code to its errno, and
 * openRegularFileForReading builds the whole sentence the user reads. Expected texts are written
 * out in full, so any change of wording fails a test.
 */
#include "platform/SystemErrors.h"

#include "platform/RegularFile.h"
#include "platform/ZipErrors.h"
#include "support/SinPrivilegios.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <zip.h>

namespace {

using platform::FileAccess;

// One errno, told for what was being done with the file.
TEST(SystemErrors, ReasonsAreWordedForReadingOrWriting)
{
    // The same errno can read differently by direction: ENOENT is a missing file when reading but
    // a missing folder when writing.
    const struct {
        FileAccess acceso;
        int error;
        const char* motivo;
    } casos[] = {
        {FileAccess::reading, ENOENT, "el archivo no existe"},
        {FileAccess::writing, ENOENT, "la carpeta no existe"},
        {FileAccess::reading, EACCES, "no hay permiso de lectura"},
        {FileAccess::writing, EACCES, "no hay permiso para escribir ahí"},
        {FileAccess::reading, EPERM, "no hay permiso de lectura"},
        {FileAccess::writing, EPERM, "no hay permiso para escribir ahí"},
        {FileAccess::reading, EISDIR, "es una carpeta, no un archivo"},
        {FileAccess::writing, EISDIR, "en esa ruta hay una carpeta"},
        {FileAccess::reading, EFBIG, "el archivo es demasiado grande"},
        {FileAccess::writing, EFBIG, "el archivo supera el tamaño permitido"},
        {FileAccess::reading, ENOTDIR, "una parte de la ruta no es una carpeta"},
        {FileAccess::writing, ENOSPC, "no queda espacio en el disco"},
        {FileAccess::writing, EROFS, "el disco es de solo lectura"},
        {FileAccess::reading, EIO, "error de entrada/salida del disco"},
        {FileAccess::reading, ELOOP, "la ruta tiene demasiados enlaces simbólicos"},
        // Past the common ones: the number and its symbolic name, never the C library's sentence.
        {FileAccess::reading, ECHRNG, "error del sistema 44 (ECHRNG)"},
    };
    for (const auto& c : casos) {
        // strerrorname_np gives the symbolic name of the errno, used here only to label the trace.
        SCOPED_TRACE(std::string(c.acceso == FileAccess::reading ? "reading " : "writing ") + strerrorname_np(c.error));
        // The QString and the plain form must carry the same words.
        EXPECT_EQ(platform::systemErrorText(c.error, c.acceso), QString::fromUtf8(c.motivo));
        EXPECT_EQ(platform::systemErrorWords(c.error, c.acceso), c.motivo);
    }
}

TEST(SystemErrors, NoReasonIsTheCLibrarysEnglishText)
{
    // Every errno from 1 to 133, in both directions, must give a nonempty reason that never
    // contains the C library's English message, in any letter case.
    for (int e = 1; e < 134; ++e) {
        const QString ingles = QString::fromLocal8Bit(std::strerror(e));
        for (const FileAccess acceso : {FileAccess::reading, FileAccess::writing}) {
            const QString motivo = platform::systemErrorText(e, acceso);
            EXPECT_FALSE(motivo.contains(ingles, Qt::CaseInsensitive)) << motivo.toStdString();
            EXPECT_FALSE(motivo.isEmpty()) << e;
        }
    }
}

// Qt keeps a file's system error only as its English text: the reason is found back from it.
TEST(SystemErrors, QtReasonsAreToldAsTheSystemErrorTheyCameFrom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Real failures from Qt: opening a missing file for reading, and a file in a missing folder
    // for writing.
    QFile falta(dir.filePath("falta.json"));
    ASSERT_FALSE(falta.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::qtSystemErrorText(falta.errorString(), FileAccess::reading), "el archivo no existe");
    QFile enCarpetaQueFalta(dir.filePath("no-existe/a.json"));
    ASSERT_FALSE(enCarpetaQueFalta.open(QIODevice::WriteOnly));
    EXPECT_EQ(platform::qtSystemErrorText(enCarpetaQueFalta.errorString(), FileAccess::writing), "la carpeta no existe");

    // qt_error_string builds the English text Qt would keep for an errno, standing for failures
    // that are hard to cause on purpose.
    const std::tuple<QString, FileAccess, const char*> casos[] = {
        {qt_error_string(EACCES), FileAccess::reading, "no hay permiso de lectura"},
        {qt_error_string(ENOSPC), FileAccess::writing, "no queda espacio en el disco"},
        {qt_error_string(EIO), FileAccess::reading, "error de entrada/salida del disco"},
        // Not a system reason at all.
        {QStringLiteral("Unknown error"), FileAccess::reading, "error de lectura"},
        {QString(), FileAccess::writing, "error de escritura"},
    };
    // Text that names no system error falls back to a general reading or writing error, by
    // direction.
    for (const auto& [qt, acceso, motivo] : casos)
        EXPECT_EQ(platform::qtSystemErrorText(qt, acceso), QString::fromUtf8(motivo)) << qt.toStdString();
}

// A failed open, read or write is the system's reason alone, worded for its direction: the
// caller's sentence says what was tried. Other steps name themselves.
TEST(SystemErrors, ZipErrorsCarryTheSystemReasonOnce)
{
    // Open, read and write failures give only the system reason; the temporary file, rename and
    // seek steps put their own words first; codes paired with errno 0 give only the zip reason.
    const struct {
        int zip;
        int sistema;
        const char* motivo;
    } casos[] = {
        {ZIP_ER_OPEN, EACCES, "no hay permiso de lectura"},
        {ZIP_ER_OPEN, ENOENT, "el archivo no existe"},
        {ZIP_ER_READ, EIO, "error de entrada/salida del disco"},
        {ZIP_ER_WRITE, ENOSPC, "no queda espacio en el disco"},
        {ZIP_ER_WRITE, EFBIG, "el archivo supera el tamaño permitido"},
        {ZIP_ER_TMPOPEN, EACCES, "no se pudo crear el archivo temporal: no hay permiso para escribir ahí"},
        {ZIP_ER_RENAME, EXDEV, "no se pudo renombrar el archivo temporal: el origen y el destino están en discos distintos"},
        {ZIP_ER_SEEK, EFBIG, "no se pudo desplazar dentro del archivo: el archivo supera el tamaño permitido"},
        {ZIP_ER_NOZIP, 0, "no es un archivo zip"},
        {ZIP_ER_NOENT, 0, "el archivo no existe"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(platform::zipErrorText(c.zip, c.sistema), QString::fromUtf8(c.motivo)) << c.zip << "/" << c.sistema;
}

// What the user reads when a file cannot be read: the reason once, in Spanish, for reading.
TEST(SystemErrors, UnreadableFilesAreToldAsUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The inner block closes the file before all its permissions are taken away.
    const QString cerrado = dir.filePath("cerrado.json");
    {
        QFile f(cerrado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    ASSERT_TRUE(QFile::setPermissions(cerrado, {}));
    const QString falta = dir.filePath("falta.json");
    // Index 1 of the variant holds the error text; a file that opened shows as "<abierto>", so the
    // comparison fails visibly.
    auto motivo = [](const std::variant<platform::OpenedRegularFile, QString>& r) {
        return r.index() == 1 ? std::get<QString>(r) : QStringLiteral("<abierto>");
    };

    // The whole sentence: what was tried, the path in «», the reason, and a closing full stop.
    EXPECT_EQ(motivo(platform::openRegularFileForReading(falta)),
              QStringLiteral("No se pudo leer «%1»: el archivo no existe.").arg(falta));
    QString sinPermiso;
    // Runs without root's file privileges, since root could still open a file with no permissions;
    // the helper gives false when the thread could not give them up.
    ASSERT_TRUE(
        testsupport::sinPrivilegiosDeArchivos([&] { sinPermiso = motivo(platform::openRegularFileForReading(cerrado)); }))
        << "a thread could not give up root's file privileges";
    EXPECT_EQ(sinPermiso, QStringLiteral("No se pudo leer «%1»: no hay permiso de lectura.").arg(cerrado));
}

}  // namespace
