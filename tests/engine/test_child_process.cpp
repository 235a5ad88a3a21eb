// The runner of child processes, with small shell scripts as children: how a
// child ends, what it may use, and that nothing it starts outlives the run.
#include "engine/system/ChildProcess.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace scatterwright;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The script travels as one argument, so the shell alone splits it. The child is the shell itself:
// $$ in a script is the child's process id, and exec keeps that id for the program that follows.
ChildCommand Shell(const std::string& script)
{
    ChildCommand command;
    command.argv = {"/bin/sh", "-c", script};
    return command;
}

ChildOutcome RunShell(const std::string& script) { return RunChildProcess(Shell(script)); }

// Gone, or a zombie that only waits for its new parent to reap it.
bool IsGone(pid_t pid)
{
    // The stat line reads like "4711 (sleep) Z 1 ...": the state is the letter after the closing
    // parenthesis and a space. A file that can't be read means that the process no longer exists.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto state = line.find(") ");
    return state != std::string::npos && line.compare(state + 2, 1, "Z") == 0;
}

// Waits up to ten seconds for the process to go.
bool GoesAway(pid_t pid)
{
    // A killed process takes a moment to vanish, so one look is not enough. Ten seconds is still
    // well below the 30 that the scripts sleep, so a process that simply ran to its end can't pass
    // as stopped.
    const auto until = Clock::now() + 10s;
    while (!IsGone(pid)) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The text must start with a number, or std::stol throws. Without a line break the whole text is
// taken.
pid_t FirstLineAsPid(const std::string& output)
{
    return static_cast<pid_t>(std::stol(output.substr(0, output.find('\n'))));
}

struct ExitCase {
    std::string script;
    int status;
};

class ChildExitStatus : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ChildExitStatus, IsReportedAsItsExitStatus)
{
    const ChildOutcome outcome = RunShell(GetParam().script);
    EXPECT_EQ(outcome.ending, ChildEnding::Exited);
    EXPECT_EQ(outcome.exitStatus, GetParam().status);
}

// 255 is the largest status that fits in the eight bits a parent gets to see.
INSTANTIATE_TEST_SUITE_P(Statuses, ChildExitStatus,
                         ::testing::Values(ExitCase{"exit 0", 0}, ExitCase{"exit 3", 3}, ExitCase{"exit 255", 255},
                                           ExitCase{"true", 0}, ExitCase{"false", 1}));

TEST(ChildProcess, KeepsStandardOutputAndErrorApart)
{
    // The error text has no line break at its end, so the comparison also shows that none is
    // added.
    const ChildOutcome outcome = RunShell("printf 'to out\\n'; printf 'to err' >&2; printf 'more out'");
    ASSERT_TRUE(outcome.ExitedWith(0));
    EXPECT_EQ(outcome.output, "to out\nmore out");
    EXPECT_EQ(outcome.errorOutput, "to err");
    EXPECT_FALSE(outcome.errorOutputCut);
}

TEST(ChildProcess, ReadsNothingFromStandardInput)
{
    // cat returns only at the end of its input. If the child shared an open terminal with the
    // caller, it would wait there, and any text it did read would show up in the output.
    const ChildOutcome outcome = RunShell("cat; echo read-to-the-end");
    ASSERT_TRUE(outcome.ExitedWith(0));
    EXPECT_EQ(outcome.output, "read-to-the-end\n");
}

TEST(ChildProcess, ReportsTheSignalThatEndedIt)
{
    // The shell signals itself, so "after" is not printed, while the text written before the
    // signal must still be handed over.
    const ChildOutcome outcome = RunShell("echo before; kill -TERM $$; echo after");
    EXPECT_EQ(outcome.ending, ChildEnding::Signalled);
    EXPECT_EQ(outcome.signal, SIGTERM);
    EXPECT_EQ(outcome.output, "before\n");
}

TEST(ChildProcess, FindsAProgramByNameInPath)
{
    // Shell() gives the full path /bin/sh, so the command is put together by hand here: a name
    // without a slash has to be looked up in PATH.
    ChildCommand command;
    command.argv = {"sh", "-c", "exit 4"};
    EXPECT_TRUE(RunChildProcess(command).ExitedWith(4));
}

TEST(ChildProcess, AddsAndReplacesEnvironmentEntries)
{
    // The quotes in the script keep the space of "a b" inside one argument of printf; the bar
    // separates the two values.
    ChildCommand command = Shell("printf '%s|%s' \"$SCATTERWRIGHT_PROBE\" \"$HOME\"");
    command.environment = {"SCATTERWRIGHT_PROBE=a b", "HOME=/nowhere"};
    const ChildOutcome outcome = RunChildProcess(command);
    ASSERT_TRUE(outcome.ExitedWith(0));
    EXPECT_EQ(outcome.output, "a b|/nowhere");
}

TEST(ChildProcess, RunsInTheGivenFolder)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-child-");
    ChildCommand command = Shell("pwd -P");
    command.folder = folder.path();
    const ChildOutcome outcome = RunChildProcess(command);
    ASSERT_TRUE(outcome.ExitedWith(0));
    // The temporary folder may be reached through a symbolic link. pwd -P and fs::canonical both
    // resolve links, so the two paths can be compared.
    EXPECT_EQ(outcome.output, fs::canonical(folder.path()).string() + "\n");
}

TEST(ChildProcess, RunsInItsOwnProcessGroup)
{
    CancelToken token;
    ChildCommand command = Shell("echo $$; exec sleep 30");
    command.cancel = &token;
    pid_t child = 0;
    pid_t group = 0;
    // The sink is called while the child still sleeps, which is the time to ask for its group;
    // once it was reaped, getpgid would fail. Cancelling from here then saves waiting out the 30
    // seconds.
    command.onOutput = [&](std::string_view piece) {
        child = FirstLineAsPid(std::string(piece));
        group = ::getpgid(child);
        token.Cancel();
    };
    ASSERT_EQ(RunChildProcess(command).ending, ChildEnding::Cancelled);
    // A process whose group id equals its own id leads that group, so the group can be signalled
    // without reaching the caller.
    EXPECT_EQ(group, child);
}

TEST(ChildProcess, InheritsNoDescriptorTheCallerLeftOpen)
{
    const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec, as other code might open it
    ASSERT_GE(leaked, 0);
    // When the descriptor is absent, test fails and && skips the echo, so empty output is the good
    // result.
    const ChildOutcome outcome = RunShell("test -e /proc/$$/fd/" + std::to_string(leaked) + " && echo leaked");
    ::close(leaked);
    EXPECT_EQ(outcome.output, "");
}

// The label becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores.
struct StartFailureCase {
    std::string label;
    std::vector<std::string> argv;
    ChildStartStep step;
    int error;
};

class ChildStartFailure : public ::testing::TestWithParam<StartFailureCase> {};

TEST_P(ChildStartFailure, IsReportedWithTheSystemsReason)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-child-");
    const fs::path notExecutable = folder.file("not-executable");
    // Creates a file without the execute permission, so starting it fails with EACCES and not with
    // ENOENT.
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    ChildCommand command;
    command.argv = GetParam().argv;
    // The cases are listed before any folder exists, so they carry a marker that is replaced here
    // by the real path.
    for (std::string& argument : command.argv) {
        if (argument == "NOT-EXECUTABLE")
            argument = notExecutable.string();
    }
    const ChildOutcome outcome = RunChildProcess(command);
    EXPECT_EQ(outcome.ending, ChildEnding::NotStarted);
    EXPECT_EQ(outcome.failedStep, GetParam().step);
    EXPECT_EQ(outcome.systemError, GetParam().error) << std::strerror(outcome.systemError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChildStartFailure,
    ::testing::Values(
        StartFailureCase{"missing_path",
                         {"/nonexistent/scatterwright-no-such-program"},
                         ChildStartStep::Execute,
                         ENOENT},
        StartFailureCase{"missing_name", {"scatterwright-no-such-program"}, ChildStartStep::Execute, ENOENT},
        StartFailureCase{"not_executable", {"NOT-EXECUTABLE"}, ChildStartStep::Execute, EACCES},
        StartFailureCase{"no_program", {}, ChildStartStep::Execute, ENOENT}),
    [](const auto& testCase) { return testCase.param.label; });

TEST(ChildProcess, AMissingFolderIsAStartFailure)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-child-");
    ChildCommand command = Shell("echo ran");
    // The name is never created. The failed step tells this ENOENT from that of a missing program,
    // and the empty output shows that the script did not run in some other folder instead.
    command.folder = folder.file("missing");
    const ChildOutcome outcome = RunChildProcess(command);
    EXPECT_EQ(outcome.ending, ChildEnding::NotStarted);
    EXPECT_EQ(outcome.failedStep, ChildStartStep::ChangeFolder);
    EXPECT_EQ(outcome.systemError, ENOENT);
    EXPECT_EQ(outcome.output, "");
}

// The output is what the child wrote before it hung; a time-out must not lose it.
struct HangCase {
    std::string label;
    std::string script;
    std::string output;
};

class HangingChild : public ::testing::TestWithParam<HangCase> {};

// The wall clock covers the whole run, the wait for the child's exit included.
TEST_P(HangingChild, TimesOutAtTheWallClockLimit)
{
    ChildCommand command = Shell(GetParam().script);
    command.limits.wallClock = 500ms;
    const auto start = Clock::now();
    const ChildOutcome outcome = RunChildProcess(command);
    const auto took = Clock::now() - start;
    EXPECT_EQ(outcome.ending, ChildEnding::TimedOut);
    EXPECT_EQ(outcome.output, GetParam().output);
    // The lower bound catches a runner that gives up early, the upper one a runner that waits for
    // the sleep to finish.
    EXPECT_GE(took, 500ms);
    EXPECT_LT(took, 10s) << "the child sleeps 30 seconds";
}

// The second child closes both of its outputs, so a runner that stops watching the clock once the
// pipes end would wait out the sleep. The third ignores SIGTERM, SIGINT and SIGHUP, so a polite
// request does not end it.
INSTANTIATE_TEST_SUITE_P(
    Cases, HangingChild,
    ::testing::Values(HangCase{"sleeps", "exec sleep 30", ""},
                      HangCase{"closes_its_output_then_sleeps",
                               "printf 'scatterwright-colors listing 1\\nend\\t0\\n'; exec >&- 2>&-; sleep 30",
                               "scatterwright-colors listing 1\nend\t0\n"},
                      HangCase{"ignores_termination", "trap '' TERM INT HUP; echo here; sleep 30", "here\n"}),
    [](const auto& testCase) { return testCase.param.label; });

TEST(ChildProcess, ATimeOutEndsTheWholeProcessGroup)
{
    // Prints the id of the sleep in the background; wait keeps the shell alive until the limit.
    // Killing the shell alone would leave that sleep running.
    ChildCommand command = Shell("sleep 30 & echo $!; wait");
    command.limits.wallClock = 500ms;
    const ChildOutcome outcome = RunChildProcess(command);
    ASSERT_EQ(outcome.ending, ChildEnding::TimedOut);
    EXPECT_TRUE(GoesAway(FirstLineAsPid(outcome.output)));
}

TEST(ChildProcess, ACallerKilledOutrightTakesTheChildWithIt)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-child-");
    const fs::path pidFile = folder.file("child.pid");
    // The copy plays a program that is running a child. SIGKILL gives it no chance to clean up, so
    // whatever ends the child has to be in place before. The copy leaves through _exit so that it
    // does not go on with the rest of the tests.
    const pid_t caller = ::fork();
    ASSERT_GE(caller, 0);
    if (caller == 0) {
        // The id goes through a file because the forked copy shares no variables with the test.
        ChildCommand command = Shell("echo $$ > '" + pidFile.string() + "'; exec sleep 30");
        // Far longer than the test waits, so that a time-out can't be what ends the child.
        command.limits.wallClock = 60s;
        RunChildProcess(command);
        ::_exit(0);
    }
    pid_t child = 0;
    // Until the shell has written its id the file is missing or empty, the read fails, and child
    // stays 0 for another round.
    for (const auto until = Clock::now() + 10s; child == 0 && Clock::now() < until;) {
        std::ifstream(pidFile) >> child;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(caller, SIGKILL);
    ::waitpid(caller, nullptr, 0);
    // Checked after the caller was killed and reaped, so a failure here does not leave it running.
    ASSERT_GT(child, 0) << "the child never started";
    EXPECT_TRUE(GoesAway(child)) << "the child outlived its killed caller";
}

TEST(ChildProcess, AGrandchildHoldingTheOutputOpenDoesNotHoldTheRun)
{
    // The shell exits at once, but the sleep has inherited its output and keeps the pipe open for
    // 30 seconds. A runner that waits for the end of the output hits the 20 second limit and
    // reports a time-out instead of status 0.
    ChildCommand command = Shell("sleep 30 & echo $!");
    command.limits.wallClock = 20s;
    const ChildOutcome outcome = RunChildProcess(command);
    ASSERT_TRUE(outcome.ExitedWith(0)) << "ended as " << static_cast<int>(outcome.ending);
    EXPECT_TRUE(GoesAway(FirstLineAsPid(outcome.output))) << "the grandchild outlived the run";
}

TEST(ChildProcess, CancelFromAnotherThreadEndsTheChildAtOnce)
{
    CancelToken token;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    ChildCommand command = Shell("echo started; exec sleep 30");
    command.limits.wallClock = 60s;
    command.cancel = &token;
    // The flag is set under the mutex and the wait below checks it, so nothing is lost when the
    // output arrives before the test starts to wait.
    command.onOutput = [&](std::string_view) {
        const std::lock_guard lock(mutex);
        started = true;
        changed.notify_all();
    };
    ChildOutcome outcome;
    Clock::time_point ended;
    std::thread worker([&] {
        outcome = RunChildProcess(command);
        // Written by the worker and read after join(), so ended and outcome need no lock.
        ended = Clock::now();
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    // Taken before the call to Cancel, so the measured time covers all of the cancelling.
    const auto cancelled = Clock::now();
    token.Cancel();
    worker.join();
    EXPECT_EQ(outcome.ending, ChildEnding::Cancelled);
    EXPECT_EQ(outcome.output, "started\n");
    EXPECT_LT(ended - cancelled, 1s);
}

TEST(ChildProcess, AnAlreadyCancelledTokenStartsNothing)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-child-");
    CancelToken token;
    token.Cancel();
    // The file would appear in the given folder if the script ran even briefly, so its absence
    // proves more than the reported ending does.
    ChildCommand command = Shell("touch ran");
    command.folder = folder.path();
    command.cancel = &token;
    EXPECT_EQ(RunChildProcess(command).ending, ChildEnding::Cancelled);
    EXPECT_FALSE(fs::exists(folder.file("ran")));
}

TEST(ChildProcess, OutputPastTheLimitEndsTheRun)
{
    // yes writes without end, so the run finishes only because of the limit.
    ChildCommand command = Shell("yes scatterwright");
    command.limits.mostOutputBytes = 1000;
    const ChildOutcome outcome = RunChildProcess(command);
    EXPECT_EQ(outcome.ending, ChildEnding::TooMuchOutput);
    // The text that crosses the limit is kept and not cut back to 1000 bytes.
    EXPECT_GT(outcome.output.size(), 1000u);
}

TEST(ChildProcess, OutputUpToTheLimitIsKept)
{
    // Exactly as many bytes as allowed, so the limit itself still counts as within bounds. The
    // bytes are zeros, which also shows that the output is not treated as a C string.
    ChildCommand command = Shell("head -c 1000 /dev/zero");
    command.limits.mostOutputBytes = 1000;
    const ChildOutcome outcome = RunChildProcess(command);
    ASSERT_TRUE(outcome.ExitedWith(0));
    EXPECT_EQ(outcome.output, std::string(1000, '\0'));
}

TEST(ChildProcess, KeepsOnlyTheEndOfALongErrorOutput)
{
    // 16 bytes in two writes with room for 6: the digits go and "abcdef" stays. Unlike too much
    // output, a long error output does not end the run.
    ChildCommand command = Shell("printf '0123456789' >&2; printf abcdef >&2");
    command.limits.mostKeptErrorBytes = 6;
    const ChildOutcome outcome = RunChildProcess(command);
    ASSERT_TRUE(outcome.ExitedWith(0));
    EXPECT_EQ(outcome.errorOutput, "abcdef");
    EXPECT_TRUE(outcome.errorOutputCut);
}

TEST(ChildProcess, StreamsTextWhileTheChildStillRuns)
{
    // The child goes on only once the test has seen its first line, so a
    // runner that hands text over at the end times out here.
    const TemporaryFolder folder = MakeTestFolder("scatterwright-child-");
    const fs::path seen = folder.file("seen");
    ChildCommand command =
        Shell("echo first >&2; while [ ! -e '" + seen.string() + "' ]; do sleep 0.01; done; echo second >&2; echo out");
    command.limits.wallClock = 20s;
    std::string streamedErrors;
    std::string streamedOutput;
    // A piece may hold any part of the text, so pieces are gathered until the first line is
    // complete. The file created then lets the script leave its loop.
    command.onErrorOutput = [&](std::string_view piece) {
        streamedErrors += piece;
        if (streamedErrors == "first\n")
            std::ofstream{seen};
    };
    command.onOutput = [&](std::string_view piece) { streamedOutput += piece; };
    const ChildOutcome outcome = RunChildProcess(command);
    ASSERT_TRUE(outcome.ExitedWith(0)) << "ended as " << static_cast<int>(outcome.ending);
    EXPECT_EQ(streamedErrors, "first\nsecond\n");
    EXPECT_EQ(outcome.errorOutput, streamedErrors);
    EXPECT_EQ(streamedOutput, "out\n");
}

TEST(ChildProcess, ASinkThatThrowsLeavesNoChildBehind)
{
    ChildCommand command = Shell("echo $$; exec sleep 30");
    pid_t child = 0;
    command.onOutput = [&](std::string_view piece) {
        // The id has to be stored before the throw, since no outcome is returned to read it from.
        child = FirstLineAsPid(std::string(piece));
        throw std::runtime_error("sink failed");
    };
    EXPECT_THROW(RunChildProcess(command), std::runtime_error);
    ASSERT_GT(child, 0);
    // Asks once, without GoesAway: the child must have ended by the time the exception reaches the
    // caller.
    EXPECT_TRUE(IsGone(child)) << "the child was not reaped";
}

TEST(ChildProcess, TheProcessorTimeLimitEndsABusyChild)
{
    ChildCommand command = Shell("while :; do :; done");
    // One second of processor time against 30 on the wall clock, so the loop is ended by a signal
    // long before a time-out could be reported.
    command.limits.cpuSeconds = 1;
    command.limits.wallClock = 30s;
    const ChildOutcome outcome = RunChildProcess(command);
    ASSERT_EQ(outcome.ending, ChildEnding::Signalled);
    // The kernel sends SIGXCPU at the soft limit and SIGKILL at the hard one, so either may come,
    // depending on how the two are set.
    EXPECT_TRUE(outcome.signal == SIGKILL || outcome.signal == SIGXCPU) << strsignal(outcome.signal);
}

// The same command runs twice, first without the limit, so that the second failure can be put down
// to the limit. tr turns the zero bytes into letters because shells don't keep zero bytes in a
// variable.
TEST(ChildProcess, TheAddressSpaceLimitHolds)
{
    // The shell keeps the whole output of the command substitution in memory.
    ChildCommand command = Shell("x=$(head -c 100000000 /dev/zero | tr '\\0' a); echo done");
    command.limits.wallClock = 30s;
    ASSERT_TRUE(RunChildProcess(command).ExitedWith(0)) << "the fixture needs its memory when nothing limits it";
    // 32 shifted by 20 bits is 33,554,432 bytes, about a third of the 100,000,000 the shell has to
    // hold.
    command.limits.addressSpaceBytes = std::size_t{32} << 20;
    const ChildOutcome outcome = RunChildProcess(command);
    // How the shell fails is left open, as it may exit with an error or die from a signal; what
    // matters is that it does not get as far as "done".
    EXPECT_FALSE(outcome.ExitedWith(0));
    EXPECT_EQ(outcome.output, "");
}

// The program ignores SIGXFSZ for itself; its children must not inherit that.
TEST(ChildProcess, TheFileSizeLimitStopsTheChildEvenWhenTheCallerIgnoresTheSignal)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-child-");
    ChildCommand command = Shell("printf 0123456789 > big; echo wrote");
    command.folder = folder.path();
    command.limits.fileSizeBytes = 4;
    // An ignored signal stays ignored across exec. If the child inherited that, its write would
    // fail with an error, and the shell would go on to the echo instead of being stopped.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const ChildOutcome outcome = RunChildProcess(command);
    // Put back before the checks, since the setting belongs to the whole test process.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(outcome.ending, ChildEnding::Signalled);
    EXPECT_EQ(outcome.signal, SIGXFSZ);
    EXPECT_LE(fs::file_size(folder.file("big")), 4u);
}

TEST(ChildProcess, SignalNamesAreTheShellsOwn)
{
    EXPECT_EQ(SignalName(SIGTERM), "SIGTERM");
    EXPECT_EQ(SignalName(SIGXFSZ), "SIGXFSZ");
    EXPECT_EQ(SignalName(SIGKILL), "SIGKILL");
    EXPECT_EQ(SignalName(SIGRTMIN + 3), "signal " + std::to_string(SIGRTMIN + 3));
    EXPECT_EQ(SignalName(0), "signal 0");
}

// An empty handler and not SIG_IGN, because an ignored signal would not interrupt any system call.
void Ignore(int) {}

TEST(ChildProcess, SignalsToTheCallerDoNotDisturbTheRun)
{
    struct sigaction interrupting {};
    interrupting.sa_handler = Ignore;  // no SA_RESTART: every wait is interrupted
    struct sigaction previous {};
    ::sigaction(SIGALRM, &interrupting, &previous);
    // The first signal comes after 5000 microseconds and then one every 5 milliseconds, so about
    // 60 arrive during the 0.3 second sleep alone.
    const itimerval often{{0, 5000}, {0, 5000}};
    ::setitimer(ITIMER_REAL, &often, nullptr);
    const ChildOutcome outcome = RunShell("sleep 0.3; echo out; echo err >&2; exit 5");
    // A zero value stops the timer. That has to happen before the old action is restored, because
    // by default a late SIGALRM would end the test program.
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);
    EXPECT_TRUE(outcome.ExitedWith(5));
    EXPECT_EQ(outcome.output, "out\n");
    EXPECT_EQ(outcome.errorOutput, "err\n");
}

}  // namespace
