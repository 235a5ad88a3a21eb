#include "gui/chooser/ChooseFile.h"

#include "gui/chooser/frmChooseFile.h"
#include "gui/shell/LoadedWindow.h"

#include <QApplication>
#include <QWindow>

namespace scatterwright {

QString ChosenFile;

namespace {

// The chooser is transient for the window it is opened from, so that the
// window manager minimises and restores the two together: a chooser
// minimised on its own would leave that window blocked with nothing to bring
// the chooser back.
void keepWithOpeningWindow(frmChooseFile* chooser)
{
    QWidget* opener = QApplication::activeWindow();
    if (!opener || opener == chooser)
        return;
    chooser->winId();
    opener->winId();
    chooser->windowHandle()->setTransientParent(opener->windowHandle());
}

}  // namespace

frmChooseFile* LoadChooseFile()
{
    // Closed through its window menu, it waits only for its deferred deletion.
    if (frmChooseFile* loaded = LoadedWindow<frmChooseFile>::find(); loaded && loaded->closedThroughWindowMenu())
        LoadedWindow<frmChooseFile>::unload();
    return LoadedWindow<frmChooseFile>::findOrLoad([] { return new frmChooseFile; });
}

QString ChooseFile(const QString& fieldName)
{
    frmChooseFile* chooser = LoadChooseFile();
    chooser->setPatternText(fieldName == QLatin1String("SelectedFile") ? QStringLiteral("*.pov")
                                                                       : QStringLiteral("*.inc"));
    chooser->reread();
    keepWithOpeningWindow(chooser);
    chooser->exec();
    return ChosenFile;
}

}  // namespace scatterwright
