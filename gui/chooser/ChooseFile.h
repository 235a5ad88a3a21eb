#pragma once
// The shared way to ask the user for a scene file or an include file.

#include <QString>

namespace scatterwright {

class frmChooseFile;

// The path the user last confirmed with OK in the file chooser; empty until then.
extern QString ChosenFile;

// The file chooser, created hidden (and centred) when it is not loaded yet.
frmChooseFile* LoadChooseFile();

// Shows the file chooser modally with the pattern for the field ("*.pov" for
// "SelectedFile", "*.inc" for any other) and returns ChosenFile once it is put
// away: the path just confirmed, or after Cancel the one confirmed before.
QString ChooseFile(const QString& fieldName);

}  // namespace scatterwright
