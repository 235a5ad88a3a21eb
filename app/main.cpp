// The program `scatterwright`: a run from the command line, or, without
// arguments, the window program in its place.
#include "app/BatchRun.h"
#include "app/CommandLine.h"
#include "app/ProcessSetUp.h"
#include "app/WindowProgram.h"
#include "engine/system/ProgramPaths.h"

#include <QString>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <variant>

namespace scatterwright {
namespace {

constexpr int kUsageError = 2;

// Any argument asks for the command line, which needs no display.
int RunCommandLine(int argc, char** argv, const ProgramPaths& paths)
{
    if (const auto notUtf8 = NotUtf8Problem(argc, argv)) {
        std::fprintf(stderr, "scatterwright: %s\n", notUtf8->c_str());
        return kUsageError;
    }
    // No application object: making one costs more than the rest of a --version.
    // The locale is taken from the environment as the application object takes it.
    std::setlocale(LC_ALL, "");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    const CommandLineRequest request = ReadCommandLine(arguments);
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
    // The launcher's message is shown by the window program too.
    if (argc > 1 && !(argc == 3 && std::strcmp(argv[1], "--start-failure") == 0))
        return scatterwright::RunCommandLine(argc, argv, scatterwright::FindProgramPaths());
    return scatterwright::StartWindowProgram(argv);
}
