// Reading POV-Ray's report of an object's extent, and the distances and
// heights made from it. The runs of POV-Ray itself are tested with the run.
#include "engine/povray/ObjectMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace scatterwright;

namespace {

// The console as POV-Ray 3.7 writes it: banner, options, then the parse.
std::string Console(const std::string& parse)
{
    return "Persistence of Vision(tm) Ray Tracer Version 3.7.0.10.unofficial (g++ @\n"
           " x86_64-pc-linux-gnu)\n"
           "==== [Parsing...] ==========================================================\n"
           + parse;
}

const char* kTorusReport =
    "\nscatterwright-extent lowest.x -1.25000000000000000\n"
    "\nscatterwright-extent lowest.y -0.25000000000000000\n"
    "\nscatterwright-extent lowest.z -1.25000000000000000\n"
    "\nscatterwright-extent highest.x 1.25000000000000000\n"
    "\nscatterwright-extent highest.y 0.25000000000000000\n"
    "\nscatterwright-extent highest.z 1.25000000000000000\n"
    "File '/tmp/scatterwright-measure-x/measure.pov' line 40: Parse Error: Parse halted by #error directive:\n"
    " measured\n"
    "Fatal error in parser: Cannot parse input.\n"
    "Render failed\n";

TEST(ReadMeasuringOutput, ReadsTheSixValues)
{
    const Measurement m = ReadMeasuringOutput(Console(kTorusReport), "Ring");
    ASSERT_TRUE(std::holds_alternative<ObjectExtent>(m));
    const ObjectExtent& e = std::get<ObjectExtent>(m);
    EXPECT_EQ(e.lowest.x, -1.25);
    EXPECT_EQ(e.lowest.y, -0.25);
    EXPECT_EQ(e.lowest.z, -1.25);
    EXPECT_EQ(e.highest.x, 1.25);
    EXPECT_EQ(e.highest.y, 0.25);
    EXPECT_EQ(e.highest.z, 1.25);
}

struct FailureCase {
    const char* what;
    std::string console;
    MeasureFault fault;
    const char* message;
};

TEST(ReadMeasuringOutput, SaysWhyThereIsNoExtent)
{
    const FailureCase cases[] = {
        {"an undeclared object, the message wrapped by POV-Ray",
         Console("File '/tmp/m/measure.pov' line 3: Parse Error: Expected ')', undeclared identifier 'Ring'\n"
                 " found instead\nFatal error in parser: Cannot parse input.\n"),
         MeasureFault::NotDeclared,
         "The object \"Ring\" is not declared in the scene text before the copies, so it cannot be measured."},
        {"a parse error in an include file",
         Console("File 'ring.inc' line 2: Parse Error: No matching } in 'torus', camera found instead\n"
                 "Fatal error in parser: Cannot parse input.\n"),
         MeasureFault::ParseError,
         "POV-Ray cannot read the scene text to measure \"Ring\":\n"
         "File 'ring.inc' line 2: Parse Error: No matching } in 'torus', camera found instead"},
        {"a name that is declared, but not as an object",
         Console("File 'm.pov' line 3: Parse Error: Expected ')', float function 'float\n"
                 " identifier' found instead\n"),
         MeasureFault::ParseError,
         "POV-Ray cannot read the scene text to measure \"Ring\":\n"
         "File 'm.pov' line 3: Parse Error: Expected ')', float function 'float identifier' found instead"},
        {"another object undeclared", Console("File 'm.pov' line 3: Parse Error: undeclared identifier 'Rin'\n"),
         MeasureFault::ParseError, nullptr},
        {"a report cut short",
         Console("\nscatterwright-extent lowest.x -1.25000000000000000\n"
                 "\nscatterwright-extent lowest.y -0.25000000000000000\n"),
         MeasureFault::Failed, "POV-Ray did not report the size of \"Ring\"."},
        {"a value that is no number", Console(std::string(kTorusReport).replace(40, 4, "zero")),
         MeasureFault::ParseError, nullptr},
        {"an unbounded object",
         Console("\nscatterwright-extent lowest.x -10000000000.00000000000000000\n"
                 "\nscatterwright-extent lowest.y -10000000000.00000000000000000\n"
                 "\nscatterwright-extent lowest.z -10000000000.00000000000000000\n"
                 "\nscatterwright-extent highest.x 10000000000.00000000000000000\n"
                 "\nscatterwright-extent highest.y 0.00000000000000000\n"
                 "\nscatterwright-extent highest.z 10000000000.00000000000000000\n"),
         MeasureFault::Failed,
         "The object \"Ring\" has no bounds that POV-Ray can measure; it reaches to infinity, as a plane does."},
        {"nothing at all", "", MeasureFault::Failed, nullptr},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Measurement m = ReadMeasuringOutput(c.console, "Ring");
        ASSERT_TRUE(std::holds_alternative<MeasureFailure>(m));
        EXPECT_EQ(std::get<MeasureFailure>(m).fault, c.fault);
        if (c.message) {
            EXPECT_EQ(std::get<MeasureFailure>(m).message, c.message);
        }
    }
}

TEST(MeasuringSceneText, FollowsTheHeadAndStopsBeforeRendering)
{
    const std::string text = MeasuringSceneText("#include \"ring.inc\"\r\n \r\n", "Ring");
    EXPECT_TRUE(text.starts_with("#include \"ring.inc\"\r\n \r\n"));
    EXPECT_NE(text.find("min_extent(Ring)"), std::string::npos);
    EXPECT_NE(text.find("max_extent(Ring)"), std::string::npos);
    EXPECT_TRUE(text.ends_with("#error \"measured\"\r\n"));
}

TEST(KeepApartDistance, IsTwiceTheRadiusThatHoldsTheObject)
{
    const ObjectExtent torus{{-1.25, -0.25, -1.25}, {1.25, 0.25, 1.25}};
    EXPECT_DOUBLE_EQ(KeepApartDistance(torus, true), 2 * std::hypot(1.25, 1.25));
    EXPECT_DOUBLE_EQ(KeepApartDistance(torus, false), 2 * std::sqrt(1.25 * 1.25 * 2 + 0.25 * 0.25));
    // A box off its origin: the radius is measured from the origin, which the translate places.
    const ObjectExtent shifted{{2, -1, -3}, {4, 5, 1}};
    EXPECT_DOUBLE_EQ(KeepApartDistance(shifted, true), 2 * std::hypot(4, 3));
    EXPECT_DOUBLE_EQ(KeepApartDistance(shifted, false), 2 * std::sqrt(16 + 25 + 9));
}

TEST(HeightOnFloor, PutsTheLowestPointOnTheFloor)
{
    const ObjectExtent box{{-1, -0.5, -1}, {1, 2, 1}};
    EXPECT_EQ(HeightOnFloor(box, 1, 0), 0.5);
    EXPECT_EQ(HeightOnFloor(box, 3, 10), 11.5);
    EXPECT_EQ(HeightOnFloor(box, 0, 10), 10.5) << "POV-Ray renders a scale of 0 as 1";
    EXPECT_EQ(HeightOnFloor(box, -2, 0), 4) << "upside down, the top is lowest";
    EXPECT_FALSE(std::signbit(HeightOnFloor({{-1, 0, -1}, {1, 1, 1}}, 2, 0)));
}

}  // namespace
