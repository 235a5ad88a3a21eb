// Crossings gathered about clusters' centres over every side of an object,
// asked of POV-Ray: on the surface and facing out, their distance d in space
// from their own centre such that d^2 / 2r^2 follows Exp(1) (Kolmogorov-
// Smirnov; on a sphere, as on a plane, that is a cluster of radius r), the
// centres picked alike, both sides of a thin shell reached from a centre on
// one, centres only where the slope and heights let a copy stand, and only
// crossings inside the box.
#include "engine/povray/ClusterCrossings.h"
#include "tests/support/ExponentialLaw.h"
#include "tests/support/ProbeShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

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
                   "#declare Shell = difference { sphere { <1, 2, 3>, 6 } sphere { <1, 2, 3>, 5.98 } }\n")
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

}  // namespace
