// Copies over every side of an object, with POV-Ray as the oracle: each
// written copy's transform, applied by POV-Ray, puts its origin on the
// covered surface and its up axis along the surface's normal there; a long
// box's faces and a ball's heights get their shares by area (chi-squared at a
// fixed seed); a crate set off its origin and leaning rests its lowest corner
// on the surface; copies keep apart in space and stay in the area box; and
// the refusals of objects that cannot be covered.
#include "engine/placement/CopyPlan.h"
#include "engine/system/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/RedCopies.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <numeric>
#include <sstream>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

constexpr const char* kObjects =
    "#declare Plank = box { <-5, -0.5, -0.5>, <5, 0.5, 0.5> translate <1, 2, 3> }\n"
    "#declare Ball = sphere { <1, 2, 3>, 2 }\n"
    // A tuft whose lowest point is its origin, and a crate set off its origin.
    "#declare Tuft = cone { 0, 0.1, <0, 0.4, 0>, 0 }\n"
    "#declare Crate = box { <-0.2, -0.1, -0.4>, <0.2, 0.3, 0.4> translate <0.1, 0, 0> }\n"
    "#declare Sea = plane { y, 0 }\n"
    // A tuft modelled along z, for a scene with z up.
    "#declare ZTuft = cone { 0, 0.1, <0, 0, 0.4>, 0 }\n";

// A written copy as POV-Ray places it.
struct Placed {
    Position origin;
    Position up;       // the copy's +Y axis, of length 1
    double toSurface;  // from the origin to the covered surface below it
    Position normal;   // the covered object's normal there
    double lowest;     // the crate's lowest corner along that normal, above the surface point
    double scale;      // the copy's size against the object's
};

// Each block's transform applied by POV-Ray to the origin, +Y and the
// crate's corners, and a trace towards the covered object's centre from just
// off the origin: on these convex objects it finds the surface point below
// the origin, on which a leaning copy rests as well as an upright one.
std::vector<Placed> AsPovRayPlacesThem(const std::string& scene, const std::string& covered)
{
    std::string text = "#include \"transforms.inc\"\n#include \"things.inc\"\n#fopen Out \"placed.txt\" write\n";
    std::istringstream lines(scene);
    std::string line, transform;
    bool inBlock = false;
    const std::string probe = R"(#declare O = vtransform(<0, 0, 0>, T);
#declare U = vnormalize(vtransform(y, T) - O);
#declare D = vnormalize(O - (min_extent(COVERED) + max_extent(COVERED)) / 2);
#declare N = <0, 0, 0>;
#declare H = trace(COVERED, O + D * 0.05, -D, N);
#declare N = vnormalize(N);
#if (vdot(N, U) < 0) #declare N = -N; #end
#declare Low = 1e9;
#for (I, 0, 7)
  #declare C = <select(mod(I, 2), 0, -0.1, 0.3), select(mod(div(I, 2), 2), 0, -0.1, 0.3), select(div(I, 4), 0, -0.4, 0.4)>;
  #declare Low = min(Low, vdot(vtransform(C, T) - H, N));
#end
#write (Out, vstr(3, O, " ", 0, 12), " ", vstr(3, U, " ", 0, 12), " ", str(vlength(H - O), 0, 12), " ",
        vstr(3, N, " ", 0, 12), " ", str(Low, 0, 12), " ", str(vlength(vtransform(x, T) - O), 0, 12), "\n")
)";
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("object { ")) {
            inBlock = true;
            transform.clear();
        } else if (inBlock && (line.starts_with("  rotate") || line.starts_with("  scale")
                               || line.starts_with("  translate") || line.starts_with("  matrix"))) {
            transform += line + "\n";
        } else if (inBlock && line == "       }") {
            inBlock = false;
            std::string traced = probe;
            for (std::size_t at; (at = traced.find("COVERED")) != std::string::npos;)
                traced.replace(at, 7, covered);
            text += "#declare T = transform {\n" + transform + "}\n" + traced;
        }
    }
    text += "#fclose Out\n#error \"placed\"\n";
    std::ofstream("placed.pov", std::ios::binary) << text;
    ChildCommand command;
    command.argv = {"povray", "+Iplaced.pov", "+W1", "+H1", "-D", "-F"};
    command.limits.wallClock = std::chrono::seconds(120);
    const ChildOutcome outcome = RunChildProcess(command);
    EXPECT_NE(outcome.errorOutput.find("placed"), std::string::npos) << outcome.errorOutput;
    std::vector<Placed> placed;
    std::istringstream answers(ReadFileBytes("placed.txt"));
    Placed p;
    while (answers >> p.origin.x >> p.origin.y >> p.origin.z >> p.up.x >> p.up.y >> p.up.z >> p.toSurface
           >> p.normal.x >> p.normal.y >> p.normal.z >> p.lowest >> p.scale)
        placed.push_back(p);
    return placed;
}

double Dot(const Position& a, const Position& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double ChiSquared(const std::vector<double>& counts, const std::vector<double>& shares)
{
    double total = 0, shareTotal = 0, statistic = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        total += counts[i];
        shareTotal += shares[i];
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double expected = total * shares[i] / shareTotal;
        statistic += (counts[i] - expected) * (counts[i] - expected) / expected;
    }
    return statistic;
}

class CoverObject : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        std::ofstream("Basic.dat", std::ios::binary) << "#version 3.7;\r\n";
        std::ofstream("things.inc", std::ios::binary) << kObjects;
    }

    static ReplicationSettings Settings(const std::string& object, std::int16_t copies)
    {
        ReplicationSettings s = RedCopies(object, copies, "things.inc");
        s.MinObjectSize = 1;
        s.MaxObjectSize = 2;
        s.AreaX1 = s.AreaY1 = s.AreaZ1 = -20;
        s.AreaX2 = s.AreaY2 = s.AreaZ2 = 20;
        return s;
    }
    static PlacementOptions Over(const std::string& object, std::uint32_t seed)
    {
        PlacementOptions placement;
        placement.seed = seed;
        placement.turn = {false, true, false};
        placement.on = object;
        placement.overEverySide = true;
        placement.align = 1;
        placement.maxSlope = 180;
        return placement;
    }
    static std::optional<RunError> RunOnce(const ReplicationSettings& settings, const PlacementOptions& placement)
    {
        fs::remove(settings.SelectedFile);
        RunObserver observer;
        return RunReplication(RunRequest(settings, placement), observer);
    }
    static std::vector<Placed> Run(const ReplicationSettings& settings, const PlacementOptions& placement,
                                   const std::string& covered)
    {
        const auto failure = RunOnce(settings, placement);
        EXPECT_EQ(failure, std::nullopt);
        return failure ? std::vector<Placed>{} : AsPovRayPlacesThem(ReadFileBytes(settings.SelectedFile), covered);
    }
};

// On the surface within 0.1 % of the object's size, up along the normal within half a degree.
void ExpectOnTheSurfaceAlongItsNormal(const std::vector<Placed>& placed, double size)
{
    for (const Placed& p : placed) {
        ASSERT_NEAR(p.toSurface, 0, 1e-3 * size);
        ASSERT_GT(Dot(p.up, p.normal), std::cos(0.5 * std::numbers::pi / 180));
    }
}

TEST_F(CoverObject, EachFaceOfALongBoxGetsItsShareByArea)
{
    const auto placed = Run(Settings("Tuft", 1500), Over("Plank", 3), "Plank");
    ASSERT_EQ(placed.size(), 1500u);
    ExpectOnTheSurfaceAlongItsNormal(placed, 10);
    // Faces -x, +x (1 x 1), then -y, +y, -z, +z (10 x 1), told by the copies' up axes.
    std::vector<double> counts(6, 0);
    for (const Placed& p : placed) {
        const double u[3] = {p.up.x, p.up.y, p.up.z};
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (std::abs(u[a]) > std::abs(u[axis]))
                axis = a;
        counts[static_cast<std::size_t>(2 * axis + (u[axis] > 0 ? 1 : 0))] += 1;
    }
    EXPECT_GT(counts[2], 0) << "the underside is covered too";
    // Five degrees of freedom: 20.5 is exceeded by chance once in a thousand.
    EXPECT_LT(ChiSquared(counts, {1, 1, 10, 10, 10, 10}), 20.5)
        << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3] << " " << counts[4] << " "
        << counts[5];
}

TEST_F(CoverObject, HeightsOnABallAreEvenAndStayInTheAreaBox)
{
    ReplicationSettings settings = Settings("Tuft", 1000);
    const auto placed = Run(settings, Over("Ball", 8), "Ball");
    ASSERT_EQ(placed.size(), 1000u);
    ExpectOnTheSurfaceAlongItsNormal(placed, 4);
    std::vector<double> bands(10, 0);
    for (const Placed& p : placed)
        bands[static_cast<std::size_t>(std::clamp((p.origin.y - 0) / 4 * 10, 0.0, 9.0))] += 1;
    // Archimedes: equal heights cut equal areas. Nine degrees of freedom: 27.9 once in a thousand.
    EXPECT_LT(ChiSquared(bands, std::vector<double>(10, 1)), 27.9);

    // The area box takes only the ball's top half.
    settings.AreaY1 = 2.5;
    const auto top = Run(settings, Over("Ball", 8), "Ball");
    ASSERT_EQ(top.size(), 1000u);
    for (const Placed& p : top)
        ASSERT_GE(p.origin.y, 2.5 - 1e-9);
}

TEST_F(CoverObject, AnOffCentreCrateRestsItsLowestCornerOnTheSurface)
{
    for (const double lean : {0.0, 25.0}) {
        SCOPED_TRACE(lean);
        ReplicationSettings settings = Settings("Crate", 200);
        settings.Variety.lean = lean;
        const auto placed = Run(settings, Over("Ball", 4), "Ball");
        ASSERT_EQ(placed.size(), 200u);
        // The crate is 0.9 across at scale 1: within 1 % of that at the copy's scale.
        for (const Placed& p : placed)
            ASSERT_NEAR(p.lowest, 0, 0.009 * p.scale);
    }
}

TEST_F(CoverObject, CopiesKeepApartInSpace)
{
    ReplicationSettings settings = Settings("Tuft", 150);
    settings.RandomObjectSizes = false;
    PlacementOptions placement = Over("Ball", 6);
    placement.apart = 0.4;
    const auto placed = Run(settings, placement, "Ball");
    ASSERT_EQ(placed.size(), 150u);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Position d{placed[i].origin.x - placed[j].origin.x, placed[i].origin.y - placed[j].origin.y,
                             placed[i].origin.z - placed[j].origin.z};
            ASSERT_GE(std::sqrt(Dot(d, d)), 0.4 - 1e-9) << i << " and " << j;
        }
}

// Clark and Evans' ratio over a surface: the mean distance in space to the
// nearest neighbour, by brute force, over what points spread evenly at
// random over its area would give, 0.5 / sqrt(density). About 1 for an even
// cover, near 0 for clumps.
double ClarkEvans(const std::vector<Placed>& placed, double area)
{
    double sum = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        double nearest = HUGE_VAL;
        for (std::size_t j = 0; j < placed.size(); ++j) {
            const Position d{placed[i].origin.x - placed[j].origin.x, placed[i].origin.y - placed[j].origin.y,
                             placed[i].origin.z - placed[j].origin.z};
            if (j != i)
                nearest = std::min(nearest, std::sqrt(Dot(d, d)));
        }
        sum += nearest;
    }
    const double n = static_cast<double>(placed.size());
    return (sum / n) / (0.5 / std::sqrt(n / area));
}

TEST_F(CoverObject, ClustersGatherOverEverySideOnTheSurfaceAlongItsNormal)
{
    const ReplicationSettings settings = Settings("Tuft", 400);
    PlacementOptions clumped = Over("Ball", 12);
    clumped.clusters = {5, 0.25};
    const auto placed = Run(settings, clumped, "Ball");
    ASSERT_EQ(placed.size(), 400u);
    ExpectOnTheSurfaceAlongItsNormal(placed, 4);
    EXPECT_NE(ReadFileBytes("scene.pov").find(" clusters=5,0.25\r\n"), std::string::npos);
    const double area = 4 * std::numbers::pi * 2 * 2;
    EXPECT_LT(ClarkEvans(placed, area), 0.4);
    // The oracle itself: the same run spread evenly over the ball is near 1.
    const double even = ClarkEvans(Run(settings, Over("Ball", 12), "Ball"), area);
    EXPECT_GT(even, 0.85);
    EXPECT_LT(even, 1.15);
}

// Spearman's rank correlation: 1 when b grows with a, -1 when it falls.
double RankCorrelation(const std::vector<double>& a, const std::vector<double>& b)
{
    const auto ranks = [](const std::vector<double>& values) {
        std::vector<std::size_t> order(values.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return values[i] < values[j]; });
        std::vector<double> rank(values.size());
        for (std::size_t k = 0; k < order.size();) {  // ties share their mean rank
            std::size_t end = k;
            while (end < order.size() && values[order[end]] == values[order[k]])
                ++end;
            for (std::size_t t = k; t < end; ++t)
                rank[order[t]] = (static_cast<double>(k) + static_cast<double>(end - 1)) / 2;
            k = end;
        }
        return rank;
    };
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    const double n = static_cast<double>(a.size()), mean = (n - 1) / 2;
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sab += (ra[i] - mean) * (rb[i] - mean);
        saa += (ra[i] - mean) * (ra[i] - mean);
        sbb += (rb[i] - mean) * (rb[i] - mean);
    }
    return sab / std::sqrt(saa * sbb);
}

TEST_F(CoverObject, ClumpedCratesShrinkTowardsTheEdgeAndStillRestOnTheSurface)
{
    ReplicationSettings settings = Settings("Crate", 200);
    settings.RandomObjectSizes = false;
    PlacementOptions placement = Over("Ball", 4);
    placement.clusters = {1, 0.4, 0.8};
    const auto placed = Run(settings, placement, "Ball");
    ASSERT_EQ(placed.size(), 200u);
    EXPECT_NE(ReadFileBytes("scene.pov").find(" clusters=1,0.4 cluster-falloff=0.8\r\n"), std::string::npos);
    const auto largest =
        std::max_element(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.scale < b.scale; });
    std::vector<double> distances, scales;
    for (const Placed& p : placed) {
        // The crate is 0.9 across at scale 1: its lowest corner within 1 % of that at its own scale.
        ASSERT_NEAR(p.lowest, 0, 0.009 * p.scale);
        ASSERT_TRUE(p.scale >= 0.2 - 1e-9 && p.scale <= 1 + 1e-9) << p.scale;
        const Position d{p.origin.x - largest->origin.x, p.origin.y - largest->origin.y, p.origin.z - largest->origin.z};
        distances.push_back(std::sqrt(Dot(d, d)));
        scales.push_back(p.scale);
    }
    // The larger a crate, the nearer it lies to the largest one, about the centre.
    EXPECT_LT(RankCorrelation(distances, scales), -0.9);
}

TEST_F(CoverObject, ClustersGatherOverAnObjectInASceneWithZUp)
{
    const ReplicationSettings settings = Settings("ZTuft", 300);
    PlacementOptions placement = Over("Ball", 3);
    placement.up = UpAxis::Z();
    placement.turn = {false, false, true};
    placement.clusters = {4, 0.25};
    // Kept apart, the copies use up the first start's crossings: the further
    // starts ask about the ball turned as the first did.
    placement.apart = 0.05;
    const auto placed = Run(settings, placement, "Ball");
    ASSERT_EQ(placed.size(), 300u);
    // Each tuft's origin, its lowest point along z, on the ball as the scene has it.
    for (const Placed& p : placed) {
        const Position radial{p.origin.x - 1, p.origin.y - 2, p.origin.z - 3};
        ASSERT_NEAR(std::sqrt(Dot(radial, radial)), 2, 4e-3);
    }
    // Kept apart, they clump less than they would, and still far from evenly.
    EXPECT_LT(ClarkEvans(placed, 4 * std::numbers::pi * 2 * 2), 0.65);
}

TEST_F(CoverObject, ClumpedCopiesKeepTheSlopeHeightsAndDistanceAndStayInTheAreaBox)
{
    ReplicationSettings settings = Settings("Tuft", 150);
    settings.RandomObjectSizes = false;
    settings.AreaX2 = 1;  // the ball's half towards -x
    PlacementOptions placement = Over("Ball", 7);
    placement.clusters = {3, 0.4};
    placement.maxSlope = 90;
    placement.heights = HeightRange{2, 3.5};
    placement.apart = 0.1;
    const auto placed = Run(settings, placement, "Ball");
    ASSERT_EQ(placed.size(), 150u);
    ExpectOnTheSurfaceAlongItsNormal(placed, 4);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        // A tuft's origin is its lowest point, where it meets the surface.
        ASSERT_GE(p.up.y, -1e-9) << "copy " << i + 1 << " stands steeper than 90 degrees";
        ASSERT_TRUE(p.origin.y >= 2 - 1e-9 && p.origin.y <= 3.5 + 1e-9) << p.origin.y;
        ASSERT_LE(p.origin.x, 1 + 1e-9);
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Position d{p.origin.x - placed[j].origin.x, p.origin.y - placed[j].origin.y,
                             p.origin.z - placed[j].origin.z};
            ASSERT_GE(std::sqrt(Dot(d, d)), 0.1 - 1e-9) << i + 1 << " and " << j + 1;
        }
    }
}

TEST_F(CoverObject, ClustersThatFindNoRoomAreRefusedSayingWhy)
{
    const struct {
        const char* name;
        double maxSlope;
        double apart;
        RunField field;
        const char* says;
    } cases[] = {
        {"no centre steep enough", 0, 0, RunField::ClusterCount,
         "Only 0 of the 3 clusters' centres found a place on the surface of \"Ball\" in the area box no steeper "
         "than 0 degrees."},
        {"no room about the centres", 180, 0.5, RunField::ClusterRadius,
         "copies found a place on the surface of \"Ball\" in the area box kept 0.5 apart about a centre of their "
         "clusters of radius 0.02: copy "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplicationSettings settings = Settings("Tuft", 60);
        settings.RandomObjectSizes = false;
        PlacementOptions placement = Over("Ball", 2);
        placement.clusters = {3, 0.02};
        placement.maxSlope = c.maxSlope;
        placement.apart = c.apart;
        const auto refusal = RunOnce(settings, placement);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, c.field);
        EXPECT_NE(refusal->why.find(c.says), std::string::npos) << refusal->why;
        EXPECT_FALSE(fs::exists("scene.pov"));
    }
}

TEST_F(CoverObject, ObjectsThatCannotBeCoveredAreRefusedNamingThem)
{
    ReplicationSettings outside = Settings("Tuft", 10);
    outside.AreaX1 = 50;
    outside.AreaX2 = 60;
    const struct {
        const char* object;
        ReplicationSettings settings;
        const char* says;
    } cases[] = {
        {"Nowhere", Settings("Tuft", 10), "\"Nowhere\" to cover is not declared"},
        {"Sea", Settings("Tuft", 10), "Give it a bounded_by"},
        {"Ball", outside, "Move the area box over \"Ball\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const auto refusal = RunOnce(c.settings, Over(c.object, 1));
        ASSERT_TRUE(refusal.has_value());
        EXPECT_NE(refusal->why.find(c.says), std::string::npos) << refusal->why;
        EXPECT_FALSE(fs::exists("scene.pov"));
    }
}

}  // namespace
