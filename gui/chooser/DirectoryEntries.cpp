#include "gui/chooser/DirectoryEntries.h"

#include "gui/shell/PathText.h"

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace scatterwright {

QStringList ListEntries(const QString& directory, EntryKind kind)
{
    QStringList names;
    const std::string folder = TextToPath(directory);
    DIR* stream = ::opendir(folder.c_str());
    if (!stream)
        return names;
    while (const dirent* entry = ::readdir(stream)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = folder + (folder.ends_with('/') ? "" : "/") + entry->d_name;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0)
            continue;
        const bool wanted = kind == EntryKind::File ? S_ISREG(status.st_mode) : S_ISDIR(status.st_mode);
        if (wanted)
            names << PathToText(entry->d_name);
    }
    ::closedir(stream);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

bool IsDirectory(const QString& path)
{
    struct stat status {};
    return ::stat(TextToPath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace scatterwright
