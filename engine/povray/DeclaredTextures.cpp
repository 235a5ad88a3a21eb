#include "engine/povray/DeclaredTextures.h"

#include "engine/povray/IncludeSearch.h"
#include "engine/system/FileDescriptor.h"
#include "engine/system/PlainFile.h"

#include <fcntl.h>

namespace scatterwright {

namespace {

bool StartsName(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool InName(char c) { return StartsName(c) || (c >= '0' && c <= '9'); }

// Reads SDL text a word at a time: directives, names, strings and single
// characters, with blanks and comments (POV-Ray's block comments nest) passed over.
class SdlWords {
public:
    explicit SdlWords(std::string_view text) : m_text(text) {}

    bool atEnd()
    {
        skipBlanks();
        return m_at >= m_text.size();
    }

    // The next word; a string comes with its quotes, a directive with its '#'.
    std::string_view next()
    {
        skipBlanks();
        const std::size_t start = m_at;
        if (m_at >= m_text.size())
            return {};
        const char c = m_text[m_at++];
        if (c == '"') {
            while (m_at < m_text.size() && m_text[m_at] != '"' && m_text[m_at] != '\n')
                m_at += m_text[m_at] == '\\' ? 2 : 1;
            m_at = std::min(m_at + 1, m_text.size());
        } else if (c == '#' || StartsName(c)) {
            while (m_at < m_text.size() && InName(m_text[m_at]))
                ++m_at;
        }
        return m_text.substr(start, m_at - start);
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++m_at;
            } else if (m_text.substr(m_at, 2) == "//") {
                const std::size_t end = m_text.find('\n', m_at);
                m_at = end == std::string_view::npos ? m_text.size() : end;
            } else if (m_text.substr(m_at, 2) == "/*") {
                skipBlockComment();
            } else {
                return;
            }
        }
    }

    void skipBlockComment()
    {
        int depth = 0;
        while (m_at < m_text.size()) {
            if (m_text.substr(m_at, 2) == "/*") {
                ++depth;
                m_at += 2;
            } else if (m_text.substr(m_at, 2) == "*/") {
                m_at += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_at;
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

bool ReadText(const std::string& path, std::string& text)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    return file.isOpen() && ReadAll(file.descriptor(), text) == 0;
}

}  // namespace

TextureDeclarations ScanTextureDeclarations(std::string_view text)
{
    TextureDeclarations found;
    SdlWords words(text);
    while (!words.atEnd()) {
        const std::string_view word = words.next();
        if (word == "#include") {
            const std::string_view name = words.next();
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
                found.includes.emplace_back(name.substr(1, name.size() - 2));
        } else if (word == "#declare" || word == "#local") {
            const std::string_view name = words.next();
            if (name.empty() || !StartsName(name.front()) || words.next() != "=")
                continue;
            if (words.next() == "texture")
                found.textures.emplace(name);
        }
    }
    return found;
}

std::set<std::string> DeclaredTextures(const ProbeScene& scene)
{
    const std::string sceneFolder = SceneFolderOf(scene.sceneFile);
    std::vector<std::string> files;
    std::string head;
    if (!scene.createMode) {
        files.push_back(scene.sceneFile);
    } else {
        files.push_back(scene.basicScene);
        if (!scene.includeFileName.empty())
            head = "#include \"" + scene.includeFileName + "\"";
    }
    std::set<std::string> textures;
    std::set<std::string> read;
    const auto take = [&](const TextureDeclarations& found) {
        textures.insert(found.textures.begin(), found.textures.end());
        for (const std::string& include : found.includes)
            if (auto path = FindIncludeFile(include, sceneFolder))
                files.push_back(*path);
    };
    take(ScanTextureDeclarations(head));
    while (!files.empty()) {
        const std::string path = files.front();
        files.erase(files.begin());
        std::string text;
        if (!read.insert(path).second || !ReadText(path, text))
            continue;
        take(ScanTextureDeclarations(text));
    }
    return textures;
}

}  // namespace scatterwright
