// Where features meet, with POV-Ray as the oracle: leaning planks and crates
// turned about Y rest on the floor and on an object by their real lowest
// corner, a leaning ball on an object does not float, poles turned to a
// trough's surface never cross, an appended run keeps apart from an earlier
// mix by each object's own size, a stretch or a lean does not widen the
// distance upright copies keep, and copies that are not turned stand on the
// floor whatever axes the placement names.
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/CopyPose.h"
#include "engine/run/RandomSource.h"
#include "engine/system/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/RedCopies.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace scatterwright;

namespace {

// A copy as POV-Ray places it: its object, its box in the scene, and where
// its transform takes the points asked about.
struct SeenCopy {
    std::string object;
    Position lowest, highest;
    std::vector<Position> points;

    double size() const { return std::max({highest.x - lowest.x, highest.y - lowest.y, highest.z - lowest.z}); }
};

Position Read(std::istringstream& numbers)
{
    Position p;
    numbers >> p.x >> p.y >> p.z;
    return p;
}

// Has POV-Ray parse the scene with each block's object and transform
// declared, and print the copy's box and where its transform sends points.
std::vector<SeenCopy> CopiesAsPovRaySeesThem(const std::string& scene, const std::vector<Position>& points = {})
{
    const std::size_t first = scene.find("// The following was created by");
    std::string text = scene.substr(0, first) + "\n#include \"transforms.inc\"\n";
    const std::regex block(R"(// (\w+) #\d+\r\nobject \{ \w+\r\n([\s\S]*?)\r\n       \})");
    const std::string blocks = scene.substr(first);
    for (auto it = std::sregex_iterator(blocks.begin(), blocks.end(), block); it != std::sregex_iterator(); ++it) {
        std::string transform;
        std::istringstream lines((*it)[2].str());
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("  rotate") || line.starts_with("  scale") || line.starts_with("  translate")
                || line.starts_with("  matrix"))
                transform += line + "\n";
        text += "#declare T = transform {\n" + transform + "}\n#declare C = object { " + (*it)[1].str()
                + " transform T }\n#debug concat(\"\\ncopy " + (*it)[1].str()
                + "\\n\\nat \", vstr(3, min_extent(C), \" \", 0, 12), \"\\n\\nat \", vstr(3, max_extent(C), \" \", 0, "
                  "12), \"\\n\")\n";
        for (const Position& p : points) {
            std::ostringstream point;
            point << "<" << p.x << ", " << p.y << ", " << p.z << ">";
            text += "#debug concat(\"\\nat \", vstr(3, vtransform(" + point.str() + ", T), \" \", 0, 12), \"\\n\")\n";
        }
    }
    text += "#error \"done\"\n";
    std::ofstream("seen.pov", std::ios::binary) << text;
    ChildCommand command;
    command.argv = {"povray", "+Iseen.pov", "+W1", "+H1", "-D", "-F"};
    command.limits.wallClock = std::chrono::seconds(120);
    const ChildOutcome outcome = RunChildProcess(command);
    EXPECT_NE(outcome.errorOutput.find("#error directive: done"), std::string::npos) << outcome.errorOutput;
    std::vector<SeenCopy> copies;
    std::istringstream console(outcome.errorOutput);
    std::size_t at = 0;
    for (std::string line; std::getline(console, line);) {
        if (line.starts_with("copy ")) {
            copies.push_back({line.substr(5), {}, {}, {}});
            at = 0;
        } else if (line.starts_with("at ") && !copies.empty()) {
            std::istringstream numbers(line.substr(3));
            const Position p = Read(numbers);
            if (at == 0)
                copies.back().lowest = p;
            else if (at == 1)
                copies.back().highest = p;
            else
                copies.back().points.push_back(p);
            ++at;
        }
    }
    return copies;
}

double Distance(const Position& a, const Position& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// The least distance between the segments ab and cd, by a fine walk along ab
// and the nearest point of cd to each step.
double SegmentDistance(const Position& a, const Position& b, const Position& c, const Position& d)
{
    const Position cd{d.x - c.x, d.y - c.y, d.z - c.z};
    const double length = cd.x * cd.x + cd.y * cd.y + cd.z * cd.z;
    double least = INFINITY;
    for (int step = 0; step <= 2000; ++step) {
        const double t = step / 2000.0;
        const Position p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        const double s = std::clamp(((p.x - c.x) * cd.x + (p.y - c.y) * cd.y + (p.z - c.z) * cd.z) / length, 0.0, 1.0);
        least = std::min(least, Distance(p, {c.x + cd.x * s, c.y + cd.y * s, c.z + cd.z * s}));
    }
    return least;
}

class CopyPoseRun : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        std::ofstream("Basic.dat", std::ios::binary)
            << "#version 3.7;\r\nglobal_settings { assumed_gamma 1.0 }\r\n#include \"colors.inc\"";
        std::ofstream("shapes.inc", std::ios::binary)
            << "#declare Plank = box { <-5, 0, -0.5>, <5, 1, 0.5> }\n"
               "#declare Crate = box { <-1, 0, -2>, <1, 1.5, 2> }\n"
               "#declare Ball = sphere { <0, 1, 0>, 1 }\n"
               "#declare Flat = box { <-300, -1, -300>, <300, 0, 300> }\n"
               "#declare Pole = cylinder { <0, 0, 0>, <0, 6, 0>, 0.15 }\n"
               "#declare Trough = difference { box { <-30, -20, -30>, <30, 0, 30> }"
               " cylinder { <0, 6, -40>, <0, 6, 40>, 8 } }\n"
               "#declare Big = sphere { <0, 2, 0>, 2 }\n"
               "#declare Small = sphere { <0, 0.5, 0>, 0.5 }\n"
               "#declare CrateZ = box { <-1, -2, 0>, <1, 2, 1.5> }\n"
               "#declare SlopeZ = box { <-300, -300, -1>, <300, 300, 0> rotate <20, -10, 0> }\n"
               "#declare Crystal = prism { linear_sweep linear_spline 0, 3, 7, <0.6, 0>, <0.3, 0.52>,"
               " <-0.3, 0.52>, <-0.6, 0>, <-0.3, -0.52>, <0.3, -0.52>, <0.6, 0> }\n";
    }

    static ReplicationSettings Settings(const std::string& object, std::int16_t copies)
    {
        return RedCopies(object, copies, "shapes.inc");
    }

    static PlacementOptions Upright(std::uint32_t seed)
    {
        PlacementOptions placement;
        placement.seed = seed;
        placement.turn = {false, true, false};
        return placement;
    }

    static std::optional<RunError> Run(const ReplicationSettings& settings, const PlacementOptions& placement,
                                       bool measureApart = false)
    {
        if (settings.CreateMode)
            std::filesystem::remove(settings.SelectedFile);
        RunRequest request(settings, placement);
        request.measureApart = measureApart;
        RunObserver observer;
        return RunReplication(request, observer);
    }

    static std::string Scene(const ReplicationSettings& settings, const PlacementOptions& placement,
                             bool measureApart = false)
    {
        const auto failure = Run(settings, placement, measureApart);
        EXPECT_EQ(failure, std::nullopt);
        return ReadFileBytes(settings.SelectedFile);
    }

    // How many copies fitted, from the refusal of a run that asked for more than fit.
    static int Fitted(const ReplicationSettings& settings, const PlacementOptions& placement, bool measureApart)
    {
        const auto refusal = Run(settings, placement, measureApart);
        if (!refusal || refusal->problem != RunProblem::CopiesDoNotFit) {
            ADD_FAILURE() << "the run was not refused for copies that do not fit";
            return -1;
        }
        return std::stoi(refusal->text);
    }
};

struct Resting {
    const char* name;
    const char* object;
    bool onObject;  // on Flat, whose top is at 0, or else on the floor at 2
    std::uint32_t seed;
    double lean;
};

// A box's bounding box turned as written is exactly the turned box, so
// POV-Ray's min_extent of each copy is its real lowest point.
TEST_F(CopyPoseRun, LeaningPlanksAndCratesTurnedAboutYRestOnTheirLowestCorner)
{
    const Resting cases[] = {
        {"planks leaning 35 on the floor", "Plank", false, 1, 35},
        {"planks leaning 70 on the floor", "Plank", false, 2, 70},
        {"planks leaning 40 on the floor", "Plank", false, 3, 40},
        {"crates leaning 30 on the floor", "Crate", false, 5, 30},
        {"crates leaning 70 on the floor", "Crate", false, 6, 70},
        {"crates leaning 35 on an object", "Crate", true, 7, 35},
        {"planks leaning 70 on an object", "Plank", true, 8, 70},
        {"crates leaning 30 on an object", "Crate", true, 5, 30},
    };
    for (const Resting& each : cases) {
        SCOPED_TRACE(each.name);
        ReplicationSettings settings = Settings(each.object, 60);
        settings.Variety.lean = each.lean;
        PlacementOptions placement = Upright(each.seed);
        const double ground = each.onObject ? 0 : 2;
        settings.AreaY1 = settings.AreaY2 = static_cast<std::int16_t>(ground);
        if (each.onObject)
            placement.on = "Flat";
        else
            placement.onFloor = true;
        const std::vector<SeenCopy> copies = CopiesAsPovRaySeesThem(Scene(settings, placement));
        ASSERT_EQ(copies.size(), 60u);
        for (std::size_t i = 0; i < copies.size(); ++i)
            EXPECT_NEAR(copies[i].lowest.y, ground, 0.01 * copies[i].size()) << "copy " << i + 1;
    }
}

// The ball's lowest point lies straight below its centre, one radius down.
TEST_F(CopyPoseRun, ALeaningBallOnAnObjectNeitherFloatsNorSinks)
{
    ReplicationSettings settings = Settings("Ball", 60);
    settings.AreaY1 = settings.AreaY2 = 0;
    settings.Variety.lean = 30;
    PlacementOptions placement = Upright(11);
    placement.on = "Flat";
    const std::vector<SeenCopy> copies = CopiesAsPovRaySeesThem(Scene(settings, placement), {{0, 0, 0}, {0, 2, 0}});
    ASSERT_EQ(copies.size(), 60u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        ASSERT_EQ(copies[i].points.size(), 2u);
        const Position& bottom = copies[i].points[0];
        const Position& top = copies[i].points[1];
        const double diameter = Distance(bottom, top);
        const double lowest = (bottom.y + top.y) / 2 - diameter / 2;
        EXPECT_NEAR(lowest, 0, 0.01 * diameter) << "copy " << i + 1;
    }
}

// Poles turned all the way to the trough's sides lean towards each other;
// each one's axis, as POV-Ray turns it, keeps more than two radii from every other.
TEST_F(CopyPoseRun, PolesTurnedToATroughsSurfaceNeverCross)
{
    ReplicationSettings settings = Settings("Pole", 20);
    settings.RandomObjectSizes = false;
    settings.AreaX1 = -5;
    settings.AreaX2 = 5;
    settings.AreaY1 = -10;
    settings.AreaY2 = 10;
    settings.AreaZ1 = -12;
    settings.AreaZ2 = 12;
    for (const std::uint32_t seed : {21u, 22u, 23u}) {
        SCOPED_TRACE(seed);
        PlacementOptions placement = Upright(seed);
        placement.on = "Trough";
        placement.align = 1;
        const std::vector<SeenCopy> poles =
            CopiesAsPovRaySeesThem(Scene(settings, placement, true), {{0, 0, 0}, {0, 6, 0}});
        ASSERT_EQ(poles.size(), 20u);
        for (std::size_t i = 0; i < poles.size(); ++i)
            for (std::size_t j = i + 1; j < poles.size(); ++j)
                EXPECT_GE(SegmentDistance(poles[i].points[0], poles[i].points[1], poles[j].points[0],
                                          poles[j].points[1]),
                          0.3)
                    << "poles " << i + 1 << " and " << j + 1;
    }
}

// Balls of two sizes mixed, then more of them appended: no two spheres of
// either run intersect, the small ones of the first run counted at their
// size and the big ones at theirs.
TEST_F(CopyPoseRun, AnAppendedRunKeepsApartFromAnEarlierMixByEachObjectsSize)
{
    ReplicationSettings settings = Settings("Small", 25);
    settings.Variety.mix = {{"Small", 1}, {"Big", 1}};
    settings.MinObjectSize = 1;
    settings.MaxObjectSize = 2;
    settings.MaxObjectSizeExact = 2;
    settings.AreaX2 = settings.AreaZ2 = 50;
    settings.AreaY2 = 0;
    PlacementOptions placement = Upright(3);
    placement.onFloor = true;
    Scene(settings, placement, true);
    settings.CreateMode = false;
    settings.Replications = 12;
    placement.seed = 4;
    const std::vector<SeenCopy> copies = CopiesAsPovRaySeesThem(Scene(settings, placement, true));
    ASSERT_EQ(copies.size(), 37u);
    // Upright balls: the box's middle is the centre and half its height the radius.
    const auto centre = [](const SeenCopy& c) {
        return Position{(c.lowest.x + c.highest.x) / 2, (c.lowest.y + c.highest.y) / 2, (c.lowest.z + c.highest.z) / 2};
    };
    for (std::size_t i = 0; i < copies.size(); ++i)
        for (std::size_t j = i + 1; j < copies.size(); ++j) {
            const double radii =
                (copies[i].highest.y - copies[i].lowest.y + copies[j].highest.y - copies[j].lowest.y) / 2;
            EXPECT_GE(Distance(centre(copies[i]), centre(copies[j])), radii - 1e-6)
                << copies[i].object << " " << i + 1 << " and " << copies[j].object << " " << j + 1;
        }
}

// Upright copies stand side by side: a taller copy needs no more room across the ground.
TEST_F(CopyPoseRun, AStretchLeavesTheRoomOfUprightCopiesAsItWas)
{
    ReplicationSettings settings = Settings("Crate", 200);
    settings.RandomObjectSizes = false;
    settings.AreaX2 = settings.AreaZ2 = 30;
    settings.AreaY2 = 0;
    const PlacementOptions placement = Upright(7);
    const int plain = Fitted(settings, placement, true);
    settings.Variety.stretch = StretchRange{2, 3};
    const int stretched = Fitted(settings, placement, true);
    EXPECT_GT(plain, 20);
    // The redraws come from other draws, so the counts differ a little.
    EXPECT_GE(stretched, plain * 8 / 10) << "stretched " << stretched << ", plain " << plain;
}

// The distance measured for upright crystals serves leaning ones, each kept
// by how far its leaning box reaches out across the ground: sixty fit with
// a lean as without, and no two leaning boxes meet across the ground.
TEST_F(CopyPoseRun, ALeanKeepsTheUprightDistanceAndLeaningCopiesStillKeepApart)
{
    ReplicationSettings settings = Settings("Crystal", 60);
    settings.RandomObjectSizes = false;
    settings.AreaX2 = settings.AreaZ2 = 20;
    settings.AreaY2 = 0;
    PlacementOptions placement = Upright(9);
    placement.onFloor = true;
    const std::string upright = Scene(settings, placement, true);
    settings.Variety.lean = 12;
    const std::string leaning = Scene(settings, placement, true);
    const std::regex apart("apart=([0-9.]+)");
    std::smatch was, is;
    ASSERT_TRUE(std::regex_search(upright, was, apart));
    ASSERT_TRUE(std::regex_search(leaning, is, apart));
    EXPECT_EQ(is[1].str(), was[1].str());
    // The prism's six corners at its foot and at its top, as POV-Ray places them.
    std::vector<Position> corners;
    for (double y : {0.0, 3.0})
        for (const auto& [x, z] :
             {std::pair{0.6, 0.0}, {0.3, 0.52}, {-0.3, 0.52}, {-0.6, 0.0}, {-0.3, -0.52}, {0.3, -0.52}})
            corners.push_back({x, y, z});
    corners.push_back({0, 0, 0});
    const std::vector<SeenCopy> copies = CopiesAsPovRaySeesThem(leaning, corners);
    ASSERT_EQ(copies.size(), 60u);
    // Each copy's reach across the ground from its origin: two copies farther
    // apart than their two reaches cannot meet.
    std::vector<double> reach;
    for (const SeenCopy& copy : copies) {
        double farthest = 0;
        for (std::size_t k = 0; k + 1 < copy.points.size(); ++k)
            farthest = std::max(farthest, std::hypot(copy.points[k].x - copy.points.back().x,
                                                     copy.points[k].z - copy.points.back().z));
        reach.push_back(farthest);
    }
    for (std::size_t i = 0; i < copies.size(); ++i)
        for (std::size_t j = i + 1; j < copies.size(); ++j)
            EXPECT_GE(std::hypot(copies[i].points.back().x - copies[j].points.back().x,
                                 copies[i].points.back().z - copies[j].points.back().z),
                      reach[i] + reach[j] - 1e-6)
                << "copies " << i + 1 << " and " << j + 1;
}

// Without random rotation the turn axes turn nothing: the floor takes them all.
TEST_F(CopyPoseRun, CopiesThatAreNotTurnedStandOnTheFloorWhateverTheAxes)
{
    PlacementForm form;
    form.onFloor = true;
    PlacementOptions placement;
    EXPECT_TRUE(ReadPlacement(form, placement, true).has_value());
    ASSERT_EQ(ReadPlacement(form, placement, false), std::nullopt);
    ReplicationSettings settings = Settings("Crate", 20);
    settings.RandomObjectRotation = false;
    settings.AreaY1 = settings.AreaY2 = 2;
    const std::vector<SeenCopy> copies = CopiesAsPovRaySeesThem(Scene(settings, placement));
    ASSERT_EQ(copies.size(), 20u);
    for (const SeenCopy& copy : copies)
        EXPECT_NEAR(copy.lowest.y, 2, 1e-6);
}

// The pose answers for the very lines it writes: a crate stretched, turned
// about Y and leaned, its corners placed by the pose against POV-Ray's.
TEST_F(CopyPoseRun, ThePoseMovesPointsAsPovRayMovesThemByItsLines)
{
    ReplicationSettings settings = Settings("Crate", 12);
    settings.Variety.sizeDecimals = 2;
    settings.MaxObjectSizeExact = 3;
    settings.Variety.stretch = StretchRange{0.5, 2};
    settings.Variety.lean = 50;
    const PlacementOptions placement = Upright(13);
    const std::string scene = Scene(settings, placement);
    const std::vector<Position> corners = {{-1, 0, -2}, {1, 1.5, 2}, {1, 0, -2}, {-1, 1.5, 2}};
    const std::vector<SeenCopy> seen = CopiesAsPovRaySeesThem(scene, corners);
    ASSERT_EQ(seen.size(), 12u);
    // The same draws made again, each copy's pose built as the plan builds it.
    auto plan = PlanCopies(RunRequest(settings, placement));
    ASSERT_TRUE(std::holds_alternative<CopyPlan>(plan));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const PlacedCopy copy = std::get<CopyPlan>(plan).drawCopy(static_cast<std::int16_t>(i + 1));
        for (std::size_t k = 0; k < corners.size(); ++k)
            EXPECT_LT(Distance(copy.pose.placed(corners[k]), seen[i].points[k]), 1e-6) << "copy " << i + 1;
        const auto extent = copy.pose.extentOf(CornersOf({-1, 0, -2}, {1, 1.5, 2}));
        EXPECT_LT(Distance(extent[0], seen[i].lowest), 1e-5);
        EXPECT_LT(Distance(extent[1], seen[i].highest), 1e-5);
    }
}

struct UpZPose {
    const char* name;
    bool onSlope;  // standing on SlopeZ turned halfway to its normal, or in the box
    double lean;
};

// In a scene with z up the pose is built in the placement's frame and its
// lines written in the scene's: POV-Ray moves a z-up crate's corners by
// those lines exactly where the pose, turned back, says it does, for a
// stretch, a size of decimals, a turn about z and a lean, and for the
// matrix of a copy turned towards a slope's normal.
TEST_F(CopyPoseRun, ThePoseWrittenForAZUpSceneMovesPointsAsPovRayMovesThem)
{
    const UpZPose cases[] = {{"stretched and leaning in the box", false, 50}, {"aligned on a slope", true, 0}};
    for (const UpZPose& c : cases) {
        SCOPED_TRACE(c.name);
        ReplicationSettings settings = Settings("CrateZ", 10);
        settings.Variety.sizeDecimals = 2;
        settings.MaxObjectSizeExact = 3;
        settings.Variety.stretch = StretchRange{0.5, 2};
        settings.Variety.lean = c.lean;
        settings.AreaZ1 = -20;
        PlacementOptions placement;
        placement.seed = 17;
        placement.turn = {false, false, true};
        placement.up = UpAxis::Z();
        if (c.onSlope) {
            placement.on = "SlopeZ";
            placement.align = 0.5;
        }
        const std::string scene = Scene(settings, placement);
        EXPECT_NE(scene.find("up=z"), std::string::npos);
        EXPECT_EQ(scene.find("rotate < 0, 0, 0 >"), std::string::npos) << "a turn of no angle is written";
        const std::vector<Position> corners = {{-1, -2, 0}, {1, 2, 1.5}, {1, -2, 0}, {-1, 2, 1.5}};
        const std::vector<SeenCopy> seen = CopiesAsPovRaySeesThem(scene, corners);
        ASSERT_EQ(seen.size(), 10u);
        auto plan = PlanCopies(RunRequest(settings, placement));
        ASSERT_TRUE(std::holds_alternative<CopyPlan>(plan));
        const UpAxis up = UpAxis::Z();
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const PlacedCopy copy = std::get<CopyPlan>(plan).drawCopy(static_cast<std::int16_t>(i + 1));
            for (std::size_t k = 0; k < corners.size(); ++k)
                EXPECT_LT(Distance(up.toScene(copy.pose.placed(up.toPlacement(corners[k]))), seen[i].points[k]), 1e-6)
                    << "copy " << i + 1 << " corner " << k;
        }
    }
}

}  // namespace
