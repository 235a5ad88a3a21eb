// The signals that end a run, each in a child process of its own, since what
// they set up lasts for the rest of a process.

#include "app/EndingSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace scatterwright {
namespace {

// Runs body in a child and returns its wait status.
template <typename Body>
int InChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

bool Readable(int descriptor)
{
    pollfd wanted{descriptor, POLLIN, 0};
    return ::poll(&wanted, 1, 0) == 1;
}

TEST(EndingSignals, ASignalIsHeardAndTheProgramThenDiesByIt)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const int status = InChild([signal] {
            const EndingSignals& caught = CatchEndingSignals();
            ::raise(signal);
            const bool heard = caught.signal() == signal && caught.token().IsCancelled()
                               && Readable(caught.wakeDescriptor());
            caught.drain();
            if (!heard || Readable(caught.wakeDescriptor()))
                ::_exit(3);
            DieBySignal(signal);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << SignalName(signal) << ": exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

// As nohup starts a program: the hang-up is ignored, the others are caught.
TEST(EndingSignals, ASignalIgnoredAtTheStartStaysIgnored)
{
    const int status = InChild([] {
        std::signal(SIGHUP, SIG_IGN);
        const EndingSignals& caught = CatchEndingSignals();
        ::raise(SIGHUP);
        if (caught.signal() != 0 || caught.token().IsCancelled())
            ::_exit(3);
        ::raise(SIGTERM);
        ::_exit(caught.signal() == SIGTERM ? 0 : 4);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// What a handler uses is never closed: the first signal's byte waits in the
// pipe, and a later call finds the same pipe and token, not a reused number.
TEST(EndingSignals, WhatTheHandlerUsesLastsAsLongAsTheProcess)
{
    const int status = InChild([] {
        const int wake = CatchEndingSignals().wakeDescriptor();
        const CancelToken* token = &CatchEndingSignals().token();
        ::raise(SIGTERM);
        const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const EndingSignals& again = CatchEndingSignals();
        ::_exit(opened != wake && again.wakeDescriptor() == wake && &again.token() == token
                        && ::fcntl(wake, F_GETFD) >= 0 && Readable(wake)
                    ? 0
                    : 3);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace scatterwright
