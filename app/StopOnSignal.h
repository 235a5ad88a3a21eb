#pragma once
// A run from the command line that SIGINT, SIGTERM or SIGHUP stops in order:
// the run is undone at its next copy, POV-Ray is stopped, temporary folders
// go, and the program then ends with 128 plus the signal's number.

#include "engine/system/ChildProcess.h"

#include <csignal>
#include <string>

namespace scatterwright {

class StopOnSignal final {
public:
    // While the object lives, each of the signals cancels token().
    StopOnSignal();
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    const CancelToken& token() const { return m_token; }
    // The first of the signals that came, or 0.
    int signal() const;

private:
    CancelToken m_token;
    struct sigaction m_before[3]{};
};

// "SIGTERM", "SIGINT", "SIGHUP".
std::string SignalName(int signal);

}  // namespace scatterwright
