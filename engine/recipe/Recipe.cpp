#include "engine/recipe/Recipe.h"

#include "engine/povray/IncludeSearch.h"
#include "engine/povray/IncludedFiles.h"
#include "engine/recipe/RecipeKeys.h"
#include "engine/run/DecimalText.h"
#include "engine/run/RunError.h"
#include "engine/system/DurableFile.h"
#include "engine/system/FileDescriptor.h"
#include "engine/system/PlainFile.h"
#include "engine/system/Utf8AndBlanks.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace scatterwright {

namespace {

RecipeProblem InFile(const std::string& path, const std::string& what) { return {path + ": " + what}; }

RecipeProblem AtLine(const std::string& path, std::uint32_t line, const std::string& what)
{
    return {path + ":" + std::to_string(line) + ": " + what};
}

// Returns the reason for a failure, or nothing once bytes holds the file.
std::optional<std::string> ReadBytes(const std::string& path, std::string& bytes)
{
    PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return file.reason();
    if (const int error = ReadAll(file.descriptor(), bytes))
        return std::string(std::strerror(error));
    return std::nullopt;
}

std::uint32_t LineOf(const toml::node& node) { return node.source().begin.line; }

// How deep the text nests, found before toml++ parses it, whose parser recurses
// once a level: each table header's or key's dotted part, and each array or
// inline table, counts one. Strings and comments are passed over.
class NestingScan final {
public:
    // The deepest nesting of text, and the line where it first goes deeper than limit.
    int scan(std::string_view text, int limit)
    {
        for (m_at = 0; m_at < text.size(); ++m_at) {
            const char c = text[m_at];
            if (c == '\n') {
                ++m_line;
                if (m_opened.empty())
                    startKey();
            } else if (c == '#') {
                while (m_at + 1 < text.size() && text[m_at + 1] != '\n')
                    ++m_at;
            } else if (c == '"' || c == '\'') {
                skipString(text, c);
            } else if (c == '[' || c == '{') {
                if (c == '[' && m_inKey && m_opened.empty())
                    m_header = true;
                m_opened.push_back(c);
                m_inKey = c == '{' || m_header;
            } else if (c == ']' || c == '}') {
                if (!m_opened.empty())
                    m_opened.pop_back();
                if (m_opened.empty() && m_header)
                    m_header = false;
                m_inKey = false;
            } else if (c == '.' && m_inKey) {
                ++m_dots;
            } else if (c == '=') {
                m_inKey = false;
                m_dots = 0;
            } else if (c == ',' && !m_opened.empty() && m_opened.back() == '{') {
                startKey();
            }
            const int depth = static_cast<int>(m_opened.size()) + m_dots;
            if (depth > m_deepest) {
                m_deepest = depth;
                if (depth > limit && !m_tooDeepLine)
                    m_tooDeepLine = m_line;
            }
        }
        return m_deepest;
    }

    std::uint32_t tooDeepLine() const { return m_tooDeepLine.value_or(m_line); }

private:
    void startKey()
    {
        m_inKey = true;
        m_dots = 0;
    }

    // Moves past the string that starts at m_at, one line or three quotes long.
    void skipString(std::string_view text, char quote)
    {
        const std::string triple(3, quote);
        const bool multiline = text.substr(m_at, 3) == triple;
        m_at += multiline ? 3 : 1;
        for (; m_at < text.size(); ++m_at) {
            const char c = text[m_at];
            if (c == '\n') {
                ++m_line;
                if (!multiline)
                    return;
            }
            if (c == '\\' && quote == '"') {
                ++m_at;
                continue;
            }
            if (c == quote && (!multiline || text.substr(m_at, 3) == triple)) {
                if (multiline)
                    m_at += 2;
                return;
            }
        }
    }

    std::size_t m_at = 0;
    std::uint32_t m_line = 1;
    std::vector<char> m_opened;
    bool m_inKey = true;
    bool m_header = false;
    int m_dots = 0;
    int m_deepest = 0;
    std::optional<std::uint32_t> m_tooDeepLine;
};

// A name or path holds no control character; a texture may break its lines.
std::optional<RecipeProblem> ControlCharacterIn(const std::string& path, const std::string& key, const toml::node& node)
{
    if (const toml::table* table = node.as_table()) {
        for (auto&& [name, value] : *table)
            if (auto found = ControlCharacterIn(path, key.empty() ? std::string(name.str()) : key, value))
                return found;
    } else if (const toml::array* array = node.as_array()) {
        for (const toml::node& element : *array)
            if (auto found = ControlCharacterIn(path, key, element))
                return found;
    } else if (const auto* text = node.as_string()) {
        const bool texture = key == "look.texture";
        for (const unsigned char c : text->get()) {
            if ((c >= 0x20 && c != 0x7f) || (texture && (c == '\t' || c == '\n' || c == '\r')))
                continue;
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", c);
            return AtLine(path, LineOf(node),
                          key + " holds the control character " + code + ", which no name or text of a recipe may hold.");
        }
    }
    return std::nullopt;
}

std::optional<RecipeProblem> ControlCharacters(const std::string& path, const toml::table& document)
{
    for (auto&& [sectionName, section] : document) {
        if (const toml::table* keys = section.as_table()) {
            for (auto&& [name, value] : *keys)
                if (auto found = ControlCharacterIn(path, std::string(sectionName.str()) + "." + std::string(name.str()), value))
                    return found;
        }
    }
    return std::nullopt;
}

// A scene named by a full path or through ".." lies outside the recipe's folder.
bool OutsideTheFolder(const std::string& scene)
{
    const std::filesystem::path name(scene);
    if (name.is_absolute())
        return true;
    for (const auto& part : name)
        if (part == "..")
            return true;
    return false;
}

// Where toml++ wrote a real number: its line, and its first and past-the-last
// columns, counted in characters as toml++ counts them.
struct WrittenReal {
    std::uint32_t line;
    std::uint32_t from;
    std::uint32_t to;
    double value;
};

void CollectReals(const toml::node& node, std::vector<WrittenReal>& reals)
{
    if (const auto* real = node.as_floating_point()) {
        if (std::isfinite(real->get()))
            reals.push_back({node.source().begin.line, node.source().begin.column, node.source().end.column,
                             real->get()});
    } else if (const auto* array = node.as_array()) {
        for (const toml::node& element : *array)
            CollectReals(element, reals);
    } else if (const auto* table = node.as_table()) {
        for (const auto& [key, value] : *table)
            CollectReals(value, reals);
    }
}

// The byte where the column-th character of line starts (columns from 1).
std::size_t ByteOfColumn(std::string_view line, std::uint32_t column)
{
    std::size_t byte = 0;
    for (std::uint32_t at = 1; at < column && byte < line.size(); ++at) {
        ++byte;
        while (byte < line.size() && (static_cast<unsigned char>(line[byte]) & 0xC0) == 0x80)
            ++byte;
    }
    return byte;
}

// toml++ writes a real with seventeen digits, 0.3 as 0.29999999999999999.
// Each of them reads back as the same number, so the text is read again and
// every real written as the shortest decimal that does (0.3), which a person
// editing the recipe reads as meant.
std::string WithShortestReals(const std::string& text)
{
    std::vector<WrittenReal> reals;
    try {
        CollectReals(toml::parse(text), reals);
    } catch (const toml::parse_error&) {
        return text;  // never happens to what toml++ wrote, and its digits are right as they stand
    }
    // From the last to the first, so that each replacement leaves the places before it as they were.
    std::sort(reals.begin(), reals.end(), [](const WrittenReal& a, const WrittenReal& b) {
        return a.line != b.line ? a.line > b.line : a.from > b.from;
    });
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        lineStarts.push_back(at + 1);
    std::string shortened = text;
    for (const WrittenReal& real : reals) {
        const std::size_t start = lineStarts[real.line - 1];
        const std::string_view line = std::string_view(text).substr(start, text.find('\n', start) - start);
        const std::size_t from = start + ByteOfColumn(line, real.from);
        const std::size_t to = start + ByteOfColumn(line, real.to);
        std::string decimal = ShortestDecimal(real.value);
        if (decimal.find('.') == std::string::npos)
            decimal += ".0";  // a real stays a real when read back
        shortened.replace(from, to - from, decimal);
    }
    return shortened;
}

// The keys of one section, or the top level's format, each checked against the table of keys.
std::optional<RecipeProblem> ReadSection(const std::string& path, const std::string& section, const toml::table& table,
                                         RecipeContext& context, Recipe& recipe, ReadLines& lines)
{
    // toml++ walks a table in sorted key order, so of two faulty keys the one reported comes first
    // by name, not by line.
    for (auto&& [key, value] : table) {
        const RecipeKey* known = FindRecipeKey(section, key.str());
        if (!known)
            return AtLine(path, key.source().begin.line,
                          "unknown key \"" + std::string(key.str()) + "\" in [" + section + "].");
        if (auto wrong = known->read(value, recipe, context))
            return AtLine(path, LineOf(value), KeyPath(*known) + " " + *wrong);
        // Kept for CheckRecipeValues, which runs after all sections are read and can then still
        // point at a line.
        lines.push_back({known, LineOf(value)});
    }
    return std::nullopt;
}

std::optional<RecipeProblem> ReadFormat(const std::string& path, const toml::node& format)
{
    const auto version = format.value<std::int64_t>();
    // value() also converts a float without a fraction, so format = 1.0 would pass as 1 without
    // the is_integer test.
    if (!format.is_integer() || !version)
        return AtLine(path, LineOf(format), "format must be a whole number, the recipe's format version.");
    if (*version < 1 || *version > kRecipeFormat)
        return AtLine(path, LineOf(format),
                      "format " + std::to_string(*version) + " is not one this Scatterwright reads (it reads "
                          + std::to_string(kRecipeFormat) + "); the recipe may come from a later version.");
    return std::nullopt;
}

std::optional<RecipeProblem> ReadTables(const std::string& path, const toml::table& document, RecipeContext& context,
                                        Recipe& recipe, ReadLines& lines)
{
    // Only keys that are present are visited, so a recipe without a format or without some section
    // passes this step.
    for (auto&& [key, value] : document) {
        const std::string name(key.str());
        if (name == "format") {
            if (auto wrong = ReadFormat(path, value))
                return wrong;
            continue;
        }
        if (!IsRecipeSection(name))
            return AtLine(path, key.source().begin.line, "unknown key \"" + name + "\".");
        const toml::table* section = value.as_table();
        // as_table is null for a plain value and also for an array of tables, so [[name]] is
        // refused like name = 3.
        if (!section)
            return AtLine(path, LineOf(value), name + " must be a section, [" + name + "], holding its keys.");
        if (auto wrong = ReadSection(path, name, *section, context, recipe, lines))
            return wrong;
    }
    return std::nullopt;
}

// Whether two names are one file: the same file when both exist, else the same name in full.
bool SameFile(const std::string& one, const std::string& other)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(one, error) && fs::exists(other, error))
        return fs::equivalent(one, other, error);
    const fs::path a = fs::absolute(one, error).lexically_normal();
    const fs::path b = fs::absolute(other, error).lexically_normal();
    return a == b;
}

// Which of the files a run reads or writes path is, in the user's words; nothing when none.
std::optional<std::string> FileOfTheRun(const Recipe& recipe, const std::string& path,
                                        const std::vector<RunFile>& runFiles)
{
    const ReplicationForm& form = recipe.form;
    std::vector<std::pair<std::string, std::string>> used;
    const std::string sceneFolder = SceneFolderOf(form.SelectedFile);
    // The text the run reads its objects from: the scene an Append adds to,
    // or the include file of a Create.
    std::optional<std::string> read;
    if (!form.SelectedFile.empty())
        used.push_back({"the scene file", form.SelectedFile});
    if (!form.CreateMode && !form.SelectedFile.empty())
        read = form.SelectedFile;
    if (form.CreateMode && !form.IncludeFileName.empty())
        if ((read = FindIncludeFile(form.IncludeFileName, sceneFolder)))
            used.push_back({"the include file", *read});
    if (read)
        for (std::string& included : FilesIncludedBy(*read, sceneFolder))
            used.push_back({"a file the scene includes", std::move(included)});
    if (!recipe.placement.densityMap.empty())
        used.push_back({"the density map", recipe.placement.densityMap});
    for (const RunFile& file : runFiles)
        if (!file.path.empty())
            used.push_back({file.what, file.path});
    for (const auto& [what, file] : used)
        if (SameFile(path, file))
            return what + " " + InDoubleQuotes(file);
    return std::nullopt;
}

}  // namespace

std::variant<Recipe, RecipeProblem> ReadRecipe(const std::string& path, SceneOutsideRecipe outside)
{
    std::string bytes;
    if (auto why = ReadBytes(path, bytes))
        return InFile(path, "the recipe cannot be read: " + *why + ".");
    if (bytes.size() > kMostRecipeBytes)
        return InFile(path, "the recipe holds " + std::to_string(bytes.size()) + " bytes, more than the "
                                + std::to_string(kMostRecipeBytes) + " a recipe may hold.");
    if (!IsWellFormedUtf8(bytes))
        return InFile(path, "the recipe is not UTF-8 text, which TOML needs.");
    NestingScan nesting;
    if (nesting.scan(bytes, kDeepestRecipeNesting) > kDeepestRecipeNesting)
        return AtLine(path, nesting.tooDeepLine(),
                      "the recipe nests its keys, tables or arrays more than " + std::to_string(kDeepestRecipeNesting)
                          + " deep, more than any recipe needs.");
    toml::table document;
    try {
        document = toml::parse(bytes, std::string_view(path));
    } catch (const toml::parse_error& error) {
        return AtLine(path, error.source().begin.line, "not TOML: " + std::string(error.description()) + ".");
    }
    if (auto found = ControlCharacters(path, document))
        return *found;
    Recipe recipe;
    RecipeContext context{RecipeFolder(path)};
    ReadLines lines;
    if (auto wrong = ReadTables(path, document, context, recipe, lines))
        return *wrong;
    TakeCoverDefaults(recipe, lines);
    TakeSizeDecimals(recipe, lines);
    if (const toml::node* scene = document.at_path("scene.file").node(); scene && scene->is_string()
        && OutsideTheFolder(scene->as_string()->get())) {
        if (outside == SceneOutsideRecipe::Refuse)
            return AtLine(path, LineOf(*scene),
                          "scene.file " + InDoubleQuotes(scene->as_string()->get())
                              + " lies outside the recipe's folder, where a recipe may not write; name the scene "
                                "file on the command line beside --recipe, or give a name in the recipe's folder.");
        if (outside == SceneOutsideRecipe::Cleared)
            recipe.form.SelectedFile.clear();
    }
    if (auto refused = CheckRecipeValues(recipe, lines)) {
        if (refused->line)
            return AtLine(path, *refused->line, refused->message);
        return InFile(path, refused->message);
    }
    return recipe;
}

std::variant<std::string, RecipeProblem> RecipeText(const Recipe& recipe, const std::string& path)
{
    const RecipeContext context{RecipeFolder(path)};
    std::ostringstream text;
    text << "# A Scatterwright recipe: the settings of one scatter (scatterwright --recipe FILE, or Scatter, "
            "Open Recipe)\n"
         << toml::table{{"format", kRecipeFormat}} << "\n";
    for (const RecipeSection& section : RecipeSections()) {
        std::ostringstream keys;
        for (const RecipeKey& key : RecipeKeys()) {
            if (key.section != section.name)
                continue;
            // One table per key: a table of toml++ lists its keys in sorted order, not the recipe's.
            toml::table value;
            if (auto wrong = key.write(recipe, context, value))
                return InFile(path, KeyPath(key) + " " + *wrong);
            if (!value.empty())
                keys << value << "\n";
        }
        if (!keys.view().empty())
            text << "\n# " << section.comment << "\n[" << section.name << "]\n" << keys.view();
    }
    return WithShortestReals(text.str());
}

std::optional<RecipeProblem> SaveRecipe(const Recipe& recipe, const std::string& path,
                                        const std::vector<RunFile>& runFiles)
{
    if (path.empty())
        return RecipeProblem{"needs the name of the recipe file to write."};
    if (auto used = FileOfTheRun(recipe, path, runFiles))
        return InFile(path, "the recipe would be saved over " + *used + ", which the run uses; give the recipe a "
                                                                      "name of its own.");
    // Saved only as a recipe that reads back.
    if (auto loose = LooseRecipeNumbers(recipe))
        return InFile(path, *loose);
    auto text = RecipeText(recipe, path);
    if (auto* wrong = std::get_if<RecipeProblem>(&text))
        return *wrong;
    if (const int error = ReplaceFileDurably(path, std::get<std::string>(text)))
        return InFile(path, "the recipe cannot be written: " + std::string(std::strerror(error)) + ".");
    return std::nullopt;
}

}  // namespace scatterwright
