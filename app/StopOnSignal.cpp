#include "app/StopOnSignal.h"

namespace scatterwright {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler may touch: a number to keep, and a token whose Cancel()
// only stores a flag and writes to an event descriptor.
volatile std::sig_atomic_t g_signal = 0;
CancelToken* g_token = nullptr;

void Stop(int signal)
{
    if (g_signal == 0)
        g_signal = signal;
    if (g_token)
        g_token->Cancel();
}

}  // namespace

StopOnSignal::StopOnSignal()
{
    g_signal = 0;
    g_token = &m_token;
    struct sigaction action {};
    action.sa_handler = Stop;
    sigemptyset(&action.sa_mask);
    // Writes and waits go on; the run looks at the token between copies.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &m_before[i]);
}

StopOnSignal::~StopOnSignal()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &m_before[i], nullptr);
    g_token = nullptr;
}

int StopOnSignal::signal() const { return g_signal; }

std::string SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
    }
}

}  // namespace scatterwright
