// Runs with placement options: a seed repeats a scatter byte for byte, the
// defaults write what a run always wrote, copies keep their distance, turn
// about the chosen axes only, and stand on the floor as POV-Ray sees them.
#include "engine/placement/CopyPlan.h"
#include "engine/system/ChildProcess.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "gui/shell/FieldNames.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/PlacedRunText.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

// Ring #1 in Gold and Ring #2 in SkyBlue are pinned for seed 42 below, so reordering or resizing
// this table can break that test although the placement code has not changed.
const ColorTable kColors = {{"1", "Red"}, {"2", "MediumForestGreen"}, {"3", "SkyBlue"}, {"4", "Gold"}};

// Sets the seed alone. Turn axes, distance and floor keep their defaults, so a difference between
// two seeded runs comes from the seed or from what the test changes afterwards.
PlacementOptions Seeded(std::uint32_t seed)
{
    PlacementOptions placement;
    placement.seed = seed;
    return placement;
}

// A folder of the test's own, entered for the test, holding the object's
// include file: a run that stands copies on the floor measures the object
// from the current folder, as the program does.
class PlacedRun : public OwnFolderTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base returns from the base's SetUp alone, so it has to be asked
        // for here. Going on would write the two input files into whatever folder happens to be
        // current.
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        // Binary mode keeps the CRLF line ends as spelled. The stream is a temporary that closes
        // at the end of the statement, so the file is complete on disk before a run reads it. The
        // last line has no line end on purpose of the literal: a run has to cope with that.
        std::ofstream("Basic.dat", std::ios::binary)
            << "#version 3.7;\r\nglobal_settings { assumed_gamma 1.0 }\r\n#include \"colors.inc\"";
        // Off its origin, so that the floor rule needs the measured lowest point.
        std::ofstream("ring.inc", std::ios::binary) << "#declare Ring = torus { 1, 0.25 translate <0, 0.5, 0> }\n";
    }

    // The file names are relative and resolve to the test's own folder. Fields not set here keep
    // the defaults of ReplicationSettings, and the pinned blocks depend on those too: random
    // colour, rotation and size, and the area box.
    static ReplicationSettings Settings(std::int16_t copies)
    {
        ReplicationSettings s;
        s.CreateMode = true;
        s.SelectedFile = "scene.pov";
        s.IncludeFileName = "ring.inc";
        s.ObjectName = "Ring";
        s.Replications = copies;
        return s;
    }

    // The scene text a run writes; the run must succeed.
    static std::string Run(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        return PlacedRunText(settings, kColors, placement);
    }

    static std::optional<RunError> Refusal(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        fs::remove(settings.SelectedFile);
        ClockReseededSource clock;
        RunObserver observer;
        return RunReplication(RunRequest(settings, placement, kColors).drawingFrom(clock), observer);
    }
};

// Everything after the creation comment, whose date and time differ from run to run.
std::string AfterCreationComment(const std::string& scene)
{
    // Returns what follows the CRLF that ends the creation line; the 2 skips those two characters.
    // If the line is missing, the expectation fails and the whole scene comes back, so npos is not
    // used as a start position.
    const auto comment = scene.find("// The following was created by Scatterwright on ");
    EXPECT_NE(comment, std::string::npos);
    return comment == std::string::npos ? scene : scene.substr(scene.find("\r\n", comment) + 2);
}

// One copy as read back from the scene text. Rotations stay whole lines in the order written, so
// tests can compare them as text. A copy without a scale line counts as scale 1.
struct Copy {
    std::vector<std::string> rotations;
    double scale = 1;
    double x = 0, y = 0, z = 0;
};

// Reads the copies back from the text, so the tests judge the numbers POV-Ray will get and not the
// ones the run held in memory.
std::vector<Copy> Copies(const std::string& scene)
{
    std::vector<Copy> copies;
    std::istringstream lines(scene);
    std::string line;
    // getline takes the newline and leaves the carriage return, hence the \r before the end. The
    // two leading blanks belong to the layout: a vector line indented otherwise is not matched and
    // would be missing from its copy.
    const std::regex vector(R"(^  (rotate|scale|translate) < (\S+), (\S+), (\S+) >\r$)");
    std::smatch m;
    while (std::getline(lines, line)) {
        // An object line opens a new copy, and the vector lines after it belong to that copy.
        // Vector lines ahead of the first object line are skipped, because there is no copy to
        // attach them to.
        if (line.starts_with("object { "))
            copies.emplace_back();
        if (copies.empty() || !std::regex_match(line, m, vector))
            continue;
        Copy& copy = copies.back();
        // The carriage return is cut off, so that callers can test how the line ends.
        if (m[1] == "rotate")
            copy.rotations.push_back(line.substr(0, line.size() - 1));
        // The first factor stands for all three, and its size is what counts for distances: a
        // mirrored -2 gives 2. A zero counts as 1, since POV-Ray itself changes a zero scale
        // factor to 1.
        if (m[1] == "scale")
            copy.scale = std::stod(m[2]) == 0 ? 1 : std::fabs(std::stod(m[2]));
        if (m[1] == "translate") {
            copy.x = std::stod(m[2]);
            copy.y = std::stod(m[3]);
            copy.z = std::stod(m[4]);
        }
    }
    return copies;
}

TEST_F(PlacedRun, TheSameSeedGivesTheSameBlocksAndAnotherSeedOthers)
{
    const std::string first = AfterCreationComment(Run(Settings(50), Seeded(42)));
    EXPECT_EQ(AfterCreationComment(Run(Settings(50), Seeded(42))), first);
    EXPECT_NE(AfterCreationComment(Run(Settings(50), Seeded(43))), first);
}

// The literal starts at the placement line, because the creation line above it is cut off. It
// fixes the layout as well as the draws: a deliberate change to either the draw order or the text
// has to update it, and then every seed users have noted gives another scatter.
TEST_F(PlacedRun, ASeedsFirstBlocksArePinned)
{
    // Guards the mapping from the generator to values across compilers and
    // standard libraries: the whole sequence hangs on it.
    EXPECT_EQ(AfterCreationComment(Run(Settings(2), Seeded(42))), "// Placement: seed=42\r\n"
                                                                  " \r\n"
                                                                  "// Ring #1\r\n"
                                                                  "object { Ring\r\n"
                                                                  "  texture { \r\n"
                                                                  "  pigment { Gold }\r\n"
                                                                  "          }\r\n"
                                                                  " \r\n"
                                                                  "  rotate < 50, 0, 0 >\r\n"
                                                                  "  rotate < 0, 326, 0 >\r\n"
                                                                  "  rotate < 0, 0, 34 >\r\n"
                                                                  "  scale < 3, 3, 3 >\r\n"
                                                                  "  translate < 37, 7, 39 >\r\n"
                                                                  "       }\r\n"
                                                                  " \r\n"
                                                                  "// Ring #2\r\n"
                                                                  "object { Ring\r\n"
                                                                  "  texture { \r\n"
                                                                  "  pigment { SkyBlue }\r\n"
                                                                  "          }\r\n"
                                                                  " \r\n"
                                                                  "  rotate < 230, 0, 0 >\r\n"
                                                                  "  rotate < 0, 298, 0 >\r\n"
                                                                  "  rotate < 0, 0, 341 >\r\n"
                                                                  "  scale < 4, 4, 4 >\r\n"
                                                                  "  translate < 45, 1, 6 >\r\n"
                                                                  "       }\r\n"
                                                                  " \r\n"
                                                                  " \r\n"
                                                                  "//  End of Replication\r\n"
                                                                  " \r\n");
}

TEST_F(PlacedRun, DefaultOptionsWriteWhatARunWithoutThemWrites)
{
    const ReplicationSettings settings = Settings(30);
    SeededSource plainSource(7), placedSource(7);
    RunObserver observer;
    ASSERT_EQ(RunReplication(RunRequest(settings, {}, kColors).drawingFrom(plainSource), observer), std::nullopt);
    const std::string plain = ReadFileBytes(settings.SelectedFile);
    fs::remove(settings.SelectedFile);
    ASSERT_EQ(RunReplication(RunRequest(settings, PlacementOptions{}, kColors).drawingFrom(placedSource), observer),
              std::nullopt);
    EXPECT_EQ(AfterCreationComment(ReadFileBytes(settings.SelectedFile)), AfterCreationComment(plain));
    EXPECT_EQ(plain.find("// Placement:"), std::string::npos);
}

TEST_F(PlacedRun, WithoutASeedTheRunDrawsFromTheSourceItIsGiven)
{
    const ReplicationSettings settings = Settings(5);
    SeededSource first(9), second(9);
    RunObserver observer;
    PlacementOptions placement;
    placement.apart = 2;
    ASSERT_EQ(RunReplication(RunRequest(settings, placement, kColors).drawingFrom(first), observer), std::nullopt);
    const std::string one = AfterCreationComment(ReadFileBytes(settings.SelectedFile));
    fs::remove(settings.SelectedFile);
    ASSERT_EQ(RunReplication(RunRequest(settings, placement, kColors).drawingFrom(second), observer), std::nullopt);
    EXPECT_EQ(AfterCreationComment(ReadFileBytes(settings.SelectedFile)), one);
    EXPECT_TRUE(one.starts_with("// Placement: apart=2\r\n \r\n"));
}

// The distance asked grows with the copies: it is apart times the mean of the two scales. With
// apart 3 and scales 3 and 5, the centres must lie 3 * (3 + 5) / 2 = 12 apart; with apart 9 and
// both at scale 1, it is 9.
TEST_F(PlacedRun, EveryPairKeepsItsDistanceOverManySeeds)
{
    for (bool randomSizes : {false, true}) {
        SCOPED_TRACE(randomSizes ? "random sizes 1 to 5" : "no random sizes");
        ReplicationSettings settings = Settings(80);
        settings.RandomObjectSizes = randomSizes;
        PlacementOptions placement;
        // Random sizes get the smaller distance because scales multiply it: two copies of scale 5
        // already need 3 * 5 = 15 units, and 80 copies still have to fit in the box.
        placement.apart = randomSizes ? 3 : 9;
        for (std::uint32_t seed = 1; seed <= 25; ++seed) {
            placement.seed = seed;
            const std::vector<Copy> copies = Copies(Run(settings, placement));
            // The full count comes first, since a run that dropped copies would pass the pair
            // check more easily. 80 copies give 80 * 79 / 2 = 3160 pairs for each seed.
            ASSERT_EQ(copies.size(), 80u);
            for (std::size_t i = 0; i < copies.size(); ++i)
                for (std::size_t j = i + 1; j < copies.size(); ++j) {
                    const double dx = copies[i].x - copies[j].x, dy = copies[i].y - copies[j].y,
                                 dz = copies[i].z - copies[j].z;
                    // There is no tolerance: the numbers as written must keep the distance, so a
                    // rounding step after the check for room would show up here.
                    ASSERT_GE(std::sqrt(dx * dx + dy * dy + dz * dz),
                              placement.apart * (copies[i].scale + copies[j].scale) / 2)
                        << "seed " << seed << ", copies " << i + 1 << " and " << j + 1;
                }
        }
    }
}

TEST_F(PlacedRun, ABoxTooSmallIsRefusedAndNothingIsWritten)
{
    ReplicationSettings settings = Settings(30);
    // Fixed sizes give every pair the same distance to keep, so the count of copies that fit can
    // be bounded.
    settings.RandomObjectSizes = false;
    settings.AreaX2 = 10;
    settings.AreaY2 = 0;
    settings.AreaZ2 = 10;
    PlacementOptions placement = Seeded(5);
    placement.apart = 5;
    const auto refusal = Refusal(settings, placement);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, RunField::KeepApart);
    EXPECT_EQ(refusal->problem, RunProblem::CopiesDoNotFit);
    // A 10 x 10 square holds at most nine centres 5 apart.
    EXPECT_TRUE(std::regex_match(DescribeRun(*refusal, WindowNamer(false)),
                                 std::regex("Only [4-9] of the 30 copies fit in the area box kept 5 apart\\. Make the "
                                            "box larger, or the distance or the number of copies smaller\\. Nothing "
                                            "was written\\.")))
        << DescribeRun(*refusal, WindowNamer(false));
    // Refusal removed any earlier scene, so the missing file shows that the refused run created
    // none.
    EXPECT_FALSE(fs::exists(settings.SelectedFile));
}

TEST_F(PlacedRun, UprightCopiesTurnAboutYAloneWithTheAnglesOfAFullTurn)
{
    ReplicationSettings settings = Settings(20);
    PlacementOptions upright = Seeded(11);
    upright.turn = {false, true, false};
    // Both runs use seed 11 and differ in the turn axes alone, so copy i of one can be compared
    // with copy i of the other.
    const std::vector<Copy> all = Copies(Run(settings, Seeded(11)));
    const std::vector<Copy> onlyY = Copies(Run(settings, upright));
    ASSERT_EQ(onlyY.size(), 20u);
    for (std::size_t i = 0; i < onlyY.size(); ++i) {
        // Fatal, because the next line reads the first rotation. A full turn writes X, Y and Z in
        // that order, so its Y line has index 1.
        ASSERT_EQ(onlyY[i].rotations.size(), 1u);
        // Each axis keeps its place in the draw order: the Y angle is the one a full turn draws.
        EXPECT_EQ(onlyY[i].rotations[0], all[i].rotations[1]);
        // Position and scale agree only if the unused X and Z angles leave the later draws where
        // they were. Dropping those draws to save work would shift everything after them.
        EXPECT_EQ(onlyY[i].x, all[i].x);
        EXPECT_EQ(onlyY[i].scale, all[i].scale);
    }
    PlacementOptions xz = Seeded(11);
    xz.turn = {true, false, true};
    for (const Copy& copy : Copies(Run(settings, xz))) {
        ASSERT_EQ(copy.rotations.size(), 2u);
        // X comes before Z, each in a line of its own with zeros for the other two axes. The axis
        // left out writes no line at all, not one with a zero angle.
        EXPECT_TRUE(copy.rotations[0].starts_with("  rotate < ") && copy.rotations[0].ends_with(", 0, 0 >"));
        EXPECT_TRUE(copy.rotations[1].starts_with("  rotate < 0, 0, "));
    }
}

TEST_F(PlacedRun, TheFloorIsRefusedWithOtherAxesAndWithoutAMeasurableObject)
{
    PlacementOptions placement;
    placement.onFloor = true;
    // The axes are still the default, all three, so the refusal is about the axes even though Ring
    // itself can be measured.
    auto refusal = Refusal(Settings(3), placement);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, RunField::OnFloor);
    EXPECT_EQ(DescribeRun(*refusal, WindowNamer(false)),
              "\"Stand on the floor\" keeps copies upright, so it needs \"Turn about\" Y alone.");

    // With Y alone the axis rule is met, so the next refusal has to come from measuring the
    // object.
    placement.turn = {false, true, false};
    ReplicationSettings undeclared = Settings(3);
    // The include file declares no Wheel. The field is OnFloor again, so it is the problem code
    // that tells this case from the one above.
    undeclared.ObjectName = "Wheel";
    refusal = Refusal(undeclared, placement);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, RunField::OnFloor);
    EXPECT_EQ(refusal->problem, RunProblem::NotMeasured);
    EXPECT_NE(DescribeRun(*refusal, WindowNamer(false)).find("\"Wheel\" is not declared"), std::string::npos)
        << DescribeRun(*refusal, WindowNamer(false));
    EXPECT_FALSE(fs::exists(undeclared.SelectedFile));
}

// Has POV-Ray parse the written scene with each block declared, and report
// the lowest point of every copy as it stands in the scene.
std::vector<double> LowestPointsAsPovRaySeesThem(const std::string& scene)
{
    // The head of the scene is kept up to the first copy, and its length is then the offset at
    // which the copies begin. Without a first copy nothing is left to read and the list comes back
    // empty, which the callers' count check catches.
    std::string text = scene.substr(0, scene.find("// Ring #1\r\n"));
    std::istringstream lines(scene.substr(text.size()));
    std::string line, block;
    while (std::getline(lines, line)) {
        // The block is turned into a declaration because min_extent needs an identifier to
        // measure. Its inner lines follow unchanged, so rotation, scale and translation are all
        // included.
        if (line.starts_with("object { "))
            block = "#declare Scatterwright_Copy = " + line + "\n";
        else if (!block.empty())
            block += line + "\n";
        // Seven blanks and a brace close the object; the texture's brace stands further in and
        // does not match. The same name is declared anew for each copy, so its height must be
        // printed before the next block begins. The newline ahead of the tag puts it at the start
        // of a console line.
        if (!block.empty() && line == "       }\r") {
            text += block
                    + "#debug concat(\"\\ncopy-lowest \", str(min_extent(Scatterwright_Copy).y, 0, 9), "
                      "\"\\n\")\n";
            // An empty block means being between copies: the comment and blank lines there are
            // dropped until the next object line.
            block.clear();
        }
    }
    // Stops POV-Ray once everything is parsed, so nothing is rendered. The child therefore ends
    // with an error even when all went well.
    text += "#error \"measured\"\n";
    std::ofstream("lowest.pov", std::ios::binary) << text;
    ChildCommand command;
    // One pixel, no display and no image file: the console text is all that is wanted.
    command.argv = {"povray", "+Ilowest.pov", "+W1", "+H1", "-D", "-F"};
    command.limits.wallClock = std::chrono::seconds(60);
    const ChildOutcome outcome = RunChildProcess(command);
    // The word from the final error directive shows that the parser reached the end of the file.
    // The exit status could not tell this from a real parse error.
    EXPECT_NE(outcome.errorOutput.find("measured"), std::string::npos) << outcome.errorOutput;
    // The heights come back in the order of the copies. The tag is 12 characters long with its
    // blank, and the number starts right after it.
    std::vector<double> lowest;
    std::istringstream console(outcome.errorOutput);
    while (std::getline(console, line))
        if (line.starts_with("copy-lowest "))
            lowest.push_back(std::stod(line.substr(12)));
    return lowest;
}

TEST_F(PlacedRun, EveryCopyRestsItsLowestPointOnTheFloor)
{
    ReplicationSettings settings = Settings(40);
    // The floor is the lower Y of the area box. The ring reaches from 0.25 to 0.75 above its
    // origin, so at scale 4 its lowest point is 1 above and the origin belongs at 1.5. Mirrored by
    // -1 the lowest point is 0.75 below, and the origin belongs at 3.25.
    settings.AreaY1 = 2.5;
    settings.MinObjectSize = -1;  // mirrored and zero scales as well
    settings.MaxObjectSize = 4;
    PlacementOptions placement = Seeded(3);
    placement.turn = {false, true, false};
    placement.onFloor = true;
    placement.apart = 3;
    const std::string scene = Run(settings, placement);
    EXPECT_NE(scene.find("// Placement: seed=3 turn=y apart=3 floor=on\r\n"), std::string::npos);
    const std::vector<double> lowest = LowestPointsAsPovRaySeesThem(scene);
    // The count comes first: a copy POV-Ray did not report would otherwise go unnoticed.
    ASSERT_EQ(lowest.size(), 40u);
    for (std::size_t i = 0; i < lowest.size(); ++i)
        EXPECT_NEAR(lowest[i], 2.5, 0.001) << "copy " << i + 1;

    // Without random rotation the copies stay upright whatever axes are chosen, so the default of
    // all three axes, refused above while copies turned, must be accepted here.
    settings.RandomObjectRotation = false;
    placement.turn = {};
    const std::vector<double> unturned = LowestPointsAsPovRaySeesThem(Run(settings, placement));
    ASSERT_EQ(unturned.size(), 40u);
    for (double y : unturned)
        EXPECT_NEAR(y, 2.5, 0.001);
}

}  // namespace

// Each placement stops when its cancel token is cancelled, reported as
// cancelled, with no scene file, whether it asks POV-Ray or only draws.
TEST_F(PlacedRun, ACancelledPlacementEndsPovrayAndWritesNothing)
{
    std::ofstream("ring.inc", std::ios::app) << "#declare Land = box { <-10, -1, -10>, <110, 0, 110> }\n";
    struct Case {
        const char* name;
        std::function<void(ReplicationSettings&, PlacementOptions&)> set;
        bool asksPovray;
    };
    const std::vector<Case> cases = {
        {"floor", [](ReplicationSettings&, PlacementOptions& p) { p.onFloor = true; }, true},
        {"on an object", [](ReplicationSettings&, PlacementOptions& p) { p.on = "Land"; }, true},
        {"avoid", [](ReplicationSettings&, PlacementOptions& p) { p.avoid = {"Land"}; }, true},
        {"mix",
         [](ReplicationSettings& s, PlacementOptions&) {
             s.Variety.mix = {{"Ring", 1}, {"Land", 1}};
         },
         true},
        {"keep apart", [](ReplicationSettings&, PlacementOptions& p) { p.apart = 3; }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ReplicationSettings settings = Settings(5);
        PlacementOptions placement = Seeded(4);
        placement.turn = {false, true, false};
        each.set(settings, placement);
        EXPECT_EQ(QuestionsFor(settings, placement).any(), each.asksPovray);
        CancelToken cancel;
        cancel.Cancel();
        const auto placed = PlanCopies(RunRequest(settings, placement, kColors), &cancel);
        ASSERT_TRUE(std::holds_alternative<RunError>(placed));
        EXPECT_TRUE(std::get<RunError>(placed).cancelled()) << testing::PrintToString(std::get<RunError>(placed));
        EXPECT_FALSE(fs::exists(settings.SelectedFile));
    }
}
