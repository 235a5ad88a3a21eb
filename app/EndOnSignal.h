#pragma once
// The window program ends in order when the session asks it to (SIGTERM,
// SIGHUP, SIGINT), as Exit ends it: its windows close, a preview's POV-Ray is
// stopped and the preview's temporary folder is removed; the program then dies
// by the signal (see EndingSignals). A run that holds up the window's thread
// is stopped and undone first, through the signals' token, since the event
// loop hears of the signal only once the run is over.

#include "app/EndingSignals.h"

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace scatterwright {

class EndOnSignal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EndOnSignal)
public:
    // While the object lives, each of the signals cancels runStop() at once
    // and then closes mainWindow. Signals that come later, while the windows
    // are put away, are kept for the end rather than cutting it short.
    explicit EndOnSignal(QWidget& mainWindow);

    const CancelToken& runStop() const { return m_signals.token(); }

private:
    void signalled();

    QWidget& m_mainWindow;
    const EndingSignals& m_signals;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace scatterwright
