#include "app/BatchRun.h"
#include "app/CommandLine.h"
#include "app/ProcessSetUp.h"
#include "app/RuntimeDirectory.h"
#include "app/Startup.h"
#include "app/WindowStart.h"
#include "engine/system/ProgramPaths.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <variant>

namespace scatterwright {
namespace {

constexpr int kUsageError = 2;

// Any argument asks for the command line, which needs no display.
int RunCommandLine(int& argc, char** argv, const ProgramPaths& paths)
{
    if (const auto notUtf8 = NotUtf8Problem(argc, argv)) {
        std::fprintf(stderr, "scatterwright: %s\n", notUtf8->c_str());
        return kUsageError;
    }
    QCoreApplication application(argc, argv);
    const CommandLineRequest request = ReadCommandLine(QCoreApplication::arguments());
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
    if (const auto failure = RunBatch(std::get<BatchRequest>(request), paths)) {
        std::fprintf(stderr, "scatterwright: %s\n", failure->c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace scatterwright

int main(int argc, char* argv[])
{
    scatterwright::SetUpProcess();
    const scatterwright::ProgramPaths paths = scatterwright::FindProgramPaths();
    scatterwright::ProvideRuntimeDirectory();
    // The launcher's way of showing why it could not start the program.
    if (argc == 3 && std::strcmp(argv[1], "--start-failure") == 0) {
        const QString text = QString::fromLocal8Bit(argv[2]);
        return scatterwright::RunWindow(argc, argv, [&text] { return scatterwright::ShowStartFailure(text); });
    }
    if (argc > 1)
        return scatterwright::RunCommandLine(argc, argv, paths);
    return scatterwright::RunWindow(argc, argv, [&paths] { return scatterwright::RunProgram(paths); });
}
