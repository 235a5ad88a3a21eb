#pragma once
// The fonts the windows are designed with.

#include <QFont>

namespace scatterwright {

// The toolkit's default face at the size of the classic 8-point dialog font,
// so that captions fit the rectangles the windows were designed with.
QFont DialogFont();

// Times New Roman, or the metric-compatible face fontconfig puts in its place.
QFont TimesNewRoman(int points, bool bold);

}  // namespace scatterwright
