#include "engine/system/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "engine/system/FileDescriptor.h"

extern char** environ;

namespace scatterwright {

CancelToken::CancelToken() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake < 0)
        throw std::system_error(errno, std::generic_category(), "cannot make a cancel token");
}

CancelToken::~CancelToken() { ::close(m_wake); }

void CancelToken::Cancel() noexcept
{
    m_cancelled.store(true);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_wake, &one, sizeof one);
}

bool CancelToken::IsCancelled() const noexcept { return m_cancelled.load(); }

namespace {

using Clock = std::chrono::steady_clock;

// Descriptors 0 to 2 become the child's standard streams, so none of the
// pipes may sit there when the caller runs with one of them closed.
OwnedFd AboveStandardStreams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return OwnedFd(fd);
    OwnedFd low(fd);
    return OwnedFd(::fcntl(low.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

// Readable once the child has exited. Called through syscall() because the
// C library's wrapper is younger than the kernel call.
OwnedFd ExitWatch(pid_t pid) { return OwnedFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))); }

struct Pipe {
    OwnedFd read;
    OwnedFd write;
};

// The parent's end does not block: a child that has exited may have left a
// descendant holding the other end, and then there is no end of file to wait for.
std::optional<Pipe> MakePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    Pipe pipe{AboveStandardStreams(fds[0]), AboveStandardStreams(fds[1])};
    if (!pipe.read.IsOpen() || !pipe.write.IsOpen())
        return std::nullopt;
    if (::fcntl(pipe.read.Get(), F_SETFL, O_NONBLOCK) != 0)
        return std::nullopt;
    return pipe;
}

// How the child reports a failure between fork and exec.
struct StartReport {
    ChildStartStep step;
    int error;
};

struct Limit {
    int resource;
    rlim_t value;
};

// Everything the child needs, made before the fork: after it, in a program
// with other threads, the child may not allocate or take a lock.
struct Launch {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<char*> argv;
    std::vector<std::string> environment;
    std::vector<char*> envp;
    std::string folder;
    std::vector<Limit> limits;
    sigset_t noSignals;
    pid_t caller = 0;
};

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& additions)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    for (const std::string& addition : additions) {
        const std::string key = addition.substr(0, addition.find('=')) + "=";
        std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(key); });
        entries.push_back(addition);
    }
    return entries;
}

std::string SearchPath(const std::vector<std::string>& environment)
{
    for (const std::string& entry : environment) {
        if (entry.starts_with("PATH="))
            return entry.substr(5);
    }
    return "/bin:/usr/bin";
}

struct FoundProgram {
    std::string path;
    int error = 0;
};

// The search execvp does, done here because execvp is not safe after a fork.
FoundProgram FindProgram(const std::string& name, const std::string& searchPath)
{
    if (name.empty())
        return {{}, ENOENT};
    if (name.find('/') != std::string::npos)
        return {name, 0};
    int error = ENOENT;
    std::size_t start = 0;
    while (start <= searchPath.size()) {
        const auto colon = std::min(searchPath.find(':', start), searchPath.size());
        const std::string folder = searchPath.substr(start, colon - start);
        start = colon + 1;
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (::access(candidate.c_str(), X_OK) == 0)
            return {candidate, 0};
        error = EACCES;
    }
    return {{}, error};
}

std::vector<Limit> ResourceLimits(const ChildLimits& limits)
{
    std::vector<Limit> result = {{RLIMIT_CORE, 0}};
    if (limits.cpuSeconds)
        result.push_back({RLIMIT_CPU, *limits.cpuSeconds});
    if (limits.addressSpaceBytes > 0)
        result.push_back({RLIMIT_AS, limits.addressSpaceBytes});
    if (limits.fileSizeBytes)
        result.push_back({RLIMIT_FSIZE, *limits.fileSizeBytes});
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The launch, or the errno of the search that found no program.
std::optional<Launch> Prepare(const ChildCommand& command, int& error)
{
    Launch launch;
    launch.arguments = command.argv;
    launch.environment = ChildEnvironment(command.environment);
    const FoundProgram found =
        FindProgram(command.argv.empty() ? std::string() : command.argv.front(), SearchPath(launch.environment));
    if (found.error != 0) {
        error = found.error;
        return std::nullopt;
    }
    launch.program = found.path;
    launch.argv = Pointers(launch.arguments);
    launch.envp = Pointers(launch.environment);
    launch.folder = command.folder.string();
    launch.limits = ResourceLimits(command.limits);
    sigemptyset(&launch.noSignals);
    launch.caller = ::getpid();
    return launch;
}

[[noreturn]] void ReportStartFailure(int report, ChildStartStep step)
{
    const StartReport failure{step, errno};
    [[maybe_unused]] const int ignored =
        WriteAll(report, std::string_view(reinterpret_cast<const char*>(&failure), sizeof failure));
    ::_exit(127);
}

struct ChildStreams {
    int input;
    int output;
    int errorOutput;
    int report;
};

// Runs in the forked child: async-signal-safe calls only.
[[noreturn]] void BecomeChild(const Launch& launch, const ChildStreams& streams)
{
    ::setpgid(0, 0);  // its own group, so that stopping it ends whatever it started too
    // A caller killed outright, with no chance to stop and reap it, takes the
    // child with it; one that died before this line was reached is noticed here.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != launch.caller)
        ::_exit(127);
    // Ignored signals and the blocked mask survive exec; the child starts clean.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction(signal, &byDefault, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, &launch.noSignals, nullptr);
    if (::dup2(streams.input, STDIN_FILENO) < 0 || ::dup2(streams.output, STDOUT_FILENO) < 0
        || ::dup2(streams.errorOutput, STDERR_FILENO) < 0) {
        ReportStartFailure(streams.report, ChildStartStep::Prepare);
    }
    // Descriptors the caller's other threads opened without close-on-exec.
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    for (const Limit& limit : launch.limits) {
        // Past its processor time the child gets SIGXCPU, which tells that limit from
        // a kill; a second more and the hard limit kills one that ignores it.
        const rlimit value{limit.value, limit.resource == RLIMIT_CPU ? limit.value + 1 : limit.value};
        ::setrlimit(limit.resource, &value);
    }
    if (!launch.folder.empty() && ::chdir(launch.folder.c_str()) != 0) {
        ReportStartFailure(streams.report, ChildStartStep::ChangeFolder);
    }
    ::execve(launch.program.c_str(), launch.argv.data(), launch.envp.data());
    ReportStartFailure(streams.report, ChildStartStep::Execute);
}

ChildOutcome NotStarted(ChildStartStep step, int error)
{
    ChildOutcome outcome;
    outcome.ending = ChildEnding::NotStarted;
    outcome.failedStep = step;
    outcome.systemError = error;
    return outcome;
}

// The parent's side of a started child: its streams, and the promise that it
// is killed and reaped whatever happens, a throwing text sink included.
class RunningChild final {
public:
    RunningChild(const ChildCommand& command, pid_t pid, OwnedFd exitWatch, OwnedFd output, OwnedFd errorOutput,
                 OwnedFd report, Clock::time_point deadline)
        : m_command(command),
          m_pid(pid),
          m_exitWatch(std::move(exitWatch)),
          m_output(std::move(output)),
          m_errorOutput(std::move(errorOutput)),
          m_report(std::move(report)),
          m_deadline(deadline)
    {}
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;
    ~RunningChild()
    {
        if (!m_reaped)
            Stop(ChildEnding::WatchFailed);
    }

    bool IsWatchable() const { return m_exitWatch.IsOpen(); }

    // Without a way to learn of its exit the child cannot be watched.
    ChildOutcome Abandon(int error)
    {
        ChildOutcome outcome = Stop(ChildEnding::NotStarted);
        outcome.failedStep = ChildStartStep::Prepare;
        outcome.systemError = error;
        return outcome;
    }

    ChildOutcome Watch()
    {
        const int cancelWake = m_command.cancel != nullptr ? m_command.cancel->WakeDescriptor() : -1;
        std::array<pollfd, 4> watched = {{{m_output.Get(), POLLIN, 0},
                                          {m_errorOutput.Get(), POLLIN, 0},
                                          {m_exitWatch.Get(), POLLIN, 0},
                                          {cancelWake, POLLIN, 0}}};
        while (true) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
            if (left.count() <= 0)
                return Stop(ChildEnding::TimedOut);
            const int ready = ::poll(watched.data(), watched.size(),
                                     static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0) {
                m_outcome.systemError = errno;
                return Stop(ChildEnding::WatchFailed);
            }
            if (m_command.cancel != nullptr && m_command.cancel->IsCancelled())
                return Stop(ChildEnding::Cancelled);
            if (watched[0].revents != 0 && TakeOutput(watched[0].fd) == Taken::Closed)
                watched[0].fd = -1;
            if (m_outcome.output.size() > m_command.limits.mostOutputBytes)
                return Stop(ChildEnding::TooMuchOutput);
            if (watched[1].revents != 0 && TakeErrorOutput(watched[1].fd) == Taken::Closed)
                watched[1].fd = -1;
            if (watched[2].revents != 0)
                return Finish(watched[0].fd, watched[1].fd);
        }
    }

private:
    enum class Taken { Some, Closed, NoneYet };

    // One read per wake, so that a flooding stream cannot starve the deadline.
    Taken Take(int fd, std::string& text, const ChildTextSink& sink)
    {
        ssize_t got = 0;
        do {
            got = ::read(fd, m_buffer.data(), m_buffer.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0 && errno == EAGAIN)
            return Taken::NoneYet;
        if (got <= 0)
            return Taken::Closed;
        const std::string_view piece(m_buffer.data(), static_cast<std::size_t>(got));
        text += piece;
        if (sink)
            sink(piece);
        return Taken::Some;
    }

    Taken TakeOutput(int fd) { return Take(fd, m_outcome.output, m_command.onOutput); }

    Taken TakeErrorOutput(int fd)
    {
        const Taken taken = Take(fd, m_outcome.errorOutput, m_command.onErrorOutput);
        const std::size_t most = m_command.limits.mostKeptErrorBytes;
        if (m_outcome.errorOutput.size() > most) {
            m_outcome.errorOutput.erase(0, m_outcome.errorOutput.size() - most);
            m_outcome.errorOutputCut = true;
        }
        return taken;
    }

    // The child has exited. What it wrote before is waiting in the pipes; what
    // it left running is killed, so that nothing can keep them open for long.
    ChildOutcome Finish(int output, int errorOutput)
    {
        ::kill(-m_pid, SIGKILL);
        while (output >= 0 || errorOutput >= 0) {
            if (Clock::now() >= m_deadline)
                break;
            const Taken fromOutput = output >= 0 ? TakeOutput(output) : Taken::Closed;
            if (m_outcome.output.size() > m_command.limits.mostOutputBytes)
                return Stop(ChildEnding::TooMuchOutput);
            const Taken fromErrors = errorOutput >= 0 ? TakeErrorOutput(errorOutput) : Taken::Closed;
            if (fromOutput != Taken::Some)
                output = -1;
            if (fromErrors != Taken::Some)
                errorOutput = -1;
        }
        const int status = Reap();
        std::string report;
        [[maybe_unused]] const int unread = ReadAll(m_report.Get(), report);
        if (report.size() == sizeof(StartReport)) {
            StartReport failure{};
            std::memcpy(&failure, report.data(), sizeof failure);
            m_outcome.ending = ChildEnding::NotStarted;
            m_outcome.failedStep = failure.step;
            m_outcome.systemError = failure.error;
        } else if (WIFEXITED(status)) {
            m_outcome.ending = ChildEnding::Exited;
            m_outcome.exitStatus = WEXITSTATUS(status);
        } else {
            m_outcome.ending = ChildEnding::Signalled;
            m_outcome.signal = WTERMSIG(status);
        }
        return std::move(m_outcome);
    }

    ChildOutcome Stop(ChildEnding ending)
    {
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);  // in case it left its group
        Reap();
        m_outcome.ending = ending;
        return std::move(m_outcome);
    }

    int Reap()
    {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
        return status;
    }

    const ChildCommand& m_command;
    const pid_t m_pid;
    OwnedFd m_exitWatch;
    OwnedFd m_output;
    OwnedFd m_errorOutput;
    OwnedFd m_report;
    const Clock::time_point m_deadline;
    bool m_reaped = false;
    ChildOutcome m_outcome;
    std::array<char, 65536> m_buffer{};
};

}  // namespace

ChildOutcome RunChildProcess(const ChildCommand& command)
{
    const auto deadline = Clock::now() + command.limits.wallClock;
    if (command.cancel != nullptr && command.cancel->IsCancelled()) {
        ChildOutcome outcome;
        outcome.ending = ChildEnding::Cancelled;
        return outcome;
    }
    int searchError = 0;
    const std::optional<Launch> launch = Prepare(command, searchError);
    if (!launch)
        return NotStarted(ChildStartStep::Execute, searchError);

    const OwnedFd devNull = AboveStandardStreams(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    auto output = MakePipe();
    auto errorOutput = MakePipe();
    auto report = MakePipe();
    if (!devNull.IsOpen() || !output || !errorOutput || !report)
        return NotStarted(ChildStartStep::Prepare, errno);

    const pid_t pid = ::fork();
    if (pid < 0)
        return NotStarted(ChildStartStep::Prepare, errno);
    if (pid == 0) {
        BecomeChild(*launch, {devNull.Get(), output->write.Get(), errorOutput->write.Get(), report->write.Get()});
    }
    ::setpgid(pid, pid);  // as the child does itself: whichever runs first
    output->write.Reset();
    errorOutput->write.Reset();
    report->write.Reset();
    OwnedFd exitWatch = ExitWatch(pid);
    const int watchError = exitWatch.IsOpen() ? 0 : errno;
    RunningChild child(command, pid, std::move(exitWatch), std::move(output->read), std::move(errorOutput->read),
                       std::move(report->read), deadline);
    if (!child.IsWatchable())
        return child.Abandon(watchError);
    return child.Watch();
}

std::string SignalName(int signal)
{
    if (const char* abbreviation = ::sigabbrev_np(signal))
        return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(signal);
}

}  // namespace scatterwright
