#include "chooser/ChooseFile.h"

#include "chooser/frmChooseFile.h"

#include <QCoreApplication>
#include <QPointer>

namespace scatterwright {

QString ChosenFile;

namespace {

QPointer<frmChooseFile>& LoadedChooser()
{
    static QPointer<frmChooseFile> chooser;
    return chooser;
}

}  // namespace

frmChooseFile* LoadChooseFile()
{
    QPointer<frmChooseFile>& chooser = LoadedChooser();
    // Closed through its window menu, it waits only for its deferred deletion.
    if (chooser && chooser->closedThroughWindowMenu())
        delete chooser.data();
    if (!chooser) {
        chooser = new frmChooseFile;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, chooser.data(), &QObject::deleteLater);
    }
    return chooser;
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
