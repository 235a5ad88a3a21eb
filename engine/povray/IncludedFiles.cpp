#include "engine/povray/IncludedFiles.h"

#include "engine/povray/IncludeSearch.h"
#include "engine/system/ChunkedCopy.h"
#include "engine/system/PlainFile.h"

#include <fcntl.h>
#include <set>

namespace scatterwright {

void IncludedNames::take(std::string_view piece)
{
    for (std::size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n')) {
        keep(piece.substr(0, end));
        scan(m_line);
        m_line.clear();
        m_overlong = false;
        piece.remove_prefix(end + 1);
    }
    keep(piece);
}

std::vector<std::string> IncludedNames::finish()
{
    scan(m_line);
    return std::move(m_names);
}

void IncludedNames::keep(std::string_view part)
{
    if (m_overlong || m_line.size() + part.size() > kLongestLine) {
        m_overlong = true;
        m_line.clear();
        return;
    }
    m_line += part;
}

void IncludedNames::scan(std::string_view line)
{
    constexpr std::string_view directive = "#include";
    for (std::size_t at = line.find(directive); at != std::string_view::npos; at = line.find(directive, at)) {
        at += directive.size();
        const std::size_t open = line.find_first_not_of(" \t", at);
        if (open == std::string_view::npos || line[open] != '"')
            continue;
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string_view::npos)
            return;
        m_names.emplace_back(line.substr(open + 1, close - open - 1));
        at = close + 1;
    }
}

void WalkIncludedFiles(const std::string& path, const std::string& sceneFolder,
                       const std::function<std::vector<std::string>(const std::string& file)>& read)
{
    std::vector<std::string> pending{path};
    std::set<std::string> walked;
    while (!pending.empty()) {
        const std::string next = std::move(pending.back());
        pending.pop_back();
        if (!walked.insert(next).second)
            continue;
        const std::vector<std::string> included = read(next);
        // Reversed onto the stack, so that the files are walked in the order they are included.
        for (auto name = included.rbegin(); name != included.rend(); ++name)
            if (auto located = FindIncludeFile(*name, sceneFolder))
                pending.push_back(*std::move(located));
    }
}

std::vector<std::string> FilesIncludedBy(const std::string& path, const std::string& sceneFolder)
{
    std::vector<std::string> found;
    WalkIncludedFiles(path, sceneFolder, [&path, &found](const std::string& file) -> std::vector<std::string> {
        if (file != path)
            found.push_back(file);
        const PlainFile opened = PlainFile::Open(file, O_RDONLY);
        IncludedNames names;
        if (!opened.isOpen() || CopyInChunks(opened.descriptor(), [&names](std::string_view piece) {
                                    names.take(piece);
                                    return true;
                                }) != 0)
            return {};
        return names.finish();
    });
    return found;
}

}  // namespace scatterwright
