#pragma once
// What the program does from its start until the user works in the main window.

#include "engine/system/ProgramPaths.h"

class QString;

namespace scatterwright {

class frmMain;

// Loads the main window without showing it, shows the About window modally
// until OK puts it away, then shows the main window, unless the program was
// ended meanwhile. Returns false, with the main window never shown, when the
// main window could not load; it has then told the user why.
bool StartUp(frmMain& mainWindow);

// The whole run of the program inside the application object: start-up, then
// the event loop until the main window is closed or Exit is chosen. The result
// is the process's exit status.
int RunProgram(const ProgramPaths& paths);

// What the launcher shows when it cannot start the program: the text in a
// message box with the stop icon. The result, the exit status, is 1.
int ShowStartFailure(const QString& text);

}  // namespace scatterwright
