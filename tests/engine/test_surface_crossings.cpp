// Crossings of random lines with an object's surface, asked of POV-Ray: spread
// evenly by area over every side (a long box's faces, a sphere's heights, by
// chi-squared at a fixed seed), on the surface, facing out, and inside the box
// they are asked for.
#include "engine/povray/SurfaceCrossings.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace scatterwright;

namespace {

class SurfaceCrossings : public testing::Test {
protected:
    SurfaceCrossings()
    {
        m_folder.emplace(MakeTestFolder("surface-crossings-"));
        WriteFileBytes(m_folder->file("Basic.dat"), "#version 3.7;\r\n");
        WriteFileBytes(m_folder->file("crossing-shapes.inc"),
                       "#declare Plank = box { <-5, -0.5, -0.5>, <5, 0.5, 0.5> translate <1, 2, 3> }\n"
                       "#declare Ball = sphere { <1, 2, 3>, 2 }\n");
    }

    std::vector<SurfaceCrossing> Cross(const char* object, const CrossingsRequest& request) const
    {
        Probe probe(
            ProbeScene{true, m_folder->file("scene.pov"), "crossing-shapes.inc", m_folder->file("Basic.dat"), {}});
        const std::size_t question = probe.ask(SurfaceCrossingsQuestion(object, request));
        const ProbeResult result = probe.run();
        if (const auto* failure = std::get_if<ProbeFailure>(&result)) {
            ADD_FAILURE() << failure->message;
            return {};
        }
        return SurfaceCrossingsAnswer(std::get<ProbeAnswers>(result)[question]);
    }

    static CrossingsRequest Everywhere(std::size_t wanted)
    {
        return {wanted, 100 * wanted, 11, {{-100, -100, -100}, {100, 100, 100}}};
    }

    std::optional<TemporaryFolder> m_folder;
};

// Pearson's statistic of counts against expected shares of their total.
template <std::size_t N>
double ChiSquared(const std::array<double, N>& counts, const std::array<double, N>& shares)
{
    double total = 0;
    double shareTotal = 0;
    for (std::size_t i = 0; i < N; ++i) {
        total += counts[i];
        shareTotal += shares[i];
    }
    double statistic = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const double expected = total * shares[i] / shareTotal;
        statistic += (counts[i] - expected) * (counts[i] - expected) / expected;
    }
    return statistic;
}

TEST_F(SurfaceCrossings, EachFaceOfALongBoxGetsItsShareByArea)
{
    const auto crossings = Cross("Plank", Everywhere(6000));
    ASSERT_EQ(crossings.size(), 6000u);
    // Faces -x, +x (1 x 1), -y, +y, -z, +z (10 x 1), told by their outward normals.
    std::array<double, 6> counts{};
    for (const SurfaceCrossing& c : crossings) {
        const Position local{c.point.x - 1, c.point.y - 2, c.point.z - 3};
        const double n[3] = {c.normal.x, c.normal.y, c.normal.z};
        const double extents[3] = {5, 0.5, 0.5};
        const double at[3] = {local.x, local.y, local.z};
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (std::abs(n[a]) > std::abs(n[axis]))
                axis = a;
        ASSERT_NEAR(std::abs(n[axis]), 1, 1e-6) << "a box's normal lies along an axis";
        // On the face the normal names, on its outer side.
        EXPECT_NEAR(at[axis], n[axis] > 0 ? extents[axis] : -extents[axis], 1e-4);
        counts[static_cast<std::size_t>(2 * axis + (n[axis] > 0 ? 1 : 0))] += 1;
    }
    // Five degrees of freedom: 20.5 is exceeded by chance once in a thousand.
    EXPECT_LT(ChiSquared(counts, {1, 1, 10, 10, 10, 10}), 20.5)
        << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3] << " " << counts[4] << " "
        << counts[5];
}

TEST_F(SurfaceCrossings, HeightsOnASphereAreEvenAndNormalsPointOut)
{
    const auto crossings = Cross("Ball", Everywhere(5000));
    ASSERT_EQ(crossings.size(), 5000u);
    std::array<double, 10> bands{};
    for (const SurfaceCrossing& c : crossings) {
        const Position radial{(c.point.x - 1) / 2, (c.point.y - 2) / 2, (c.point.z - 3) / 2};
        const double distance = std::hypot(radial.x, radial.y, radial.z);
        // On the surface within 0.1 % of the ball's size.
        ASSERT_NEAR(distance, 1, 2e-3);
        EXPECT_GT(radial.x * c.normal.x + radial.y * c.normal.y + radial.z * c.normal.z, 0.999);
        const auto band = static_cast<std::size_t>(std::min(9.0, std::floor((radial.y + 1) / 2 * 10)));
        bands[band] += 1;
    }
    // Archimedes: equal heights cut equal areas. Nine degrees of freedom: 27.9 once in a thousand.
    std::array<double, 10> even{};
    even.fill(1);
    EXPECT_LT(ChiSquared(bands, even), 27.9);
}

TEST_F(SurfaceCrossings, OnlyCrossingsInsideTheBoxCount)
{
    CrossingsRequest request = Everywhere(2000);
    request.box = {{-100, 2.5, -100}, {100, 100, 100}};
    const auto crossings = Cross("Ball", request);
    ASSERT_EQ(crossings.size(), 2000u);
    for (const SurfaceCrossing& c : crossings)
        ASSERT_GE(c.point.y, 2.5);
}

TEST_F(SurfaceCrossings, AnObjectOutsideTheBoxGivesNoneAfterTheLinesRunOut)
{
    CrossingsRequest request = Everywhere(100);
    request.maxLines = 500;
    request.box = {{50, 50, 50}, {60, 60, 60}};
    EXPECT_TRUE(Cross("Ball", request).empty());
}

}  // namespace
