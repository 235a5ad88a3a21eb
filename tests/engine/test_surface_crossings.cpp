// Crossings of random lines with an object's surface, asked of POV-Ray: spread
// evenly by area over every side (a long box's faces, a sphere's heights, by
// chi-squared at a fixed seed), on the surface, facing out, and inside the box
// they are asked for; and, for a seed, the very crossings that a plain loop of
// rand() and trace() finds, however the question saves POV-Ray's time.
#include "engine/povray/SurfaceCrossings.h"
#include "tests/support/PlainCrossingLoop.h"
#include "tests/support/ProbeShapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace scatterwright;

namespace {

class SurfaceCrossings : public testing::Test {
protected:
    SurfaceCrossings()
        : m_shapes("surface-crossings-",
                   "#declare Plank = box { <-5, -0.5, -0.5>, <5, 0.5, 0.5> translate <1, 2, 3> }\n"
                   "#declare Ball = sphere { <1, 2, 3>, 2 }\n"
                   "#declare Ring = torus { 2, 0.5 rotate <30, 10, 0> }\n"
                   "#declare Lid = disc { <0, 1, 0>, <0.3, 1, 0.1>, 2 }\n"
                   "#declare Crate = box { 0, <2, 1, 3> rotate <0, 30, 10> translate <5, 0, 0> }\n"
                   "#declare Slats = union { #for (I, 0, 39) box { <I / 10, -1, -1>, <I / 10 + 0.05, 1, 1> } "
                   "#end }\n")
    {
    }

    // Every question's rows, asked in one start.
    std::optional<ProbeAnswers> Ask(std::vector<ProbeQuestion> questions) const
    {
        Probe probe(m_shapes.Scene());
        for (ProbeQuestion& question : questions)
            probe.ask(std::move(question));
        ProbeResult result = probe.run();
        if (const auto* failure = std::get_if<ProbeFailure>(&result)) {
            ADD_FAILURE() << failure->message;
            return std::nullopt;
        }
        return std::get<ProbeAnswers>(std::move(result));
    }

    std::vector<SurfaceCrossing> Cross(const char* object, const CrossingsRequest& request) const
    {
        const auto answers = Ask({SurfaceCrossingsQuestion(object, request)});
        return answers ? SurfaceCrossingsAnswer((*answers)[0]) : std::vector<SurfaceCrossing>{};
    }

    static CrossingsRequest Everywhere(std::size_t wanted)
    {
        return {wanted, 100 * wanted, 11, {{-100, -100, -100}, {100, 100, 100}}};
    }

    ProbeShapes m_shapes;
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

// The crossings as a plain loop finds them, a trace at a time, each line drawn
// from POV-Ray's stream and every test written out in the parser's own terms:
// what the question must find for the same seed, number for number.
constexpr std::string_view kPlainCrossingsStart = R"sdl(#local Ref_Found = 0;
#while (Ref_Found < WANTED & Ref_Line < MAX_LINES)
)sdl";

constexpr std::string_view kPlainCrossingsRest = R"sdl(  #local Ref_Length = vlength(Ref_To - Ref_From);
  #if (Ref_Length > Ref_Step)
    #local Ref_Dir = (Ref_To - Ref_From) / Ref_Length;
    #local Ref_At = Ref_From;
    #local Ref_Crossings = 0;
    #while (Ref_Crossings < 64 & Ref_Found < WANTED)
      #local Ref_Normal = <0, 0, 0>;
      #local Ref_Hit = trace(OBJECT, Ref_At, Ref_Dir, Ref_Normal);
      #if (vlength(Ref_Normal) = 0)
        #break
      #end
      #if (vdot(Ref_Hit - Ref_From, Ref_Dir) > Ref_Length)
        #break
      #end
      #if ((vdot(Ref_Normal, Ref_Dir) > 0) != (mod(Ref_Crossings, 2) = 1))
        #local Ref_Normal = -Ref_Normal;
      #end
      #if (Ref_Hit.x >= Ref_BoxLo.x & Ref_Hit.x <= Ref_BoxHi.x & Ref_Hit.y >= Ref_BoxLo.y & Ref_Hit.y <= Ref_BoxHi.y & Ref_Hit.z >= Ref_BoxLo.z & Ref_Hit.z <= Ref_BoxHi.z)
        #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", vstr(3, Ref_Hit, " ", 0, 10), " ",
                vstr(3, Ref_Normal, " ", 0, 6), "\n")
        #local Ref_Found = Ref_Found + 1;
      #end
      #local Ref_At = Ref_Hit + Ref_Dir * Ref_Step;
      #local Ref_Crossings = Ref_Crossings + 1;
    #end
  #end
  #local Ref_Line = Ref_Line + 1;
#end
)sdl";

ProbeQuestion PlainCrossingsQuestion(const char* object, const CrossingsRequest& request)
{
    ProbeQuestion question;
    question.sdl = Filled(PlainBounds(request.box, request.seed) + std::string(kPlainCrossingsStart)
                              + PlainChord("Ref_Centre", "Ref_Radius") + std::string(kPlainCrossingsRest),
                          {{"MAX_LINES", std::to_string(request.maxLines)},
                           {"WANTED", std::to_string(request.wanted)},
                           {"OBJECT", object}});
    question.numbersPerRow = 6;
    return question;
}

struct SameCrossingsCase {
    const char* why;
    const char* object;
    CrossingsRequest request;
    // Whether the lines run out before they find the crossings wanted.
    bool fewer;
};

// Each case on its own: a box whose sides lie on the area box's (a crossing on
// the boundary counts, as the parser's <= says); a disc that encloses nothing;
// a turned torus and a turned crate in part of the box, after their lines'
// stream was seeded past 2^31; lines that run out at a number that is not a
// multiple of four, so that the last lines are drawn one at a time; and slats
// that a line crosses more than 64 times.
const SameCrossingsCase kSameCrossingsCases[] = {
    {"sides on the area box", "Plank", {3000, 30000, 17, {{-4, 1.5, 2.5}, {6, 2.5, 3.5}}}, false},
    {"a surface enclosing nothing", "Lid", {2000, 64000, 5, {{-100, -100, -100}, {100, 100, 100}}}, false},
    {"part of a torus, seed past 2^31", "Ring", {2000, 64000, 3000000000u, {{-100, 0, -100}, {100, 100, 100}}}, false},
    {"part of a crate", "Crate", {500, 20000, 4294967295u, {{5, 0, 0}, {6, 1, 1}}}, false},
    {"lines running out one at a time", "Ball", {1000, 23, 7, {{-100, -100, -100}, {100, 100, 100}}}, true},
    {"more than 64 crossings a line", "Slats", {3000, 20000, 23, {{-100, -100, -100}, {100, 100, 100}}}, false},
};

// POV-Ray's seed() takes a signed 32-bit number, and cuts larger ones to 2^31.
TEST_F(SurfaceCrossings, SeedsFromTwoToThe31OnDrawLinesOfTheirOwn)
{
    std::vector<std::vector<SurfaceCrossing>> runs;
    for (const std::uint32_t seed : {0x80000000u, 3000000000u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
        CrossingsRequest request = Everywhere(20);
        request.seed = seed;
        runs.push_back(Cross("Ball", request));
        ASSERT_EQ(runs.back().size(), 20u) << seed;
    }
    for (std::size_t a = 0; a < runs.size(); ++a)
        for (std::size_t b = a + 1; b < runs.size(); ++b)
            EXPECT_NE(runs[a][0].point.x, runs[b][0].point.x) << "seeds " << a << " and " << b;
}

TEST_F(SurfaceCrossings, ForASeedTheCrossingsAreThoseOfAPlainLoopOfTraces)
{
    for (const SameCrossingsCase& c : kSameCrossingsCases) {
        SCOPED_TRACE(c.why);
        const auto answers =
            Ask({SurfaceCrossingsQuestion(c.object, c.request), PlainCrossingsQuestion(c.object, c.request)});
        ASSERT_TRUE(answers);
        const ProbeRows& asked = (*answers)[0];
        const ProbeRows& expected = (*answers)[1];
        if (c.fewer) {
            EXPECT_GT(expected.size(), 0u);
            EXPECT_LT(expected.size(), c.request.wanted);
        } else {
            EXPECT_EQ(expected.size(), c.request.wanted);
        }
        ASSERT_EQ(asked.size(), expected.size());
        for (std::size_t row = 0; row < asked.size(); ++row)
            for (std::size_t i = 0; i < 6; ++i)
                ASSERT_EQ(asked[row][i], expected[row][i]) << "crossing " << row << ", number " << i;
    }
}

}  // namespace
