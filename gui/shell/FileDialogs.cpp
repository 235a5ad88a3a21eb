#include "gui/shell/FileDialogs.h"

#include <QDir>

namespace scatterwright {

QString InWorkingFolder(const QString& name)
{
    return name.isEmpty() ? QDir::currentPath() : QDir::current().absoluteFilePath(name);
}

}  // namespace scatterwright
