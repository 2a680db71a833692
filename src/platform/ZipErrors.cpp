/*
 * Words libzip's errors in Spanish for the user. A libzip code alone becomes a fixed phrase. A
 * code that carries an errno adds the system's reason, worded for reading or writing according to
 * which step failed. The integer overload builds a temporary zip_error from the two numbers, so
 * both overloads follow the same rule.
 */
#include "platform/ZipErrors.h"

#include "platform/SystemErrors.h"

#include <zip.h>

namespace platform {

namespace {

QString textoCodigo(int codigo)
{
    // Any value outside this list prints its number, so 99 gives "error 99 de la biblioteca zip".
    switch (codigo) {
    case ZIP_ER_OK: return QStringLiteral("sin error");
    case ZIP_ER_MULTIDISK: return QStringLiteral("los archivos zip repartidos en varios discos no se admiten");
    case ZIP_ER_RENAME: return QStringLiteral("no se pudo renombrar el archivo temporal");
    case ZIP_ER_CLOSE: return QStringLiteral("no se pudo cerrar el archivo");
    case ZIP_ER_SEEK: return QStringLiteral("no se pudo desplazar dentro del archivo");
    case ZIP_ER_READ: return QStringLiteral("error de lectura");
    case ZIP_ER_WRITE: return QStringLiteral("error de escritura");
    case ZIP_ER_CRC: return QStringLiteral("los datos no coinciden con su suma de verificación");
    case ZIP_ER_ZIPCLOSED: return QStringLiteral("el archivo zip ya estaba cerrado");
    case ZIP_ER_NOENT: return QStringLiteral("el archivo no existe");
    case ZIP_ER_EXISTS: return QStringLiteral("el archivo ya existe");
    case ZIP_ER_OPEN: return QStringLiteral("no se pudo abrir el archivo");
    case ZIP_ER_TMPOPEN: return QStringLiteral("no se pudo crear el archivo temporal");
    case ZIP_ER_ZLIB: return QStringLiteral("error al comprimir o descomprimir los datos");
    case ZIP_ER_MEMORY: return QStringLiteral("no hay memoria suficiente");
    case ZIP_ER_CHANGED: return QStringLiteral("la entrada ya fue modificada");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("el método de compresión no se admite");
    case ZIP_ER_EOF: return QStringLiteral("el archivo termina antes de tiempo");
    case ZIP_ER_INVAL: return QStringLiteral("argumento no válido");
    case ZIP_ER_NOZIP: return QStringLiteral("no es un archivo zip");
    case ZIP_ER_INTERNAL: return QStringLiteral("error interno de la biblioteca zip");
    case ZIP_ER_INCONS: return QStringLiteral("el archivo zip está dañado");
    case ZIP_ER_REMOVE: return QStringLiteral("no se pudo eliminar el archivo");
    case ZIP_ER_DELETED: return QStringLiteral("la entrada fue eliminada");
    case ZIP_ER_ENCRNOTSUPP: return QStringLiteral("el método de cifrado no se admite");
    case ZIP_ER_RDONLY: return QStringLiteral("el archivo zip es de solo lectura");
    case ZIP_ER_NOPASSWD: return QStringLiteral("el contenido está cifrado y no se dio contraseña");
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("la contraseña no es correcta");
    case ZIP_ER_OPNOTSUPP: return QStringLiteral("operación no admitida");
    case ZIP_ER_INUSE: return QStringLiteral("el recurso está en uso");
    case ZIP_ER_TELL: return QStringLiteral("no se pudo leer la posición en el archivo");
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("los datos comprimidos no son válidos");
    case ZIP_ER_CANCELLED: return QStringLiteral("operación cancelada");
    default: return QStringLiteral("error %1 de la biblioteca zip").arg(codigo);
    }
}

// Which way libzip was using a file when the system refused. Archives are written through a
// temporary file, so a plain open is always one for reading (an archive or a source file). The
// other steps fail in practice while an archive is written: a seek flushes pending writes.
FileAccess sentido(int codigo)
{
    // Example: ZIP_ER_OPEN with EACCES gives "no hay permiso de lectura", while ZIP_ER_CLOSE with
    // EACCES is worded as a write, "no hay permiso para escribir ahí".
    return codigo == ZIP_ER_OPEN || codigo == ZIP_ER_READ ? FileAccess::reading : FileAccess::writing;
}

}  // namespace

QString zipErrorText(const zip_error* error)
{
    const int codigo = zip_error_code_zip(error);
    const int sistema = zip_error_code_system(error);
    // zip_error_system_type tells from the libzip code what the second number is, and only
    // ZIP_ET_SYS makes it an errno, so a zlib number never reaches the errno wording; a zero means
    // there is no system reason to add, e.g. ZIP_ER_OPEN with 0 gives "no se pudo abrir el
    // archivo".
    if (sistema == 0 || zip_error_system_type(error) != ZIP_ET_SYS)
        return textoCodigo(codigo);
    const QString motivo = systemErrorText(sistema, sentido(codigo));
    // Opening, reading or writing is what the caller's sentence already says was tried.
    if (codigo == ZIP_ER_OPEN || codigo == ZIP_ER_READ || codigo == ZIP_ER_WRITE)
        return motivo;
    // Example: ZIP_ER_RENAME with EXDEV gives "no se pudo renombrar el archivo temporal: el origen
    // y el destino están en discos distintos".
    return textoCodigo(codigo) + QStringLiteral(": ") + motivo;
}

QString zipErrorText(int zipCode, int systemCode)
{
    zip_error_t error;
    // The initialisation sets the libzip code; sys_err is then set directly, so the system number
    // given is the one worded.
    zip_error_init_with_code(&error, zipCode);
    error.sys_err = systemCode;
    const QString texto = zipErrorText(&error);
    // The text is built before the error is finalised, so nothing read from it is used afterwards.
    zip_error_fini(&error);
    return texto;
}

}  // namespace platform
