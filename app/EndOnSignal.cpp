#include "app/EndOnSignal.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace scatterwright {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler may only write; the event loop reads the other end.
int g_signalPipe[2] = {-1, -1};
// Cancelling is an atomic store and a write, both safe in a handler.
CancelToken* g_runStop = nullptr;

void WriteSignal(int)
{
    const int saved = errno;
    if (g_runStop)
        g_runStop->Cancel();
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

EndOnSignal::EndOnSignal(QWidget& mainWindow) : m_mainWindow(mainWindow)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndOnSignal::signalled);
    g_runStop = &m_runStop;
    struct sigaction action {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

EndOnSignal::~EndOnSignal()
{
    if (!m_notifier)
        return;
    // Past the event loop the program is ending already: a further signal must
    // not cut short the windows' tear-down, which stops their POV-Ray and
    // removes their temporary folders.
    for (const int signal : kSignals)
        std::signal(signal, SIG_IGN);
    g_runStop = nullptr;
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

void EndOnSignal::signalled()
{
    char bytes[16];
    while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    m_mainWindow.close();
}

}  // namespace scatterwright
