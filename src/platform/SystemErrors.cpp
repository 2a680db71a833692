#include "platform/SystemErrors.h"

#include <QtGlobal>

namespace platform {

QString systemErrorText(int errorNumber, FileAccess access)
{
    return QString::fromStdString(systemErrorWords(errorNumber, access));
}

QString qtSystemErrorText(const QString& qtReason, FileAccess access)
{
    // Qt makes its file errors with qt_error_string(errno); the same call finds the number back.
    constexpr int kUltimoErrno = 200;
    if (!qtReason.isEmpty()) {
        for (int e = 1; e <= kUltimoErrno; ++e)
            if (qt_error_string(e) == qtReason)
                return systemErrorText(e, access);
    }
    return access == FileAccess::reading ? QStringLiteral("error de lectura") : QStringLiteral("error de escritura");
}

}  // namespace platform
