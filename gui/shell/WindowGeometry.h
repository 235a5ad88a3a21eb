#pragma once
// Twips, the unit the windows' layouts are given in, and window placing.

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

// Where a window of outer size `frame` goes beside the owner's frame, on its
// right or else its left, level with its top; centred over it when neither
// side has room; and always within the screen's available area.
QPoint BesideOrOver(const QRect& owner, const QSize& frame, const QRect& screen);

// Places the window, by its outer size, in the middle of its screen: at once,
// and again once the window manager has framed it, if it was not yet.
void CentreOnScreen(QWidget* window);

}  // namespace scatterwright
