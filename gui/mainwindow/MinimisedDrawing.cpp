#include "gui/mainwindow/MinimisedDrawing.h"

#include "engine/run/modCommon.h"

#include <QPainter>
#include <QPixmap>

namespace scatterwright {

const std::array<QColor, 16> kSixteenColorPalette = {
    QColor(0, 0, 0),       QColor(0, 0, 128),   QColor(0, 128, 0),   QColor(0, 128, 128),
    QColor(128, 0, 0),     QColor(128, 0, 128), QColor(128, 128, 0), QColor(192, 192, 192),
    QColor(128, 128, 128), QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(0, 255, 255),
    QColor(255, 0, 0),     QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 255, 255),
};

namespace {

// The size of the program's own icon, which the drawing takes the place of;
// the drawing point, (200, 200) twips, lies near its centre. The largest discs
// (50 pixels across) are cut by its edges on all four sides alike.
constexpr int kSurfaceSize = 32;

}  // namespace

QColor DotColour(RandomSource& source)
{
    return kSixteenColorPalette.at(static_cast<std::size_t>(RandInt(source, 0, 14)));
}

MinimisedDrawing::MinimisedDrawing(const QColor& background)
    : m_surface(kSurfaceSize, kSurfaceSize, QImage::Format_ARGB32)
{
    m_surface.fill(background);
}

QPointF MinimisedDrawing::dotCentre() { return {200.0 / 15.0, 200.0 / 15.0}; }

void MinimisedDrawing::drawDot(const QColor& colour, int width)
{
    QPainter painter(&m_surface);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoint(dotCentre());
}

QIcon MinimisedDrawing::icon() const { return QIcon(QPixmap::fromImage(m_surface)); }

QIcon EmptyIcon()
{
    QPixmap transparent(32, 32);
    transparent.fill(Qt::transparent);
    return QIcon(transparent);
}

}  // namespace scatterwright
