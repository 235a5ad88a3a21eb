#pragma once
// Qt's file dialogs: where they open, and the one way every window asks for a
// file, which tests answer without a window.

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace scatterwright {

// name (or the folder itself, for an empty name) in the working folder, where
// the program keeps the user's files. A bare name would send Qt's own dialog
// to the folder it last visited, which Qt remembers in the user's settings
// across programs and runs.
QString InWorkingFolder(const QString& name);

struct FileQuestion {
    QString title;
    QString start;        // the folder the dialog opens on, or a file in it
    QStringList filters;  // "Recipes (*.toml)", ...
    bool saving = false;  // a new or existing name to write, rather than an existing file to read
    QString defaultSuffix;
    QString objectName;
};

// Asks through Qt's own dialog rather than the desktop's, so that it looks and
// behaves the same everywhere. The file chosen, or empty when cancelled.
QString AskForFile(QWidget* parent, const FileQuestion& question);

// While active, AskForFile shows no window: it records each question and
// answers with the next file name queued, or as if cancelled when none is.
namespace FileDialogSeam {
void activate();
void deactivate();
void setNextFileName(const QString& fileName);
const std::vector<FileQuestion>& asked();
}  // namespace FileDialogSeam

}  // namespace scatterwright
