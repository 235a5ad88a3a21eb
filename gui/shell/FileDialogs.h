#pragma once
// Where Qt's file dialogs open.

#include <QString>

namespace scatterwright {

// name (or the folder itself, for an empty name) in the working folder, where
// the program keeps the user's files. A bare name would send Qt's own dialog
// to the folder it last visited, which Qt remembers in the user's settings
// across programs and runs.
QString InWorkingFolder(const QString& name);

}  // namespace scatterwright
