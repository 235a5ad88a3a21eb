#pragma once

#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

namespace scatterwright {

// An X server of the test's own, Xvfb on a display it picks itself so that
// tests running side by side never meet, with openbox managing its windows.
// Both processes end with the object, and with the test process if it dies.
class VirtualDisplay final {
    Q_DISABLE_COPY_MOVE(VirtualDisplay)

public:
    VirtualDisplay();
    ~VirtualDisplay();

    // The first of Xvfb and openbox that cannot be found; empty when both are
    // installed. Without them a test has nothing to run on and skips.
    static QString MissingProgram();

    // Empty when the server is up and the window manager takes windows, else
    // why not.
    QString problem() const { return m_problem; }
    // ":N", the display to connect to.
    QString display() const { return m_display; }
    // The test's environment with DISPLAY set, for Qt programs on the X platform.
    QProcessEnvironment environment() const;
    // What the server holds for that area of the screen, read over a
    // connection of its own: it can be taken from any thread, also while the
    // GUI thread is busy. A null image when the server does not answer.
    QImage screenshot(const QRect& area) const;
    // The 32-bit values of a window's property (CARDINAL, ATOM or WINDOW),
    // such as _NET_FRAME_EXTENTS; empty when the window has none.
    QList<quint32> property(quint32 window, const QByteArray& name) const;
    // The name of an atom, to read ATOM properties such as _NET_WM_STATE.
    QByteArray atomName(quint32 atom) const;
    // Where the window manager's frame around a window lies on the screen, by
    // the frame extents it announces; the window's own geometry without them.
    QRect frameGeometry(quint32 window) const;

private:
    QString start();
    QString startServer();
    QString startWindowManager();

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QString m_problem;
};

}  // namespace scatterwright
