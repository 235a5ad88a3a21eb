// Copies in clusters: a copy's offsets from its centre follow the radius
// (d^2 / 2r^2 follows Exp(1), by Kolmogorov-Smirnov), places stay in the area,
// a run's copies are far from spread evenly (the Clark-Evans ratio of their
// nearest neighbours, by brute force), keep their distance pair by pair, and
// stand on a height field where POV-Ray's own traces find its surface, and
// shrink towards their cluster's edge by the falloff of their distance.
#include "engine/placement/Clusters.h"
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/RandomSource.h"
#include "engine/system/ChildProcess.h"
#include "tests/support/ExponentialLaw.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

using Point = std::array<double, 2>;

double Distance(const Point& a, const Point& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

double NearestDistance(const Point& p, std::span<const Point> others)
{
    double nearest = HUGE_VAL;
    for (const Point& other : others)
        nearest = std::min(nearest, Distance(p, other));
    return nearest;
}

// Clark and Evans' ratio: the mean distance to the nearest neighbour, by
// brute force, over what points spread evenly at random over the area would
// give, 0.5 / sqrt(density). About 1 for an even scatter, near 0 for clumps.
double ClarkEvans(const std::vector<Point>& points, double area)
{
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        double nearest = HUGE_VAL;
        for (std::size_t j = 0; j < points.size(); ++j)
            if (j != i)
                nearest = std::min(nearest, Distance(points[i], points[j]));
        sum += nearest;
    }
    const double n = static_cast<double>(points.size());
    return (sum / n) / (0.5 / std::sqrt(n / area));
}

TEST(ClusterPlaces, OffsetsFromTheNearestCentreFollowTheRadius)
{
    // Centres far apart in a wide area: each place's nearest centre is its own.
    SeededSource source(7);
    const double radius = 10;
    ClusterPlaces clusters({20, radius}, {0, 0}, {10000, 10000}, 0);
    for (int k = 0; k < 20; ++k)
        clusters.addCentre({500 + 9000 * source.next(), 500 + 9000 * source.next()});
    std::vector<double> scaled;
    for (int i = 0; i < 3000; ++i) {
        const auto place = clusters.draw(source);
        ASSERT_TRUE(place);
        const double d = NearestDistance(place->at, clusters.centres());
        scaled.push_back(d * d / (2 * radius * radius));
    }
    EXPECT_LT(KolmogorovSmirnovAgainstExp1(scaled), KsBound(scaled.size()));
    // The same places measured as though the radius were a fifth larger are told apart.
    std::vector<double> wrong(scaled);
    for (double& x : wrong)
        x /= 1.2 * 1.2;
    EXPECT_GT(KolmogorovSmirnovAgainstExp1(wrong), KsBound(wrong.size()));
}

TEST(ClusterPlaces, PlacesOutsideTheAreaAreDrawnAgainAndRunOutBounded)
{
    SeededSource source(3);
    // A centre in the corner: three draws in four fall outside and are drawn again.
    ClusterPlaces corner({1, 5}, {0, 0}, {40, 40}, 2);
    corner.addCentre({0, 0});
    for (int i = 0; i < 500; ++i) {
        const auto place = corner.draw(source);
        ASSERT_TRUE(place);
        EXPECT_GE(place->at[0], 0);
        EXPECT_GE(place->at[1], 0);
        EXPECT_LE(place->at[0], 40);
        EXPECT_LE(place->at[1], 40);
        // Rounded to the run's two decimals.
        EXPECT_NEAR(place->at[0] * 100, std::round(place->at[0] * 100), 1e-6);
    }
    EXPECT_FALSE(corner.gaveUp());
    // An area of no width across a radius far wider: every try falls outside.
    ClusterPlaces line({1, 1000}, {0, 0}, {0, 100}, 6);
    line.addCentre({0, 50});
    EXPECT_EQ(line.draw(source), std::nullopt);
    EXPECT_TRUE(line.gaveUp());
    // From then on nothing is drawn: the run ends with the refusal.
    SeededSource untouched(3), after(3);
    EXPECT_EQ(line.draw(after), std::nullopt);
    EXPECT_EQ(after.next(), untouched.next());
}

TEST(ClusterShrink, FallsWithTheNormalCurveBlendedByTheFalloff)
{
    const struct {
        ClusterOptions options;
        double distance;
        double shrink;
    } cases[] = {
        {{3, 2, 0}, 2, 1},           // no falloff: every copy keeps its size
        {{0, 2, 1}, 2, 1},           // no clusters: nothing to fall off from
        {{3, 2, 1}, 0, 1},           // at the centre
        {{3, 2, 1}, 2, 0.607},       // one radius out: exp(-1/2)
        {{3, 2, 1}, 4, 0.135},       // two radii out: exp(-2)
        {{3, 2, 0.5}, 2, 0.803},     // half of the way to the curve
        {{3, 2, 0.5}, 4, 0.568},
        {{3, 0.5, 0.25}, 0.5, 0.902},
        {{3, 2, 1}, 20, 0.001},      // ten radii out: never below a thousandth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.options.falloff) + " at " + std::to_string(c.distance));
        EXPECT_DOUBLE_EQ(ClusterShrink(c.options, c.distance), c.shrink);
    }
}

const ColorTable kColors = {{"1", "Red"}, {"2", "Gold"}};

class ClusteredRun : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        std::ofstream("Basic.dat", std::ios::binary) << "#version 3.7;\r\n#include \"colors.inc\"";
        // A peg whose lowest point is its origin; a height field 100 across.
        std::ofstream("things.inc", std::ios::binary)
            << "#declare Peg = cone { 0, 0.3, y, 0 }\n"
               "#declare Cube = box { -0.5, 0.5 }\n"
               "#declare Land = height_field { function 64, 64 { 0.5 + 0.4 * sin(x * 6) * cos(y * 4) } smooth\n"
               "  scale <100, 10, 100> }\n";
    }

    static ReplicationSettings Settings(std::int16_t copies, std::int16_t across)
    {
        ReplicationSettings s;
        s.CreateMode = true;
        s.SelectedFile = "scene.pov";
        s.IncludeFileName = "things.inc";
        s.ObjectName = "Peg";
        s.Replications = copies;
        s.RandomObjectColors = false;
        s.ObjectColor = "Red";
        s.RandomObjectSizes = false;
        s.RandomObjectRotation = false;
        s.AreaX2 = across;
        s.AreaY2 = 0;
        s.AreaZ2 = across;
        return s;
    }

    static std::string Run(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        fs::remove(settings.SelectedFile);
        ClockReseededSource clock;
        RunObserver observer;
        EXPECT_EQ(RunReplication(RunRequest(settings, placement, kColors).drawingFrom(clock), observer),
                  std::nullopt);
        return ReadFileBytes(settings.SelectedFile);
    }

    // Every copy's translate, x, y and z.
    static std::vector<Position> Places(const std::string& scene)
    {
        std::vector<Position> places;
        for (std::size_t at = scene.find("  translate < "); at != std::string::npos;
             at = scene.find("  translate < ", at + 1)) {
            std::string numbers = scene.substr(at + 14, scene.find('>', at) - at - 14);
            std::replace(numbers.begin(), numbers.end(), ',', ' ');
            Position p;
            std::istringstream(numbers) >> p.x >> p.y >> p.z;
            places.push_back(p);
        }
        return places;
    }

    static std::vector<Point> AcrossTheGround(const std::vector<Position>& places)
    {
        std::vector<Point> points;
        for (const Position& p : places)
            points.push_back({p.x, p.z});
        return points;
    }
};

TEST_F(ClusteredRun, CopiesGatherInClumpsInsideTheArea)
{
    PlacementOptions even;
    even.seed = 11;
    PlacementOptions clumped = even;
    clumped.clusters = {5, 4};
    const ReplicationSettings settings = Settings(300, 300);
    const std::string scene = Run(settings, clumped);
    EXPECT_NE(scene.find("// Placement: seed=11 clusters=5,4\r\n"), std::string::npos);
    const std::vector<Position> places = Places(scene);
    ASSERT_EQ(places.size(), 300u);
    for (const Position& p : places) {
        EXPECT_TRUE(p.x >= 0 && p.x <= 300 && p.z >= 0 && p.z <= 300) << p.x << ", " << p.z;
        EXPECT_EQ(p.y, 0);
    }
    const double area = 300.0 * 300.0;
    EXPECT_LT(ClarkEvans(AcrossTheGround(places), area), 0.3);
    // The oracle itself: the same run spread evenly is near 1.
    const double spread = ClarkEvans(AcrossTheGround(Places(Run(settings, even))), area);
    EXPECT_GT(spread, 0.85);
    EXPECT_LT(spread, 1.15);
}

// In a scene with z up the clumps gather across x-y, the ground there, and
// the height z is drawn as ever, not clumped.
TEST_F(ClusteredRun, InASceneWithZUpClumpsGatherAcrossXY)
{
    PlacementOptions clumped;
    clumped.seed = 11;
    clumped.up = UpAxis::Z();
    clumped.turn = {false, false, true};
    clumped.clusters = {5, 4};
    ReplicationSettings settings = Settings(300, 300);
    settings.AreaY2 = 300;
    settings.AreaY2Exact = 300;
    settings.AreaZ2 = 0;
    settings.AreaZ2Exact = 0;
    const std::string scene = Run(settings, clumped);
    EXPECT_NE(scene.find("// Placement: seed=11 turn=z clusters=5,4 up=z\r\n"), std::string::npos);
    const std::vector<Position> places = Places(scene);
    ASSERT_EQ(places.size(), 300u);
    std::vector<Point> across;
    for (const Position& p : places) {
        EXPECT_TRUE(p.x >= 0 && p.x <= 300 && p.y >= 0 && p.y <= 300) << p.x << ", " << p.y;
        EXPECT_EQ(p.z, 0);
        across.push_back({p.x, p.y});
    }
    EXPECT_LT(ClarkEvans(across, 300.0 * 300.0), 0.3);
}

TEST_F(ClusteredRun, ClumpsTakeTheRunsPositionDecimalsInsideAnAreaWithDecimals)
{
    // An area box from 0.25 to 40.75 across and 0.5 to 30.35 deep, written with two decimals.
    ReplicationSettings settings = Settings(300, 41);
    settings.AreaX1 = 0.25;
    settings.AreaX2Exact = 40.75;
    settings.AreaZ1 = 0.5;
    settings.AreaZ2 = 30;
    settings.AreaZ2Exact = 30.35;
    PlacementOptions placement;
    placement.seed = 21;
    placement.positionDecimals = 2;
    placement.clusters = {4, 1.5};
    const std::string scene = Run(settings, placement);
    EXPECT_NE(scene.find("// Placement: seed=21 position-decimals=2 clusters=4,1.5\r\n"), std::string::npos);
    const std::vector<Position> places = Places(scene);
    ASSERT_EQ(places.size(), 300u);
    std::size_t whole = 0;
    for (const Position& p : places) {
        for (const double value : {p.x, p.z}) {
            EXPECT_NEAR(value * 100, std::round(value * 100), 1e-6) << value << " has more than two decimals";
            whole += value == std::round(value) ? 1 : 0;
        }
        EXPECT_TRUE(p.x >= 0.25 && p.x <= 40.75 && p.z >= 0.5 && p.z <= 30.35) << p.x << ", " << p.z;
    }
    // Places of two decimals are whole about once in a hundred; whole places would be every one.
    EXPECT_LT(whole, 30u);
    EXPECT_LT(ClarkEvans(AcrossTheGround(places), 40.5 * 29.85), 0.5);
}

// Each copy's scale, 1 where the block writes none.
std::vector<double> Scales(const std::string& scene)
{
    std::vector<double> scales;
    for (std::size_t at = scene.find("object { "); at != std::string::npos; at = scene.find("object { ", at + 1)) {
        const std::size_t end = scene.find("\n       }", at);
        const std::size_t scale = scene.find("  scale < ", at);
        scales.push_back(scale < end ? std::stod(scene.substr(scale + 10)) : 1);
    }
    return scales;
}

TEST_F(ClusteredRun, CopiesShrinkWithTheirDistanceFromTheCentreAndRestOnTheFloorApart)
{
    ReplicationSettings settings = Settings(200, 300);
    settings.ObjectName = "Cube";
    settings.AreaY1 = 2;
    settings.AreaY2 = 2;
    PlacementOptions placement;
    placement.seed = 31;
    placement.turn = {false, true, false};
    placement.onFloor = true;
    placement.apart = 1.2;
    placement.positionDecimals = 2;
    const double radius = 12;
    placement.clusters = {1, radius, 1};
    const std::string scene = Run(settings, placement);
    EXPECT_NE(scene.find(" clusters=1,12 cluster-falloff=1\r\n"), std::string::npos);
    const std::vector<Position> places = Places(scene);
    const std::vector<double> scales = Scales(scene);
    ASSERT_EQ(places.size(), 200u);
    ASSERT_EQ(scales.size(), 200u);
    // The centre, by least squares from the sizes alone: with a falloff of 1 a
    // size s says the copy lies d = r sqrt(-2 ln s) from it, and
    // 2 x cx + 2 z cz - (cx^2 + cz^2) = x^2 + z^2 - d^2 is linear in cx, cz and their squares' sum.
    double normal[3][4] = {};
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (scales[i] < 0.01)
            continue;  // far out, where the shrinking stops at a thousandth
        const double row[4] = {2 * places[i].x, 2 * places[i].z, -1,
                               places[i].x * places[i].x + places[i].z * places[i].z
                                   + 2 * radius * radius * std::log(scales[i])};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 4; ++b)
                normal[a][b] += row[a] * row[b];
    }
    for (int a = 0; a < 3; ++a)  // Gauss-Jordan on the normal equations
        for (int b = 0; b < 3; ++b)
            if (b != a) {
                const double factor = normal[b][a] / normal[a][a];
                for (int k = 0; k < 4; ++k)
                    normal[b][k] -= factor * normal[a][k];
            }
    const Point centre{normal[0][3] / normal[0][0], normal[1][3] / normal[1][1]};
    std::size_t nearer = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE("copy " + std::to_string(i + 1));
        const double d = Distance({places[i].x, places[i].z}, centre);
        // Its size is the falloff of its distance, to the three decimals it is written with.
        EXPECT_NEAR(scales[i], std::max(0.001, std::exp(-d * d / (2 * radius * radius))), 2e-3) << d;
        // The cube rests its lowest face, half its size below its origin, on the floor.
        EXPECT_NEAR(places[i].y, 2 + 0.5 * scales[i], 1e-9);
        nearer += d < radius ? 1 : 0;
        for (std::size_t j = i + 1; j < places.size(); ++j)
            ASSERT_GE(Distance({places[i].x, places[i].z}, {places[j].x, places[j].z}), 1.2) << "and " << j + 1;
    }
    // Within one radius lie 1 - exp(-1/2), 39 %, of a cluster's copies: the fit found the centre.
    EXPECT_GT(nearer, 50u);
}

TEST_F(ClusteredRun, ClumpedCopiesKeepApartPairByPairOnTheFloor)
{
    ReplicationSettings settings = Settings(120, 200);
    settings.AreaY1 = 2;
    settings.AreaY2 = 2;
    PlacementOptions placement;
    placement.seed = 4;
    placement.turn = {false, true, false};
    placement.onFloor = true;
    placement.apart = 1.5;
    placement.clusters = {3, 5};
    const std::string scene = Run(settings, placement);
    EXPECT_NE(scene.find("// Placement: seed=4 turn=y apart=1.5 floor=on clusters=3,5\r\n"), std::string::npos);
    const std::vector<Position> places = Places(scene);
    ASSERT_EQ(places.size(), 120u);
    const std::vector<Point> points = AcrossTheGround(places);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(places[i].y, 2) << "copy " << i + 1;
        for (std::size_t j = i + 1; j < points.size(); ++j)
            ASSERT_GE(Distance(points[i], points[j]), 1.5) << "copies " << i + 1 << " and " << j + 1;
    }
    EXPECT_LT(ClarkEvans(points, 200.0 * 200.0), 0.5);
}

TEST_F(ClusteredRun, ClumpsOnAHeightFieldStandWherePovRayFindsItsSurface)
{
    // A peg stands on its base; a cube, shrunk towards its cluster's edge and
    // kept apart, rests its lowest face half its size below its origin. Each
    // rests on the highest ground under its base: the peg's round, of radius
    // half, the cube's square, half a side of half across.
    const struct {
        const char* object;
        double falloff;
        double apart;
        double below;
        double half;
        bool round;
        double size;  // the diagonal of its box, for the 1 % tolerance
    } cases[] = {{"Peg", 0, 0, 0, 0.3, true, 1.31}, {"Cube", 1, 1, 0.5, 0.5, false, 1.74}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        ReplicationSettings settings = Settings(80, 100);
        settings.ObjectName = c.object;
        settings.AreaY2 = 20;
        PlacementOptions placement;
        placement.seed = 9;
        placement.on = "Land";
        placement.apart = c.apart;
        placement.clusters = {4, 3, c.falloff};
        const std::string scene = Run(settings, placement);
        const std::vector<Position> places = Places(scene);
        const std::vector<double> scales = Scales(scene);
        ASSERT_EQ(places.size(), 80u);
        EXPECT_LT(ClarkEvans(AcrossTheGround(places), 100.0 * 100.0), 0.5);
        // POV-Ray traces the height field straight down on a 13 x 13 grid under
        // each copy's base, within its round for the peg.
        std::string probe = "#include \"things.inc\"\n";
        const std::string within = c.round ? "#if (pow(I / 6 - 1, 2) + pow(J / 6 - 1, 2) <= 1)\n" : "#if (1)\n";
        for (std::size_t i = 0; i < places.size(); ++i) {
            const std::string half = std::to_string(c.half * scales[i]);
            probe += "#declare Top = -1e9; #declare Hits = 1;\n#for (I, 0, 12) #for (J, 0, 12)\n" + within
                     + "  #declare N = <0, 0, 0>;\n  #declare H = trace(Land, <"
                     + std::to_string(places[i].x) + " + " + half + " * (I / 6 - 1), 100, "
                     + std::to_string(places[i].z) + " + " + half + " * (J / 6 - 1)>, -y, N);\n"
                       "  #declare Top = max(Top, H.y); #declare Hits = Hits * (vlength(N) > 0);\n#end #end #end\n"
                       "#debug concat(\"\\nground \", str(Top, 0, 9), \" \", str(Hits, 0, 3), \"\\n\")\n";
        }
        probe += "#error \"traced\"\n";
        std::ofstream("traced.pov", std::ios::binary) << probe;
        ChildCommand command;
        command.argv = {"povray", "+Itraced.pov", "+W1", "+H1", "-D", "-F"};
        command.limits.wallClock = std::chrono::seconds(120);
        const ChildOutcome outcome = RunChildProcess(command);
        ASSERT_NE(outcome.errorOutput.find("traced"), std::string::npos) << outcome.errorOutput;
        std::istringstream console(outcome.errorOutput);
        std::vector<double> ground;
        for (std::string line; std::getline(console, line);)
            if (line.starts_with("ground ")) {
                double y = 0, hit = 0;
                std::istringstream(line.substr(7)) >> y >> hit;
                EXPECT_GT(hit, 0) << "no surface below a copy";
                ground.push_back(y);
            }
        ASSERT_EQ(ground.size(), places.size());
        // Neither above the highest ground under it nor sunk into it by 1 % of its size.
        for (std::size_t i = 0; i < places.size(); ++i)
            EXPECT_NEAR(places[i].y - c.below * scales[i], ground[i], 0.01 * c.size * scales[i])
                << "copy " << i + 1 << " at " << places[i].x << ", " << places[i].z;
        if (c.falloff > 0) {
            EXPECT_LT(*std::min_element(scales.begin(), scales.end()), 0.5) << "some copies shrink";
        }
    }
}

}  // namespace
