// The window program, which `scatterwright` starts in its place when it is
// given no arguments, or the launcher's message to show.
#include "app/EndingSignals.h"
#include "app/ProcessSetUp.h"
#include "app/RuntimeDirectory.h"
#include "app/Startup.h"
#include "app/PrivatePrograms.h"
#include "app/WindowStart.h"
#include "engine/system/ProgramPaths.h"

#include <QString>

#include <cstring>

int main(int argc, char* argv[])
{
    scatterwright::SetUpProcess();
    const scatterwright::ProgramPaths paths = scatterwright::PrivateProgramPaths();
    scatterwright::ProvideRuntimeDirectory();
    // The launcher's way of showing why it could not start the program.
    if (argc == 3 && std::strcmp(argv[1], "--start-failure") == 0) {
        const QString text = QString::fromLocal8Bit(argv[2]);
        return scatterwright::RunWindow(argc, argv, [&text] { return scatterwright::ShowStartFailure(text); });
    }
    const int status = scatterwright::RunWindow(argc, argv, [&paths] { return scatterwright::RunProgram(paths); });
    // The windows are put away: a signal that ended them ends the program too.
    if (const int signal = scatterwright::CatchEndingSignals().signal())
        scatterwright::DieBySignal(signal);
    return status;
}
