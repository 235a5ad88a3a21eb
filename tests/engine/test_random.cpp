// RandInt and RandColor: the value sets and frequencies their formulas give.
// Tolerances are many standard deviations wide, so chance alone never fails them.
#include "engine/modCommon.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace scatterwright;

namespace {

constexpr int kDraws = 200000;

std::map<int, int> Histogram(double lower, std::int16_t upper, int draws = kDraws)
{
    std::map<int, int> counts;
    for (int n = 0; n < draws; ++n)
        ++counts[RandInt(lower, upper)];
    return counts;
}

std::set<int> Values(const std::map<int, int>& counts)
{
    std::set<int> values;
    for (const auto& [value, count] : counts)
        values.insert(value);
    return values;
}

std::set<int> Range(int from, int to)
{
    std::set<int> values;
    for (int v = from; v <= to; ++v)
        values.insert(v);
    return values;
}

class FrozenClock : public testing::Test {
protected:
    void SetUp() override { SetTimeOfDayClock([] { return 43200.0; }); }
    void TearDown() override { SetTimeOfDayClock({}); }
};

}  // namespace

TEST(RandInt, WholeBoundsGiveEveryValueEvenly)
{
    const auto angles = Histogram(1, 360);
    EXPECT_EQ(Values(angles), Range(1, 360));

    const auto coordinates = Histogram(-5, 5);
    EXPECT_EQ(Values(coordinates), Range(-5, 5));
    for (const auto& [value, count] : coordinates)
        EXPECT_NEAR(count, kDraws / 11.0, 1000) << value;  // sd is about 130
}

TEST(RandInt, EqualOrReversedBounds)
{
    EXPECT_EQ(Values(Histogram(0, 0, 1000)), std::set<int>{0});
    EXPECT_EQ(Values(Histogram(3, 2, 1000)), std::set<int>{3});
    EXPECT_EQ(Values(Histogram(10, 0)), Range(1, 9));
}

TEST(RandInt, FractionalLowerBoundMakesTheLowestValueRarer)
{
    const auto sizes = Histogram(0.5, 2);
    EXPECT_EQ(Values(sizes), Range(0, 2));
    EXPECT_NEAR(sizes.at(0) / double(kDraws), 0.2, 0.01);  // sd is about 0.0009
    EXPECT_NEAR(sizes.at(1) / double(kDraws), 0.4, 0.01);
    EXPECT_NEAR(sizes.at(2) / double(kDraws), 0.4, 0.01);
}

TEST(RandInt, ResultsStayInsideSixteenBitsAtTheEdges)
{
    EXPECT_EQ(Values(Histogram(32767, 32767, 1000)), std::set<int>{32767});
    EXPECT_EQ(Values(Histogram(-32768, -32768, 1000)), std::set<int>{-32768});
    SetUniformSourceForTesting([] { return 0x1.fffffffffffffp-1; });  // the largest r below 1
    EXPECT_EQ(RandInt(32766.5, 32767), 32767);
    EXPECT_EQ(RandInt(1, 360), 360);
    SetUniformSourceForTesting({});
}

TEST(RandIntFitsInt16, ChecksEveryPossibleResult)
{
    EXPECT_TRUE(RandIntFitsInt16(-32768, 32767));
    EXPECT_TRUE(RandIntFitsInt16(32767.9, 32767));   // v stays below 32768
    EXPECT_FALSE(RandIntFitsInt16(32768, 32767));    // lower one above upper is always lower
    EXPECT_FALSE(RandIntFitsInt16(-32768.5, 0));     // floor gives -32769
    EXPECT_TRUE(RandIntFitsInt16(32767, -32768));    // reversed: -32767..32766 (and 32767)
    EXPECT_FALSE(RandIntFitsInt16(40000, 0));
}

TEST_F(FrozenClock, DrawsWithinOneClockTickStillDiffer)
{
    std::set<int> seen;
    for (int n = 0; n < 1000; ++n)
        seen.insert(RandInt(1, 360));
    EXPECT_GT(seen.size(), 300u);  // 1000 independent draws cover about 340 of 360 values
}

TEST(RandColor, DrawsEveryRowEvenly)
{
    ColorTable.clear();
    ColorCount = 0;
    EXPECT_EQ(RandColor(), "");

    ColorTable = {{"1", "Red"}};
    ColorCount = 1;
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(RandColor(), "Red");

    // A name in two rows comes up twice as often.
    ColorTable = {{"1", "Red"}, {"2", "Blue"}, {"3", "Red"}};
    ColorCount = 3;
    int red = 0;
    for (int n = 0; n < kDraws; ++n)
        red += RandColor() == "Red";
    EXPECT_NEAR(red / double(kDraws), 2.0 / 3, 0.01);

    ColorTable.clear();
    ColorCount = 0;
}
