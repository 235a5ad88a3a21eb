// The real surface as POV-Ray's traces find it: the lowest point along a
// direction for objects whose bounding box lies (blobs, CSG), against values
// worked out by hand, and the surface straight below points of the ground.
#include "engine/povray/ObjectSurface.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace scatterwright;

namespace {

const std::vector<std::pair<double, double>> kGround = {{0, 0}, {6, 0}, {-3, 4}, {11, 0}};

class ObjectSurface : public testing::Test {
protected:
    ObjectSurface()
    {
        m_folder.emplace(MakeTestFolder("object-surface-"));
        WriteFileBytes(m_folder->file("Basic.dat"), "#version 3.7;\r\n");
        WriteFileBytes(m_folder->file("surface-shapes.inc"), kShapes);
    }

    ProbeAnswers Ask(const std::vector<ProbeQuestion>& questions) const
    {
        Probe probe(ProbeScene{true, m_folder->file("scene.pov"), "surface-shapes.inc", m_folder->file("Basic.dat"), {}});
        for (const ProbeQuestion& question : questions)
            probe.ask(question);
        const ProbeResult result = probe.run();
        if (const auto* failure = std::get_if<ProbeFailure>(&result))
            ADD_FAILURE() << failure->message;
        return std::holds_alternative<ProbeAnswers>(result) ? std::get<ProbeAnswers>(result) : ProbeAnswers{};
    }

    static constexpr const char* kShapes =
        // A lone blob component of radius 1 and strength 1 at threshold 0.5
        // reaches r where (1 - r^2)^2 = 0.5; its box reaches 1. The second
        // component lies too far off to touch it.
        "#declare Drop = blob { threshold 0.5 sphere { 0, 1, 1 } sphere { <3, 0.5, 0>, 1, 1 } }\n"
        // What is left of the cube is the slab 0.5 <= y <= 1; its box keeps the cube's.
        "#declare Slab = difference { box { -1, 1 } box { <-2, -2, -2>, <2, 0.5, 2> } }\n"
        // Two unit spheres 1.2 apart meet in a circle of radius 0.8 at x = 0.6.
        "#declare Lens = intersection { sphere { 0, 1 } sphere { <1.2, 0, 0>, 1 } }\n"
        "#declare Ball = sphere { <1, 2, 3>, 0.5 }\n"
        "#declare Hill = sphere { <0, -6, 0>, 10 }\n"
        // Surfaces without bounds: POV-Ray's box around each reaches 1e10.
        "#declare Sea = plane { y, 0 }\n"
        "#declare Slope = plane { <0.1, 1, 0>, 0 }\n"
        "#declare Shore = union { sphere { <0, -6, 0>, 10 } plane { y, 2 } }\n"
        "#declare Pond = isosurface { function { y - 0.5 } contained_by { box { <-50, -5, -50>, <50, 5, 50> } } }\n"
        "#declare Cut = plane { y, 1.5 clipped_by { box { <-50, -50, -50>, <50, 50, 50> } } }\n"
        "#declare Deep = plane { y, -900000 }\n";

    std::optional<TemporaryFolder> m_folder;
};

TEST_F(ObjectSurface, TheLowestPointIsOnTheSurfaceNotTheBox)
{
    const double dropRadius = std::sqrt(1 - std::sqrt(0.5));
    const struct {
        const char* object;
        Position direction;
        double lowest;  // the least p . direction over the surface, normalised direction
        double size;    // the object's extent along the direction, for the 1 % tolerance
    } cases[] = {
        {"Drop", {0, 1, 0}, -dropRadius, 2 * dropRadius + 0.5},
        {"Drop", {0, -1, 0}, -(0.5 + dropRadius), 2 * dropRadius + 0.5},
        {"Slab", {0, 1, 0}, 0.5, 0.5},
        {"Slab", {0, -1, 0}, -1, 0.5},
        {"Lens", {0, 1, 0}, -0.8, 1.6},
        {"Ball", {0, 1, 0}, 1.5, 1},
        {"Ball", {1, 1, 0}, 3 / std::sqrt(2.0) - 0.5, 1},
        {"Ball", {-2, 0.5, 1}, (-2 + 1 + 3) / std::sqrt(5.25) - 0.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " along " + std::to_string(c.direction.x) + ", "
                     + std::to_string(c.direction.y) + ", " + std::to_string(c.direction.z));
        const ProbeAnswers answers = Ask({LowestPointQuestion(c.object, {c.direction})});
        const auto points = LowestPointAnswer(answers[0]);
        ASSERT_EQ(points.size(), 1u);
        ASSERT_TRUE(points[0].has_value());
        const double length =
            std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y + c.direction.z * c.direction.z);
        const Position& p = *points[0];
        const double along = (p.x * c.direction.x + p.y * c.direction.y + p.z * c.direction.z) / length;
        EXPECT_NEAR(along, c.lowest, 0.01 * c.size);
        EXPECT_GE(along, c.lowest - 1e-6) << "a point below the surface";
    }
}

TEST_F(ObjectSurface, TracesStraightDownFindTheSurfaceAndItsNormal)
{
    const ProbeAnswers answers = Ask({DeclaredQuestion("Hill"), DeclaredQuestion("Nowhere"),
                                      SurfaceBelowQuestion("Hill", kGround, SurfaceNormals::Asked),
                                      SurfaceBelowQuestion("Nowhere", {{0, 0}}, SurfaceNormals::Asked),
                                      SurfaceBelowQuestion("Hill", kGround, SurfaceNormals::NotAsked)});
    EXPECT_EQ(answers[0][0][0], 1);
    EXPECT_EQ(answers[1][0][0], 0);
    EXPECT_EQ(answers[3].size(), 0u);
    const auto hits = SurfaceBelowAnswer(answers[2], kGround);
    const auto heightsOnly = SurfaceBelowAnswer(answers[4], kGround);
    ASSERT_EQ(hits.size(), 4u);
    ASSERT_EQ(heightsOnly.size(), 4u);
    EXPECT_EQ(answers[4].width(), 2u) << "a hit and a height, no more";
    EXPECT_FALSE(hits[3].has_value()) << "beyond the hill's rim";
    EXPECT_FALSE(heightsOnly[3].has_value());
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(hits[i].has_value());
        ASSERT_TRUE(heightsOnly[i].has_value());
        const Position& p = hits[i]->point;
        // The same trace without its normal: the same point to the bit, at the ground's own x and z.
        EXPECT_EQ(heightsOnly[i]->point.y, p.y);
        EXPECT_EQ(p.x, kGround[i].first);
        EXPECT_EQ(p.z, kGround[i].second);
        const double height = -6 + std::sqrt(100 - p.x * p.x - p.z * p.z);
        EXPECT_NEAR(p.y, height, 1e-6);
        const Position& n = hits[i]->normal;
        EXPECT_NEAR(n.x, p.x / 10, 1e-6);
        EXPECT_NEAR(n.y, (p.y + 6) / 10, 1e-6);
        EXPECT_NEAR(SlopeDegrees(n), std::acos((p.y + 6) / 10) * 180 / M_PI, 1e-6);
    }
}

// A plane's box reaches 1e10, beyond the 1e7 that POV-Ray traces: the traces
// start no higher than a million, and find the top surface where the area is.
TEST_F(ObjectSurface, SurfacesWithoutBoundsAreFoundWhereTheGroundIs)
{
    const std::vector<std::pair<double, double>> ground = {{0, 0}, {7, -3}, {-9.5, 0.25}, {15, 15}, {-40, 30}};
    const auto hill = [](double x, double z) { return -6 + std::sqrt(std::max(0.0, 100 - x * x - z * z)); };
    const struct {
        const char* object;
        std::function<double(double, double)> height;
        double tolerance;
    } cases[] = {
        {"Sea", [](double, double) { return 0.0; }, 0},
        {"Slope", [](double x, double) { return -0.1 * x; }, 1e-9},
        // The water stands where it is higher than the hill, and the hill where it rises out of it.
        {"Shore", [&](double x, double z) { return std::max(2.0, hill(x, z)); }, 1e-9},
        {"Pond", [](double, double) { return 0.5; }, 2e-3},
        {"Cut", [](double, double) { return 1.5; }, 1e-9},
        {"Deep", [](double, double) { return -900000.0; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const ProbeAnswers answers = Ask({SurfaceBelowQuestion(c.object, ground, SurfaceNormals::Asked)});
        const auto hits = SurfaceBelowAnswer(answers[0], ground);
        ASSERT_EQ(hits.size(), ground.size());
        for (std::size_t i = 0; i < ground.size(); ++i) {
            const auto [x, z] = ground[i];
            ASSERT_TRUE(hits[i].has_value()) << x << ", " << z;
            EXPECT_NEAR(hits[i]->point.y, c.height(x, z), c.tolerance) << x << ", " << z;
            EXPECT_GT(hits[i]->normal.y, 0.99) << x << ", " << z;
        }
    }
}

}  // namespace
