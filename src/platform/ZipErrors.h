#pragma once

#include <QString>

struct zip_error;

namespace platform {

// Spanish text for a libzip error. When the error carries the system's reason, that reason is
// worded for reading or writing as the failed step was; a failed open, read or write is told by
// the reason alone ("no hay permiso de lectura"), the caller saying what was tried, and any other
// step names itself ("no se pudo crear el archivo temporal: no queda espacio en el disco").
// libzip's own strings are English and never reach the user.
QString zipErrorText(const zip_error* error);
QString zipErrorText(int zipCode, int systemCode = 0);

}  // namespace platform
