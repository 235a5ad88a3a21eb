#pragma once
// Answers kept on disk from one run to the next, so that what POV-Ray or the
// catalogue's lister said of files that have not changed is not asked again:
// the window, the command line and the preview share them.
//
// An entry is one file, named by a hash of its key, that holds the whole key
// and the value with a check of both. It is written beside its place and
// renamed into it, so it is there whole or not at all; one whose key or check
// does not match is no entry. The folder is kept under a size, the entries
// used longest ago going first. A folder that cannot be made, read or written
// changes nothing but speed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scatterwright {

class DiskCache final {
public:
    static constexpr std::uintmax_t kDefaultMostBytes = std::uintmax_t{8} << 20;

    // An empty folder keeps nothing and finds nothing.
    explicit DiskCache(std::string folder, std::uintmax_t mostBytes = kDefaultMostBytes);

    // The value kept for key; nothing when there is none, or it is damaged.
    std::optional<std::string> find(std::string_view key) const;
    // Keeps value for key in place of any other, then drops the entries used
    // longest ago until the folder holds at most mostBytes of them.
    void keep(std::string_view key, std::string_view value) const;

private:
    std::string entryPath(std::string_view key) const;
    void trim() const;

    std::string m_folder;
    std::uintmax_t m_mostBytes;
};

// $XDG_CACHE_HOME/scatterwright when XDG_CACHE_HOME is an absolute path, else
// $HOME/.cache/scatterwright; empty when neither can be told.
std::string UserCacheFolder();

// A field of a key that no other field's text can be taken for: its name,
// the length of its value and the value, on a line of its own.
void AddKeyField(std::string& key, std::string_view name, std::string_view value);

// A file as a key holds it: its size, modification time and a hash of its
// bytes, which are only read; "missing" when it cannot be read.
std::string FileKeyText(const std::string& path);

// A key field for a program found as the shell finds it (a path, or a name
// looked up in PATH): its path, size and time, which change when it is
// updated; "missing" when it is nowhere.
std::string ProgramStamp(const std::string& program);

}  // namespace scatterwright
