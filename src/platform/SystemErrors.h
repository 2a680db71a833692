#pragma once

#include "platform/SystemErrorWords.h"

#include <QString>

namespace platform {

// Spanish text for an errno value, for messages shown to the user, worded for reading or
// writing ("no hay permiso de lectura" / "no hay permiso para escribir ahí").
QString systemErrorText(int errorNumber, FileAccess access);

// The same text for a failure Qt reported as its errorString() (QFile, QTemporaryDir...):
// Qt keeps the system's reason only as English text, which is traced back to its errno.
// A text that is not a system reason gives a plain "error de lectura"/"error de escritura".
QString qtSystemErrorText(const QString& qtReason, FileAccess access);

}  // namespace platform
