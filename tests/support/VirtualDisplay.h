#pragma once

#include <QProcess>
#include <QProcessEnvironment>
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
