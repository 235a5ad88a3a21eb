// The margin around objects to avoid holds for objects the traces from a place
// cannot see: a post, a wire and a sheet far thinner than the gaps between the
// traces, upright and tilted. Each place POV-Ray is asked about is checked
// against the object's exact distance: none nearer than the margin is taken,
// and around solids none farther than 1.1 margins is refused.
#include "engine/placement/PlacesToAvoid.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace scatterwright;

namespace {

constexpr double kMargin = 2;

double Length(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// How far p lies from the segment a-b, less the radius: a capsule, which a cylinder lies within.
double FromSegment(const Position& p, const Position& a, const Position& b, double radius)
{
    const Position ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const double t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y + (p.z - a.z) * ab.z)
                                    / (ab.x * ab.x + ab.y * ab.y + ab.z * ab.z),
                                0.0, 1.0);
    return Length(p.x - a.x - t * ab.x, p.y - a.y - t * ab.y, p.z - a.z - t * ab.z) - radius;
}

double FromBox(const Position& p, const Position& low, const Position& high)
{
    const auto outside = [](double v, double lo, double hi) { return std::max({lo - v, 0.0, v - hi}); };
    return Length(outside(p.x, low.x, high.x), outside(p.y, low.y, high.y), outside(p.z, low.z, high.z));
}

struct Shape {
    const char* name;
    // The exact distance from the object's surface; a capsule's for a cylinder,
    // which is never farther than the cylinder's own.
    std::function<double(const Position&)> distance;
    bool solid;  // larger than the margin, which the traces see exactly
    Position centre;
    double reach;  // the places asked about lie within this of the centre, on a grid
};

const Shape kShapes[] = {
    {"Post", [](const Position& p) { return FromSegment(p, {0, 0, 0}, {0, 5, 0}, 0.004); }, false, {0, 2, 0}, 4},
    {"Tilted", [](const Position& p) { return FromSegment(p, {-2, 0, -1}, {2, 4, 1}, 0.004); }, false, {0, 2, 0}, 4},
    // A wire ring: the distance from its circle of radius 3, less its radius.
    {"Wire", [](const Position& p) { return Length(std::hypot(p.x, p.z) - 3, p.y, 0) - 0.01; }, false, {0, 0, 0},
     5.5},
    {"Sheet", [](const Position& p) { return FromBox(p, {-3, -0.0005, -3}, {3, 0.0005, 3}); }, false, {0, 0, 0},
     5.5},
    {"Block", [](const Position& p) { return FromBox(p, {-2, 0, -1.5}, {2, 3, 1.5}); }, true, {0, 1.5, 0}, 5},
    {"Ball", [](const Position& p) { return Length(p.x, p.y - 1, p.z) - 1.5; }, true, {0, 1, 0}, 4.5},
};

class AvoidMargins : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteFileBytes("Basic.dat", "#version 3.7;\r\n");
        WriteFileBytes("things.inc", "#declare Post = cylinder { <0, 0, 0>, <0, 5, 0>, 0.004 }\n"
                                     "#declare Tilted = cylinder { <-2, 0, -1>, <2, 4, 1>, 0.004 }\n"
                                     "#declare Wire = torus { 3, 0.01 }\n"
                                     "#declare Sheet = box { <-3, -0.0005, -3>, <3, 0.0005, 3> }\n"
                                     "#declare Block = box { <-2, 0, -1.5>, <2, 3, 1.5> }\n"
                                     "#declare Ball = sphere { <0, 1, 0>, 1.5 }\n");
    }
};

// Places on a grid about the shape's centre, in the plane of a sheet and the
// line of a post too, where the traces from a place run alongside them.
std::vector<Position> GridAbout(const Shape& shape)
{
    std::vector<Position> places;
    const int steps = 8;
    for (int i = -steps; i <= steps; ++i)
        for (int j = -steps; j <= steps; ++j)
            for (int k = -steps; k <= steps; k += 2)
                places.push_back({shape.centre.x + shape.reach * i / steps, shape.centre.y + shape.reach * k / steps,
                                  shape.centre.z + shape.reach * j / steps});
    return places;
}

TEST_F(AvoidMargins, NoPlaceNearerThanTheMarginIsTakenWhateverTheObject)
{
    ProbeScene scene;
    scene.createMode = true;
    scene.sceneFile = "scene.pov";
    scene.includeFileName = "things.inc";
    scene.basicScene = "Basic.dat";
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::vector<Position> places = GridAbout(shape);
        const auto answer = AskAvoidedPlaces(scene, {shape.name}, kMargin, places, {});
        ASSERT_TRUE(std::holds_alternative<AvoidedPlaces>(answer)) << std::get<ProbeFailure>(answer).message;
        const AvoidedPlaces& avoided = std::get<AvoidedPlaces>(answer);
        ASSERT_EQ(avoided.refused.size(), places.size());
        int near = 0, takenBeyond = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const Position& p = places[i];
            const double distance = shape.distance(p);
            if (distance < kMargin) {
                ++near;
                EXPECT_TRUE(avoided.refused[i]) << p.x << ", " << p.y << ", " << p.z << " lies " << distance;
            }
            if (shape.solid && distance > 1.1 * kMargin) {
                EXPECT_FALSE(avoided.refused[i]) << p.x << ", " << p.y << ", " << p.z << " lies " << distance;
            }
            takenBeyond += distance > 1.1 * kMargin && !avoided.refused[i];
        }
        // The grid reaches into the margin and beyond it, and places well beyond are taken.
        EXPECT_GT(near, 50);
        EXPECT_GT(takenBeyond, 50);
    }
}

}  // namespace
