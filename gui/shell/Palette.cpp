#include "gui/shell/Palette.h"

#include <QWidget>

namespace scatterwright {

void SetPaletteColour(QWidget* control, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

}  // namespace scatterwright
