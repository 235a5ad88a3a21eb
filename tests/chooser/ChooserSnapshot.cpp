// Shows the file chooser on a real X display under a window manager and saves
// a picture of it with its frame. Prints where the client area lies in the
// picture, so that the test can look at the controls.

#include "gui/chooser/ChooseFile.h"
#include "gui/chooser/frmChooseFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <utility>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
        return 2;
    }

    scatterwright::frmChooseFile* chooser = scatterwright::LoadChooseFile();
    chooser->show();
    if (!QTest::qWaitForWindowExposed(chooser)) {
        std::fprintf(stderr, "the chooser was never shown\n");
        return 1;
    }
    // The frame is known once the window manager has put one around the window.
    if (!QTest::qWaitFor([&] { return chooser->frameGeometry() != chooser->geometry(); }, 10000)) {
        std::fprintf(stderr, "no window manager framed the chooser\n");
        return 1;
    }
    // The window manager places the window and draws its frame in its own
    // time, and Qt hears of the move a little later: take the picture once
    // the frame's place and what it shows have held for a while.
    struct Shot {
        QRect frame;
        QPoint client;
        QImage picture;
        bool operator==(const Shot&) const = default;
    };
    const auto take = [&] {
        Shot shot{chooser->frameGeometry(), chooser->geometry().topLeft() - chooser->frameGeometry().topLeft(), {}};
        shot.picture = chooser->screen()
                           ->grabWindow(0, shot.frame.x(), shot.frame.y(), shot.frame.width(), shot.frame.height())
                           .toImage();
        return shot;
    };
    Shot shot = take();
    QElapsedTimer unchanged;
    unchanged.start();
    const bool settled = QTest::qWaitFor(
        [&] {
            Shot next = take();
            if (!(next == shot)) {
                shot = std::move(next);
                unchanged.restart();
            }
            return unchanged.elapsed() >= 300;
        },
        10000);
    if (!settled)
        std::fprintf(stderr, "the screen kept changing; keeping the last picture\n");
    if (!shot.picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("client %d %d\n", shot.client.x(), shot.client.y());

    // What the window asks of the window manager: its frame and its size.
    QProcess properties;
    properties.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(chooser->winId()),
                                               QStringLiteral("_MOTIF_WM_HINTS"), QStringLiteral("WM_NORMAL_HINTS")});
    if (!properties.waitForFinished(10000) || properties.exitCode() != 0) {
        std::fprintf(stderr, "xprop could not read the window's hints\n");
        return 1;
    }
    std::fputs(properties.readAllStandardOutput().constData(), stdout);
    delete chooser;
    return 0;
}
