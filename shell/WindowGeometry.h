#pragma once
// Twips, the unit the windows' layouts are given in, and window centring.

#include <QRect>

class QWidget;

namespace scatterwright {

// 15 twips make one pixel at 96 dots per inch.
constexpr int TwipsToPixels(int twips) { return (twips + 7) / 15; }

inline QRect TwipsRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

inline QRect TwipsRect(const QRect& twips) { return TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()); }

// Places the window, by its outer size, in the middle of its screen: at once,
// and again once the window manager has framed it, if it was not yet.
void CentreOnScreen(QWidget* window);

}  // namespace scatterwright
