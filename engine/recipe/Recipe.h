#pragma once
// A scatter kept as a file: every setting of a run, in TOML, so that the
// window and the command line can make the same run again.

#include "engine/placement/PlacementOptions.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/VarietyOptions.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace scatterwright {

// The texts and check boxes of the main window, the placement window and the variety window, as a
// run reads them; a setting a recipe does not name keeps its form's default.
struct Recipe {
    ReplicationForm form;
    PlacementForm placement;
    VarietyForm variety;
    // keep_apart = "auto": the distance is measured from the object, as Measure does.
    bool measureApart = false;
    // replace = true: a Create run replaces a scene file of its name, as --replace does.
    bool replace = false;

    bool operator==(const Recipe&) const = default;
};

// The version written into every recipe; a recipe of a later one is refused.
inline constexpr int kRecipeFormat = 1;

// Why a recipe was not read or written: one sentence that starts with the
// file's name and, when the fault lies in a line, "name:line: ".
struct RecipeProblem {
    std::string message;
};

// The most a recipe file may hold, and the deepest its keys, tables and
// arrays may nest; a larger or deeper file is refused before it is parsed.
inline constexpr std::size_t kMostRecipeBytes = 256 * 1024;
inline constexpr int kDeepestRecipeNesting = 16;

// What becomes of a recipe's scene file that lies outside the recipe's
// folder (named by a full path or through ".."): a recipe is made to be
// shared, and must not write wherever it likes.
enum class SceneOutsideRecipe {
    Refuse,
    // The command line names the scene itself beside --recipe.
    Overridden,
    // The window leaves the scene file for its user to pick.
    Cleared,
};

// Reads the recipe at path. Paths in it that are relative are taken from the
// recipe's folder. Every value is checked as the run would check it, so a
// recipe that is read is one a run can take.
std::variant<Recipe, RecipeProblem> ReadRecipe(const std::string& path,
                                               SceneOutsideRecipe outside = SceneOutsideRecipe::Refuse);

// The text of the recipe as it would be saved at path: a comment line for
// each section, the format version, only the settings that differ from their
// defaults, and paths below the recipe's folder relative to it. Text that is
// not UTF-8 cannot go into TOML and is refused.
std::variant<std::string, RecipeProblem> RecipeText(const Recipe& recipe, const std::string& path);

// Writes RecipeText to path whole or not at all: an existing file is replaced
// only once the new one is complete. Refused when path is a file the run
// reads or writes: the recipe's scene file, its include file and density map,
// or one of runFiles (Basic.dat, the catalogue, the recipe read).
struct RunFile {
    std::string what;  // "the colour catalogue", as the refusal names it
    std::string path;
};
std::optional<RecipeProblem> SaveRecipe(const Recipe& recipe, const std::string& path,
                                        const std::vector<RunFile>& runFiles = {});

}  // namespace scatterwright
