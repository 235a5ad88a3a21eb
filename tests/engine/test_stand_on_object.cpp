// Copies standing on the real surface, with POV-Ray as the oracle: traces
// under every written copy find its lowest surface on the floor or resting on
// the highest ground under its footprint, aligned copies' up axes follow the
// surface's normal, the slope and height limits hold, and the refusals.
#include "engine/placement/PlacementOptions.h"
#include "engine/run/DecimalText.h"
#include "engine/run/RandomSource.h"
#include "engine/placement/CopyPlan.h"
#include "engine/system/ChildProcess.h"
#include "gui/shell/FieldNames.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/RedCopies.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <ranges>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "Gold"}};

constexpr const char* kObjects =
    // Three blob components: the box around a blob reaches each component's
    // whole radius, its surface far less.
    "#declare Rock = blob { threshold 0.5 sphere { 0, 1, 1 } sphere { <0.6, 0.3, 0>, 0.8, 1 }\n"
    "  sphere { <-0.3, -0.2, 0.5>, 0.7, 1 } }\n"
    // A bowl: the box keeps the outer sphere's bottom, though the bowl is open there.
    "#declare Bowl = difference { sphere { 0, 1 } sphere { <0, 0.2, 0>, 0.9 } plane { y, -0.6 } }\n"
    "#declare Lens = intersection { sphere { 0, 1 } sphere { <1.2, 0, 0>, 1 } }\n"
    // A hill with a steep side: a sphere's cap, 20 high, its rim 41 degrees steep.
    "#declare Hill = intersection { sphere { <50, -60, 50>, 80 } plane { -y, 0 } }\n"
    // Level at 0.3, which POV-Ray's traces report as 0.30000000000000004.
    "#declare Crate = box { <-0.5, -1, -0.5>, <0.5, 1, 0.5> }\n"
    "#declare Shelf = box { <-10, -1, -10>, <110, 0.3, 110> }\n"
    "#declare Land = height_field { function 64, 64 { 0.5 + 0.4 * sin(x * 6) * cos(y * 4) } smooth\n"
    "  scale <100, 10, 100> }\n";

// What POV-Ray finds for one written copy.
struct Seen {
    double lowestY;      // the copy's lowest surface point, by traces from below
    Position origin;     // where the copy's origin went
    Position up;         // where its +Y axis points, of length 1
    double groundY = 0;  // the ground below the origin, along the copy's up axis
    Position normal;     // the ground's normal there
    // Under the copy's box across the ground: the most the ground rises above
    // the copy's underside, and the highest the ground reaches.
    double sink = 0;
    double highestUnder = 0;
};

// Each block declared as it is written, then traced: a 60 x 60 grid of traces
// upwards under its box for its lowest point, and one trace from its origin
// down its own up axis onto the ground.
std::vector<Seen> AsPovRaySeesThem(const std::string& scene, const std::string& ground)
{
    std::string text = scene.substr(0, scene.find("object { "));
    text = text.substr(0, text.rfind("// "));
    std::istringstream lines(scene.substr(text.size()));
    std::string line, block;
    const std::string probe = R"(#declare Lo = min_extent(Copy); #declare Hi = max_extent(Copy);
#declare Low = 1e9;
#declare Sink = -1e9;
#declare HighestUnder = -1e9;
#for (I, 0, 60) #for (J, 0, 60)
  #declare N = <0, 0, 0>;
  #declare P = <Lo.x + (Hi.x - Lo.x) * I / 60, Lo.y - 1, Lo.z + (Hi.z - Lo.z) * J / 60>;
  #declare H = trace(Copy, P, y, N);
  #if (vlength(N) > 0 & H.y < Low) #declare Low = H.y; #end
  #ifdef (GROUND)
    #declare GN = <0, 0, 0>;
    #declare G = trace(GROUND, <P.x, Hi.y + 1000, P.z>, -y, GN);
    #if (vlength(GN) > 0)
      #declare HighestUnder = max(HighestUnder, G.y);
      #if (vlength(N) > 0) #declare Sink = max(Sink, G.y - H.y); #end
    #end
  #end
#end #end
#declare T = transform { CopyTransform }
#declare O = vtransform(<0, 0, 0>, T);
#declare U = vnormalize(vtransform(y, T) - O);
#declare GN = <0, 0, 0>;
#ifdef (GROUND)
  #declare G = trace(GROUND, O + U * 1000, -U, GN);
#else
  #declare G = <0, 0, 0>;
#end
#debug concat("\nseen-a ", str(Low, 0, 9), " ", vstr(3, O, " ", 0, 9), "\n")
#debug concat("\nseen-b ", vstr(3, U, " ", 0, 9), " ", str(G.y, 0, 9), "\n")
#debug concat("\nseen-c ", vstr(3, GN, " ", 0, 9), "\n")
#debug concat("\nseen-d ", str(Sink, 0, 9), " ", str(HighestUnder, 0, 9), "\n")
)";
    std::string transform;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("object { ")) {
            block = "#declare Copy = " + line + "\n";
            transform.clear();
            continue;
        }
        if (block.empty())
            continue;
        block += line + "\n";
        if (line.starts_with("  rotate") || line.starts_with("  scale") || line.starts_with("  translate")
            || line.starts_with("  matrix"))
            transform += line + "\n";
        if (line == "       }") {
            std::string traced = probe;
            traced.replace(traced.find("CopyTransform"), 13, transform);
            for (std::size_t at; (at = traced.find("GROUND")) != std::string::npos;)
                traced.replace(at, 6, ground.empty() ? "Scatterwright_No_Ground" : ground);
            text += block + traced;
            block.clear();
        }
    }
    text = "#include \"transforms.inc\"\n" + text + "#error \"traced\"\n";
    std::ofstream("traced.pov", std::ios::binary) << text;
    ChildCommand command;
    command.argv = {"povray", "+Itraced.pov", "+W1", "+H1", "-D", "-F"};
    command.limits.wallClock = std::chrono::seconds(120);
    const ChildOutcome outcome = RunChildProcess(command);
    EXPECT_NE(outcome.errorOutput.find("traced"), std::string::npos) << outcome.errorOutput;
    std::vector<Seen> seen;
    std::istringstream console(outcome.errorOutput);
    // POV-Ray wraps its console at 80 columns: each line holds few enough numbers to stay whole.
    while (std::getline(console, line)) {
        std::istringstream values(line.substr(std::min<std::size_t>(7, line.size())));
        if (line.starts_with("seen-a ")) {
            seen.emplace_back();
            values >> seen.back().lowestY >> seen.back().origin.x >> seen.back().origin.y >> seen.back().origin.z;
        } else if (line.starts_with("seen-b ") && !seen.empty()) {
            values >> seen.back().up.x >> seen.back().up.y >> seen.back().up.z >> seen.back().groundY;
        } else if (line.starts_with("seen-c ") && !seen.empty()) {
            values >> seen.back().normal.x >> seen.back().normal.y >> seen.back().normal.z;
        } else if (line.starts_with("seen-d ") && !seen.empty()) {
            values >> seen.back().sink >> seen.back().highestUnder;
        }
    }
    return seen;
}

double DegreesBetween(const Position& a, const Position& b)
{
    const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const double la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    return std::acos(std::clamp(dot / (la * lb), -1.0, 1.0)) * 180 / std::numbers::pi;
}

class StandOnObject : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        std::ofstream("Basic.dat", std::ios::binary) << "#version 3.7;\r\n#include \"colors.inc\"";
        std::ofstream("things.inc", std::ios::binary) << kObjects;
    }

    static ReplicationSettings Settings(const std::string& object, std::int16_t copies)
    {
        return RedCopies(object, copies, "things.inc");
    }
    static PlacementOptions Upright(std::uint32_t seed)
    {
        PlacementOptions placement;
        placement.seed = seed;
        placement.turn = {false, true, false};
        return placement;
    }

    static std::optional<RunError> RunOnce(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        fs::remove(settings.SelectedFile);
        ClockReseededSource clock;
        RunObserver observer;
        return RunReplication(RunRequest(settings, placement, kColors).drawingFrom(clock), observer);
    }
    static std::string Run(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        const auto failure = RunOnce(settings, placement);
        EXPECT_EQ(failure, std::nullopt);
        return ReadFileBytes(settings.SelectedFile);
    }
};

TEST_F(StandOnObject, BlobsAndCsgRestTheirRealLowestPointOnTheFloor)
{
    const struct {
        const char* object;
        double height;  // the object's height at scale 1, for the 1 % tolerance
    } cases[] = {{"Rock", 1.8}, {"Bowl", 1.6}, {"Lens", 1.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        ReplicationSettings settings = Settings(c.object, 12);
        settings.AreaY1 = 3;
        settings.MinObjectSize = -1;  // mirrored and zero scales as well
        settings.MaxObjectSize = 4;
        PlacementOptions placement = Upright(5);
        placement.onFloor = true;
        const std::string scene = Run(settings, placement);
        const std::vector<Seen> seen = AsPovRaySeesThem(scene, "");
        ASSERT_EQ(seen.size(), 12u);
        const std::vector<std::string> scales = [&] {
            std::vector<std::string> found;
            for (std::size_t at = scene.find("  scale < "); at != std::string::npos;
                 at = scene.find("  scale < ", at + 1))
                found.push_back(scene.substr(at + 10, scene.find(',', at) - at - 10));
            return found;
        }();
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const double scale = std::stod(scales[i]) == 0 ? 1 : std::fabs(std::stod(scales[i]));
            EXPECT_NEAR(seen[i].lowestY, 3, 0.01 * c.height * scale) << "copy " << i + 1 << " at scale " << scales[i];
        }
    }
}

TEST_F(StandOnObject, UprightCopiesRestOnTheHighestGroundUnderTheirFootprint)
{
    for (const char* ground : {"Hill", "Land"}) {
        SCOPED_TRACE(ground);
        ReplicationSettings settings = Settings("Rock", 40);
        settings.MaxObjectSize = 3;
        PlacementOptions placement = Upright(21);
        placement.on = ground;
        placement.apart = 2.5;
        const std::string scene = Run(settings, placement);
        EXPECT_NE(scene.find("// Placement: seed=21 turn=y apart=2.5 on=" + std::string(ground) + "\r\n"),
                  std::string::npos);
        const std::vector<Seen> seen = AsPovRaySeesThem(scene, ground);
        ASSERT_EQ(seen.size(), 40u);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // No part of the rock is below the ground under it by more than
            // 1 % of its size, and some part of its underside is within that
            // of the ground: it touches it, its lowest point no higher than
            // the highest ground under its box.
            const double size = 0.01 * 1.8 * 3;
            EXPECT_LE(seen[i].sink, size) << "copy " << i + 1;
            EXPECT_GE(seen[i].sink, -size) << "copy " << i + 1;
            EXPECT_LE(seen[i].lowestY, seen[i].highestUnder + size) << "copy " << i + 1;
            EXPECT_LT(DegreesBetween(seen[i].up, {0, 1, 0}), 1e-6);
        }
    }
}

TEST_F(StandOnObject, AlignedCopiesTurnTheirUpAxisTowardsTheNormal)
{
    for (double align : {1.0, 0.5}) {
        SCOPED_TRACE(align);
        ReplicationSettings settings = Settings("Lens", 30);
        settings.MaxObjectSize = 2;
        PlacementOptions placement = Upright(8);
        placement.on = "Hill";
        placement.align = align;
        const std::vector<Seen> seen = AsPovRaySeesThem(Run(settings, placement), "Hill");
        ASSERT_EQ(seen.size(), 30u);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const double slope = DegreesBetween(seen[i].normal, {0, 1, 0});
            // The up axis turns in the plane of +Y and the normal, the share align of the way.
            EXPECT_NEAR(DegreesBetween(seen[i].up, {0, 1, 0}), align * slope, 2) << "copy " << i + 1;
            EXPECT_NEAR(DegreesBetween(seen[i].up, seen[i].normal), (1 - align) * slope, 2) << "copy " << i + 1;
            // Turned to the plane under it, it rests with no part in the hill by more than 1 % of its size.
            EXPECT_LE(seen[i].sink, 0.01 * 1.6 * 2) << "copy " << i + 1;
        }
    }
}

// The numbers of a place computed from POV-Ray's answers: 0.3, never
// 0.30000000000000004, and no place written finer than a trillionth of the
// area box, which no render shows.
TEST_F(StandOnObject, PlacesAreWrittenWithoutTheNoiseOfTheirArithmetic)
{
    for (double align : {0.0, 1.0}) {
        SCOPED_TRACE(align);
        ReplicationSettings settings = Settings("Crate", 20);
        settings.RandomObjectSizes = false;
        PlacementOptions placement = Upright(3);
        placement.on = "Shelf";
        placement.align = align;
        const std::string scene = Run(settings, placement);
        // Upright, the crate's origin stands 1 above the shelf; aligned, at the shelf's top after its lift.
        const std::regex place(align == 0 ? "  translate < -?[0-9]+, 1\\.3, -?[0-9]+ >"
                                          : "  matrix < 1, 0, 0, 0, 1, 0, 0, 0, 1, -?[0-9]+, 0\\.3, -?[0-9]+ >");
        std::istringstream lines(scene);
        int places = 0;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.starts_with("  translate < 0, 1, 0 >") && align > 0)
                continue;  // the lift of the crate's lowest point onto its origin
            if (!line.starts_with("  translate") && !line.starts_with("  matrix"))
                continue;
            ++places;
            EXPECT_TRUE(std::regex_match(line, place)) << line;
            for (const std::regex decimals("\\.([0-9]+)"); const auto& match :
                 std::ranges::subrange(std::sregex_iterator(line.begin(), line.end(), decimals), std::sregex_iterator()))
                EXPECT_LE(match[1].length(), PlaceDecimals(110)) << line;
        }
        EXPECT_EQ(places, 20);
    }
}

TEST(PlaceDecimals, AreATrillionthOfTheArea)
{
    EXPECT_EQ(PlaceDecimals(100), 10);
    EXPECT_EQ(PlaceDecimals(110), 10);
    EXPECT_EQ(PlaceDecimals(1000), 9);
    EXPECT_EQ(PlaceDecimals(1), 12);
    EXPECT_EQ(PlaceDecimals(0), 12);
    EXPECT_EQ(PlaceDecimals(65535), 8);
    EXPECT_EQ(PlaceDecimals(1e13), 0);
    EXPECT_EQ(ShortestDecimal(RoundToDecimals(0.1 + 0.2, PlaceDecimals(100))), "0.3");
    EXPECT_EQ(ShortestDecimal(RoundToDecimals(1.6653345e-16, PlaceDecimals(100))), "0");
    EXPECT_EQ(ShortestDecimal(RoundToDecimals(3.762908935546868, PlaceDecimals(100))), "3.7629089355");
}

TEST_F(StandOnObject, TheSlopeAndHeightLimitsHoldForEveryCopy)
{
    ReplicationSettings settings = Settings("Rock", 50);
    settings.RandomObjectSizes = false;
    PlacementOptions placement = Upright(3);
    placement.on = "Hill";
    placement.maxSlope = 20;
    placement.heights = HeightRange{8, 19};
    const std::string scene = Run(settings, placement);
    EXPECT_NE(scene.find("// Placement: seed=3 turn=y on=Hill max-slope=20 heights=8,19\r\n"), std::string::npos);
    const std::vector<Seen> seen = AsPovRaySeesThem(scene, "Hill");
    ASSERT_EQ(seen.size(), 50u);
    for (const Seen& s : seen) {
        EXPECT_LE(DegreesBetween(s.normal, {0, 1, 0}), 20 + 1e-6);
        EXPECT_GE(s.groundY, 8 - 1e-6);
        EXPECT_LE(s.groundY, 19 + 1e-6);
    }
    // Without the limits the same seed stands copies beyond them: the checks above can fail.
    placement.maxSlope = 90;
    placement.heights.reset();
    int beyond = 0;
    for (const Seen& s : AsPovRaySeesThem(Run(settings, placement), "Hill"))
        beyond += DegreesBetween(s.normal, {0, 1, 0}) > 20 || s.groundY < 8;
    EXPECT_GT(beyond, 0);
}

TEST_F(StandOnObject, RefusesAnUndeclaredObjectAndTooLittleGround)
{
    PlacementOptions placement = Upright(1);
    placement.on = "Nowhere";
    auto refusal = RunOnce(Settings("Rock", 5), placement);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, RunField::StandOn);
    EXPECT_EQ(DescribeRun(*refusal, WindowNamer(false)),
              "The object \"Nowhere\" to stand on is not declared in the scene text before the copies.");
    EXPECT_FALSE(fs::exists("scene.pov"));

    // The hill's rim lies within 53 of its centre: a box beyond it finds no ground.
    ReplicationSettings far = Settings("Rock", 5);
    far.AreaX1 = 200;
    far.AreaX2 = 300;
    placement.on = "Hill";
    refusal = RunOnce(far, placement);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->problem, RunProblem::CopiesDoNotFit);
    // Every trace missed: the message says so, and where they went.
    EXPECT_EQ(DescribeRun(*refusal, WindowNamer(false)),
              "None of the 1000 places traced straight down onto \"Hill\" met its surface in the area box, at x "
              "from 200 to 300 and z from 0 to 100. Move the area box over \"Hill\". Nothing was written.");
    EXPECT_FALSE(fs::exists("scene.pov"));

    // Over the hill, ground that no height limit lets a copy stand on.
    PlacementOptions tooHigh = placement;
    tooHigh.heights = HeightRange{1000, 2000};
    refusal = RunOnce(Settings("Rock", 5), tooHigh);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(DescribeRun(*refusal, WindowNamer(false)),
              "Only 0 of the 5 copies found ground on \"Hill\" in the area box at heights 1000 to 2000: copy 1 "
              "found none in 1000 places tried. Make the area box cover more of \"Hill\", or the number of copies smaller or the limits wider. Nothing "
              "was written.");
    EXPECT_FALSE(fs::exists("scene.pov"));

    placement.turn = {true, true, false};
    refusal = RunOnce(Settings("Rock", 5), placement);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(DescribeRun(*refusal, WindowNamer(false)),
              "\"Stand on an object\" keeps copies upright, so it needs \"Turn about\" Y alone.");
}

}  // namespace
