#include "app/EndOnSignal.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

namespace scatterwright {

EndOnSignal::EndOnSignal(QWidget& mainWindow) : m_mainWindow(mainWindow), m_signals(CatchEndingSignals())
{
    if (m_signals.wakeDescriptor() >= 0) {
        m_notifier = new QSocketNotifier(m_signals.wakeDescriptor(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &EndOnSignal::signalled);
    }
    // A signal that came before the event loop listened.
    if (m_signals.signal() != 0)
        QTimer::singleShot(0, this, &EndOnSignal::signalled);
}

void EndOnSignal::signalled()
{
    m_signals.drain();
    m_mainWindow.close();
}

}  // namespace scatterwright
