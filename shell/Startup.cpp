/*
 * Runs the program from loading the main window to the end of its event loop. RunProgram creates
 * no QApplication, so its caller must have one ready.
 */
#include "Startup.h"

#include "ProgramIcon.h"
#include "frmAbout.h"
#include "frmMain.h"

#include <QApplication>

namespace scatterwright {

bool StartUp(frmMain& mainWindow)
{
    // A failed load shows neither window, and RunProgram returns 1 without entering the event
    // loop.
    if (!mainWindow.Form_Load())
        return false;
    ShowAbout();
    mainWindow.show();
    return true;
}

int RunProgram()
{
    QApplication::setApplicationName(QStringLiteral("Scatterwright"));
    QApplication::setDesktopFileName(QStringLiteral("scatterwright"));
    QApplication::setWindowIcon(ProgramIcon());
    // Lives on the stack, so it is destroyed only after exec has returned.
    frmMain mainWindow;
    if (!StartUp(mainWindow))
        return 1;
    return QApplication::exec();
}

}  // namespace scatterwright
