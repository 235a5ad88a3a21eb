#include "chooser/ChooseFile.h"

#include "chooser/frmChooseFile.h"
#include "shell/LoadedWindow.h"

namespace scatterwright {

QString ChosenFile;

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
    chooser->exec();
    return ChosenFile;
}

}  // namespace scatterwright
