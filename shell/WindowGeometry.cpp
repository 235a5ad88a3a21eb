#include "shell/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace scatterwright {

void CentreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    // Ordinary division, as in twips; only the final pixel is rounded.
    const double left = (available.width() - outer.width()) / 2.0;
    const double top = (available.height() - outer.height()) / 2.0;
    window->move(available.x() + qRound(left), available.y() + qRound(top));
}

}  // namespace scatterwright
