#pragma once
// SIGINT, SIGTERM and SIGHUP, which end a command-line run and the window
// program in order, for both alike and without Qt: the run going on is
// stopped and undone, the windows are put away, and the program then dies by
// the signal, as shells, make and xargs expect of a program a signal ended
// (they stop a loop or a build only then). A signal the program was started
// with ignored, as nohup and a script's background jobs start it, stays
// ignored.

#include "engine/system/ChildProcess.h"

#include <string>

namespace scatterwright {

class EndingSignals final {
public:
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Cancelled by the first of the signals that comes.
    const CancelToken& token() const;
    // The first of the signals that came, or 0.
    int signal() const;
    // Readable once a signal came, for an event loop to hear of it; Drain()
    // empties it again.
    int wakeDescriptor() const;
    void drain() const;

private:
    friend const EndingSignals& CatchEndingSignals();
    EndingSignals() = default;
};

// Catches the signals for the rest of the process, from the first call on;
// later calls return the same. What the handler uses lives as long as the
// process, so that no handler running on another thread finds it closed.
const EndingSignals& CatchEndingSignals();

// Flushes what the program printed, gives the signal its default action back
// and raises it, so that the process ends as if it had never been caught.
[[noreturn]] void DieBySignal(int signal);

}  // namespace scatterwright
