#pragma once
// The keys a recipe may hold, each reading its TOML value into the forms a
// run reads and writing it back, and the run's own checks of the values read.

#include "engine/recipe/Recipe.h"
#include "engine/run/RunError.h"

#include <toml++/toml.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// Where relative paths in a recipe start: the recipe's own folder.
struct RecipeContext {
    std::filesystem::path folder;
};

std::filesystem::path RecipeFolder(const std::string& recipePath);

// One field a key fills, and the word that tells it from the key's others ("X" of area.from).
struct RecipeField {
    RunField field;
    std::string_view label;
};

// What is wrong with a value, worded to follow the key's name.
using ValueProblem = std::optional<std::string>;

struct RecipeKey {
    std::string_view section;
    std::string_view name;
    std::vector<RecipeField> fields;
    std::function<ValueProblem(const toml::node&, Recipe&, const RecipeContext&)> read;
    // Adds the key to the table unless its setting is at its default.
    std::function<ValueProblem(const Recipe&, const RecipeContext&, toml::table&)> write;
};

struct RecipeSection {
    std::string_view name;
    std::string_view comment;
};

std::span<const RecipeSection> RecipeSections();
std::span<const RecipeKey> RecipeKeys();

bool IsRecipeSection(std::string_view name);
const RecipeKey* FindRecipeKey(std::string_view section, std::string_view name);

// "placement.seed", as refusals name a key.
std::string KeyPath(const RecipeKey& key);

// The line each key read stood on.
struct ReadLine {
    const RecipeKey* key;
    std::uint32_t line;
};
using ReadLines = std::vector<ReadLine>;

struct ValueRefusal {
    std::optional<std::uint32_t> line;
    std::string message;
};

// The run's checks of the main window's fields and the placement options on
// the values read, worded with the keys' names. A recipe need not name the
// scene file or the number of copies, which the command line may give.
std::optional<ValueRefusal> CheckRecipeValues(const Recipe& recipe, const ReadLines& lines);

// Copies and sizes that a recipe would not read back, as --copies and --sizes
// read them: whole numbers, the sizes with decimals only where size_decimals allows.
std::optional<std::string> LooseRecipeNumbers(const Recipe& recipe);

// A recipe that covers an object and gives no align or max_slope takes the
// defaults of covering: turned to the surface, facing any way.
void TakeCoverDefaults(Recipe& recipe, const ReadLines& lines);

// A recipe whose sizes are written with decimals and that does not give
// size_decimals draws them with as many as the numbers show, as --sizes does.
// (A recipe is saved with its size_decimals wherever its sizes need them.)
void TakeSizeDecimals(Recipe& recipe, const ReadLines& lines);

}  // namespace scatterwright
