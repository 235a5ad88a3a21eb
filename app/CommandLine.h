#pragma once
// What the command line of scatterwright asks for: help, the version, or a
// run without a window. Without arguments the program opens its window instead.

#include "engine/placement/PlacementOptions.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/VarietyOptions.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scatterwright {

// A run without a window. The form holds the texts the main window's boxes
// would hold for the same values, so that the run reads them the same way.
struct BatchRequest {
    // --tilt or --lean, whichever was given last: a message names the option as it was typed.
    std::string leanOption = "--lean";
    ReplicationForm form;
    PlacementForm placement;
    // The letters of --turn, when given; read with the other values.
    std::optional<std::string> turnLetters;
    // --apart auto: the distance is measured from the object, as the placement window's Measure does.
    bool measureApart = false;
    // The variety window's fields; with --mix the form's object is the mix's first.
    VarietyForm variety;
    std::string catalogue = "Colors.mdb";
    std::string basicScene = "Basic.dat";
    // --save-recipe: where the run's recipe is written once every value is checked.
    std::string saveRecipe;
    // --recipe: the recipe read, which --save-recipe never replaces.
    std::string recipe;
    // --dry-run: everything is checked, and the recipe saved, but no run is made.
    bool dryRun = false;
    // --no-cache: the object is measured and the catalogue listed afresh, and nothing is kept.
    bool noCache = false;
    // --replace: a Create run replaces a scene file of its name whole, once the new one is complete.
    bool replace = false;
    // The numbers given as options, which are read strictly; a recipe's are read by its reader.
    std::vector<RunField> numbersGiven;
};

// Text for standard output, after which the program ends successfully.
struct PrintedText {
    std::string text;
};

// A command line that asks for nothing the program can do; the message says why.
struct UsageProblem {
    std::string message;
};

// A run that cannot start because its recipe cannot be read; the message names the file.
struct RecipeRefused {
    std::string message;
};

using CommandLineRequest = std::variant<PrintedText, BatchRequest, UsageProblem, RecipeRefused>;

// Other bytes would reach file names and scene text as they are, and POV-Ray
// and the window would read them otherwise. The message names the option whose value is
// not UTF-8; nothing when every argument is.
std::optional<std::string> NotUtf8Problem(int argc, const char* const* argv);

// Reads the program's arguments, its name first, and the recipe that --recipe
// names, whose values the other options override.
CommandLineRequest ReadCommandLine(const std::vector<std::string>& arguments);

}  // namespace scatterwright
