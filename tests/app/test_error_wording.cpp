// One error, worded by each front end through its own names for the fields:
// the main window's captions, the placement window's labels and the command
// line's options.
#include "app/BatchRun.h"
#include "engine/placement/PlacementOptions.h"
#include "gui/shell/FieldNames.h"

#include <gtest/gtest.h>

using namespace scatterwright;

namespace {

// One row of the refusal table. The spoil member is a plain function pointer, so the lambdas
// assigned to it cannot capture anything; a case carries all its values in its own body.
struct PlacementWording {
    const char* what;
    void (*spoil)(PlacementForm&);
    const char* window;
    const char* commandLine;
};

// A refusal of the run in Create mode or Append mode, as the main window
// and the command line word it.
struct RunRefusalWording {
    RunField field;
    RunProblem problem;
    bool createMode;
    const char* window;
    const char* commandLine;
};

void ExpectWordedByEachFrontEnd(const RunRefusalWording& c, const std::string& leanOption = "--lean")
{
    SCOPED_TRACE(c.window);
    const RunError refused = FieldRunError(c.field, c.problem, "");
    EXPECT_EQ(Describe(refused, WindowNamer(c.createMode)), c.window);
    EXPECT_EQ(Describe(refused, CommandLineNamer(c.createMode, leanOption)), c.commandLine);
}

// Starts a case from a form that stands on an object and turns about Y alone. With the turn set
// that way, the floor's own axis rule is met, so adding the floor on top is refused for the clash
// with the object and not for the axes.
void StandOnLand(PlacementForm& form)
{
    form.turn = {false, true, false};
    form.onObject = true;
    form.on = "Land";
}

// One refusal from ReadPlacement is worded twice, by the window's namer and by the command line's.
// The comparison is exact, down to punctuation and the quoted input, so a reworded message must be
// changed here in both forms.
TEST(ErrorWording, APlacementRefusalNamesTheLabelInTheWindowAndTheOptionOnTheCommandLine)
{
    // The values sit just past a rule: 4294967296 is one more than the largest seed, 4294967295.
    // The case of the floor with every axis sets nothing but onFloor, so it relies on a default
    // form turning about more than Y.
    const PlacementWording cases[] = {
        {"a seed beyond 32 bits", [](PlacementForm& f) { f.seed = "4294967296"; },
         "Seed must be a whole number from 0 to 4294967295, or empty for a new scatter every run: \"4294967296\".",
         "--seed must be a whole number from 0 to 4294967295, or empty for a new scatter every run: \"4294967296\"."},
        {"no axis",
         [](PlacementForm& f) {
             f.turn = {false, false, false};
         },
         "Turn about needs at least one axis: check X, Y or Z.",
         "--turn needs at least one axis: give letters from x, y and z."},
        {"the floor with every axis", [](PlacementForm& f) { f.onFloor = true; },
         "Stand on the floor keeps copies upright, so it needs Turn about Y alone: uncheck X and Z, or uncheck Stand "
         "on the floor.",
         "--on-floor keeps copies upright, so it needs --turn y alone: add --turn y, or leave out --on-floor."},
        {"a negative distance", [](PlacementForm& f) { f.apart = "-2"; }, "Keep apart cannot be negative: \"-2\".",
         "--apart cannot be negative: \"-2\"."},
        {"the floor and an object",
         [](PlacementForm& f) {
             StandOnLand(f);
             f.onFloor = true;
         },
         "Stand on an object and Stand on the floor exclude each other.", "--on and --on-floor exclude each other."},
        {"an object's name that is no name",
         [](PlacementForm& f) {
             // The space and the brace are what break the name; it does begin with a letter.
             StandOnLand(f);
             f.on = "Land }";
         },
         "Stand on needs the name of an object declared in the scene, a letter or underscore, then only letters, "
         "digits or underscores: \"Land }\".",
         "--on needs the name of an object declared in the scene, a letter or underscore, then only letters, digits "
         "or underscores: \"Land }\"."},
        {"heights upside down",
         [](PlacementForm& f) {
             // Both heights are readable numbers, so only their order, 8 above 2, is left to
             // refuse.
             StandOnLand(f);
             f.heightFrom = "8";
             f.heightTo = "2";
         },
         "Heights from \"8\" must not be above to \"2\".", "--heights from \"8\" must not be above to \"2\"."},
        {"avoiding while standing on an object",
         [](PlacementForm& f) {
             StandOnLand(f);
             f.avoid = "House";
         },
         "Avoid and Stand on an object exclude each other.", "--avoid and --on exclude each other."},
        {"a negative margin", [](PlacementForm& f) { f.avoidMargin = "-1"; },
         "Margin must be a distance in scene units, 0 or more: \"-1\".",
         "--avoid-margin must be a distance in scene units, 0 or more: \"-1\"."},
    };
    for (const PlacementWording& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case keeps one case's spoiling out of the next.
        PlacementForm form;
        c.spoil(form);
        PlacementOptions options;
        const auto refused = ReadPlacement(form, options);
        // This must be an assertion that leaves the test, because the lines below dereference the
        // optional.
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(Describe(*refused, PlacementWindowNamer()), c.window);
        EXPECT_EQ(Describe(*refused, CommandLineNamer(true)), c.commandLine);
    }
}

// Refusals of the run, which the main window words with its captions, the
// turn axes by their capital letters, as its check boxes show them.
TEST(ErrorWording, ARunRefusalNamesTheTurnAxesAsEachFrontEndGivesThem)
{
    const RunRefusalWording cases[] = {
        {RunField::StandOn, RunProblem::FloorNeedsUpright, true,
         "\"Stand on an object\" keeps copies upright, so it needs \"Turn about\" Y alone.",
         "--on keeps copies upright, so it needs --turn y alone: add --turn y, or leave out --on."},
        {RunField::StandOn, RunProblem::CoverNeedsTurnY, true,
         "\"Stand on an object\" turns each copy's up axis to the surface, so it needs \"Turn about\" Y alone.",
         "--on turns each copy's up axis to the surface, so it needs --turn y alone: add --turn y, or leave out --on."},
        {RunField::Lean, RunProblem::LeanNeedsUpright, true,
         "\"Lean up to\" leans copies from upright, so it needs \"Turn about\" Y alone, or no random rotation.",
         "--tilt leans copies from upright, so it needs --turn y alone, or no random rotation."},
    };
    for (const RunRefusalWording& c : cases)
        ExpectWordedByEachFrontEnd(c, "--tilt");
}

TEST(ErrorWording, TheMainWindowNamesItsCaptionsAndTheSceneFileByTheMode)
{
    const RunRefusalWording cases[] = {
        {RunField::ObjectName, RunProblem::Empty, true,
         "\"Object to Replicate\" is empty: enter the name the include file declares the "
         "object by.",
         "--object is empty: enter the name the include file declares the object by."},
        {RunField::SceneFileName, RunProblem::Empty, true,
         "\"Filename to Create\" is empty: enter the name of the scene file.",
         "--create is empty: enter the name of the scene file."},
        {RunField::SceneFileName, RunProblem::Empty, false,
         "\"Filename to Append to\" is empty: enter the name of the scene file.",
         "--append is empty: enter the name of the scene file."},
    };
    for (const RunRefusalWording& c : cases)
        ExpectWordedByEachFrontEnd(c);
}

}  // namespace
