#include "engine/recipe/Recipe.h"

#include "engine/recipe/RecipeKeys.h"
#include "engine/system/DurableFile.h"
#include "engine/system/FileDescriptor.h"
#include "engine/system/PlainFile.h"
#include "engine/system/Utf8AndBlanks.h"

#include <toml++/toml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// The keys of one section, or the top level's format, each checked against the table of keys.
std::optional<RecipeProblem> ReadSection(const std::string& path, const std::string& section, const toml::table& table,
                                         RecipeContext& context, Recipe& recipe, ReadLines& lines)
{
    for (auto&& [key, value] : table) {
        const RecipeKey* known = FindRecipeKey(section, key.str());
        if (!known)
            return AtLine(path, key.source().begin.line,
                          "unknown key \"" + std::string(key.str()) + "\" in [" + section + "].");
        if (auto wrong = known->read(value, recipe, context))
            return AtLine(path, LineOf(value), KeyPath(*known) + " " + *wrong);
        lines.push_back({known, LineOf(value)});
    }
    return std::nullopt;
}

std::optional<RecipeProblem> ReadFormat(const std::string& path, const toml::node& format)
{
    const auto version = format.value<std::int64_t>();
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
        if (!section)
            return AtLine(path, LineOf(value), name + " must be a section, [" + name + "], holding its keys.");
        if (auto wrong = ReadSection(path, name, *section, context, recipe, lines))
            return wrong;
    }
    return std::nullopt;
}

}  // namespace

std::variant<Recipe, RecipeProblem> ReadRecipe(const std::string& path)
{
    std::string bytes;
    if (auto why = ReadBytes(path, bytes))
        return InFile(path, "the recipe cannot be read: " + *why + ".");
    if (!IsWellFormedUtf8(bytes))
        return InFile(path, "the recipe is not UTF-8 text, which TOML needs.");
    toml::table document;
    try {
        document = toml::parse(bytes, std::string_view(path));
    } catch (const toml::parse_error& error) {
        return AtLine(path, error.source().begin.line, "not TOML: " + std::string(error.description()) + ".");
    }
    Recipe recipe;
    RecipeContext context{RecipeFolder(path)};
    ReadLines lines;
    if (auto wrong = ReadTables(path, document, context, recipe, lines))
        return *wrong;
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
    return text.str();
}

std::optional<RecipeProblem> SaveRecipe(const Recipe& recipe, const std::string& path)
{
    auto text = RecipeText(recipe, path);
    if (auto* wrong = std::get_if<RecipeProblem>(&text))
        return *wrong;
    if (const int error = ReplaceFileDurably(path, std::get<std::string>(text)))
        return InFile(path, "the recipe cannot be written: " + std::string(std::strerror(error)) + ".");
    return std::nullopt;
}

}  // namespace scatterwright
