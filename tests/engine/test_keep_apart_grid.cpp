// The grid's verdict on every candidate agrees with checking every pair.
#include "engine/placement/KeepApartGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace scatterwright;

namespace {

// Puts the same candidates to KeepApartGrid and to a plain loop over all placed copies, and
// requires the same answer each time. Accepted candidates go into both the grid and the list, so
// the two must be kept in step for later answers to be comparable. A second test fixes the answers
// at and just under the bound by hand.
struct Copy {
    Position position;
    double scale;
};

// Only a distance below the bound refuses, so copies exactly at it have room, and an empty list
// always has.
bool BruteForceRoom(const std::vector<Copy>& placed, const Copy& candidate, double distance)
{
    for (const Copy& other : placed) {
        const double dx = candidate.position.x - other.position.x;
        const double dy = candidate.position.y - other.position.y;
        const double dz = candidate.position.z - other.position.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < distance * (candidate.scale + other.scale) / 2)
            return false;
    }
    return true;
}

struct GridCase {
    const char* what;
    Position lowest, highest;            // the box the grid is told about
    // May reach outside the box the grid was given, where its answers must still be right.
    Position drawnLowest, drawnHighest;  // where the candidates are drawn
    // At 0.4 with scale 1, whole-number positions clash only when they are identical.
    double distance;
    int smallestScale, largestScale;
    std::size_t copies;
};

TEST(KeepApartGrid, AgreesWithBruteForce)
{
    const GridCase cases[] = {
        {"equal scales", {0, 0, 0}, {100, 25, 100}, {0, 0, 0}, {100, 25, 100}, 7, 1, 1, 400},
        {"mixed scales", {0, 0, 0}, {100, 25, 100}, {0, 0, 0}, {100, 25, 100}, 3, 1, 5, 400},
        {"a flat box", {-50, 0, -50}, {50, 0, 50}, {-50, 0, -50}, {50, 0, 50}, 4, 1, 3, 300},
        {"candidates beyond the box", {0, 0, 0}, {10, 10, 10}, {-40, -40, -40}, {40, 40, 40}, 6, 1, 2, 300},
        {"a distance below one", {0, 0, 0}, {20, 20, 20}, {0, 0, 0}, {20, 20, 20}, 0.4, 1, 1, 500},
        {"few copies in a wide box",
         {-30000, 0, -30000},
         {30000, 0, 30000},
         {-300, 0, -300},
         {300, 0, 300},
         50,
         1,
         2,
         20},
    };
    std::mt19937 random(20261220);
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        KeepApartGrid grid(c.lowest, c.highest, c.distance, c.largestScale, c.copies);
        std::vector<Copy> placed;
        const auto coordinate = [&random](double low, double high) {
            // Rounding down a draw from low up to high + 1 makes each whole number from low to
            // high equally likely, negative ones too. Whole numbers also make exact ties with the
            // bound and repeated positions likely.
            return std::floor(std::uniform_real_distribution<double>(low, high + 1)(random));
        };
        std::uniform_int_distribution<int> scale(c.smallestScale, c.largestScale);
        int refused = 0;
        // The limit on attempts ends the loop when the box fills up before all copies are placed.
        for (int attempt = 0; attempt < 4000 && placed.size() < c.copies; ++attempt) {
            const Copy candidate{{coordinate(c.drawnLowest.x, c.drawnHighest.x),
                                  coordinate(c.drawnLowest.y, c.drawnHighest.y),
                                  coordinate(c.drawnLowest.z, c.drawnHighest.z)},
                                 static_cast<double>(scale(random))};
            // Asked before the candidate is added, or it would be refused for being at distance 0
            // from itself.
            const bool room = BruteForceRoom(placed, candidate, c.distance);
            ASSERT_EQ(grid.hasRoomFor(candidate.position, candidate.scale), room)
                << "at " << candidate.position.x << ", " << candidate.position.y << ", " << candidate.position.z
                << " after " << placed.size() << " copies";
            if (room) {
                grid.add(candidate.position, candidate.scale);
                placed.push_back(candidate);
            } else {
                ++refused;
            }
        }
        EXPECT_GT(refused, 0) << "the case never tested a refusal";
        EXPECT_GT(placed.size(), 1u);
    }
}

TEST(KeepApartGrid, AllowsExactlyTheBoundAndRefusesJustBelowIt)
{
    KeepApartGrid grid({0, 0, 0}, {100, 100, 100}, 4, 3, 10);
    grid.add({50, 50, 50}, 1);
    // Scales 1 and 3 at D = 4 need centres 8 apart.
    EXPECT_TRUE(grid.hasRoomFor({58, 50, 50}, 3));
    EXPECT_FALSE(grid.hasRoomFor({57, 50, 50}, 3));
    EXPECT_TRUE(grid.hasRoomFor({54, 50, 50}, 1));
    // The offsets 3 and 2 give a distance of about 3.6, under the 4 needed, although they add up
    // to 5.
    EXPECT_FALSE(grid.hasRoomFor({53, 52, 50}, 1));
}

}  // namespace

namespace {

// A copy that an earlier scene put at the far end of the doubles spans a box
// no cell count can hold in whole numbers; the grid stays right, if slower.
TEST(KeepApartGrid, CornersAsFarApartAsDoublesGoStillAgreeWithBruteForce)
{
    for (const double far : {1e308, HUGE_VAL}) {
        SCOPED_TRACE(far);
        KeepApartGrid grid({0, 0, 0}, {far, 5, 50}, 2, 1, 20);
        std::vector<Copy> placed;
        std::mt19937_64 random(3);
        for (int i = 0; i < 200; ++i) {
            const Copy candidate{{static_cast<double>(random() % 20), 0, static_cast<double>(random() % 20)}, 1};
            const bool room = BruteForceRoom(placed, candidate, 2);
            ASSERT_EQ(grid.hasRoomFor(candidate.position, 1), room) << i;
            if (room) {
                grid.add(candidate.position, 1);
                placed.push_back(candidate);
            }
        }
        EXPECT_GT(placed.size(), 20u);
    }
}

}  // namespace
