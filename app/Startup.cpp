#include "app/Startup.h"

#include "app/EndOnSignal.h"
#include "gui/shell/ProgramIcon.h"
#include "gui/shell/frmAbout.h"
#include "gui/mainwindow/frmMain.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/ProgramEnd.h"

#include <QApplication>

namespace scatterwright {

namespace {

// How the desktop shows and groups the program's windows.
void NameTheProgram()
{
    QApplication::setApplicationName(QStringLiteral("Scatterwright"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.scatterwright.Scatterwright"));
    QApplication::setWindowIcon(ProgramIcon());
}

}  // namespace

bool StartUp(frmMain& mainWindow)
{
    if (!mainWindow.Form_Load())
        return false;
    ShowAbout();
    // A signal while the About window showed has ended the program already.
    if (!ProgramEnding())
        mainWindow.show();
    return true;
}

int RunProgram(const ProgramPaths& paths)
{
    NameTheProgram();
    frmMain mainWindow(paths);
    const EndOnSignal endOnSignal(mainWindow);
    mainWindow.stopRunsBy(endOnSignal.runStop());
    if (!StartUp(mainWindow))
        return 1;
    // The event loop would forget an end asked for before it runs.
    if (ProgramEnding())
        return 0;
    return QApplication::exec();
}

int ShowStartFailure(const QString& text)
{
    NameTheProgram();
    MsgBox(text, MsgBoxStyle::OkOnly + MsgBoxStyle::Stop, QStringLiteral("Scatterwright"));
    return 1;
}

}  // namespace scatterwright
