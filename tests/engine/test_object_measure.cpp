// Reading POV-Ray's report of an object's extent, and the distances and
// heights made from it. The runs of POV-Ray itself are tested with the run.
#include "engine/povray/ObjectMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scatterwright;

namespace {

TEST(ExtentAnswer, ReadsTheRowLowestCornerFirst)
{
    const Measurement m = ExtentAnswer(ProbeRows(6, {-1.25, -0.25, -1.5, 1.25, 0.25, 1.5}), "Ring");
    ASSERT_TRUE(std::holds_alternative<ObjectExtent>(m));
    EXPECT_EQ(std::get<ObjectExtent>(m), (ObjectExtent{{-1.25, -0.25, -1.5}, {1.25, 0.25, 1.5}}));
    // As far as any scene reaches, and no farther: a sphere { 0, 1e9 }.
    const Measurement widest = ExtentAnswer(ProbeRows(6, {-1e9, -1e9, -1e9, 1e9, 1e9, 1e9}), "Ring");
    ASSERT_TRUE(std::holds_alternative<ObjectExtent>(widest));
    EXPECT_EQ(std::get<ObjectExtent>(widest).highest.y, 1e9);
}

TEST(ExtentAnswer, SaysWhyThereIsNoExtent)
{
    const struct {
        const char* what;
        ProbeRows rows;
        const char* message;
    } cases[] = {
        {"no row", ProbeRows(6, {}), "POV-Ray did not report the size of \"Ring\"."},
        {"two rows", ProbeRows(6, std::vector<double>(12, 1.0)), "POV-Ray did not report the size of \"Ring\"."},
        // A bounded object beyond any scene is not called unbounded: a sphere { 0, 5e9 }, or one far off.
        {"an object far beyond any scene", ProbeRows(6, {-5e9, -5e9, -5e9, 5e9, 5e9, 5e9}),
         "The object \"Ring\" reaches more than 1000000000 from its origin, far beyond any scene."},
        {"an object far off", ProbeRows(6, {2e9, 0, 0, 2e9 + 2, 1, 1}),
         "The object \"Ring\" reaches more than 1000000000 from its origin, far beyond any scene."},
        {"an unbounded object", ProbeRows(6, {-1e10, -1e10, -1e10, 1e10, 0, 1e10}),
         "The object \"Ring\" has no bounds that POV-Ray can measure; it reaches to infinity, as a plane does, or "
         "POV-Ray cannot bound the intersection or difference it is made of. Give it a bounded_by { box { <x1, y1, "
         "z1>, <x2, y2, z2> } } around its visible part where it is declared."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Measurement m = ExtentAnswer(c.rows, "Ring");
        ASSERT_TRUE(std::holds_alternative<MeasureFailure>(m));
        EXPECT_EQ(std::get<MeasureFailure>(m).fault, MeasureFault::Failed);
        EXPECT_EQ(std::get<MeasureFailure>(m).message, c.message);
    }
}

TEST(MeasureFailureOf, NotDeclaredOnlyWhenTheQuestionMeetsTheNameUndeclared)
{
    // The message is the same in each parse error, so a different verdict can come only from
    // POV-Ray's words and from the question in which the error arose. No question stands for an
    // error in the scene text itself.
    const auto parseError = [](std::optional<std::size_t> question, const char* words) {
        ProbeFailure failure;
        failure.fault = ProbeFault::ParseError;
        failure.message = "POV-Ray cannot read the scene text for measuring \"Ring\":\nParse Error: x.";
        failure.povrayWords = words;
        failure.question = question;
        return failure;
    };
    // NotDeclared needs both the whole name and the right question: 'Rin' is no match for Ring,
    // and the right name in question 1 does not count when question 0 is the one that measures.
    const struct {
        const char* what;
        ProbeFailure failure;
        MeasureFault fault;
    } cases[] = {
        {"the name undeclared in the question",
         parseError(0, "Expected 'object', undeclared identifier 'Ring' found instead"), MeasureFault::NotDeclared},
        {"another name undeclared in the question", parseError(0, "undeclared identifier 'Rin' found instead"),
         MeasureFault::ParseError},
        {"the name undeclared in the include file",
         parseError(std::nullopt, "undeclared identifier 'Ring' found instead"), MeasureFault::ParseError},
        {"the name undeclared in another question", parseError(1, "undeclared identifier 'Ring' found instead"),
         MeasureFault::ParseError},
        {"a cancel", ProbeFailure{ProbeFault::Cancelled, "Measuring \"Ring\" was cancelled.", {}, {}, {}},
         MeasureFault::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MeasureFailure failure = MeasureFailureOf(c.failure, 0, "Ring");
        EXPECT_EQ(failure.fault, c.fault);
        // NotDeclared gets a message of its own; for the other faults the probe's message is
        // handed on unchanged.
        if (c.fault == MeasureFault::NotDeclared)
            EXPECT_EQ(
                failure.message,
                "The object \"Ring\" is not declared in the scene text before the copies, so it cannot be measured.");
        else
            EXPECT_EQ(failure.message, c.failure.message);
    }
}

TEST(KeepApartDistance, IsTwiceTheRadiusThatHoldsTheObject)
{
    const ObjectExtent torus{{-1.25, -0.25, -1.25}, {1.25, 0.25, 1.25}};
    // True leaves the height out, as for objects spread on the ground: about 3.54 here, against
    // 3.57 with y counted.
    EXPECT_DOUBLE_EQ(KeepApartDistance(torus, true), 2 * std::hypot(1.25, 1.25));
    EXPECT_DOUBLE_EQ(KeepApartDistance(torus, false), 2 * std::sqrt(1.25 * 1.25 * 2 + 0.25 * 0.25));
    // A box off its origin: the radius is measured from the origin, which the translate places.
    const ObjectExtent shifted{{2, -1, -3}, {4, 5, 1}};
    // For each axis the side farther from the origin counts: 4 in x, 5 in y and 3 in z. That gives
    // 2 * 5 = 10 on the ground and 2 * sqrt(50), about 14.14, in space.
    EXPECT_DOUBLE_EQ(KeepApartDistance(shifted, true), 2 * std::hypot(4, 3));
    EXPECT_DOUBLE_EQ(KeepApartDistance(shifted, false), 2 * std::sqrt(16 + 25 + 9));
}

TEST(HeightOnFloor, PutsTheLowestPointOnTheFloor)
{
    const ObjectExtent box{{-1, -0.5, -1}, {1, 2, 1}};
    EXPECT_EQ(HeightOnFloor(box, 1, 0), 0.5);
    // The lowest point scales with the object: 3 * -0.5 = -1.5, so the origin has to stand 1.5
    // above the floor at 10.
    EXPECT_EQ(HeightOnFloor(box, 3, 10), 11.5);
    EXPECT_EQ(HeightOnFloor(box, 0, 10), 10.5) << "POV-Ray renders a scale of 0 as 1";
    // A negative scale turns the top, at 2, into the lowest point at -4, so the origin goes to 4.
    EXPECT_EQ(HeightOnFloor(box, -2, 0), 4) << "upside down, the top is lowest";
    // Negating 0 * 2 would give a negative zero, which compares equal to 0; the sign bit is what
    // tells them apart.
    EXPECT_FALSE(std::signbit(HeightOnFloor({{-1, 0, -1}, {1, 1, 1}}, 2, 0)));
}

}  // namespace
