/*
 * Checks for the needed programs, starts the virtual display only when none is missing, and then
 * sets the variables by which Qt picks its platform and X clients their server.
 */
#include "tests/support/TestXServer.h"

#include <QStandardPaths>

namespace scatterwright {

TestXServer::TestXServer(const QStringList& alsoNeeded) : m_missingProgram(VirtualDisplay::MissingProgram())
{
    for (const QString& program : alsoNeeded)
        if (m_missingProgram.isEmpty() && QStandardPaths::findExecutable(program).isEmpty())
            m_missingProgram = program;
    if (m_missingProgram.isEmpty())
        m_server.emplace();
    // Set in both cases, so that a platform inherited from the caller's environment does not
    // decide.
    qputenv("QT_QPA_PLATFORM", isUp() ? "xcb" : "offscreen");
    if (isUp())
        qputenv("DISPLAY", m_server->display().toLatin1());
}

}  // namespace scatterwright
