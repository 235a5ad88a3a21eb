#pragma once
// The output file check's test for an existing file.

#include <QString>

namespace scatterwright {

// True when a file of exactly this name (no wildcards, no resource paths, no
// trimming) can be opened for reading right now and is not a directory.
// Leaves nothing open and changes nothing.
bool FileExists(const QString& fileName);

}  // namespace scatterwright
