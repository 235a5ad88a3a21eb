#pragma once
// The end of a Replicate pressed in the main window. The window plans every
// run off its own thread and shows the hourglass from the press until the run
// has written its copies, been refused or been cancelled.

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace scatterwright {

// Turns the event loop until the hourglass is gone; false when it is still
// there at the deadline.
inline bool WaitForReplicateEnd(int deadlineMs = 60000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (QApplication::overrideCursor()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace scatterwright
