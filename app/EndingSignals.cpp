#include "app/EndingSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace scatterwright {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Everything the handler touches: made once, before any handler is set, and
// never destroyed or closed, since a handler may run on any thread at any time.
struct HandlerState {
    std::atomic<int> first{0};
    CancelToken token;  // Cancel() stores a flag and writes to a descriptor, both safe in a handler
    int wake[2] = {-1, -1};
};

HandlerState* g_state = nullptr;

void Caught(int signal)
{
    const int saved = errno;
    int none = 0;
    g_state->first.compare_exchange_strong(none, signal);
    g_state->token.Cancel();
    const char byte = 1;
    // A full pipe has said enough already.
    [[maybe_unused]] const auto written = ::write(g_state->wake[1], &byte, 1);
    errno = saved;
}

void CatchUnlessIgnored(int signal)
{
    struct sigaction before {};
    ::sigaction(signal, nullptr, &before);
    if (before.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = Caught;
    sigemptyset(&action.sa_mask);
    // Writes and waits go on; the run looks at the token between copies.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

const CancelToken& EndingSignals::token() const { return g_state->token; }

int EndingSignals::signal() const { return g_state->first.load(); }

int EndingSignals::wakeDescriptor() const { return g_state->wake[0]; }

void EndingSignals::drain() const
{
    char bytes[16];
    while (::read(g_state->wake[0], bytes, sizeof bytes) > 0) {
    }
}

const EndingSignals& CatchEndingSignals()
{
    static const EndingSignals caught = [] {
        g_state = new HandlerState;
        if (::pipe2(g_state->wake, O_NONBLOCK | O_CLOEXEC) != 0)
            g_state->wake[0] = g_state->wake[1] = -1;
        for (const int signal : kSignals)
            CatchUnlessIgnored(signal);
        return EndingSignals();
    }();
    return caught;
}

void DieBySignal(int signal)
{
    std::fflush(nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Not reached for the signals caught here, whose default action ends the process.
    ::_exit(128 + signal);
}

}  // namespace scatterwright
