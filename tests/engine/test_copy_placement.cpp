// The placement step: every pair of copies keeps its distance, checked pair by
// pair, and a box too small for the copies is reported with how many fitted.
#include "engine/placement/KeepCopiesApart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

using namespace scatterwright;

namespace {

// Feeds KeepCopiesApart copies drawn from seeded generators, or placed by hand, and measures what
// it leaves behind. Draw serves twice: for the first positions and, inside the callback, for each
// position asked for in place of a refused one. Both take numbers from the same generator, so the
// order of draws decides the outcome for a seed. The call changes the copies in place and returns
// std::nullopt when all found room, otherwise the count that did.
struct Box {
    int x1, y1, z1, x2, y2, z2;
};

Position Draw(std::mt19937& random, const Box& box)
{
    // Both bounds are included, so a box side from 0 to 0 is allowed and yields 0.
    const auto along = [&random](int low, int high) {
        return static_cast<double>(std::uniform_int_distribution<int>(low, high)(random));
    };
    // Braces evaluate left to right, so x, y and z take their numbers from the generator in that
    // order.
    return {along(box.x1, box.x2), along(box.y1, box.y2), along(box.z1, box.z2)};
}

std::vector<CopyPlace> Drawn(std::mt19937& random, const Box& box, std::size_t count, int smallest, int largest)
{
    std::vector<CopyPlace> copies;
    for (std::size_t i = 0; i < count; ++i) {
        const int scale = std::uniform_int_distribution<int>(smallest, largest)(random);
        // The written scale may be zero or negative; AppliedScale turns it into the size the
        // distance rule works with, so 0 is stored as 1.
        copies.push_back({AppliedScale(scale), Draw(random, box)});
    }
    return copies;
}

double Distance(const Position& a, const Position& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(AppliedScale, IsTheSizePovRayRenders)
{
    EXPECT_EQ(AppliedScale(3), 3);
    EXPECT_EQ(AppliedScale(0), 1);
    EXPECT_EQ(AppliedScale(-2), 2);
}

TEST(KeepCopiesApart, EveryPairKeepsItsDistance)
{
    const struct {
        const char* what;
        int smallest, largest;  // written scales
        // Least distance between the centres of two copies of scale 1. It grows with the mean
        // scale: at 3, scales 1 and 5 need 3 * (1 + 5) / 2 = 9.
        double distance;
    } cases[] = {{"one size", 1, 1, 7}, {"random sizes", 1, 5, 3}, {"sizes through zero", -1, 2, 4}};
    const Box box{0, 0, 0, 100, 25, 100};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            std::mt19937 random(seed);
            std::vector<CopyPlace> copies = Drawn(random, box, 60, c.smallest, c.largest);
            // Taken before the call, which may move copies but must leave their scales and order
            // alone.
            const auto drawnScales = copies;
            int redraws = 0;
            ASSERT_EQ(KeepCopiesApart(copies, c.distance,
                                      [&](std::size_t) {
                                          ++redraws;
                                          return Draw(random, box);
                                      }),
                      std::nullopt);
            // Without a redraw the first draws would already have satisfied the rule, and the pair
            // check would show nothing about moving copies.
            EXPECT_GT(redraws, 0) << "seed " << seed << " never moved a copy";
            for (std::size_t i = 0; i < copies.size(); ++i) {
                EXPECT_EQ(copies[i].scale, drawnScales[i].scale);
                for (std::size_t j = i + 1; j < copies.size(); ++j)
                    ASSERT_GE(Distance(copies[i].position, copies[j].position),
                              c.distance * (copies[i].scale + copies[j].scale) / 2)
                        << "seed " << seed << ", copies " << i << " and " << j;
            }
        }
    }
}

TEST(KeepCopiesApart, AcrossTheGroundHeightsDoNotCount)
{
    // A tall box: in space most copies would be far apart by height alone.
    const Box box{0, 0, 0, 60, 200, 60};
    // Both heights lie outside the box's 0 to 200. The copy at 500 is at least 300 above every
    // drawn one, so it can only get in the way if height is ignored.
    const std::vector<CopyPlace> standing = {{2, {30, 500, 30}}, {1, {0, -80, 0}}};
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::vector<CopyPlace> copies = Drawn(random, box, 30, 1, 2);
        const auto drawn = copies;
        ASSERT_EQ(KeepCopiesApart(
                      copies, 4, [&](std::size_t) { return Draw(random, box); }, ApartMeasure::AcrossTheGround,
                      standing),
                  std::nullopt);
        std::vector<CopyPlace> all(standing.begin(), standing.end());
        all.insert(all.end(), copies.begin(), copies.end());
        // The standing copies come first in the list, and the inner loop starts no lower than
        // their count, so pairs of two standing copies are skipped: with two standing, i = 0
        // starts at j = 2.
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = std::max<std::size_t>(i + 1, standing.size()); j < all.size(); ++j)
                ASSERT_GE(std::hypot(all[i].position.x - all[j].position.x, all[i].position.z - all[j].position.z),
                          4 * (all[i].scale + all[j].scale) / 2)
                    << "seed " << seed << ", copies " << i << " and " << j;
        // Counted by changed height, so a copy redrawn to the same height is missed and the count
        // can only be too low.
        int moved = 0;
        for (std::size_t i = 0; i < copies.size(); ++i)
            moved += copies[i].position.y != drawn[i].position.y;
        EXPECT_GT(moved, 0) << "seed " << seed << ": no copy was moved, so nothing was tested";
    }
}

TEST(KeepCopiesApart, ABoxTooSmallSaysHowManyFitted)
{
    // A 10 x 1 x 10 box at distance 5 holds at most 9 copies: centres on a
    // 3 x 3 grid 5 apart, whatever the draws.
    const Box box{0, 0, 0, 10, 0, 10};
    std::mt19937 random(7);
    std::vector<CopyPlace> copies = Drawn(random, box, 30, 1, 1);
    int redraws = 0;
    const auto fitted = KeepCopiesApart(copies, 5, [&](std::size_t) {
        ++redraws;
        return Draw(random, box);
    });
    ASSERT_TRUE(fitted.has_value());
    // With no room left, every corner has a copy nearer than 5, and no copy is that near to two
    // corners, which are 10 apart: hence at least 4.
    EXPECT_GE(*fitted, 4u);
    EXPECT_LE(*fitted, 9u);
    // A copy's first position uses up one of its tries, which leaves kTriesPerCopy - 1 redraws.
    EXPECT_LE(redraws, 30 * (kTriesPerCopy - 1)) << "tries per copy are bounded";
}

TEST(KeepCopiesApart, ACopyGetsExactlyItsTriesThenTheBoxCountsAsFull)
{
    // The second copy is drawn onto the first, and every redraw puts it there
    // again until the one that finally puts it clear of the first.
    const struct {
        int clearAtRedraw;
        // The value 1 stands for the first copy alone, which has nothing to keep away from.
        std::optional<std::size_t> fitted;
        int redrawsAsked;
    } cases[] = {
        {1, std::nullopt, 1},
        {kTriesPerCopy - 1, std::nullopt, kTriesPerCopy - 1},  // the last position a copy may have
        {kTriesPerCopy, 1, kTriesPerCopy - 1},                 // one more than that is never asked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clearAtRedraw);
        std::vector<CopyPlace> copies = {{1, {0, 0, 0}}, {1, {0, 0, 0}}};
        int redraws = 0;
        const auto fitted = KeepCopiesApart(copies, 2, [&](std::size_t copy) {
            EXPECT_EQ(copy, 1u);
            // The count goes up before the comparison, so clearAtRedraw counts from 1. Clear means
            // 10 away where 2 is needed.
            return ++redraws == c.clearAtRedraw ? Position{10, 0, 0} : Position{0, 0, 0};
        });
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_EQ(redraws, c.redrawsAsked);
    }
}

TEST(KeepCopiesApart, CopiesThatKeepTheirDistanceStayWhereTheyWereDrawn)
{
    // The first two stand exactly at their bound, 3 * (1 + 1) / 2 = 3, which must count as far
    // enough. The third needs 4.5 from either and is at least 9 away.
    std::vector<CopyPlace> copies = {{1, {0, 0, 0}}, {1, {3, 0, 0}}, {2, {0, 0, 9}}};
    const auto before = copies;
    EXPECT_EQ(KeepCopiesApart(copies, 3,
                              [](std::size_t) -> Position {
                                  ADD_FAILURE() << "a copy was moved";
                                  return {};
                              }),
              std::nullopt);
    for (std::size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(copies[i].position.x, before[i].position.x);
}

}  // namespace
