#include "app/Startup.h"

#include "app/EndOnSignal.h"
#include "shell/ProgramIcon.h"
#include "shell/frmAbout.h"
#include "mainwindow/frmMain.h"
#include "shell/MessageBox.h"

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
    mainWindow.show();
    return true;
}

int RunProgram(const ProgramPaths& paths)
{
    NameTheProgram();
    frmMain mainWindow(paths);
    const EndOnSignal endOnSignal(mainWindow);
    if (!StartUp(mainWindow))
        return 1;
    return QApplication::exec();
}

int ShowStartFailure(const QString& text)
{
    NameTheProgram();
    MsgBox(text, MsgBoxStyle::OkOnly + MsgBoxStyle::Stop, QStringLiteral("Scatterwright"));
    return 1;
}

}  // namespace scatterwright
