/*
 * Turns an errno value into the Spanish reason shown to the user, choosing a reading or a writing
 * wording where the same number means different things to each. Numbers without a wording of their
 * own fall back to the number itself, plus the C library's symbolic name when it knows one.
 */
#include "platform/SystemErrorWords.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string systemErrorWords(int e, FileAccess access)
{
    // Only ENOENT, EACCES, EPERM, EISDIR, EFBIG and EOVERFLOW are worded by direction; every other
    // case reads the same for both.
    const bool leyendo = access == FileAccess::reading;
    switch (e) {
    // A missing file is what stops a read; for a write, the file is made, so the folder is missing.
    case ENOENT: return leyendo ? "el archivo no existe" : "la carpeta no existe";
    case EACCES:
    case EPERM: return leyendo ? "no hay permiso de lectura" : "no hay permiso para escribir ahí";
    case EISDIR: return leyendo ? "es una carpeta, no un archivo" : "en esa ruta hay una carpeta";
    case EFBIG:
    case EOVERFLOW: return leyendo ? "el archivo es demasiado grande" : "el archivo supera el tamaño permitido";
    case ENOTDIR: return "una parte de la ruta no es una carpeta";
    case ENOSPC: return "no queda espacio en el disco";
    case EDQUOT: return "se superó la cuota de disco";
    case EROFS: return "el disco es de solo lectura";
    case EIO: return "error de entrada/salida del disco";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case ELOOP: return "la ruta tiene demasiados enlaces simbólicos";
    case EMFILE:
    case ENFILE: return "hay demasiados archivos abiertos";
    case ENOMEM: return "no hay memoria suficiente";
    case EEXIST: return "ya existe";
    case ENOTEMPTY: return "la carpeta no está vacía";
    case EXDEV: return "el origen y el destino están en discos distintos";
    case ETXTBSY:
    case EBUSY: return "el archivo está en uso";
    case EAGAIN: return "el recurso no está disponible por ahora";
    case EINTR: return "la operación fue interrumpida";
    case ENXIO:
    case ENODEV: return "el dispositivo no existe";
    case ESTALE: return "el archivo de red ya no está disponible";
    case EINVAL: return "argumento no válido";
    case EPIPE: return "el otro extremo se cerró";
    default: break;
    }
    // The symbolic name is the same in every language; the description is not.
    std::string texto = "error del sistema " + std::to_string(e);
    // strerrorname_np is a GNU extension that gives the symbolic name, or null for a number it
    // does not know, in which case only the number is shown; EBADF (9), for example, gives "error
    // del sistema 9 (EBADF)".
    if (const char* nombre = strerrorname_np(e))
        texto += std::string(" (") + nombre + ")";
    return texto;
}

}  // namespace platform
