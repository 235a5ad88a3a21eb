// Crossings gathered about clusters' centres over every side of an object,
// asked of POV-Ray: on the surface and facing out, their distance d in space
// from their own centre such that d^2 / 2r^2 follows Exp(1) (Kolmogorov-
// Smirnov; on a sphere, as on a plane, that is a cluster of radius r), the
// centres picked alike, both sides of a thin shell reached from a centre on
// one, centres only where the slope and heights let a copy stand, and only
// crossings inside the box; and, for a seed, the very centres and crossings
// that a plain loop of rand() and trace() finds.
#include "engine/povray/ClusterCrossings.h"
#include "tests/support/ExponentialLaw.h"
#include "tests/support/PlainCrossingLoop.h"
#include "tests/support/ProbeShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

using namespace scatterwright;

namespace {

const Position kBallCentre{1, 2, 3};
constexpr double kBallRadius = 6;
// A shell of the ball's size whose inner side lies 0.02 within its outer.
constexpr double kShellInside = 5.98;

class ClusterCrossings : public testing::Test {
protected:
    ClusterCrossings()
        : m_shapes("cluster-crossings-",
                   "#declare Ball = sphere { <1, 2, 3>, 6 }\n"
                   "#declare Shell = difference { sphere { <1, 2, 3>, 6 } sphere { <1, 2, 3>, 5.98 } }\n"
                   "#declare Crate = box { 0, <2, 1, 3> rotate <0, 30, 10> translate <5, 0, 0> }\n")
    {
    }

    // The centres a first question found, and the crossings gathered about
    // them or about the centres given.
    struct Answers {
        std::vector<SurfaceCrossing> centres;
        std::vector<GatheredCrossing> gathered;
    };

    Answers Ask(const char* object, const std::optional<ClusterCentresRequest>& centres,
                const GatheredCrossingsRequest& request, const std::vector<Position>& given = {}) const
    {
        Probe probe(m_shapes.Scene());
        const std::size_t first = centres ? probe.ask(ClusterCentresQuestion(object, *centres)) : 0;
        const std::size_t gathered = probe.ask(GatheredCrossingsQuestion(object, request, given));
        const ProbeResult result = probe.run();
        if (const auto* failure = std::get_if<ProbeFailure>(&result)) {
            ADD_FAILURE() << failure->message;
            return {};
        }
        const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
        return {centres ? SurfaceCrossingsAnswer(answers[first]) : std::vector<SurfaceCrossing>{},
                GatheredCrossingsAnswer(answers[gathered])};
    }

    static constexpr CrossingBox kEverywhere{{-100, -100, -100}, {100, 100, 100}};

    ProbeShapes m_shapes;
};

double Dot(const Position& a, const Position& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Position Minus(const Position& a, const Position& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(const Position& a) { return std::sqrt(Dot(a, a)); }

// d^2 / 2r^2 of each crossing from its own centre, as though the radius were r.
std::vector<double> ScaledDistances(const std::vector<GatheredCrossing>& gathered,
                                    const std::vector<Position>& centres, double r)
{
    std::vector<double> scaled;
    for (const GatheredCrossing& g : gathered) {
        const double d = Length(Minus(g.crossing.point, centres.at(g.cluster)));
        scaled.push_back(d * d / (2 * r * r));
    }
    return scaled;
}

TEST_F(ClusterCrossings, AboutGivenCentresOnABallTheyFollowTheRadiusAndEachCentreGetsItsShare)
{
    // Six centres on the ball's axes, far apart against the radius, so no clump reaches another.
    std::vector<Position> centres;
    for (const Position& axis : {Position{1, 0, 0}, Position{-1, 0, 0}, Position{0, 1, 0}, Position{0, -1, 0},
                                 Position{0, 0, 1}, Position{0, 0, -1}})
        centres.push_back({kBallCentre.x + kBallRadius * axis.x, kBallCentre.y + kBallRadius * axis.y,
                           kBallCentre.z + kBallRadius * axis.z});
    const double radius = 0.6;
    const auto answers = Ask("Ball", std::nullopt, {radius, 3000, 100000, 17, kEverywhere}, centres);
    ASSERT_EQ(answers.gathered.size(), 3000u);
    std::array<double, 6> counts{};
    for (const GatheredCrossing& g : answers.gathered) {
        ASSERT_LT(g.cluster, 6u);
        counts[g.cluster] += 1;
        const Position radial = Minus(g.crossing.point, kBallCentre);
        // On the surface within a hundred-thousandth of the ball's size, facing out.
        ASSERT_NEAR(Length(radial), kBallRadius, 1.2e-4);
        ASSERT_GT(Dot(radial, g.crossing.normal) / kBallRadius, 0.9999);
    }
    const auto scaled = ScaledDistances(answers.gathered, centres, radius);
    EXPECT_LT(KolmogorovSmirnovAgainstExp1(scaled), KsBound(scaled.size()));
    // Measured as though the radius were a fifth larger, they are told apart.
    EXPECT_GT(KolmogorovSmirnovAgainstExp1(ScaledDistances(answers.gathered, centres, 1.2 * radius)),
              KsBound(scaled.size()));
    // Every centre has as much surface about it: five degrees of freedom, 20.5 once in a thousand.
    double statistic = 0;
    for (const double count : counts)
        statistic += (count - 500) * (count - 500) / 500;
    EXPECT_LT(statistic, 20.5);
}

TEST_F(ClusterCrossings, CentresKeepTheLimitsAndTheirClumpsReachBothSidesOfAThinShell)
{
    ClusterCentresRequest centres;
    centres.count = 4;
    centres.maxLines = 100000;
    centres.seed = 5;
    centres.box = kEverywhere;
    // No steeper than 60 degrees and no lower than the ball's middle: only the
    // outer side's cap above y = 5 (its inner side faces down there, and up
    // only below the middle).
    centres.limits = {60, std::pair(2.0, 100.0)};
    const double radius = 0.5;
    const auto answers = Ask("Shell", centres, {radius, 2000, 100000, 9, kEverywhere});
    ASSERT_EQ(answers.centres.size(), 4u);
    std::vector<Position> points;
    for (const SurfaceCrossing& c : answers.centres) {
        const Position radial = Minus(c.point, kBallCentre);
        ASSERT_NEAR(Length(radial), kBallRadius, 1.2e-4);
        EXPECT_GT(Dot(radial, c.normal) / kBallRadius, 0.9999);
        EXPECT_GE(c.normal.y, 0.5 - 1e-6);
        points.push_back(c.point);
    }
    ASSERT_EQ(answers.gathered.size(), 2000u);
    // A line through the thin shell crosses both sides at one spot: each side is a sample of its own.
    std::array<std::vector<GatheredCrossing>, 2> sides;
    for (const GatheredCrossing& g : answers.gathered) {
        ASSERT_LT(g.cluster, 4u);
        const Position radial = Minus(g.crossing.point, kBallCentre);
        const double distance = Length(radial);
        const bool inner = distance < (kBallRadius + kShellInside) / 2;
        ASSERT_NEAR(distance, inner ? kShellInside : kBallRadius, 1.2e-4);
        // Out of the shell: away from the ball's middle outside, towards it inside.
        ASSERT_GT(Dot(radial, g.crossing.normal) / distance * (inner ? -1 : 1), 0.9999);
        sides[inner ? 1 : 0].push_back(g);
    }
    // The shell is far thinner than the radius: about half the clumps lie on
    // its inner side, within 3.3 standard deviations of a binomial's half.
    EXPECT_NEAR(static_cast<double>(sides[1].size()) / 2000, 0.5, 3.3 * 0.5 / std::sqrt(2000.0));
    for (const auto& side : sides) {
        const auto scaled = ScaledDistances(side, points, radius);
        EXPECT_LT(KolmogorovSmirnovAgainstExp1(scaled), KsBound(scaled.size()));
    }
}

TEST_F(ClusterCrossings, OnlyCrossingsInsideTheBoxCountAndNoCentreGivesNone)
{
    // A centre on the ball's top, the box taking only the 0.5 below it.
    const CrossingBox top{{-100, 7.5, -100}, {100, 100, 100}};
    const auto answers = Ask("Ball", std::nullopt, {1, 500, 100000, 3, top}, {{1, 8, 3}});
    ASSERT_EQ(answers.gathered.size(), 500u);
    for (const GatheredCrossing& g : answers.gathered)
        ASSERT_GE(g.crossing.point.y, 7.5);
    // Centres asked for in a box the ball does not reach: none, and nothing gathered.
    ClusterCentresRequest away;
    away.count = 3;
    away.maxLines = 500;
    away.box = {{50, 50, 50}, {60, 60, 60}};
    const auto none = Ask("Ball", away, {1, 100, 500, 3, away.box});
    EXPECT_TRUE(none.centres.empty());
    EXPECT_TRUE(none.gathered.empty());
}

// The centres and the crossings about them as plain loops find them, a trace
// at a time, every test written out in the parser's own terms: what the two
// questions must find for the same seeds, number for number.
constexpr std::string_view kPlainCentresStart = R"sdl(#local Ref_Centres = array[COUNT];
#local Ref_Count = 0;
#while (Ref_Count < COUNT & Ref_Line < MAX_LINES)
)sdl";

constexpr std::string_view kPlainCentresRest = R"sdl(  #local Ref_Length = vlength(Ref_To - Ref_From);
  #if (Ref_Length > Ref_Step)
    #local Ref_Dir = (Ref_To - Ref_From) / Ref_Length;
    #local Ref_At = Ref_From;
    #local Ref_Crossings = 0;
    #while (Ref_Crossings < 64 & Ref_Count < COUNT)
      #local Ref_Normal = <0, 0, 0>;
      #local Ref_Hit = trace(OBJECT, Ref_At, Ref_Dir, Ref_Normal);
      #if (vlength(Ref_Normal) = 0 | vdot(Ref_Hit - Ref_From, Ref_Dir) > Ref_Length)
        #break
      #end
      #local Ref_Normal = vnormalize(Ref_Normal);
      #if ((vdot(Ref_Normal, Ref_Dir) > 0) != (mod(Ref_Crossings, 2) = 1))
        #local Ref_Normal = -Ref_Normal;
      #end
      #if (Ref_Hit.x >= Ref_BoxLo.x & Ref_Hit.x <= Ref_BoxHi.x & Ref_Hit.y >= Ref_BoxLo.y & Ref_Hit.y <= Ref_BoxHi.y & Ref_Hit.z >= Ref_BoxLo.z & Ref_Hit.z <= Ref_BoxHi.z & degrees(acos(min(1, max(-1, Ref_Normal.y)))) <= MAX_SLOPE & Ref_Hit.y >= LOWEST & Ref_Hit.y <= HIGHEST)
        #local Ref_Centres[Ref_Count] = Ref_Hit;
        #local Ref_Count = Ref_Count + 1;
        #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", vstr(3, Ref_Hit, " ", 0, 10), " ",
                vstr(3, Ref_Normal, " ", 0, 6), "\n")
      #end
      #local Ref_At = Ref_Hit + Ref_Dir * Ref_Step;
      #local Ref_Crossings = Ref_Crossings + 1;
    #end
  #end
  #local Ref_Line = Ref_Line + 1;
#end
)sdl";

constexpr std::string_view kPlainGatheredStart = R"sdl(#local Ref_Found = 0;
#while (Ref_Count > 0 & Ref_Found < WANTED & Ref_Line < MAX_LINES)
  #local Ref_K = min(Ref_Count - 1, floor(rand(Ref_Stream) * Ref_Count));
  #local Ref_Ball = Ref_Centres[Ref_K];
  #local Ref_Reach = RADIUS * sqrt(-2 * (ln(max(rand(Ref_Stream), 1e-12)) + ln(max(rand(Ref_Stream), 1e-12))));
)sdl";

constexpr std::string_view kPlainGatheredRest = R"sdl(  #local Ref_Length = vlength(Ref_To - Ref_From);
  #if (Ref_Length > Ref_Step)
    #local Ref_Dir = (Ref_To - Ref_From) / Ref_Length;
    #local Ref_Off = Ref_From - Ref_Centre;
    #local Ref_B = vdot(Ref_Dir, Ref_Off);
    #local Ref_Q = Ref_B * Ref_B - vdot(Ref_Off, Ref_Off) + Ref_Radius * Ref_Radius;
    #if (Ref_Q > 0)
      #local Ref_Entry = -Ref_B - sqrt(Ref_Q);
      #if (Ref_Entry < Ref_Length & -Ref_B + sqrt(Ref_Q) > 0)
        #local Ref_At = Ref_From + Ref_Dir * Ref_Entry;
        #local Ref_Crossings = 0;
        #while (Ref_Crossings < 64 & Ref_Found < WANTED)
          #local Ref_Normal = <0, 0, 0>;
          #local Ref_Hit = trace(OBJECT, Ref_At, Ref_Dir, Ref_Normal);
          #local Ref_T = vdot(Ref_Hit - Ref_From, Ref_Dir);
          #if (vlength(Ref_Normal) = 0 | Ref_T > Ref_Length)
            #break
          #end
          #local Ref_Normal = vnormalize(Ref_Normal);
          #if ((vdot(Ref_Normal, Ref_Dir) > 0) != (mod(Ref_Crossings, 2) = 1))
            #local Ref_Normal = -Ref_Normal;
          #end
          #if (Ref_T >= 0 & Ref_Hit.x >= Ref_BoxLo.x & Ref_Hit.x <= Ref_BoxHi.x & Ref_Hit.y >= Ref_BoxLo.y & Ref_Hit.y <= Ref_BoxHi.y & Ref_Hit.z >= Ref_BoxLo.z & Ref_Hit.z <= Ref_BoxHi.z)
            #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str(Ref_K, 0, 0), " ",
                    vstr(3, Ref_Hit, " ", 0, 10), " ", vstr(3, Ref_Normal, " ", 0, 6), "\n")
            #local Ref_Found = Ref_Found + 1;
          #end
          #local Ref_At = Ref_Hit + Ref_Dir * Ref_Step;
          #local Ref_Crossings = Ref_Crossings + 1;
        #end
      #end
    #end
  #end
  #local Ref_Line = Ref_Line + 1;
#end
)sdl";

// The plain loops' two questions, the first leaving its centres to the second.
std::array<ProbeQuestion, 2> PlainClusterQuestions(const char* object, const ClusterCentresRequest& centres,
                                                   const GatheredCrossingsRequest& gathered)
{
    const auto heights = centres.limits.heights.value_or(std::pair(-1e9, 1e9));
    std::array<ProbeQuestion, 2> questions;
    questions[0].sdl = Filled(PlainBounds(centres.box, centres.seed) + std::string(kPlainCentresStart)
                                  + PlainChord("Ref_Centre", "Ref_Radius") + std::string(kPlainCentresRest),
                              {{"COUNT", std::to_string(centres.count)},
                               {"MAX_LINES", std::to_string(centres.maxLines)},
                               {"MAX_SLOPE", ShortestDecimal(centres.limits.maxSlope)},
                               {"LOWEST", ShortestDecimal(heights.first)},
                               {"HIGHEST", ShortestDecimal(heights.second)},
                               {"OBJECT", object}});
    questions[0].numbersPerRow = 6;
    questions[1].sdl = Filled(PlainBounds(gathered.box, gathered.seed) + std::string(kPlainGatheredStart)
                                  + PlainChord("Ref_Ball", "Ref_Reach") + std::string(kPlainGatheredRest),
                              {{"WANTED", std::to_string(gathered.wanted)},
                               {"MAX_LINES", std::to_string(gathered.maxLines)},
                               {"RADIUS", ShortestDecimal(gathered.radius)},
                               {"OBJECT", object}});
    questions[1].numbersPerRow = 7;
    return questions;
}

struct SameClustersCase {
    const char* why;
    const char* object;
    ClusterCentresRequest centres;
    GatheredCrossingsRequest gathered;
};

// A shell whose lines cross it four times, centres held to a slope and
// heights; a turned crate in part of the box, its seeds past 2^31. (Lines
// drawn one at a time once the four a turn run out are held to the plain
// loop by the surface crossings' test, which runs them out.)
const SameClustersCase kSameClustersCases[] = {
    {"a shell, slope and heights", "Shell", {6, 20000, 5, {{-100, -100, -100}, {100, 100, 100}}, {70, std::pair(0.0, 7.0)}},
     {0.8, 1500, 40000, 9, {{-100, -100, -100}, {100, 100, 100}}}},
    {"part of a crate, seeds past 2^31", "Crate", {3, 4001, 3000000000u, {{5, 0, 0}, {6.5, 1, 2}}, {}},
     {0.4, 600, 9999, 4294967295u, {{5, 0, 0}, {6.5, 1, 2}}}},
};

TEST_F(ClusterCrossings, ForSeedsTheCentresAndCrossingsAreThoseOfPlainLoopsOfTraces)
{
    for (const SameClustersCase& c : kSameClustersCases) {
        SCOPED_TRACE(c.why);
        Probe probe(m_shapes.Scene());
        const std::size_t centres = probe.ask(ClusterCentresQuestion(c.object, c.centres));
        const std::size_t gathered = probe.ask(GatheredCrossingsQuestion(c.object, c.gathered));
        auto plain = PlainClusterQuestions(c.object, c.centres, c.gathered);
        const std::size_t plainCentres = probe.ask(std::move(plain[0]));
        const std::size_t plainGathered = probe.ask(std::move(plain[1]));
        const ProbeResult result = probe.run();
        if (const auto* failure = std::get_if<ProbeFailure>(&result))
            FAIL() << failure->message;
        const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
        EXPECT_EQ(answers[plainCentres].size(), c.centres.count);
        EXPECT_EQ(answers[plainGathered].size(), c.gathered.wanted);
        for (const auto& [asked, expected, numbers] : {std::tuple(centres, plainCentres, 6u),
                                                       std::tuple(gathered, plainGathered, 7u)}) {
            ASSERT_EQ(answers[asked].size(), answers[expected].size());
            for (std::size_t row = 0; row < answers[asked].size(); ++row)
                for (std::size_t i = 0; i < numbers; ++i)
                    ASSERT_EQ(answers[asked][row][i], answers[expected][row][i]) << "row " << row << ", number " << i;
        }
    }
}

}  // namespace
