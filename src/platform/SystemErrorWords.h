#pragma once

// Free of Qt, so the converter program words its errors as the application does.

#include <string>

namespace platform {

// What was being done with a file when the system refused: the same error number is told
// differently ("no hay permiso de lectura" / "no hay permiso para escribir ahí").
enum class FileAccess { reading, writing };

// Spanish reason for an errno value, UTF-8, without a final period. Never the C library's
// text, which is English or follows the user's locale.
std::string systemErrorWords(int errorNumber, FileAccess access);

}  // namespace platform
