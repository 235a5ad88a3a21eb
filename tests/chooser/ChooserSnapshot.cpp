// Shows the file chooser on a real X display under a window manager and saves
// a picture of it with its frame. Prints where the client area lies in the
// picture, so that the test can look at the controls.

#include "gui/chooser/ChooseFile.h"
#include "gui/chooser/frmChooseFile.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <cstdio>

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
    // The window manager draws its frame in its own time: take the picture
    // once two in a row come out the same.
    const QRect frame = chooser->frameGeometry();
    const auto grab = [&] {
        return chooser->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    };
    QImage picture = grab();
    const bool settled = QTest::qWaitFor(
        [&] {
            const QImage next = grab();
            const bool same = next == picture;
            picture = next;
            return same;
        },
        5000);
    if (!settled)
        std::fprintf(stderr, "the screen kept changing; keeping the last picture\n");
    if (!picture.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const QPoint client = chooser->geometry().topLeft() - frame.topLeft();
    std::printf("client %d %d\n", client.x(), client.y());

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
