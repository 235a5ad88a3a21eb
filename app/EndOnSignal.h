#pragma once
// The window program ends in order when the session asks it to (SIGTERM,
// SIGHUP, SIGINT), as Exit ends it: its windows close, a preview's POV-Ray is
// stopped and the preview's temporary folder is removed. A run that holds up
// the window's thread is stopped and undone first, from the signal handler
// itself, since the event loop hears of the signal only once the run is over.

#include "engine/system/ChildProcess.h"

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace scatterwright {

class EndOnSignal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EndOnSignal)
public:
    // While the object lives, each of the signals cancels runStop() at once
    // and then closes mainWindow; once it is gone, they are ignored.
    explicit EndOnSignal(QWidget& mainWindow);
    ~EndOnSignal() override;

    const CancelToken& runStop() const { return m_runStop; }

private:
    void signalled();

    QWidget& m_mainWindow;
    CancelToken m_runStop;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace scatterwright
