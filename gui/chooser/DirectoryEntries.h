#pragma once
// The entries of one directory, read as the file system names them.

#include <QString>
#include <QStringList>

namespace scatterwright {

enum class EntryKind { File, Directory };

// The names of the plain files, or the subdirectories, of a directory (links
// followed, hidden names and "." and ".." left out), in name order without
// regard to case. Names and directory are texts that carry their bytes
// (shell/PathText.h); a name that is not UTF-8 is listed all the same.
QStringList ListEntries(const QString& directory, EntryKind kind);

// Whether the path names an existing directory.
bool IsDirectory(const QString& path);

}  // namespace scatterwright
