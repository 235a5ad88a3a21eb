// The placement options as the window's texts give them, the comment line that
// records them, and the decimal writer both use.
#include "engine/run/DecimalText.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/run/VarietyOptions.h"
#include "gui/shell/FieldNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <cmath>
#include <limits>

using namespace scatterwright;

// The cases give the options they are about, in order; the options added
// after them keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Forms and options are filled by position: seed, turn axes, distance, floor. Empty braces for the
// axes mean their default, which is all three and not none.
struct GoodForm {
    const char* what;
    PlacementForm form;
    PlacementOptions expected;
};

TEST(ReadPlacement, ConvertsGoodForms)
{
    const GoodForm cases[] = {
        {"defaults", {}, {}},
        {"blanks only in the seed box", {"  \t", {}, "0", false}, {}},
        {"a seed with blanks around it", {" 42 ", {}, "0", false}, {42, {}, 0, false}},
        {"the seed 0", {"0", {}, "0", false}, {0u, {}, 0, false}},
        {"the largest seed", {"4294967295", {}, "0", false}, {4294967295u, {}, 0, false}},
        {"Y alone", {"", {false, true, false}, "0", false}, {std::nullopt, {false, true, false}, 0, false}},
        {"X and Z", {"", {true, false, true}, "0", false}, {std::nullopt, {true, false, true}, 0, false}},
        {"a fractional distance", {"", {}, " 7.5 ", false}, {std::nullopt, {}, 7.5, false}},
        {"a distance with a plus sign", {"", {}, "+3", false}, {std::nullopt, {}, 3, false}},
        {"a distance with an exponent", {"", {}, "1e2", false}, {std::nullopt, {}, 100, false}},
        {"minus zero is no distance", {"", {}, "-0", false}, {}},
        {"floor with Y alone", {"", {false, true, false}, "2", true}, {std::nullopt, {false, true, false}, 2, true}},
    };
    for (const GoodForm& c : cases) {
        SCOPED_TRACE(c.what);
        // Seed, axes and distance start away from their defaults, so a value the reader forgets to
        // set is noticed. Reading the default form, for example, must clear the seed 7 and bring
        // the distance from 9 back to 0.
        PlacementOptions options{7u, {false, false, true}, 9, false};
        EXPECT_EQ(ReadPlacement(c.form, options), std::nullopt);
        EXPECT_EQ(options, c.expected);
        // Equality cannot tell -0.0 from 0.0, so the sign is checked separately. The text "-0" has
        // to end up as plain zero.
        EXPECT_FALSE(std::signbit(options.apart));
    }
}

// A null message means that the case checks the field alone; the wording is spelled out once for
// each kind of refusal.
struct BadForm {
    const char* what;
    PlacementForm form;
    RunField field;
    const char* message;
};

TEST(ReadPlacement, RefusesBadFormsNamingTheField)
{
    // Spelled out because empty braces would give the default of all three axes.
    const TurnAxes none{false, false, false};
    const TurnAxes xy{true, true, false};
    // 4294967296 is 2^32, one past the largest seed accepted above. The plus sign is refused for a
    // seed although a distance may carry one.
    const BadForm cases[] = {
        {"a seed beyond 32 bits",
         {"4294967296", {}, "0", false},
         RunField::Seed,
         "Seed must be a whole number from 0 to 4294967295, or empty for a new scatter every run: \"4294967296\"."},
        {"a negative seed", {"-1", {}, "0", false}, RunField::Seed, nullptr},
        {"a seed with a fraction", {"4.5", {}, "0", false}, RunField::Seed, nullptr},
        {"a seed with a plus sign", {"+4", {}, "0", false}, RunField::Seed, nullptr},
        {"a seed with a blank inside", {"4 2", {}, "0", false}, RunField::Seed, nullptr},
        {"no axis",
         {"", none, "0", false},
         RunField::TurnAbout,
         "Turn about needs at least one axis: check X, Y or Z."},
        {"floor with all axes",
         {"", {}, "0", true},
         RunField::OnFloor,
         "Stand on the floor keeps copies upright, so it needs Turn about Y alone: uncheck X and Z, or uncheck "
         "Stand on the floor."},
        {"floor with X and Y", {"", xy, "0", true}, RunField::OnFloor, nullptr},
        {"a distance that is no number",
         {"", {}, "abc", false},
         RunField::KeepApart,
         "Keep apart must be a distance in scene units, 0 for none: \"abc\"."},
        {"an empty distance", {"", {}, "", false}, RunField::KeepApart, nullptr},
        {"a distance with a unit", {"", {}, "3m", false}, RunField::KeepApart, nullptr},
        {"a distance with a decimal comma", {"", {}, "7,5", false}, RunField::KeepApart, nullptr},
        {"an infinite distance", {"", {}, "inf", false}, RunField::KeepApart, nullptr},
        {"a distance beyond the doubles", {"", {}, "1e400", false}, RunField::KeepApart, nullptr},
        {"a negative distance", {"", {}, "-2", false}, RunField::KeepApart, "Keep apart cannot be negative: \"-2\"."},
    };
    for (const BadForm& c : cases) {
        SCOPED_TRACE(c.what);
        // All four values differ from the defaults, so a reader that resets or half fills the
        // options before it refuses is caught by the last check.
        const PlacementOptions before{7u, {false, true, false}, 9, true};
        PlacementOptions options = before;
        const auto refusal = ReadPlacement(c.form, options);
        // Fatal, because the lines below look inside the refusal.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, c.field);
        // The null has to be skipped: comparing a string with a null character pointer is
        // undefined.
        if (c.message) {
            EXPECT_EQ(Describe(*refusal, PlacementWindowNamer()), c.message);
        }
        EXPECT_EQ(options, before) << "a refused form keeps the values in use";
    }
}

TEST(ReadView, ReadsTheCamerasFieldsAndNamesTheOneThatIsWrong)
{
    ViewForm form;
    form.frame = true;
    form.inView = true;
    form.inViewMargin = " 0.25 ";
    form.thinNear = "0";
    form.thinFar = "80";
    form.camera = "1, 2, 3, 4, 5, 6, 45";
    form.aspect = "16:9";
    ViewOptions read;
    ASSERT_EQ(ReadView(form, read), std::nullopt);
    EXPECT_TRUE(read.frame);
    EXPECT_EQ(read.inViewMargin, 0.25);
    EXPECT_EQ(read.thin, (ThinningRange{0, 80}));
    EXPECT_EQ(read.camera, (GivenCamera{{1, 2, 3}, {4, 5, 6}, 45}));
    EXPECT_DOUBLE_EQ(read.aspect.ratio(), 16.0 / 9);
    EXPECT_EQ(ViewRecord(read), " frame=on in-view=0.25 thin-with-distance=0,80 camera=1,2,3,4,5,6,45 aspect=16:9");
    EXPECT_EQ(ViewFormOf(read).camera, "1,2,3,4,5,6,45");
    EXPECT_EQ(ViewRecord(ViewOptions{}), "");

    const struct {
        const char* what;
        void (*change)(ViewForm&);
        RunField field;
    } bad[] = {
        {"a negative margin", [](ViewForm& f) { f.inView = true, f.inViewMargin = "-0.1"; }, RunField::InViewMargin},
        {"one distance", [](ViewForm& f) { f.thinNear = "10"; }, RunField::ThinFar},
        {"the far one nearer", [](ViewForm& f) { f.thinNear = "10", f.thinFar = "10"; }, RunField::ThinFar},
        {"a negative near one", [](ViewForm& f) { f.thinNear = "-1", f.thinFar = "10"; }, RunField::ThinNear},
        {"five numbers", [](ViewForm& f) { f.camera = "1,2,3,4,5"; }, RunField::Camera},
        {"looking at itself", [](ViewForm& f) { f.camera = "1,2,3,1,2,3"; }, RunField::Camera},
        {"an angle of 180", [](ViewForm& f) { f.camera = "1,2,3,4,5,6,180"; }, RunField::Camera},
        {"an aspect of 0", [](ViewForm& f) { f.aspect = "0:3"; }, RunField::Aspect},
        {"an aspect as a ratio", [](ViewForm& f) { f.aspect = "1.33"; }, RunField::Aspect},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        ViewForm wrong;
        c.change(wrong);
        ViewOptions kept = read;
        const auto refusal = ReadView(wrong, kept);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->field, c.field);
        EXPECT_EQ(kept, read);
    }
}

TEST(ReadPlacement, RefusesAvoidingObjectsWhileStandingOnOne)
{
    PlacementForm form;
    // Y alone and a valid object name leave one thing to complain about, the two options used
    // together.
    form.turn = {false, true, false};
    form.onObject = true;
    form.on = "Land";
    form.avoid = "House";
    PlacementOptions options;
    const auto refusal = ReadPlacement(form, options);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, RunField::Avoid);
    EXPECT_EQ(Describe(*refusal, PlacementWindowNamer()), "Avoid and Stand on an object exclude each other.");
    // The same form passes once nothing is to be avoided, so the refusal came from the combination
    // and not from another field.
    form.avoid.clear();
    EXPECT_FALSE(ReadPlacement(form, options).has_value());
}

TEST(ReadClusters, TakesANumberARadiusAndAFalloffAndNamesTheOneThatIsWrong)
{
    const struct {
        const char* count;
        const char* radius;
        const char* falloff;
        ClusterOptions read;
    } good[] = {{" 12 ", "2.5", "", {12, 2.5, 0}},
                {"12", "2.5", " 0.25 ", {12, 2.5, 0.25}},
                {"3", "1", "1", {3, 1, 1}},
                {"3", "1", "-0", {3, 1, 0}},
                {"", " ", "", {}},
                {"", "", "0", {}}};
    for (const auto& c : good) {
        SCOPED_TRACE(std::string(c.count) + ", " + c.radius + " and " + c.falloff);
        ClusterOptions clusters{7, 7, 0.5};
        EXPECT_EQ(ReadClusters(c.count, c.radius, c.falloff, clusters), std::nullopt);
        EXPECT_EQ(clusters, c.read);
    }
    const struct {
        const char* count;
        const char* radius;
        const char* falloff;
        RunField field;
    } bad[] = {{"0", "2", "", RunField::ClusterCount},        {"-3", "2", "", RunField::ClusterCount},
               {"2.5", "2", "", RunField::ClusterCount},      {"32768", "2", "", RunField::ClusterCount},
               {"", "2", "", RunField::ClusterCount},         {"4", "", "", RunField::ClusterRadius},
               {"4", "0", "", RunField::ClusterRadius},       {"4", "-1", "", RunField::ClusterRadius},
               {"4", "nan", "", RunField::ClusterRadius},     {"4", "inf", "", RunField::ClusterRadius},
               {"4", "1000001", "", RunField::ClusterRadius}, {"4", "2 m", "", RunField::ClusterRadius},
               {"4", "2", "1.5", RunField::ClusterFalloff},   {"4", "2", "-0.1", RunField::ClusterFalloff},
               {"4", "2", "half", RunField::ClusterFalloff},  {"4", "2", "nan", RunField::ClusterFalloff},
               {"", "", "0.5", RunField::ClusterFalloff}};
    for (const auto& c : bad) {
        SCOPED_TRACE(std::string(c.count) + ", " + c.radius + " and " + c.falloff);
        ClusterOptions kept{3, 1, 0.5};
        const auto refusal = ReadClusters(c.count, c.radius, c.falloff, kept);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, c.field);
        EXPECT_EQ(kept, (ClusterOptions{3, 1, 0.5})) << "refused values keep the values in use";
    }
    ClusterOptions kept;
    EXPECT_EQ(Describe(*ReadClusters("", "", "0.5", kept), PlacementWindowNamer()),
              "Falloff shrinks copies towards the edge of their clusters, so it needs a number of clusters and their "
              "radius: \"0.5\".");
    EXPECT_EQ(Describe(*ReadClusters("4", "0", "", kept), PlacementWindowNamer()),
              "Radius must be a distance in scene units above 0 and at most 1000000: \"0\".");
    // The placement form reads them too, and shows them back, recorded in the placement line.
    PlacementOptions options;
    options.clusters = {5, 0.25};
    PlacementOptions read;
    EXPECT_EQ(ReadPlacement(FormOf(options), read), std::nullopt);
    EXPECT_EQ(read, options);
    EXPECT_EQ(PlacementComment(options), "// Placement: clusters=5,0.25");
    options.clusters.falloff = 0.75;
    EXPECT_EQ(ReadPlacement(FormOf(options), read), std::nullopt);
    EXPECT_EQ(read, options);
    EXPECT_EQ(PlacementComment(options), "// Placement: clusters=5,0.25 cluster-falloff=0.75");
    PlacementForm over = FormOf(options);
    over.onObject = true;
    over.on = "Rock";
    over.overEverySide = true;
    for (const bool everySide : {true, false}) {
        over.overEverySide = everySide;
        ASSERT_EQ(ReadPlacement(over, read), std::nullopt) << "they gather over every side and on the top alike";
        EXPECT_EQ(read.clusters, options.clusters);
        EXPECT_EQ(read.coversObject(), everySide);
    }
}

// The up axis: read in either case, shown back, recorded; anything else is
// refused naming the field, and upright copies on the floor of a scene with z
// up need the turn about z, which the refusal names.
TEST(ReadPlacement, TheUpAxisIsYOrZAndUprightMeansAboutIt)
{
    PlacementForm form;
    form.up = " Z ";
    form.turn = {false, false, true};
    form.onFloor = true;
    PlacementOptions options;
    ASSERT_EQ(ReadPlacement(form, options), std::nullopt);
    EXPECT_EQ(options.up, UpAxis::Z());
    EXPECT_EQ(FormOf(options).up, "z");
    PlacementOptions back;
    ASSERT_EQ(ReadPlacement(FormOf(options), back), std::nullopt);
    EXPECT_EQ(back, options);
    EXPECT_EQ(PlacementComment(options), "// Placement: turn=z floor=on up=z");
    EXPECT_EQ(PlacementComment(PlacementOptions{}), "");

    form.turn = {false, true, false};
    auto refusal = ReadPlacement(form, options);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(Describe(*refusal, PlacementWindowNamer()),
              "Stand on the floor keeps copies upright, so it needs Turn about Z alone: uncheck X and Y, or uncheck "
              "Stand on the floor.");
    form.up = "y";
    EXPECT_EQ(ReadPlacement(form, options), std::nullopt) << "turning about y alone is upright with y up";

    for (const char* bad : {"x", "", "yz", "up"}) {
        SCOPED_TRACE(bad);
        form.up = bad;
        refusal = ReadPlacement(form, options);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, RunField::UpAxis);
        EXPECT_EQ(Describe(*refusal, PlacementWindowNamer()),
                  std::string("Up axis must be y or z: \"") + bad + "\".");
    }
}

// Position decimals and as many as fit: read, shown back, and recorded.
TEST(ReadPlacement, PositionDecimalsAndAsManyAsFit)
{
    PlacementForm form;
    form.positionDecimals = " 3 ";
    form.asManyAsFit = true;
    PlacementOptions options;
    ASSERT_EQ(ReadPlacement(form, options), std::nullopt);
    EXPECT_EQ(options.positionDecimals, 3);
    EXPECT_TRUE(options.asManyAsFit);
    PlacementOptions back;
    ASSERT_EQ(ReadPlacement(FormOf(options), back), std::nullopt);
    EXPECT_EQ(back, options);
    EXPECT_EQ(PlacementComment(options), "// Placement: position-decimals=3 as-many-as-fit=on");
    for (const char* bad : {"5", "-1", "1.5", "", "two"}) {
        SCOPED_TRACE(bad);
        form.positionDecimals = bad;
        const auto refusal = ReadPlacement(form, options);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(Describe(*refusal, PlacementWindowNamer()),
                  std::string("Position decimals must be a whole number from 0 (whole positions) to 4: \"") + bad
                      + "\".");
    }
}

// The first argument says whether copies are rotated at all. If they are not, the axes do not
// matter, so even all three count as upright.
TEST(StaysUpright, WithYAloneOrWithoutRotation)
{
    EXPECT_TRUE(StaysUpright(true, {false, true, false}));
    EXPECT_FALSE(StaysUpright(true, {}));
    EXPECT_FALSE(StaysUpright(true, {true, true, false}));
    EXPECT_TRUE(StaysUpright(false, {}));
}

TEST(FormOf, ShowsTheOptionsSoThatReadingThemBackChangesNothing)
{
    const PlacementOptions cases[] = {{},
                                      {42u, {false, true, false}, 7.5, true},
                                      {0u, {true, false, true}, 0.1, false}};
    for (const PlacementOptions& options : cases) {
        PlacementOptions read;
        EXPECT_EQ(ReadPlacement(FormOf(options), read), std::nullopt);
        EXPECT_EQ(read, options);
    }
    EXPECT_EQ(FormOf(PlacementOptions{}).seed, "");
    EXPECT_EQ(FormOf(PlacementOptions{}).apart, "0");
}

TEST(PlacementComment, NamesOnlyTheOptionsAwayFromTheirDefaults)
{
    // The seed is recorded whenever one is set, even if it is 0, while a distance of 0 is the
    // default and is left out. Large distances are written in full: 1e21 becomes a 1 with 21
    // zeros.
    const struct {
        PlacementOptions options;
        const char* comment;
    } cases[] = {
        {{}, ""},
        {{42u, {false, true, false}, 7.5, true}, "// Placement: seed=42 turn=y apart=7.5 floor=on"},
        {{0u, {}, 0, false}, "// Placement: seed=0"},
        {{std::nullopt, {true, false, true}, 0, false}, "// Placement: turn=xz"},
        {{std::nullopt, {}, 0.1, false}, "// Placement: apart=0.1"},
        {{std::nullopt, {}, 1e21, false}, "// Placement: apart=1000000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlacementComment(c.options), c.comment);
}

// Rounded up, never down, so that copies kept apart by it are at least as far
// apart as the measure asked; shown whole in three decimals.
TEST(RoundUpToThousandths, IsTheFirstThreeDecimalNumberNotBelow)
{
    // A value already on a thousandth must stay there: 4.243 is kept, while 4.2430000001 moves on
    // to 4.244. The sum 0.1 + 0.2 is a hair above 0.3 as a double, so it rounds up to 0.301. For
    // -0.0004 the next step up is zero, written without a sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {{4.242640687119285, "4.243"},
                 {4.243, "4.243"},
                 {2.5, "2.5"},
                 {0.0001, "0.001"},
                 {0, "0"},
                 {1.0005, "1.001"},
                 {4.2430000001, "4.244"},
                 {0.1 + 0.2, "0.301"},
                 {-0.0004, "0"},
                 {28.0713, "28.072"}};
    for (const auto& c : cases)
        EXPECT_EQ(ShortestDecimal(RoundUpToThousandths(c.value)), c.text) << c.value;
    // The fixed start repeats the same values on every run of a build, so a failure can be
    // reproduced.
    std::mt19937_64 draws(7);
    std::uniform_real_distribution<double> anywhere(0, 1000);
    for (int i = 0; i < 100000; ++i) {
        const double value = anywhere(draws);
        const double rounded = RoundUpToThousandths(value);
        // Together the two checks pin the result: not below the value, and less than one step of
        // 0.001 above it.
        ASSERT_GE(rounded, value);
        ASSERT_LT(rounded - value, 0.001);
        const std::string text = ShortestDecimal(rounded);
        // Without a point the number is whole and has no decimals to count. Otherwise the
        // characters after the point are counted: "4.243" has 5 characters with the point at index
        // 1, so 5 - 1 - 1 = 3.
        const auto point = text.find('.');
        ASSERT_TRUE(point == std::string::npos || text.size() - point - 1 <= 3) << text;
    }
}

// POV-Ray's bounding boxes are floats: their corners come back as the
// decimals they were written as.
TEST(FromSinglePrecision, GivesTheShortestDecimalOfTheFloat)
{
    // 1.2000000476837158 is the float nearest to 1.2 written as a double, so 1.2 is the shortest
    // text that names it. 16777217 is 2^24 + 1, which no float can hold, and becomes 16777216.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1.2000000476837158, "1.2"},
                 {2.4000000953674316, "2.4"},
                 {-0.25, "-0.25"},
                 {0.30000001192092896, "0.3"},
                 {1e-07, "0.0000001"},
                 {-1.2000000476837158, "-1.2"},
                 {16777217, "16777216"},
                 {0, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(ShortestDecimal(FromSinglePrecision(c.value)), c.text) << c.value;
    std::mt19937_64 draws(11);
    std::uniform_real_distribution<double> anywhere(-1e4, 1e4);
    for (int i = 0; i < 100000; ++i) {
        const double value = anywhere(draws);
        // The shorter decimal may differ from the value as a double, so both are compared as
        // floats. Equality there means that shortening has not slipped to a neighbouring float.
        ASSERT_EQ(static_cast<float>(FromSinglePrecision(value)), static_cast<float>(value)) << value;
    }
}

// Heights are products and differences of short decimals; the last step of
// the double they land on goes, and nothing else.
TEST(ToFifteenDigits, DropsTheNoiseOfArithmeticOnShortDecimals)
{
    // As a double, 3 * 1.2 is 3.5999999999999996, and fifteen significant digits bring it back to
    // 3.6. The sixteen digits of 7.816283239767634 lose their last one.
    const struct {
        double value;
        const char* text;
    } cases[] = {{3 * 1.2, "3.6"},
                 {-3 * 1.2, "-3.6"},
                 {0.1 + 0.2, "0.3"},
                 {0.25 + 1.2, "1.45"},
                 {7.816283239767634, "7.81628323976763"},
                 {1.0 / 3, "0.333333333333333"},
                 {1e-7, "0.0000001"},
                 {32767.5, "32767.5"},
                 {0, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(ShortestDecimal(ToFifteenDigits(c.value)), c.text) << c.value;
    std::mt19937_64 draws(12);
    std::uniform_real_distribution<double> anywhere(-1e5, 1e5);
    for (int i = 0; i < 100000; ++i) {
        const double value = anywhere(draws);
        // Rounding to fifteen significant digits moves a value by at most half a unit of the last
        // digit, 5e-15 of the value when it begins with 1 and less otherwise. The bound leaves
        // twice that room for the double's own rounding.
        ASSERT_LE(std::fabs(ToFifteenDigits(value) - value), 1e-14 * std::fabs(value)) << value;
    }
}

TEST(ShortestDecimal, ReadsBackAsTheSameValueWithoutAnExponent)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {3, "3"},
        {-5, "-5"},
        {0.1, "0.1"},
        {7.5, "7.5"},
        {1.0 / 3, "0.3333333333333333"},
        {1e-7, "0.0000001"},
        {2.5e15, "2500000000000000"},
        {-0.25, "-0.25"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortestDecimal(c.value), c.text);
        EXPECT_EQ(std::stod(ShortestDecimal(c.value)), c.value);
    }
    // Its plain form has 309 digits, more than POV-Ray reads in one number.
    EXPECT_EQ(ShortestDecimal(std::numeric_limits<double>::max()), "1.7976931348623157e+308");
}

}  // namespace

TEST(ShortestDecimal, WritesWhatPovRayReadsAtEveryMagnitude)
{
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{0.000001, "0.000001"}, Case{123.5, "123.5"}, Case{1e20, "100000000000000000000"},
                          Case{1e-300, "1e-300"}, Case{2.2e-30, "2.2e-30"}, Case{1e308, "1e+308"},
                          Case{-1e-300, "-1e-300"}})
        EXPECT_EQ(ShortestDecimal(c.value), c.text) << c.value;
}

TEST(NumbersBeyondAnyScene, AreRefusedNamingTheField)
{
    struct Case {
        const char* what;
        std::function<void(PlacementForm&, VarietyForm&)> set;
        RunField field;
    };
    const Case cases[] = {
        {"distance", [](PlacementForm& p, VarietyForm&) { p.apart = "1e10"; }, RunField::KeepApart},
        {"margin", [](PlacementForm& p, VarietyForm&) { p.avoidMargin = "2e9"; }, RunField::AvoidMargin},
        {"height", [](PlacementForm& p, VarietyForm&) {
             p.onObject = true;
             p.on = "Land";
             p.turn = {false, true, false};
             p.heightFrom = "-1e300";
             p.heightTo = "3";
         }, RunField::HeightFrom},
        {"stretch", [](PlacementForm&, VarietyForm& v) {
             v.stretchMin = "1";
             v.stretchMax = "1e305";
         }, RunField::StretchMax},
        {"weight", [](PlacementForm&, VarietyForm& v) { v.mix = {{"Ring", "1e308"}, {"Tree", "1e308"}}; },
         RunField::MixWeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacementForm placementForm;
        VarietyForm varietyForm;
        c.set(placementForm, varietyForm);
        PlacementOptions placement;
        VarietyOptions variety;
        std::optional<RunError> refused = ReadPlacement(placementForm, placement);
        if (!refused)
            refused = ReadVariety(varietyForm, variety);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->field, c.field);
    }
    // A billion itself is still a number of some scene.
    PlacementForm placementForm;
    placementForm.apart = "1e9";
    PlacementOptions placement;
    EXPECT_EQ(ReadPlacement(placementForm, placement), std::nullopt);
}
