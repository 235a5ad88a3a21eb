#pragma once
// The window program ends in order when the session asks it to (SIGTERM,
// SIGHUP, SIGINT), as Exit ends it: its windows close, a preview's POV-Ray is
// stopped and the preview's temporary folder is removed.

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace scatterwright {

class EndOnSignal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EndOnSignal)
public:
    // While the object lives, each of the signals closes mainWindow.
    explicit EndOnSignal(QWidget& mainWindow);
    ~EndOnSignal() override;

private:
    void signalled();

    QWidget& m_mainWindow;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace scatterwright
