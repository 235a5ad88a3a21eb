// The command line's program, which `scatterwright` starts in its place when
// it is given arguments: help, a run without a window, or the message for a
// command line it cannot use.
#include "app/BatchRun.h"
#include "app/CommandLine.h"
#include "app/ProcessSetUp.h"
#include "app/PrivatePrograms.h"
#include "app/EndingSignals.h"
#include "engine/system/ProgramPaths.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <variant>

#include <unistd.h>

namespace scatterwright {
namespace {

constexpr int kUsageError = 2;

// A run a signal stopped was undone, as a failed one is; the program then
// dies by the signal, so that the shell or make that started it stops too.
// The run's own message says when the scene could not be put back (another
// program cut it short meanwhile), and then so does this one.
[[noreturn]] void Stopped(int signal, const BatchRequest& batch, const std::string& failure)
{
    const std::string& scene = batch.form.SelectedFile;
    const std::string left = failure.find("could not be put back as it was") != std::string::npos
                                 ? "\"" + scene + "\" could not be put back as it was"
                             : batch.form.CreateMode && ::access(scene.c_str(), F_OK) != 0
                                 ? "\"" + scene + "\" was not created"
                                 : "\"" + scene + "\" was left as it was";
    std::fprintf(stderr, "scatterwright: stopped by %s: the run was undone, and %s.\n", SignalName(signal).c_str(),
                 left.c_str());
    DieBySignal(signal);
}

int RunCommandLine(int argc, char** argv, const ProgramPaths& paths)
{
    // From the start: a signal that comes before the run begins stops it before its first copy.
    const EndingSignals& stop = CatchEndingSignals();
    if (const auto notUtf8 = NotUtf8Problem(argc, argv)) {
        std::fprintf(stderr, "scatterwright: %s\n", notUtf8->c_str());
        return kUsageError;
    }
    // The locale is the environment's, as the window program's.
    std::setlocale(LC_ALL, "");
    const CommandLineRequest request = ReadCommandLine(std::vector<std::string>(argv, argv + argc));
    if (const auto* text = std::get_if<PrintedText>(&request)) {
        std::fputs(text->text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (const auto* problem = std::get_if<UsageProblem>(&request)) {
        std::fprintf(stderr, "scatterwright: %s\nTry \"scatterwright --help\" for more information.\n",
                     problem->message.c_str());
        return kUsageError;
    }
    if (const auto* refused = std::get_if<RecipeRefused>(&request)) {
        std::fprintf(stderr, "scatterwright: %s\n", refused->message.c_str());
        return EXIT_FAILURE;
    }
    const BatchRequest& batch = std::get<BatchRequest>(request);
    std::string shortfall;
    const auto failure = RunBatch(batch, paths, &stop.token(), &shortfall);
    if (stop.signal() != 0 && failure)
        Stopped(stop.signal(), batch, *failure);
    if (failure) {
        std::fprintf(stderr, "scatterwright: %s\n", failure->c_str());
        return EXIT_FAILURE;
    }
    if (batch.dryRun) {
        std::puts("Dry run: every value, file and answer of POV-Ray was checked, and no scene was written.");
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (!shortfall.empty())
        std::printf("scatterwright: %s\n", shortfall.c_str());
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace scatterwright

int main(int argc, char* argv[])
{
    scatterwright::SetUpProcess();
    return scatterwright::RunCommandLine(argc, argv, scatterwright::PrivateProgramPaths());
}
