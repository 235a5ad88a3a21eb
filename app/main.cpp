// The program `scatterwright`, which starts the program that does the work in
// its place: without arguments, or for the launcher's message, the window
// program; with arguments, the command line's. Only the version is told here,
// since it needs neither.
#include "app/PrivatePrograms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[])
{
    // Any other way of asking, such as --version among other options, is the
    // command line program's to answer, in the same words.
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
        std::fputs("scatterwright " SCATTERWRIGHT_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const bool window = argc == 1 || (argc == 3 && std::strcmp(argv[1], "--start-failure") == 0);
    return scatterwright::StartPrivateProgram(window ? "scatterwright-window" : "scatterwright-command-line", argv);
}
