#include "gui/chooser/DriveError.h"

#include <cerrno>

namespace scatterwright {

int DriveErrorNumber(int systemError)
{
    switch (systemError) {
    case ENOMEDIUM: return 71;
    case ENODEV:
    case ENXIO:
    case ENOTCONN:
    case ESTALE: return 68;
    case ENOENT:
    case ENOTDIR: return 76;
    case EACCES:
    case EPERM: return 70;
    case EIO: return 57;
    default: return 75;
    }
}

QString DriveErrorMessage(int errorNumber)
{
    QString message = QStringLiteral("Error # ") + QString::number(errorNumber);
    if (errorNumber == 68 || errorNumber == 71)
        message += QStringLiteral("  Put a Diskette in the Drive & try again.");
    return message;
}

}  // namespace scatterwright
