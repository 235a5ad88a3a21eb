#pragma once
// What the main window draws while it is minimised: discs of one colour
// growing from the same centre, never erased. X11 shows no surface for a
// minimised window, so the drawing is shown as the window's icon.

#include "engine/run/RandomSource.h"

#include <QColor>
#include <QIcon>
#include <QImage>

#include <array>

namespace scatterwright {

// The standard 16-colour palette, in its usual order from black to white.
extern const std::array<QColor, 16> kSixteenColorPalette;

// The colour of the next cycle of discs: floor(15 r), entries 0 to 14 of the
// palette, so white never comes up.
QColor DotColour(RandomSource& source);

class MinimisedDrawing final {
public:
    explicit MinimisedDrawing(const QColor& background);

    // A filled circle `width` pixels across at the drawing point.
    void drawDot(const QColor& colour, int width);
    QIcon icon() const;

    // The drawing point: (200, 200) in twips from the top left of the surface.
    static QPointF dotCentre();

private:
    QImage m_surface;
};

// An icon without a picture: a transparent one, so that the window system
// does not put the application's icon in its place.
QIcon EmptyIcon();

}  // namespace scatterwright
