// Places to avoid: POV-Ray decides which places lie in or near the objects
// named, and no copy's origin lies inside two boxes grown by the margin,
// checked here with the boxes' own geometry.
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationRun.h"
#include "gui/shell/FieldNames.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/PlacedRunText.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "Gold"}};

// Every coordinate of lower must not exceed that of upper; DistanceTo relies on this order.
struct Box {
    Position lower;
    Position upper;
};

// The two boxes as the include file declares them, one turned into a union so
// that the objects are not all plain boxes to POV-Ray.
const Box kHouse{{10, 0, 10}, {30, 8, 25}};
// One box stands for the union in the include file: its two parts meet at z = 30 and share their
// other bounds, so together they fill exactly this space. A change to yard.inc has to be repeated
// in these constants.
const Box kPath{{40, -1, 0}, {44, 1, 60}};

// How far a point lies from a box, 0 inside it.
double DistanceTo(const Box& box, const Position& p)
{
    // The gap along one axis, 0 between the two bounds. The three gaps are the sides of a
    // right-angled box whose diagonal is the distance: from (33, 2, 29) to the house they are 3, 0
    // and 4, which gives 5.
    const auto outside = [](double v, double low, double high) { return std::max({low - v, 0.0, v - high}); };
    return std::hypot(outside(p.x, box.lower.x, box.upper.x), outside(p.y, box.lower.y, box.upper.y),
                      outside(p.z, box.lower.z, box.upper.z));
}

class PlacesToAvoid : public OwnFolderTest {
protected:
    void SetUp() override
    {
        // The fatal check after this call keeps the input files from being written when the base
        // could not set up the folder.
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteFileBytes("Basic.dat", "#version 3.7;\r\n");
        WriteFileBytes("yard.inc", "#declare Ring = torus { 1, 0.25 }\n"
                                   "#declare House = box { <10, 0, 10>, <30, 8, 25> }\n"
                                   "#declare Path = union { box { <40, -1, 0>, <44, 1, 30> } "
                                   "box { <40, -1, 30>, <44, 1, 60> } }\n");
    }

    // The area box is given in full, because the checks need it to reach over both objects on the
    // ground, with free places left around them.
    static ReplicationSettings Settings(std::int16_t copies)
    {
        ReplicationSettings s;
        s.CreateMode = true;
        s.SelectedFile = "scene.pov";
        s.IncludeFileName = "yard.inc";
        s.ObjectName = "Ring";
        s.Replications = copies;
        s.AreaX1 = 0;
        s.AreaY1 = 0;
        s.AreaZ1 = 0;
        s.AreaX2 = 60;
        s.AreaY2 = 4;
        s.AreaZ2 = 60;
        return s;
    }

    static std::string Run(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        return PlacedRunText(settings, kColors, placement);
    }

    // Collects the translation of each copy in scene order. The pattern takes whole numbers alone,
    // so a fractional position would be missing from the list and fail the callers' count check.
    static std::vector<Position> Origins(const std::string& scene)
    {
        std::vector<Position> origins;
        const std::regex translate("translate < (-?\\d+), (-?\\d+), (-?\\d+) >");
        for (auto it = std::sregex_iterator(scene.begin(), scene.end(), translate); it != std::sregex_iterator(); ++it)
            origins.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
        return origins;
    }
};

TEST_F(PlacesToAvoid, NoOriginLiesInsideTheBoxesGrownByTheMargin)
{
    PlacementOptions placement;
    placement.seed = 3;
    const auto unavoided = Origins(Run(Settings(1500), placement));
    ASSERT_EQ(unavoided.size(), 1500u);
    // The same oracle finds copies in and near both boxes when nothing is avoided.
    const double margin = 2.5;
    EXPECT_GT(std::count_if(unavoided.begin(), unavoided.end(),
                            [&](const Position& p) { return DistanceTo(kHouse, p) <= margin; }),
              50);
    EXPECT_GT(std::count_if(unavoided.begin(), unavoided.end(),
                            [&](const Position& p) { return DistanceTo(kPath, p) <= margin; }),
              50);

    // The margin 0 refuses the objects themselves, and since the checks below ask for more than
    // the margin, a point on the surface is refused too.
    for (const double tried : {0.0, margin}) {
        SCOPED_TRACE(tried);
        placement.avoid = {"House", "Path"};
        placement.avoidMargin = tried;
        const std::string scene = Run(Settings(1500), placement);
        const auto origins = Origins(scene);
        ASSERT_EQ(origins.size(), 1500u);
        int nearHouse = 0;
        for (const Position& p : origins) {
            EXPECT_GT(DistanceTo(kHouse, p), tried) << p.x << ", " << p.y << ", " << p.z;
            EXPECT_GT(DistanceTo(kPath, p), tried) << p.x << ", " << p.y << ", " << p.z;
            // Positions are whole numbers, so the nearest places allowed beside a wall are 1 away
            // for margin 0 and 3 away for margin 2.5. Both fall within 1.5 of the margin's edge.
            nearHouse += DistanceTo(kHouse, p) <= tried + 1.5;
        }
        // Copies still come close to the margin's edge: the places refused are no more than it asks.
        EXPECT_GT(nearHouse, 0);
        // A margin of 0 is the default and is not recorded, while the names are listed in the
        // order given.
        const std::string record = tried > 0 ? "// Placement: seed=3 avoid=House,Path avoid-margin=2.5\r\n"
                                             : "// Placement: seed=3 avoid=House,Path\r\n";
        EXPECT_NE(scene.find(record), std::string::npos) << scene.substr(0, 300);
    }
}

TEST_F(PlacesToAvoid, KeptApartCopiesAvoidTooAndAnUndeclaredNameIsRefused)
{
    PlacementOptions placement;
    placement.seed = 8;
    placement.apart = 2;
    placement.avoid = {"House", "Path"};
    placement.avoidMargin = 1;
    ReplicationSettings settings = Settings(300);
    settings.RandomObjectSizes = false;
    const auto origins = Origins(Run(settings, placement));
    ASSERT_EQ(origins.size(), 300u);
    for (std::size_t i = 0; i < origins.size(); ++i) {
        EXPECT_GT(DistanceTo(kHouse, origins[i]), 1);
        EXPECT_GT(DistanceTo(kPath, origins[i]), 1);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(std::hypot(origins[i].x - origins[j].x, origins[i].y - origins[j].y, origins[i].z - origins[j].z),
                      2);
    }

    placement.avoid = {"House", "Shed"};
    fs::remove("scene.pov");
    ClockReseededSource clock;
    RunObserver observer;
    const auto failure = RunReplication(RunRequest(settings, placement, kColors).drawingFrom(clock), observer);
    ASSERT_NE(failure, std::nullopt);
    EXPECT_EQ(failure->field, RunField::Avoid);
    const std::string message = DescribeRun(*failure, WindowNamer(false));
    EXPECT_NE(message.find("Shed"), std::string::npos) << message;
    EXPECT_NE(message.find("Nothing was written."), std::string::npos) << message;
    EXPECT_FALSE(fs::exists("scene.pov"));
}

}  // namespace
