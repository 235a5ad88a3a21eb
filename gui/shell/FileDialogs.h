#pragma once
// Qt's file dialogs: where they open, and the one way every window asks for a
// file, which tests answer without a window.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace scatterwright {

// name (or the folder itself, for an empty name) in the working folder, where
// the program keeps the user's files. A bare name would send Qt's own dialog
// to the folder it last visited, which Qt remembers in the user's settings
// across programs and runs.
QString InWorkingFolder(const QString& name);

// The folder of the scene file named in sceneFile, a name taken from the
// working folder as a run takes it, while that folder exists; otherwise the
// working folder. The user's other files for the scene are most likely there.
QString SceneFolder(const QString& sceneFile);

// name in folder, or the folder itself for an empty name.
QString InFolder(const QString& folder, const QString& name);

// Where a window's file dialogs open, asked for as each one opens, since the
// scene named in the main window may change while the window is open.
using StartFolder = std::function<QString()>;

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
