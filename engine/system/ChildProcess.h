#pragma once
// Running another program in a child process under limits, so that a program
// that hangs, floods, crashes or never starts costs the caller a message, not
// its own life. The child reads /dev/null, runs in a process group of its own
// and is reaped before RunChildProcess returns; nothing it started outlives it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// Stops the runs that watch it, from any thread. A cancelled token stays
// cancelled; start each new run with a fresh one, and keep it until the runs
// that watch it have returned.
class CancelToken final {
public:
    CancelToken();  // throws std::system_error when the system has no descriptor to spare
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;
    ~CancelToken();

    void Cancel() noexcept;
    bool IsCancelled() const noexcept;

    // Becomes readable once the token is cancelled, so that a waiting run
    // wakes at once.
    int WakeDescriptor() const noexcept { return m_wake; }

private:
    std::atomic<bool> m_cancelled{false};
    int m_wake;
};

// What the child may use before it is stopped.
struct ChildLimits {
    // From the start until the child is reaped.
    std::chrono::milliseconds wallClock{std::chrono::seconds(10)};
    std::optional<unsigned> cpuSeconds;                     // processor time; nothing leaves it unlimited
    std::size_t addressSpaceBytes = 0;                      // 0 leaves the address space unlimited
    std::optional<std::size_t> fileSizeBytes;               // the largest file it may write; 0 forbids writing any
    std::size_t mostOutputBytes = std::size_t{64} << 20;    // more standard output ends the run
    std::size_t mostKeptErrorBytes = std::size_t{1} << 20;  // only the last this many are kept
};

using ChildTextSink = std::function<void(std::string_view piece)>;

struct ChildCommand {
    // argv[0] is the program: a path, or a name looked up in PATH.
    std::vector<std::string> argv;
    std::filesystem::path folder;          // where it runs; empty keeps the caller's folder
    std::vector<std::string> environment;  // NAME=value, added to the caller's or replacing its NAME
    ChildLimits limits;
    const CancelToken* cancel = nullptr;
    // Called on the running thread with each piece of text as it arrives;
    // pieces end anywhere, not only at line ends.
    ChildTextSink onOutput;
    ChildTextSink onErrorOutput;
};

enum class ChildEnding {
    Exited,     // exitStatus says how
    Signalled,  // signal names the signal that ended it (SIGXCPU past the CPU limit, SIGKILL a second later)
    TimedOut,   // still running when the wall clock ran out
    Cancelled,
    TooMuchOutput,  // wrote more than mostOutputBytes to standard output
    NotStarted,     // failedStep and systemError say why
    WatchFailed,    // the system could not wait for it any more (systemError); it was stopped
};

enum class ChildStartStep {
    Prepare,       // pipes, descriptors or the fork itself
    ChangeFolder,  // the folder could not be entered
    Execute,       // the program was not found or could not be executed
};

struct ChildOutcome {
    ChildEnding ending = ChildEnding::NotStarted;
    int exitStatus = 0;
    int signal = 0;
    ChildStartStep failedStep = ChildStartStep::Prepare;
    int systemError = 0;          // an errno value
    std::string output;           // standard output, also when the run was stopped
    std::string errorOutput;      // the end of standard error
    bool errorOutputCut = false;  // its beginning was dropped to keep mostKeptErrorBytes

    bool ExitedWith(int status) const { return ending == ChildEnding::Exited && exitStatus == status; }
};

// Runs the command and waits for it on the calling thread, which may be any
// thread; on a time-out, a cancel, too much output or a failed wait the whole
// process group is killed and reaped. When the child ends by itself, whatever
// it left running in its group is killed too, and a descendant that still
// holds its output open does not keep the run waiting.
ChildOutcome RunChildProcess(const ChildCommand& command);

// A signal as the user reads it in a message: "SIGTERM", "SIGXFSZ", or
// "signal 40" for one without a name.
std::string SignalName(int signal);

}  // namespace scatterwright
