#include "gui/shell/FormLayout.h"

#include "gui/shell/Palette.h"

#include <QWidget>

namespace scatterwright {

void FillBackground(QWidget* control, const QColor& colour)
{
    SetPaletteColour(control, QPalette::Window, colour);
    SetPaletteColour(control, control->backgroundRole(), colour);
    control->setAutoFillBackground(true);
}

}  // namespace scatterwright
