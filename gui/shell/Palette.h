#pragma once
// Colouring one control without touching its neighbours' palettes.

#include <QColor>
#include <QPalette>

class QWidget;

namespace scatterwright {

// Gives the control's own palette `colour` in `role`; the rest of its palette,
// and every other control's, stays as it was.
void SetPaletteColour(QWidget* control, QPalette::ColorRole role, const QColor& colour);

}  // namespace scatterwright
