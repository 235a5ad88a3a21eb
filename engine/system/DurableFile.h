#pragma once
// Files written so that they are on the disk whole, under their name, or not
// at all: the scene a run creates, a saved recipe, the colour catalogue. New
// files get the mode the user's umask gives, as any program's new files do.

#include <string>
#include <string_view>

namespace scatterwright {

// The folder that holds path: "." for a bare name, "/" for a name in the root.
std::string FolderOf(const std::string& path);

// Syncs folder, so that a name just placed in it is on the disk too. Returns
// 0 or the errno; a file system that cannot sync a folder (EINVAL) writes its
// names as they come, and counts as synced.
int SyncFolder(const std::string& folder);

// Writes bytes to a new file beside path, flushes it to the disk, renames it
// over path and syncs the folder: path then holds either what it held before
// or the whole of bytes. Returns 0 or the errno of the first failure; the new
// file is removed then.
int ReplaceFileDurably(const std::string& path, std::string_view bytes);

}  // namespace scatterwright
