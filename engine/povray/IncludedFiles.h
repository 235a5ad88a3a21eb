#pragma once
// The files a scene text reads through its `#include "name"` lines, found as
// POV-Ray's include search finds them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// The names a text includes by a plain string, `#include "name"`, read piece
// by piece as the text streams past. A line longer than any include line is
// dropped unread, so that a huge file takes no more memory than a short one.
class IncludedNames final {
public:
    void take(std::string_view piece);
    // The names, in the order the text includes them.
    std::vector<std::string> finish();

private:
    static constexpr std::size_t kLongestLine = 4096;

    void keep(std::string_view part);
    void scan(std::string_view line);

    std::string m_line;
    bool m_overlong = false;
    std::vector<std::string> m_names;
};

// Hands path, then every file it includes and that those include in turn, to
// read, which reads the file and gives back the names it includes. The files
// are found as the include search finds them for a scene in sceneFolder, in
// the order they are included, each once however often it is included.
void WalkIncludedFiles(const std::string& path, const std::string& sceneFolder,
                       const std::function<std::vector<std::string>(const std::string& file)>& read);

// Every file that path includes, and that those include in turn, found for a
// scene in sceneFolder, each once, path itself left out. A file that cannot be
// read or found adds nothing; POV-Ray names it when it is asked.
std::vector<std::string> FilesIncludedBy(const std::string& path, const std::string& sceneFolder);

}  // namespace scatterwright
