// Runs the main window in a process of its own, for the tests that need the
// process to end or a real X server:
//   exit-while-minimised  chooses Exit while the minimised drawing runs
//   close-with-other-window  closes the main window while another window is open
//   screenshot FILE  saves the framed window as it appears on screen
//   replicate FILE COPIES  once framed, prints where the progress display lies,
//                  and at a line on standard input runs COPIES copies into FILE
// Prints what it did on standard output; the exit status is the program's.

#include "engine/system/ProgramPaths.h"
#include "tests/support/ReplicateEnd.h"
#include "gui/mainwindow/frmMain.h"
#include "gui/shell/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <cstdio>

using scatterwright::frmMain;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Calls `action` once `ready` holds, checking from the event loop.
void whenReady(std::function<bool()> ready, std::function<void()> action)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready = std::move(ready), action = std::move(action)] {
        if (!ready())
            return;
        poll->stop();
        action();
    });
    poll->start(20);
}

void exitWhileMinimised(frmMain& window)
{
    window.showMinimized();
    // The icon changes only while the drawing runs.
    const qint64 iconAtStart = window.windowIcon().cacheKey();
    whenReady([&window, iconAtStart] { return window.isMinimized() && window.windowIcon().cacheKey() != iconAtStart; },
              [&window] {
                  say(QStringLiteral("exit while minimised"));
                  window.findChild<QAction*>(QStringLiteral("Exit"))->trigger();
              });
}

void closeWithOtherWindow(frmMain& window, QWidget& other, QWidget& hidden)
{
    window.show();
    other.setWindowTitle(QStringLiteral("Another window"));
    other.show();
    hidden.show();
    hidden.hide();
    whenReady([&window, &other] { return window.isVisible() && other.isVisible(); },
              [&window] {
                  say(QStringLiteral("closing the main window"));
                  window.close();
              });
}

void screenshot(frmMain& window, const QString& path)
{
    window.show();
    // Waits until the window manager has framed the window and it is on screen.
    whenReady([&window] { return window.windowHandle()->isExposed() && window.frameGeometry() != window.geometry(); },
              [&window, path] {
                  QTimer::singleShot(300, &window, [&window, path] {
                      const QRect frame = window.frameGeometry();
                      const QPixmap shot =
                          window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
                      const QPoint client = window.centralWidget()->mapToGlobal(QPoint(0, 0)) - frame.topLeft();
                      say(QStringLiteral("client %1 %2").arg(client.x()).arg(client.y()));
                      QCoreApplication::exit(shot.save(path) ? 0 : 3);
                  });
              });
}

QString screenRect(const QWidget* widget)
{
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(origin.x()).arg(origin.y()).arg(widget->width()).arg(widget->height());
}

void replicate(frmMain& window, const QString& scene, const QString& copies)
{
    scatterwright::MsgBoxSeam::activate();
    window.findChild<QLineEdit*>(QStringLiteral("SelectedFile"))->setText(scene);
    window.findChild<QLineEdit*>(QStringLiteral("ObjectName"))->setText(QStringLiteral("Ring"));
    window.findChild<QLineEdit*>(QStringLiteral("Replications"))->setText(copies);
    // The helper loads no catalogue: every copy gets the one colour.
    window.findChild<QCheckBox*>(QStringLiteral("RandomObjectColors"))->setChecked(false);
    window.findChild<QComboBox*>(QStringLiteral("ObjectColor"))->setEditText(QStringLiteral("Red"));
    window.show();
    whenReady([&window] { return window.windowHandle()->isExposed() && window.frameGeometry() != window.geometry(); },
              [&window] {
                  say(QStringLiteral("caption ")
                      + screenRect(window.findChild<QWidget*>(QStringLiteral("ObjectNoLabel"))));
                  say(QStringLiteral("disc ") + screenRect(window.findChild<QWidget*>(QStringLiteral("ObjectNoCir"))));
                  auto* go = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
                  QObject::connect(go, &QSocketNotifier::activated, &window, [&window, go] {
                      go->setEnabled(false);
                      window.findChild<QPushButton*>(QStringLiteral("cmdReplicate"))->click();
                      scatterwright::WaitForReplicateEnd();
                      for (const scatterwright::ShownMessage& message : scatterwright::MsgBoxSeam::shown())
                          say(QStringLiteral("message ") + message.title);
                      QCoreApplication::exit(0);
                  });
              });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    frmMain window(scatterwright::FindProgramPaths());
    QWidget other;
    QWidget hidden;
    if (mode == QLatin1String("exit-while-minimised"))
        exitWhileMinimised(window);
    else if (mode == QLatin1String("close-with-other-window"))
        closeWithOtherWindow(window, other, hidden);
    else if (mode == QLatin1String("screenshot") && arguments.size() == 3)
        screenshot(window, arguments.at(2));
    else if (mode == QLatin1String("replicate") && arguments.size() == 4)
        replicate(window, arguments.at(2), arguments.at(3));
    else
        return 2;
    const int status = app.exec();
    say(QStringLiteral("ended"));
    return status;
}
