// Upright copies kept apart, as POV-Ray places them: the footprints of
// box-shaped objects never overlap, whatever the copies' heights, and an
// appended run keeps apart from the copies the scene already holds.
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/povray/ObjectMeasure.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "engine/system/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "Gold"}};

struct Point {
    double x, z;
};
using Footprint = std::array<Point, 4>;

// The statements after each block's texture: what POV-Ray applies to the object.
std::vector<std::string> Transforms(const std::string& scene)
{
    std::vector<std::string> transforms;
    std::size_t at = 0;
    const std::string textureEnd = "          }\r\n \r\n", blockEnd = "       }\r\n";
    while ((at = scene.find("object { ", at)) != std::string::npos) {
        const std::size_t start = scene.find(textureEnd, at) + textureEnd.size();
        const std::size_t end = scene.find(blockEnd, start);
        transforms.push_back(scene.substr(start, end - start));
        at = end;
    }
    return transforms;
}

// POV-Ray's own vtransform of the box's four vertical edges, seen from above.
std::vector<Footprint> Footprints(const std::vector<std::string>& transforms, const Position& lowest,
                                  const Position& highest)
{
    std::ostringstream sdl;
    sdl.precision(17);
    sdl << "#version 3.7;\n#include \"transforms.inc\"\n";
    for (const std::string& transform : transforms) {
        sdl << "#declare T = transform {\n" << transform << "}\n";
        for (double x : {lowest.x, highest.x})
            for (double z : {lowest.z, highest.z})
                sdl << "#declare P = vtransform(<" << x << ", " << lowest.y << ", " << z << ">, T);\n"
                    << "#debug concat(\"\\ncorner \", str(P.x, 0, 9), \" \", str(P.z, 0, 9), \"\\n\")\n";
    }
    sdl << "#error \"done\"\n";
    std::ofstream("footprints.pov", std::ios::binary) << sdl.str();
    ChildCommand command;
    command.argv = {"povray", "+Ifootprints.pov", "+W1", "+H1", "-D", "-F"};
    command.limits.wallClock = std::chrono::seconds(60);
    const ChildOutcome outcome = RunChildProcess(command);
    std::vector<Point> corners;
    std::istringstream console(outcome.errorOutput);
    std::string line;
    while (std::getline(console, line))
        if (line.starts_with("corner ")) {
            std::istringstream values(line.substr(7));
            Point p{};
            values >> p.x >> p.z;
            corners.push_back(p);
        }
    EXPECT_EQ(corners.size(), 4 * transforms.size()) << outcome.errorOutput;
    std::vector<Footprint> footprints;
    for (std::size_t i = 0; i + 3 < corners.size(); i += 4)
        // Corners in the order (x1,z1) (x1,z2) (x2,z1) (x2,z2) go round the rectangle as 0 1 3 2.
        footprints.push_back({corners[i], corners[i + 1], corners[i + 3], corners[i + 2]});
    return footprints;
}

// Separating axes: two convex outlines overlap unless the normal of some edge
// of either parts them. Touching is not overlapping.
bool Overlap(const Footprint& a, const Footprint& b)
{
    for (const Footprint* shape : {&a, &b})
        for (std::size_t i = 0; i < 4; ++i) {
            const Point& p = (*shape)[i];
            const Point& q = (*shape)[(i + 1) % 4];
            const Point axis{q.z - p.z, p.x - q.x};
            double aLow = INFINITY, aHigh = -INFINITY, bLow = INFINITY, bHigh = -INFINITY;
            for (const Point& c : a) {
                aLow = std::min(aLow, c.x * axis.x + c.z * axis.z);
                aHigh = std::max(aHigh, c.x * axis.x + c.z * axis.z);
            }
            for (const Point& c : b) {
                bLow = std::min(bLow, c.x * axis.x + c.z * axis.z);
                bHigh = std::max(bHigh, c.x * axis.x + c.z * axis.z);
            }
            const double tolerance = 1e-7 * std::hypot(axis.x, axis.z);
            if (aHigh <= bLow + tolerance || bHigh <= aLow + tolerance)
                return false;
        }
    return true;
}

struct Copy {
    double scale = 1;
    double x = 0, y = 0, z = 0;
};

std::vector<Copy> Copies(const std::string& scene)
{
    std::vector<Copy> copies;
    const std::regex scale(R"(\n  scale < (\S+), \S+, \S+ >\r)"),
        translate(R"(\n  translate < (\S+), (\S+), (\S+) >\r)");
    std::smatch m;
    for (const std::string& transform : Transforms(scene)) {
        Copy copy;
        const std::string lines = "\n" + transform;
        if (std::regex_search(lines, m, scale))
            copy.scale = std::stod(m[1]) == 0 ? 1 : std::fabs(std::stod(m[1]));
        if (std::regex_search(lines, m, translate))
            copy = {copy.scale, std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
        copies.push_back(copy);
    }
    return copies;
}

class UprightApart : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        std::ofstream("Basic.dat", std::ios::binary) << "#version 3.7;\r\n#include \"colors.inc\"";
        // Hung from its top and off its centre, so that a copy on the floor is
        // lifted by ten times its scale and turns about a point off its middle.
        std::ofstream("post.inc", std::ios::binary) << "#declare Post = box { <-1, -10, -0.5>, <2, 0, 1> }\n";
    }

    static ReplicationSettings Settings(std::int16_t copies)
    {
        ReplicationSettings s;
        s.CreateMode = true;
        s.SelectedFile = "scene.pov";
        s.IncludeFileName = "post.inc";
        s.ObjectName = "Post";
        s.Replications = copies;
        s.AreaX2 = 150;
        s.AreaZ2 = 150;
        return s;
    }

    static std::string Run(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        if (settings.CreateMode)
            fs::remove(settings.SelectedFile);
        ClockReseededSource clock;
        RunObserver observer;
        const auto failure = RunReplication(RunRequest(settings, placement, kColors).drawingFrom(clock), observer);
        EXPECT_EQ(failure, std::nullopt);
        return ReadFileBytes(settings.SelectedFile);
    }

    static ObjectExtent Measured(const ReplicationSettings& settings)
    {
        const Measurement measured = MeasureObject(MeasureRequestFor(settings, "Basic.dat"));
        EXPECT_TRUE(std::holds_alternative<ObjectExtent>(measured));
        return std::holds_alternative<ObjectExtent>(measured) ? std::get<ObjectExtent>(measured) : ObjectExtent{};
    }
};

TEST_F(UprightApart, FootprintsOfMeasuredCopiesNeverOverlap)
{
    const struct {
        const char* what;
        bool onFloor;
        std::int16_t y2;  // the area box's upper Y limit
        std::int16_t smallest, largest;
        TurnAxes turn;
    } cases[] = {
        {"on the floor, scales 1 to 4", true, 25, 1, 4, {false, true, false}},
        {"at heights 0 to 25, scales 1 to 4", false, 25, 1, 4, {false, true, false}},
        {"at heights 0 to 40, mirrored and zero scales", false, 40, -2, 3, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplicationSettings settings = Settings(40);
        settings.AreaY2 = c.y2;
        settings.MinObjectSize = c.smallest;
        settings.MaxObjectSize = c.largest;
        const ObjectExtent extent = Measured(settings);
        PlacementOptions placement;
        placement.turn = c.turn;
        placement.onFloor = c.onFloor;
        placement.apart = KeepApartDistance(extent, true);
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            placement.seed = seed;
            const std::vector<Footprint> footprints =
                Footprints(Transforms(Run(settings, placement)), extent.lowest, extent.highest);
            ASSERT_EQ(footprints.size(), 40u);
            for (std::size_t i = 0; i < footprints.size(); ++i)
                for (std::size_t j = i + 1; j < footprints.size(); ++j)
                    ASSERT_FALSE(Overlap(footprints[i], footprints[j]))
                        << "seed " << seed << ": copies " << i + 1 << " and " << j + 1 << " overlap";
        }
    }
}

TEST_F(UprightApart, TheSameOriginsInSpaceWouldOverlap)
{
    // The oracle's own check: kept apart in space only, copies at different
    // heights stand through each other.
    ReplicationSettings settings = Settings(40);
    settings.AreaY2 = 40;
    settings.MaxObjectSize = 4;
    const ObjectExtent extent = Measured(settings);
    PlacementOptions placement;
    placement.turn = {true, true, false};  // not upright, so kept apart in space
    placement.apart = KeepApartDistance(extent, true);
    int overlapping = 0;
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        placement.seed = seed;
        std::string scene = Run(settings, placement);
        // Dropping the X turns leaves the same copies upright, at the same places.
        scene = std::regex_replace(scene, std::regex("  rotate < -?\\d+, 0, 0 >\r\n"), "");
        const std::vector<Footprint> footprints = Footprints(Transforms(scene), extent.lowest, extent.highest);
        for (std::size_t i = 0; i < footprints.size(); ++i)
            for (std::size_t j = i + 1; j < footprints.size(); ++j)
                overlapping += Overlap(footprints[i], footprints[j]);
    }
    EXPECT_GT(overlapping, 0);
}

TEST_F(UprightApart, AnEarlierCopyBeyondAnySceneIsLeftOutOfKeepingApartWithALine)
{
    ReplicationSettings settings = Settings(30);
    settings.AreaY2 = 0;
    settings.RandomObjectRotation = false;
    settings.CreateMode = false;
    const std::string texture = "  texture { \r\n  pigment { Red }\r\n          }\r\n \r\n";
    WriteFileBytes("scene.pov", "#include \"post.inc\"\r\n// Post #1\r\nobject { Post\r\n" + texture
                                    + "  translate < 1e308, 5, 50 >\r\n       }\r\n \r\n// Post #2\r\nobject { Post\r\n"
                                    + texture + "  translate < 20, 0, 20 >\r\n       }\r\n \r\n");
    PlacementOptions placement;
    placement.seed = 4;
    placement.apart = 6;
    const std::string scene = Run(settings, placement);
    EXPECT_NE(scene.find("// Placement: seed=4 apart=6\r\n// Not kept apart from 1 earlier copy of the scene more than "
                         "1000000000 from its origin\r\n"),
              std::string::npos)
        << scene;
    const std::vector<Copy> copies = Copies(scene);
    ASSERT_EQ(copies.size(), 32u);
    // The near earlier copy is still kept apart from, and the new ones from each other.
    for (std::size_t i = 1; i < copies.size(); ++i)
        for (std::size_t j = std::max<std::size_t>(i + 1, 2); j < copies.size(); ++j)
            EXPECT_GE(std::hypot(copies[i].x - copies[j].x, copies[i].z - copies[j].z),
                      6 * (copies[i].scale + copies[j].scale) / 2)
                << "copies " << i + 1 << " and " << j + 1;
}

TEST_F(UprightApart, AnAppendedRunKeepsApartFromTheBlocksThere)
{
    ReplicationSettings settings = Settings(30);
    settings.AreaY2 = 0;
    settings.RandomObjectRotation = false;
    PlacementOptions first;
    first.seed = 4;
    first.apart = 6;
    Run(settings, first);

    // A block written by hand, with no placement comment of its own run.
    {
        std::ofstream scene("scene.pov", std::ios::binary | std::ios::app);
        scene << "// The following was created by Scatterwright on 01-02-2026 @ 10:00 AM\r\n"
                 "// Post #1\r\nobject { Post\r\n  texture { \r\n  pigment { Red }\r\n          }\r\n \r\n"
                 "  scale < 2, 2, 2 >\r\n  translate < 30, 0, 30 >\r\n       }\r\n \r\n";
    }
    settings.CreateMode = false;
    settings.MinObjectSize = 1;
    settings.MaxObjectSize = 2;
    PlacementOptions second;
    second.seed = 5;
    second.apart = 3;
    const std::string before = ReadFileBytes("scene.pov");
    const std::vector<Copy> copies = Copies(Run(settings, second));
    ASSERT_EQ(copies.size(), 61u);
    // Each copy keeps its own run's distance: 6 for the first run, 3 for the hand-written block and the last run.
    const auto apartOf = [](std::size_t i) { return i < 30 ? 6.0 : 3.0; };
    const auto tooClose = [&](const std::vector<Copy>& all, std::size_t i, std::size_t j) {
        const double needed = (apartOf(i) * all[i].scale + apartOf(j) * all[j].scale) / 2;
        return std::hypot(all[i].x - all[j].x, all[i].z - all[j].z) < needed;
    };
    for (std::size_t i = 0; i < copies.size(); ++i)
        for (std::size_t j = std::max<std::size_t>(i + 1, 31); j < copies.size(); ++j)
            EXPECT_FALSE(tooClose(copies, i, j)) << "copies " << i + 1 << " and " << j + 1;

    // The same run on its own comes too close to what was there: the check above could fail.
    settings.CreateMode = true;
    settings.SelectedFile = "alone.pov";
    std::vector<Copy> alone = Copies(before);
    for (const Copy& copy : Copies(Run(settings, second)))
        alone.push_back(copy);
    int crowded = 0;
    for (std::size_t i = 0; i < 31; ++i)
        for (std::size_t j = 31; j < alone.size(); ++j)
            crowded += tooClose(alone, i, j);
    EXPECT_GT(crowded, 0);
}

}  // namespace
