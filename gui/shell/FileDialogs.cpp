#include "gui/shell/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>

#include <deque>

namespace scatterwright {

namespace {

// The dialog's icons and kinds from the names alone: Qt's own provider reads
// a file's first bytes to tell its kind, which waits for ever on a named pipe.
class NamesOnlyIcons final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }
};

struct Seam {
    bool active = false;
    std::deque<QString> nextNames;
    std::vector<FileQuestion> asked;
};

Seam& seam()
{
    static Seam instance;
    return instance;
}

}  // namespace

QString InWorkingFolder(const QString& name) { return InFolder(QDir::currentPath(), name); }

QString SceneFolder(const QString& sceneFile)
{
    if (sceneFile.isEmpty())
        return QDir::currentPath();
    const QFileInfo folder(QFileInfo(QDir::current(), sceneFile).absolutePath());
    return folder.isDir() ? folder.absoluteFilePath() : QDir::currentPath();
}

QString InFolder(const QString& folder, const QString& name)
{
    return name.isEmpty() ? folder : QDir(folder).absoluteFilePath(name);
}

QString AskForFile(QWidget* parent, const FileQuestion& question)
{
    if (seam().active) {
        seam().asked.push_back(question);
        if (seam().nextNames.empty())
            return {};
        QString name = seam().nextNames.front();
        seam().nextNames.pop_front();
        return name;
    }
    QFileDialog dialog(parent, question.title);
    NamesOnlyIcons icons;
    dialog.setIconProvider(&icons);
    dialog.setObjectName(question.objectName);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QFileInfo start(question.start);
    if (start.isDir()) {
        dialog.setDirectory(question.start);
    } else {
        dialog.setDirectory(start.absolutePath());
        dialog.selectFile(start.fileName());
    }
    dialog.setNameFilters(question.filters);
    dialog.setAcceptMode(question.saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(question.saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!question.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(question.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

namespace FileDialogSeam {

void activate()
{
    seam() = Seam{};
    seam().active = true;
}

void deactivate() { seam() = Seam{}; }

void setNextFileName(const QString& fileName) { seam().nextNames.push_back(fileName); }

const std::vector<FileQuestion>& asked() { return seam().asked; }

}  // namespace FileDialogSeam

}  // namespace scatterwright
