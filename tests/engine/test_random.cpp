// RandInt and RandColor: the value sets and frequencies their formulas give,
// and the two random sources. Tolerances are many standard deviations wide, so
// chance alone never fails them.
#include "engine/run/RandomSource.h"
#include "engine/run/modCommon.h"
#include "tests/support/ScriptedSource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include <set>

using namespace scatterwright;

namespace {

constexpr int kDraws = 200000;

std::map<int, int> Histogram(double lower, std::int16_t upper, int draws = kDraws)
{
    ClockReseededSource source;
    std::map<int, int> counts;
    for (int n = 0; n < draws; ++n)
        ++counts[RandInt(source, lower, upper)];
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

double Noon() { return 43200.0; }
double Afternoon() { return 55545.678; }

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
    ScriptedSource largest({0x1.fffffffffffffp-1, 0x1.fffffffffffffp-1});  // the largest r below 1
    EXPECT_EQ(RandInt(largest, 32766.5, 32767), 32767);
    EXPECT_EQ(RandInt(largest, 1, 360), 360);
}

TEST(RandIntFitsInt16, ChecksEveryPossibleResult)
{
    EXPECT_TRUE(RandIntFitsInt16(-32768, 32767));
    EXPECT_TRUE(RandIntFitsInt16(32767.9, 32767));  // v stays below 32768
    EXPECT_FALSE(RandIntFitsInt16(32768, 32767));   // lower one above upper is always lower
    EXPECT_FALSE(RandIntFitsInt16(-32768.5, 0));    // floor gives -32769
    EXPECT_TRUE(RandIntFitsInt16(32767, -32768));   // reversed: -32767..32766 (and 32767)
    EXPECT_FALSE(RandIntFitsInt16(40000, 0));
}

TEST(ClockReseededSource, DrawsWithinOneClockTickStillDiffer)
{
    ClockReseededSource frozen(Noon);
    std::set<int> seen;
    for (int n = 0; n < 1000; ++n)
        seen.insert(RandInt(frozen, 1, 360));
    EXPECT_GT(seen.size(), 300u);  // 1000 independent draws cover about 340 of 360 values
}

// The program has always drawn these from a fresh generator with the clock
// standing still; a change here changes what every run writes.
TEST(ClockReseededSource, KeepsTheProgramsSequence)
{
    ClockReseededSource noon(Noon);
    std::vector<int> drawn;
    for (int n = 0; n < 4; ++n)
        drawn.push_back(RandInt(noon, 0, 32767));
    EXPECT_EQ(drawn, (std::vector<int>{19129, 13034, 21995, 13815}));
}

TEST(ClockReseededSource, TheClockChangesTheSequence)
{
    ClockReseededSource noon(Noon);
    ClockReseededSource afternoon(Afternoon);
    int same = 0;
    for (int n = 0; n < 100; ++n)
        same += noon.next() == afternoon.next();
    EXPECT_EQ(same, 0);
}

// The first values for three seeds, exactly: std::mt19937_64 is the same with
// every standard library and the mapping to [0, 1) is the program's own, so a
// seed gives the same scene on every machine.
TEST(SeededSource, GivesTheSameValuesForTheSameSeedEverywhere)
{
    struct Golden {
        std::uint32_t seed;
        std::vector<double> first;
    };
    const Golden table[] = {
        {0, {0x1.4741be2e5a0ecp-3, 0x1.fbfa74f87c81fp-1, 0x1.442642fe065dp-5, 0x1.31ead2079dc7fp-1}},
        {1, {0x1.122deafddb434p-3, 0x1.175c928118c7cp-3, 0x1.ce0b479deb99p-2, 0x1.5876015e4d7p-6}},
        {4294967295u, {0x1.a7759e8bbab5cp-3, 0x1.a9b006768695cp-1, 0x1.aa5712f6fb4dcp-1, 0x1.028d7bb0bedbep-1}},
    };
    for (const Golden& golden : table) {
        SeededSource source(golden.seed);
        std::vector<double> drawn;
        for (std::size_t n = 0; n < golden.first.size(); ++n)
            drawn.push_back(source.next());
        EXPECT_EQ(drawn, golden.first) << "seed " << golden.seed;
    }
}

TEST(SeededSource, RepeatsForOneSeedAndDiffersForAnother)
{
    SeededSource first(20261220), again(20261220), other(20261221);
    int differ = 0;
    for (int n = 0; n < 10000; ++n) {
        const double r = first.next();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
        ASSERT_EQ(r, again.next());
        differ += r != other.next();
    }
    EXPECT_EQ(differ, 10000);
}

TEST(SeededSource, DrawsEvenly)
{
    SeededSource source(7);
    std::map<int, int> counts;
    for (int n = 0; n < kDraws; ++n)
        ++counts[RandInt(source, -5, 5)];
    EXPECT_EQ(Values(counts), Range(-5, 5));
    for (const auto& [value, count] : counts)
        EXPECT_NEAR(count, kDraws / 11.0, 1000) << value;  // sd is about 130
}

TEST(RandColor, DrawsEveryRowEvenly)
{
    ClockReseededSource source;
    EXPECT_EQ(RandColor(source, {}), "");

    const ColorTable one = {{"1", "Red"}};
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(RandColor(source, one), "Red");

    // A name in two rows comes up twice as often.
    const ColorTable three = {{"1", "Red"}, {"2", "Blue"}, {"3", "Red"}};
    EXPECT_EQ(ColorCount(three), 3);
    int red = 0;
    for (int n = 0; n < kDraws; ++n)
        red += RandColor(source, three) == "Red";
    EXPECT_NEAR(red / double(kDraws), 2.0 / 3, 0.01);
}

TEST(RandColor, TheRowIsTheFloorOfCountTimesR)
{
    const ColorTable four = {{"1", "Red"}, {"2", "Green"}, {"3", "Blue"}, {"4", "Gold"}};
    ScriptedSource source({0.0, 0.2499, 0.25, 0.5, 0x1.fffffffffffffp-1});
    std::vector<std::string> drawn;
    for (int n = 0; n < 5; ++n)
        drawn.push_back(RandColor(source, four));
    EXPECT_EQ(drawn, (std::vector<std::string>{"Red", "Red", "Green", "Blue", "Gold"}));
}

// The first outputs of SplitMix64 from state 0, as the reference
// implementation (Steele, Lea and Flood's, in Vigna's C) gives them.
TEST(SplitMix64, MatchesTheReferenceSequence)
{
    std::uint64_t state = 0;
    EXPECT_EQ(scatterwright::SplitMix64(state), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(scatterwright::SplitMix64(state), 0x6E789E6AA1B965F4ULL);
    EXPECT_EQ(scatterwright::SplitMix64(state), 0x06C45D188009454FULL);
}
