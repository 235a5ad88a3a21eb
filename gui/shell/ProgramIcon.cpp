#include "gui/shell/ProgramIcon.h"

namespace scatterwright {

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/scatterwright/scatterwright.xpm")); }

}  // namespace scatterwright
