#pragma once
// The X server of a Qt Test program that is itself one of the server's
// clients: made in main() before the application, so that the application
// connects to it, and DISPLAY leads every program the test starts there too.

#include "tests/support/VirtualDisplay.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace scatterwright {

class TestXServer final {
    Q_DISABLE_COPY_MOVE(TestXServer)

public:
    // Starts Xvfb with openbox unless one of them, or one of `alsoNeeded` (the
    // programs the tests run besides, such as xdotool), is not installed. The
    // application is pointed at the server when it is up, else at the
    // offscreen platform, where the tests then skip or fail.
    explicit TestXServer(const QStringList& alsoNeeded = {});

    // The first program needed that is not installed; empty when all are.
    // Without one the tests skip.
    QString missingProgram() const { return m_missingProgram; }
    // Why the server did not come up, when every program was there; then
    // the tests fail.
    QString problem() const { return m_server ? m_server->problem() : QString(); }
    // The running server; null when it did not start.
    const VirtualDisplay* display() const { return isUp() ? &*m_server : nullptr; }

private:
    bool isUp() const { return m_server && m_server->problem().isEmpty(); }

    QString m_missingProgram;
    std::optional<VirtualDisplay> m_server;
};

}  // namespace scatterwright
