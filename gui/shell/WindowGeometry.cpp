#include "gui/shell/WindowGeometry.h"

#include <QGuiApplication>
#include <QPoint>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace scatterwright {

namespace {

void CentreByOuterSize(QWidget* window)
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

// A window is centred before it is shown, when its frame is not known yet:
// the window manager puts its frame around the window only once it is mapped,
// and then announces the frame's extents. So the window is centred again,
// once, as soon as its frame is known.
class CentreWhenFramed final : public QObject {
    Q_DISABLE_COPY_MOVE(CentreWhenFramed)

public:
    static constexpr const char* Name = "CentreWhenFramed";

    explicit CentreWhenFramed(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool geometryNews =
            event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show;
        if (watched == m_window && geometryNews && m_window->isVisible()
            && m_window->frameGeometry().size() != m_window->size()) {
            m_window->removeEventFilter(this);
            CentreByOuterSize(m_window);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_window;
};

}  // namespace

void CentreOnScreen(QWidget* window)
{
    CentreByOuterSize(window);
    const bool framed = window->isVisible() && window->frameGeometry().size() != window->size();
    if (!framed && !window->windowFlags().testFlag(Qt::FramelessWindowHint)
        && !window->findChild<QObject*>(QLatin1String(CentreWhenFramed::Name), Qt::FindDirectChildrenOnly))
        new CentreWhenFramed(window);
}

QPoint BesideOrOver(const QRect& owner, const QSize& frame, const QRect& screen)
{
    QPoint place;
    if (owner.right() + frame.width() <= screen.right())
        place = {owner.right() + 1, owner.top()};
    else if (owner.left() - frame.width() >= screen.left())
        place = {owner.left() - frame.width(), owner.top()};
    else
        place = owner.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // A window larger than the screen keeps its top left corner on it, where its title bar is.
    place.setX(std::max(screen.left(), std::min(place.x(), screen.right() + 1 - frame.width())));
    place.setY(std::max(screen.top(), std::min(place.y(), screen.bottom() + 1 - frame.height())));
    return place;
}

}  // namespace scatterwright
