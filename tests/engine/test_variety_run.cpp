// Runs with the variety options, read back from the scene text they write:
// sizes with decimals, stretched heights, leans as POV-Ray itself turns the up
// axis, objects mixed by weight, palettes, the refusals, and the draws the
// options add after a copy's own.
#include "engine/catalogue/ColorPalette.h"
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/ObjectBlock.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "engine/system/ChildProcess.h"
#include "gui/shell/FieldNames.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/ScriptedSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

// Runs whole replications with fixed seeds in a folder of the test's own and checks the scene text
// they leave. Settings and UprightSeeded give the input, Scene runs it through RunReplication and
// returns the file's bytes, and Blocks cuts these into one record per copy for the counts and
// range checks. Where geometry matters, the transforms or objects go into a small scene for the
// povray program, whose debug lines are read back. The last test writes no file: it feeds a
// scripted list of numbers to DrawCopy to pin down the order of the draws.
const ColorTable kColors = {{"1", "Red"},  {"2", "ForestGreen"}, {"3", "SkyBlue"}, {"4", "OliveDrab"},
                            {"5", "Gold"}, {"6", "SpringGreen"}, {"7", "Tan"},     {"8", "Magenta"}};

// One copy as read back from the scene. Numbers stay as text so that their written decimals can be
// counted, and a part that the copy does not have stays empty.
struct Block {
    std::string comment;  // the name in "// NAME #i"
    std::string object;   // the name in "object { NAME"
    std::string pigment;
    std::vector<std::string> transforms;  // every rotate and scale line, in order, without the line end
    std::vector<std::string> scale;       // the scale line's three components as written
    std::string translate;
};

std::vector<Block> Blocks(const std::string& scene)
{
    std::vector<Block> blocks;
    std::istringstream lines(scene);
    std::string line;
    // std::getline removes the line feed but leaves the carriage return, so both patterns end in
    // one and a line without it is not recognised. The placement comment does not match here,
    // because a colon follows its first word.
    const std::regex comment(R"(^// (\w+) #\d+\r$)");
    const std::regex vector(R"(^  (rotate|scale|translate) < (\S+), (\S+), (\S+) >\r$)");
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, comment)) {
            blocks.emplace_back();
            blocks.back().comment = m[1];
        } else if (blocks.empty()) {
            // Lines ahead of the first copy's comment belong to the basic scene and have no block
            // to go into.
            continue;
        } else if (line.starts_with("object { ")) {
            // The prefix is 9 characters long and the carriage return is one more. For "object {
            // Tree" with its line end, 14 characters in all, this takes 4 from position 9: Tree.
            blocks.back().object = line.substr(9, line.size() - 10);
        } else if (line.starts_with("  pigment { ")) {
            // Drops the 12 characters of the prefix and the 3 of the closing blank, brace and
            // carriage return.
            blocks.back().pigment = line.substr(12, line.size() - 12 - 3);
        } else if (std::regex_match(line, m, vector)) {
            // The text is a copy, so the line itself stays unchanged. This matters because the
            // match results point into it and are still read below.
            const std::string text = line.substr(0, line.size() - 1);
            if (m[1] == "translate")
                blocks.back().translate = text;
            else
                blocks.back().transforms.push_back(text);
            // A scale line is stored twice: in transforms for its place in the order, and here for
            // its numbers.
            if (m[1] == "scale")
                blocks.back().scale = {m[2], m[3], m[4]};
        }
    }
    return blocks;
}

// A folder of the test's own, entered for the test, with a basic scene and
// objects declared in an include file.
class VarietyRun : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the files below would be written even though the test's folder was not ready.
        if (HasFatalFailure())
            return;
        // Binary mode keeps the line ends exactly as given. The text has no line end after its
        // last line, and colors.inc declares the colour names that the pigments use.
        std::ofstream("Basic.dat", std::ios::binary)
            << "#version 3.7;\r\nglobal_settings { assumed_gamma 1.0 }\r\n#include \"colors.inc\"";
        // The shapes reach different depths below their origins: Tree stands on 0, Bush reaches
        // down to -0.2 and Rock to -0.5. The surface of Blob lies inside its component spheres,
        // where their field reaches the threshold, so a box around those spheres need not touch
        // it.
        std::ofstream("park.inc", std::ios::binary)
            << "#declare Tree = cone { <0, 0, 0>, 1, <0, 4, 0>, 0 }\n"
               "#declare Bush = sphere { <0, 0.6, 0>, 0.8 }\n"
               "#declare Rock = box { <-1, -0.5, -0.7>, <1.2, 0.9, 0.7> }\n"
               "#declare Blob = blob { threshold 0.6 sphere { <0, 0, 0>, 1, 1 } sphere { <0.7, 0.5, 0>, 0.8, 1 }"
               " sphere { <-0.5, 0.3, 0.4>, 0.7, 1 } }\n";
    }

    // Settings for a valid run that creates scene.pov with Tree copies. Each test then changes
    // only what it is about.
    static ReplicationSettings Settings(std::int16_t copies)
    {
        ReplicationSettings s;
        s.CreateMode = true;
        s.SelectedFile = "scene.pov";
        s.IncludeFileName = "park.inc";
        s.ObjectName = "Tree";
        s.Replications = copies;
        return s;
    }

    static PlacementOptions UprightSeeded(std::uint32_t seed)
    {
        PlacementOptions placement;
        placement.seed = seed;
        // Turns about Y alone, which is one of the two cases in which a lean is accepted; the
        // other is no random rotation.
        placement.turn = {false, true, false};
        return placement;
    }

    static std::optional<RunError> Run(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        fs::remove(settings.SelectedFile);
        ClockReseededSource clock;
        RunObserver observer;
        return RunReplication(RunRequest(settings, placement, kColors).drawingFrom(clock), observer);
    }

    static std::string Scene(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        const auto failure = Run(settings, placement);
        // The streamed message is evaluated only when the check fails, and then the optional holds
        // an error, so the dereference is valid.
        EXPECT_EQ(failure, std::nullopt) << failure->message;
        return ReadFileBytes(settings.SelectedFile);
    }
};

// The decimals of a number as written.
std::size_t DecimalsOf(const std::string& number)
{
    const auto point = number.find('.');
    // For 2.75 the point is at 1 in a text of 4 characters, which gives 2. A number without a
    // point has 0 decimals.
    return point == std::string::npos ? 0 : number.size() - point - 1;
}

TEST_F(VarietyRun, SizesWithDecimalsStayInTheRangeWithManyValuesAndNeverZero)
{
    ReplicationSettings settings = Settings(3000);
    settings.MinObjectSize = 0.5;
    settings.MaxObjectSize = 1;
    // These settings do not pass through ReadSettings, so the test has to fill the exact maximum
    // itself. That is the field from which decimal sizes are drawn.
    settings.MaxObjectSizeExact = 1;
    settings.Variety.sizeDecimals = 2;
    const std::string scene = Scene(settings, UprightSeeded(5));
    EXPECT_NE(scene.find("// Placement: seed=5 turn=y decimals=2\r\n"), std::string::npos);
    // The set holds the sizes as written. If 0.5 also appeared as 0.50, it would count twice and
    // the total would pass 51.
    std::set<std::string> distinct;
    const std::vector<Block> blocks = Blocks(scene);
    ASSERT_EQ(blocks.size(), 3000u);
    for (const Block& block : blocks) {
        ASSERT_EQ(block.scale.size(), 3u);
        EXPECT_EQ(block.scale[0], block.scale[1]);
        EXPECT_EQ(block.scale[0], block.scale[2]);
        const double size = std::stod(block.scale[0]);
        EXPECT_GE(size, 0.5);
        EXPECT_LE(size, 1);
        EXPECT_LE(DecimalsOf(block.scale[0]), 2u) << block.scale[0];
        distinct.insert(block.scale[0]);
    }
    // 51 sizes from 0.50 to 1.00; every one of them is drawn 60 times on average.
    EXPECT_EQ(distinct.size(), 51u);
}

TEST_F(VarietyRun, TheStretchFactorStaysInsideItsRangeAndTheScaleComesFirst)
{
    ReplicationSettings settings = Settings(500);
    settings.MinObjectSize = 1;
    settings.MaxObjectSize = 3;
    settings.MaxObjectSizeExact = 3;
    settings.Variety.sizeDecimals = 1;
    settings.Variety.stretch = StretchRange{0.8, 1.5};
    // The default turn is kept here, which gives each copy four transform lines, with the scale
    // expected ahead of the rotations.
    PlacementOptions placement;
    placement.seed = 8;
    // Both start outside the range of 0.8 to 1.5, so the first factor read replaces each of them.
    double lowest = 10, highest = 0;
    for (const Block& block : Blocks(Scene(settings, placement))) {
        ASSERT_EQ(block.scale.size(), 3u);
        EXPECT_EQ(block.scale[0], block.scale[2]);
        // X and Z carry the plain size and Y the size times the factor, so the quotient gives the
        // factor back.
        const double factor = std::stod(block.scale[1]) / std::stod(block.scale[0]);
        lowest = std::min(lowest, factor);
        highest = std::max(highest, factor);
        EXPECT_LE(DecimalsOf(block.scale[1]), 5u) << block.scale[1];
        // Stretched before it is turned, so that it grows along its own height.
        ASSERT_EQ(block.transforms.size(), 4u);
        EXPECT_TRUE(block.transforms[0].starts_with("  scale < "));
    }
    // The factor is recomputed from two parsed decimals, so the limits allow for rounding in the
    // division.
    EXPECT_GE(lowest, 0.8 - 1e-9);
    EXPECT_LE(highest, 1.5 + 1e-9);
    // The strips of 0.05 at the two ends are each a fourteenth of the range. With even draws about
    // 36 of the 500 copies fall into each, so an empty strip means that the range is not fully
    // used.
    EXPECT_LT(lowest, 0.85);
    EXPECT_GT(highest, 1.45);
}

// POV-Ray's own transform of +Y by each copy's rotate and scale lines, as the
// angle in degrees the up axis leans from +Y and the direction it leans to.
std::vector<std::pair<double, double>> LeansAsPovRaySeesThem(const std::vector<Block>& blocks)
{
    std::string text = "#version 3.7;\n#include \"transforms.inc\"\n";
    for (const Block& block : blocks) {
        // The same two names are declared anew for each copy. The rotate and scale lines keep
        // their written order, since POV-Ray applies them in that order. The translation is left
        // out, because it would move the transformed point and spoil it as a direction.
        text += "#declare Scatterwright_T = transform {\n";
        for (const std::string& line : block.transforms)
            text += line + "\n";
        // The vector is normalised because the scale changes its length, and the angle is taken
        // from its Y component alone. The debug text starts with a line feed so that each result
        // begins a line of its own.
        text += "}\n#declare Scatterwright_Up = vnormalize(vtransform(y, Scatterwright_T));\n"
                "#debug concat(\"\\nup \", vstr(3, Scatterwright_Up, \" \", 0, 12), \"\\n\")\n";
    }
    // The error directive ends the parse, so nothing is rendered. Its text in the output shows
    // that the parser got past every copy.
    text += "#error \"done\"\n";
    std::ofstream("lean.pov", std::ios::binary) << text;
    ChildCommand command;
    command.argv = {"povray", "+Ilean.pov", "+W1", "+H1", "-D", "-F"};
    command.limits.wallClock = std::chrono::seconds(60);
    const ChildOutcome outcome = RunChildProcess(command);
    EXPECT_NE(outcome.errorOutput.find("#error directive: done"), std::string::npos) << outcome.errorOutput;
    std::vector<std::pair<double, double>> leans;
    std::istringstream console(outcome.errorOutput);
    for (std::string line; std::getline(console, line);) {
        if (!line.starts_with("up "))
            continue;
        double x = 0, y = 0, z = 0;
        std::istringstream(line.substr(3)) >> x >> y >> z;
        // The clamp keeps a component that rounding has pushed just past 1 from turning the arc
        // cosine into NaN. An up axis of about (0, 0.978, 0.208) gives a lean of 12 degrees in the
        // direction 90, towards Z.
        leans.emplace_back(std::acos(std::clamp(y, -1.0, 1.0)) * 180 / M_PI, std::atan2(z, x) * 180 / M_PI);
    }
    return leans;
}

TEST_F(VarietyRun, LeansStayWithinTheLimitAsPovRayTurnsTheUpAxis)
{
    ReplicationSettings settings = Settings(400);
    settings.Variety.lean = 12;
    const std::vector<Block> blocks = Blocks(Scene(settings, UprightSeeded(21)));
    ASSERT_EQ(blocks.size(), 400u);
    const auto leans = LeansAsPovRaySeesThem(blocks);
    ASSERT_EQ(leans.size(), 400u);
    int wellOverAThird = 0;
    int quarters[4] = {};
    for (const auto& [angle, direction] : leans) {
        EXPECT_LE(angle, 12 + 1e-6);
        // The bound is 12 / 3 * 1.25 = 5 degrees. With angles drawn evenly from 0 to 12, about 233
        // of the 400 copies lie above it, so more than 200 shows that the limit is really used and
        // the leans do not crowd near upright.
        if (angle > 12.0 / 3 * 1.25)
            ++wellOverAThird;
        // Directions run from -180 to 180, and adding 180 gives quarters 0 to 3. Exactly 180 would
        // give 4, which the remainder folds back to quarter 0, the same direction as -180.
        ++quarters[static_cast<int>(std::floor((direction + 180) / 90)) % 4];
    }
    EXPECT_GT(wellOverAThird, 200);
    // Drawn evenly all round: each quarter holds about 100 of the directions.
    for (int quarter : quarters)
        EXPECT_GT(quarter, 60);

    // Copies that are not turned at all lean the same way.
    settings.RandomObjectRotation = false;
    const std::vector<Block> unturned = Blocks(Scene(settings, UprightSeeded(21)));
    for (const auto& [angle, direction] : LeansAsPovRaySeesThem(unturned))
        EXPECT_LE(angle, 12 + 1e-6);
}

// For each block of the scene, POV-Ray's own lowest point of the copy's
// surface, found by traces upwards from a fine grid under the copy's box,
// and the height of that box.
std::vector<std::pair<double, double>> LowestSurfacesAsPovRaySeesThem(const std::string& scene)
{
    // Looks for the first comment line after the placement comment and steps over the line end
    // before it. The text up to there is kept as it is, because the copies need its includes and
    // declarations.
    const std::size_t first = scene.find("\r\n// ", scene.find("// Placement:")) + 2;
    std::string text = scene.substr(0, first);
    std::istringstream lines(scene.substr(first));
    std::string line, block;
    // Collects a copy from its object line to its closing brace and turns it into a declaration
    // that POV-Ray's functions can take. Lines between copies are skipped, as the block is empty
    // then.
    while (std::getline(lines, line)) {
        if (line.starts_with("object { "))
            block = "#declare Scatterwright_Copy = " + line + "\n";
        else if (!block.empty())
            block += line + "\n";
        if (!block.empty() && line == "       }\r") {
            // Sends 121 by 121 rays straight up from 1 below the box. The normal stays a zero
            // vector when a ray misses, so only hits can lower the result, which starts at the top
            // of the box. The grid may pass beside the very lowest point, so the height found can
            // lie slightly above the true one.
            text += block + R"(#declare Lo = min_extent(Scatterwright_Copy);
#declare Hi = max_extent(Scatterwright_Copy);
#declare Lowest = Hi.y;
#for (I, 0, 120)
  #for (J, 0, 120)
    #declare N = <0, 0, 0>;
    #declare P = trace(Scatterwright_Copy, <Lo.x + (Hi.x - Lo.x) * I / 120, Lo.y - 1, Lo.z + (Hi.z - Lo.z) * J / 120>, y, N);
    #if (vlength(N) > 0 & P.y < Lowest) #declare Lowest = P.y; #end
  #end
#end
#debug concat("\nlowest ", str(Lowest, 0, 9), " ", str(Hi.y - Lo.y, 0, 9), "\n")
)";
            block.clear();
        }
    }
    text += "#error \"done\"\n";
    std::ofstream("surface.pov", std::ios::binary) << text;
    ChildCommand command;
    command.argv = {"povray", "+Isurface.pov", "+W1", "+H1", "-D", "-F"};
    command.limits.wallClock = std::chrono::seconds(120);
    const ChildOutcome outcome = RunChildProcess(command);
    EXPECT_NE(outcome.errorOutput.find("#error directive: done"), std::string::npos) << outcome.errorOutput;
    std::vector<std::pair<double, double>> lowest;
    std::istringstream console(outcome.errorOutput);
    for (std::string got; std::getline(console, got);) {
        if (!got.starts_with("lowest "))
            continue;
        double y = 0, height = 0;
        std::istringstream(got.substr(7)) >> y >> height;
        lowest.emplace_back(y, height);
    }
    return lowest;
}

TEST_F(VarietyRun, ALeanedBlobOnTheFloorTouchesItWithItsSurface)
{
    ReplicationSettings settings = Settings(24);
    // The blob tells its surface apart from its bounding box: a copy set down by the box would
    // float, and the traces would show it.
    settings.ObjectName = "Blob";
    settings.RandomObjectColors = false;
    // Red is declared in colors.inc, which the basic scene includes, so POV-Ray can parse each
    // copy's pigment.
    settings.ObjectColor = "Red";
    // The floor lies at 1.5 instead of 0, so a copy that was merely left at the origin's height
    // would fail.
    settings.AreaY1 = 1.5;
    settings.MinObjectSize = 0.5;
    settings.MaxObjectSize = 3;
    settings.MaxObjectSizeExact = 2.5;
    settings.Variety.sizeDecimals = 2;
    settings.Variety.stretch = StretchRange{0.7, 1.4};
    settings.Variety.lean = 40;
    PlacementOptions placement = UprightSeeded(12);
    placement.onFloor = true;
    const auto lowest = LowestSurfacesAsPovRaySeesThem(Scene(settings, placement));
    ASSERT_EQ(lowest.size(), 24u);
    for (std::size_t i = 0; i < lowest.size(); ++i) {
        // The pair holds the lowest surface height and the height of the copy's box, and the
        // latter scales the tolerance: a box 2 high may be off by 0.02.
        const auto [y, height] = lowest[i];
        // Neither sunk nor floating by more than a hundredth of the copy's height.
        EXPECT_NEAR(y, 1.5, 0.01 * height) << "copy " << i + 1;
    }
}

TEST_F(VarietyRun, MixCountsFollowTheWeightsAndEveryBlockNamesItsObject)
{
    ReplicationSettings settings = Settings(3000);
    settings.Variety.mix = {{"Tree", 5}, {"Bush", 3}, {"Rock", 2}};
    const std::string scene = Scene(settings, UprightSeeded(77));
    EXPECT_NE(scene.find("// Placement: seed=77 turn=y mix=Tree:5,Bush:3,Rock:2\r\n"), std::string::npos);
    std::map<std::string, int> counts;
    for (const Block& block : Blocks(scene)) {
        EXPECT_EQ(block.comment, block.object);
        ++counts[block.object];
    }
    // Checked before the loop below, because indexing the map with a missing object would quietly
    // add it with a count of 0.
    ASSERT_EQ(counts.size(), 3u);
    const double n = 3000;
    for (const auto& [object, weight] : std::map<std::string, double>{{"Tree", 0.5}, {"Bush", 0.3}, {"Rock", 0.2}}) {
        // The standard deviation of a count when each copy is drawn independently. For Tree it is
        // the root of 3000 * 0.5 * 0.5, about 27, so its count may lie about 110 to either side of
        // 1500.
        const double sigma = std::sqrt(n * weight * (1 - weight));
        EXPECT_NEAR(counts[object], n * weight, 4 * sigma) << object;
    }
}

TEST_F(VarietyRun, PaletteColoursAllMatchAndEveryMatchingRowIsDrawn)
{
    ReplicationSettings settings = Settings(400);
    // Four of the eight rows match: two by *Green* and one by each of the others, whose letter
    // case differs from the table's.
    settings.Variety.colors = {"*Green*", "olive*", "TAN"};
    std::set<std::string> drawn;
    for (const Block& block : Blocks(Scene(settings, UprightSeeded(3)))) {
        EXPECT_TRUE(MatchesColorPattern(block.pigment, "*Green*") || MatchesColorPattern(block.pigment, "olive*")
                    || MatchesColorPattern(block.pigment, "TAN"))
            << block.pigment;
        drawn.insert(block.pigment);
    }
    // Equality of the sets also demands that no matching row is left out. With about 100 copies to
    // a colour, a missing one is no accident of the draws.
    EXPECT_EQ(drawn, (std::set<std::string>{"ForestGreen", "OliveDrab", "SpringGreen", "Tan"}));
}

TEST_F(VarietyRun, APaletteOfEveryColourDrawsTheSameBlocksAsNone)
{
    // The palette replaces the table the one colour draw picks from; it adds no draw.
    const ReplicationSettings plain = Settings(40);
    ReplicationSettings everyColour = plain;
    everyColour.Variety.colors = {"*"};
    const std::string without = Scene(plain, UprightSeeded(4));
    const std::string with = Scene(everyColour, UprightSeeded(4));
    // Compared from the first copy onwards, since the placement comment ahead of it names the
    // palette in one scene only.
    EXPECT_EQ(with.substr(with.find("\r\n \r\n// Tree #1")), without.substr(without.find("\r\n \r\n// Tree #1")));
}

// A change that turns valid settings into refused ones, with the refusal expected. A null message
// leaves the sentence unchecked.
struct Refused {
    const char* what;
    std::function<void(ReplicationSettings&, PlacementOptions&)> change;
    RunField field;
    const char* message;
};

TEST_F(VarietyRun, RefusalsWriteNothing)
{
    const Refused cases[] = {
        {"a lean with turns about X and Z",
         [](ReplicationSettings& s, PlacementOptions& p) {
             s.Variety.lean = 5;
             // An empty initialiser restores the default turn, which is not about Y alone and so
             // rules out a lean.
             p.turn = {};
         },
         RunField::Lean,
         "\"Lean up to\" leans copies from upright, so it needs \"Turn about\" Y alone, or no random rotation."},
        {"a pattern matching no colour",
         [](ReplicationSettings& s, PlacementOptions&) {
             // The first pattern does match, so the refusal has to name the second one and not
             // simply the head of the list.
             s.Variety.colors = {"*Green*", "Purpl?"};
         },
         RunField::Colors, "\"Palette\": \"Purpl?\" matches no colour of the catalogue."},
        {"an object of the mix that is not declared",
         [](ReplicationSettings& s, PlacementOptions&) {
             s.Variety.mix = {{"Tree", 1}, {"Shrub", 2}, {"Rock", 1}};
         },
         RunField::MixObject,
         "\"Objects\" (Object): \"Shrub\" is not declared in the scene text before the copies. Nothing was "
         "written."},
        {"a mix whose first object is not declared",
         [](ReplicationSettings& s, PlacementOptions&) {
             // The object name and the head of the mix change together, as they name the same
             // object. The refusal still points to the mix, not to the object name.
             s.ObjectName = "Palm";
             s.Variety.mix = {{"Palm", 1}, {"Rock", 1}};
         },
         RunField::MixObject, nullptr},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings and placement are built anew for each case, so one change cannot leak into the
        // next.
        ReplicationSettings settings = Settings(10);
        PlacementOptions placement = UprightSeeded(1);
        c.change(settings, placement);
        const auto refusal = Run(settings, placement);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, c.field);
        if (c.message) {
            EXPECT_EQ(DescribeRun(*refusal, WindowNamer(false)), c.message);
        }
        // Run has removed any earlier file, so its absence here shows that the refusal came before
        // anything was left under that name.
        EXPECT_FALSE(fs::exists(settings.SelectedFile));
    }
}

TEST(VarietyDraws, ComeAfterEveryDrawACopyHasAlwaysMade)
{
    ReplicationSettings plain;
    plain.ObjectName = "Tree";
    // The copy differs from the plain settings only in its sizes and variety options, so any
    // difference in the draws comes from those.
    ReplicationSettings varied = plain;
    varied.MinObjectSize = 0.5;
    varied.MaxObjectSizeExact = 5;
    varied.Variety.sizeDecimals = 2;
    varied.Variety.stretch = StretchRange{0.8, 1.6};
    varied.Variety.lean = 10;
    varied.Variety.mix = {{"Tree", 5}, {"Bush", 3}};
    // Two pauses, the colour, three angles, the size, x, y and z; then the
    // decimal size, the stretch, the lean's angle and direction, and the object.
    const std::vector<double> draws = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.35, 0.5, 0.5, 0.25, 0.5, 0.7};
    // Both sources hold the same 15 numbers. The plain copy uses the first 10 and leaves 5, and
    // the varied one uses them all.
    ScriptedSource plainSource(draws), variedSource(draws);
    const CopyValues without = DrawCopy(plainSource, plain, kColors);
    const CopyValues with = DrawCopy(variedSource, varied, kColors);
    EXPECT_EQ(plainSource.left(), 5u);
    EXPECT_EQ(variedSource.left(), 0u);
    EXPECT_EQ(variedSource.tooMany(), 0u);
    // The first ten numbers must keep their roles, or switching an option on would change the
    // colour, angles and place of a copy under the same seed. The whole size is still drawn for
    // this reason, even when a decimal size is drawn later.
    EXPECT_EQ(with.color, without.color);
    EXPECT_EQ(std::tie(with.rx, with.ry, with.rz, with.x, with.y, with.z),
              std::tie(without.rx, without.ry, without.rz, without.x, without.y, without.z));
    // 0.5 + 4.5 * 0.5, 0.8 + 0.8 * 0.5, 10 * 0.25, 360 * 0.5, and 0.7 of the
    // weights' 8 falls past Tree's 5.
    EXPECT_EQ(with.variety.size, 2.75);
    EXPECT_EQ(with.variety.stretch, 1.2);
    ASSERT_TRUE(with.variety.lean.has_value());
    EXPECT_EQ(with.variety.lean->angle, 2.5);
    EXPECT_EQ(with.variety.lean->direction, 180);
    // The last number, 0.7, gives 0.7 * 8 = 5.6. Tree covers the stretch below 5 and Bush the rest
    // up to 8.
    EXPECT_EQ(with.variety.object, "Bush");
}

}  // namespace
