// The variety options as the window's texts and the command line give them,
// every refusal with its sentence, the record in the placement comment, the
// sizes read with decimals, and the palette's patterns against fnmatch(3).
#include "engine/catalogue/ColorPalette.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/VarietyOptions.h"
#include "gui/shell/FieldNames.h"

#include <gtest/gtest.h>

#include <fnmatch.h>
#include <fstream>

using namespace scatterwright;

namespace {

// Builds text forms with small helpers, passes them to ReadVariety or ReadSettings, and compares
// the options or settings that come back. Both readers return an empty optional on success and a
// refusal naming a field on failure, so good input expects std::nullopt and bad input runs through
// tables with one fault to a row. Describe with WindowNamer turns a refusal into the sentence it
// is checked against. The other tests need no form: they check the record text of filled options
// and match patterns against colour names and tables directly.
VarietyForm Form(std::string decimals, std::string stretchMin, std::string stretchMax, std::string lean,
                 std::vector<VarietyForm::MixRow> mix = {}, std::string colors = {})
{
    VarietyForm form;
    form.sizeDecimals = std::move(decimals);
    form.stretchMin = std::move(stretchMin);
    form.stretchMax = std::move(stretchMax);
    form.lean = std::move(lean);
    form.mix = std::move(mix);
    form.colors = std::move(colors);
    return form;
}

TEST(ReadVariety, ConvertsGoodForms)
{
    VarietyOptions read;
    ASSERT_EQ(ReadVariety(VarietyForm{}, read), std::nullopt);
    EXPECT_EQ(read, VarietyOptions{});

    // Blanks around a value and a leading plus sign are accepted. The colour list is split at its
    // commas and trimmed, and the blank entry in the middle and the one after the last comma are
    // dropped, so four pieces give two patterns.
    ASSERT_EQ(ReadVariety(Form(" 4 ", " 0.8", "+1.5 ", "90", {{" Tree ", "5"}, {"Bush", "0.25"}}, " *Green*, ,Olive*,"),
                          read),
              std::nullopt);
    EXPECT_EQ(read.sizeDecimals, 4);
    ASSERT_TRUE(read.stretch.has_value());
    EXPECT_EQ(*read.stretch, (StretchRange{0.8, 1.5}));
    EXPECT_EQ(read.lean, 90);
    EXPECT_EQ(read.mix, (std::vector<MixEntry>{{"Tree", 5}, {"Bush", 0.25}}));
    EXPECT_EQ(read.colors, (std::vector<std::string>{"*Green*", "Olive*"}));

    // Equal factors stretch every copy alike; the form shows what was read.
    ASSERT_EQ(ReadVariety(Form("0", "2", "2", "-0"), read), std::nullopt);
    EXPECT_EQ(*read.stretch, (StretchRange{2, 2}));
    EXPECT_EQ(read.lean, 0);
    VarietyOptions again;
    // The round trip reads into fresh options, so a value that FormOf left out would come back as
    // its default and fail the comparison.
    ASSERT_EQ(ReadVariety(FormOf(read), again), std::nullopt);
    EXPECT_EQ(again, read);
}

// One bad form and the refusal it must give. A null message means that only the field is checked,
// because another row already shows the sentence or the wording is not at issue.
struct BadForm {
    const char* what;
    VarietyForm form;
    RunField field;
    const char* message;
};

TEST(ReadVariety, RefusesBadFormsNamingTheField)
{
    // Each row has a single fault, so the expected field does not depend on the order in which
    // ReadVariety checks. A fault between two values is laid on one of them: a lone stretch factor
    // blames the empty text, and 1.5 to 0.8 blames the upper one.
    const BadForm cases[] = {
        {"five decimals", Form("5", "", "", "0"), RunField::SizeDecimals,
         "\"Size decimals\": \"5\" is not a whole number from 0 to 4."},
        {"negative decimals", Form("-1", "", "", "0"), RunField::SizeDecimals, nullptr},
        {"decimals with a fraction", Form("1.5", "", "", "0"), RunField::SizeDecimals, nullptr},
        {"no decimals at all", Form("", "", "", "0"), RunField::SizeDecimals, nullptr},
        {"a stretch without its upper factor", Form("0", "1", "", "0"), RunField::StretchMax,
         "\"Stretch height to\" is empty: a stretch needs both factors, or neither for none."},
        {"a stretch without its lower factor", Form("0", " ", "2", "0"), RunField::StretchMin, nullptr},
        {"a stretch factor that is no number", Form("0", "tall", "2", "0"), RunField::StretchMin,
         "\"Stretch height from\": \"tall\" is not a number."},
        {"a stretch factor of 0", Form("0", "0", "2", "0"), RunField::StretchMin,
         "\"Stretch height from\": \"0\" must be above 0."},
        {"a negative stretch factor", Form("0", "1", "-2", "0"), RunField::StretchMax, nullptr},
        {"a stretch the wrong way round", Form("0", "1.5", "0.8", "0"), RunField::StretchMax,
         "\"Stretch height to\": \"0.8\" is below \"Stretch height from\"."},
        {"a lean beyond 90", Form("0", "", "", "90.5"), RunField::Lean,
         "\"Lean up to\": \"90.5\" is not an angle from 0 to 90 degrees."},
        {"a negative lean", Form("0", "", "", "-1"), RunField::Lean, nullptr},
        {"a lean that is no number", Form("0", "", "", "steep"), RunField::Lean,
         "\"Lean up to\": \"steep\" is not a number."},
        {"an empty lean", Form("0", "", "", ""), RunField::Lean, nullptr},
        {"an object that is no identifier", Form("0", "", "", "0", {{"Tree", "1"}, {"2Bush", "1"}}),
         RunField::MixObject,
         "\"Objects\" (Object): \"2Bush\" is not a name POV-Ray can take: it must be a letter or underscore, then "
         "only letters, digits or underscores."},
        {"an empty object", Form("0", "", "", "0", {{"", "1"}}), RunField::MixObject, nullptr},
        {"an object twice", Form("0", "", "", "0", {{"Tree", "1"}, {"Rock", "2"}, {"Tree", "3"}}), RunField::MixObject,
         "\"Objects\" (Object): \"Tree\" stands in the list twice: give each object one weight."},
        {"a weight of 0", Form("0", "", "", "0", {{"Tree", "1"}, {"Rock", "0"}}), RunField::MixWeight,
         "\"Objects\" (Weight): \"0\" must be above 0."},
        {"a weight that is no number", Form("0", "", "", "0", {{"Tree", "many"}}), RunField::MixWeight, nullptr},
    };
    for (const BadForm& c : cases) {
        SCOPED_TRACE(c.what);
        VarietyOptions options;
        // A lean of 7 differs from the default and from every lean in the table, so both a reset
        // and a partly stored form would show up in the comparison with the copy taken here.
        options.lean = 7;
        const VarietyOptions before = options;
        const auto refusal = ReadVariety(c.form, options);
        // A fatal check, because the refusal is dereferenced next. It leaves the whole test, so
        // the rows after a form that was wrongly accepted are not run.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, c.field);
        if (c.message) {
            EXPECT_EQ(Describe(*refusal, WindowNamer(false)), c.message);
        }
        // A refusal must leave the caller's options exactly as they were, including the fields
        // that had already been read without fault.
        EXPECT_EQ(options, before);
    }
}

TEST(VarietyRecord, NamesOnlyTheOptionsAwayFromTheirDefaults)
{
    // Default options give an empty text, so the placement comment of a run without variety gains
    // nothing.
    EXPECT_EQ(VarietyRecord({}), "");
    VarietyOptions options;
    options.sizeDecimals = 2;
    options.stretch = StretchRange{0.8, 1.5};
    options.lean = 10;
    options.mix = {{"Tree", 5}, {"Bush", 3}, {"Rock", 2}};
    options.colors = {"*Green*", "Olive*"};
    // Each part brings its own leading space, which lets the record be appended straight after the
    // seed and the turn. The parts have a fixed order, and numbers are written without needless
    // decimals: 5, not 5.0.
    EXPECT_EQ(VarietyRecord(options),
              " decimals=2 stretch=0.8,1.5 lean=10 mix=Tree:5,Bush:3,Rock:2 colors=*Green*,Olive*");
    VarietyOptions leanOnly;
    leanOnly.lean = 12.5;
    EXPECT_EQ(VarietyRecord(leanOnly), " lean=12.5");
}

// Textures: names and patterns with their weights, what a name must be, and
// what they cannot go with; read back from the form they show.
TEST(ReadVariety, TexturesByNameAndPattern)
{
    VarietyForm form;
    form.textures = " T_Stone*:2, T_Gold_3C ,T_?ilver_3B:0.5 ";
    VarietyOptions options;
    ASSERT_EQ(ReadVariety(form, options), std::nullopt);
    EXPECT_EQ(options.textures, (std::vector<MixEntry>{{"T_Stone*", 2}, {"T_Gold_3C", 1}, {"T_?ilver_3B", 0.5}}));
    EXPECT_EQ(VarietyRecord(options), " textures=T_Stone*:2,T_Gold_3C:1,T_?ilver_3B:0.5");
    VarietyOptions back;
    ASSERT_EQ(ReadVariety(FormOf(options), back), std::nullopt);
    EXPECT_EQ(back, options);

    const struct {
        const char* textures;
        bool keep;
        const char* colors;
        const char* message;
    } refused[] = {
        {"T-Stone", false, "", "\"Textures\": \"T-Stone\" is not a name POV-Ray can take: it must be "},
        {"T_Stone*-", false, "", "\"Textures\": \"T_Stone*-\" is not a name POV-Ray can take"},
        {"texture", false, "", "\"Textures\": \"texture\" is not a name POV-Ray can take"},
        {"T_Gold:0", false, "", "\"Textures\": \"0\" must be above 0."},
        {"T_Gold:x", false, "", "\"Textures\": \"x\" is not a number."},
        {"T_Gold", true, "", "\"Keep the object's texture\" and \"Textures\" exclude each other."},
        {"T_Gold", false, "*Green*", "\"Textures\" and \"Palette\" exclude each other."},
        {"", true, "*Green*", "\"Keep the object's texture\" and \"Palette\" exclude each other."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.textures);
        VarietyForm bad;
        bad.textures = c.textures;
        bad.keepTexture = c.keep;
        bad.colors = c.colors;
        const auto refusal = ReadVariety(bad, options);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(Describe(*refusal, WindowNamer(false)).rfind(c.message, 0), 0u)
            << Describe(*refusal, WindowNamer(false));
    }
}

// Fills the file, the object and the count with acceptable values, so that in these tests only the
// two size texts can cause a refusal.
ReplicationForm SizeForm(std::string min, std::string max)
{
    ReplicationForm form;
    form.SelectedFile = "scene.pov";
    form.ObjectName = "Tree";
    form.Replications = "5";
    form.MinObjectSize = std::move(min);
    form.MaxObjectSize = std::move(max);
    return form;
}

VarietyOptions WithDecimals(int decimals)
{
    VarietyOptions variety;
    variety.sizeDecimals = decimals;
    return variety;
}

TEST(ReadSettingsWithDecimals, ReadsBothLimitsAsTheyStand)
{
    ReplicationSettings settings;
    ASSERT_EQ(ReadSettings(SizeForm("0.5", "2.75"), WithDecimals(2), settings), std::nullopt);
    EXPECT_EQ(settings.MinObjectSize, 0.5);
    EXPECT_EQ(settings.MaxObjectSizeExact, 2.75);
    // Whole sizes round the maximum, as they always have.
    ASSERT_EQ(ReadSettings(SizeForm("1.5", "2.75"), WithDecimals(0), settings), std::nullopt);
    EXPECT_EQ(settings.MaxObjectSize, 3);
    EXPECT_EQ(settings.MaxObjectSizeExact, 3);
    // Without random sizes the limits are not read at all.
    ReplicationForm unsized = SizeForm("-4", "x");
    unsized.RandomObjectSizes = false;
    EXPECT_EQ(ReadSettings(unsized, WithDecimals(3), settings), std::nullopt);
}

// One pair of size texts with the number of decimals to read them by. As in BadForm, a null
// message leaves the sentence unchecked.
struct BadSizes {
    const char* min;
    const char* max;
    int decimals;
    RunField field;
    const char* message;
};

TEST(ReadSettingsWithDecimals, RefusesARangeReachingZeroOrHoldingNoSize)
{
    const BadSizes cases[] = {
        {"0", "2", 1, RunField::MinObjectSize, "\"Minimum Size\": \"0\" must be above 0."},
        {"-1", "2", 1, RunField::MinObjectSize, nullptr},
        {"0.5", "0", 1, RunField::MaxObjectSize, "\"Maximum Size\": \"0\" must be above 0."},
        {"0.5", "-3", 1, RunField::MaxObjectSize, nullptr},
        {"2", "1.5", 1, RunField::MaxObjectSize, "\"Maximum Size\": \"1.5\" is below \"Minimum Size\"."},
        {"0.5", "40000", 1, RunField::MaxObjectSize, nullptr},
        {"0.001", "0.004", 2, RunField::MinObjectSize,
         "\"Minimum Size\": \"0.001\" with \"Maximum Size\" \"0.004\" leaves no size with \"Size decimals\" to "
         "draw."},
        {"1.21", "1.29", 1, RunField::MinObjectSize, nullptr},
        // Whole sizes are drawn from the minimum's whole part up: any below 1 can draw a size of 0.
        {"0", "0", 0, RunField::MinObjectSize,
         "\"Minimum Size\": \"0\" draws sizes of 0 or below, which flatten or mirror the copies: the sizes must lie "
         "above 0."},
        {"0.5", "3", 0, RunField::MinObjectSize, nullptr},
        {"-2", "3", 0, RunField::MinObjectSize, nullptr},
        // A reversed range draws from the maximum plus 1 up to the minimum.
        {"5", "-1", 0, RunField::MaxObjectSize, nullptr},
    };
    for (const BadSizes& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " to " + c.max);
        ReplicationSettings settings;
        const auto refusal = ReadSettings(SizeForm(c.min, c.max), WithDecimals(c.decimals), settings);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, c.field);
        if (c.message) {
            EXPECT_EQ(Describe(*refusal, WindowNamer(false)), c.message);
        }
    }
}

// The sizes a whole range can draw, reversed or not, all above 0.
TEST(ReadSettingsWithDecimals, WholeSizesAboveZeroPass)
{
    for (const auto& [min, max] : {std::pair{"1", "1"}, {"1", "5"}, {"5", "0"}, {"1.5", "2"}}) {
        SCOPED_TRACE(std::string(min) + " to " + max);
        ReplicationSettings settings;
        EXPECT_EQ(ReadSettings(SizeForm(min, max), WithDecimals(0), settings), std::nullopt);
    }
}

// The object's own texture and textures drawn take the place of the colour:
// a fixed colour beside either, or modifiers beside the kept texture, would never be seen.
TEST(ReadSettingsWithTextures, RefusesWhatWouldNeverBeSeen)
{
    const struct {
        bool keep;
        const char* textures;
        bool fixedColour;
        const char* modifiers;
        const char* message;  // nothing: read
    } cases[] = {
        {true, "", false, "", nullptr},
        {false, "T_Gold", false, "scale 2", nullptr},
        {true, "", true, "", "\"Keep the object's texture\" and \"Color\" exclude each other."},
        {true, "", false, "scale 2",
         "\"Keep the object's texture\" and \"Additional Texture Modifiers\" exclude each other."},
        {false, "T_Gold", true, "", "\"Textures\" and \"Color\" exclude each other."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "read");
        ReplicationForm form = SizeForm("1", "5");
        form.RandomObjectColors = !c.fixedColour;
        form.ObjectColor = "Red";
        form.Texture = c.modifiers;
        VarietyForm varietyForm;
        varietyForm.keepTexture = c.keep;
        varietyForm.textures = c.textures;
        VarietyOptions variety;
        ASSERT_EQ(ReadVariety(varietyForm, variety), std::nullopt);
        ReplicationSettings settings;
        const auto refusal = ReadSettings(form, variety, settings);
        ASSERT_EQ(refusal.has_value(), c.message != nullptr);
        if (refusal) {
            EXPECT_EQ(Describe(*refusal, WindowNamer(false)), c.message);
        }
    }
}

TEST(ReadSettingsWithAMix, TheMixHeadIsTheObjectToReplicate)
{
    VarietyOptions variety;
    variety.mix = {{"Old", 2}, {"Rock", 1}};
    ReplicationSettings settings;
    ASSERT_EQ(ReadSettings(SizeForm("1", "5"), variety, settings), std::nullopt);
    // The form's object name replaces the name at the head of the mix, while the weight 2 and the
    // other entries stay.
    EXPECT_EQ(settings.Variety.mix, (std::vector<MixEntry>{{"Tree", 2}, {"Rock", 1}}));

    // The names in this list differ, but once the head becomes Tree it stands there twice. The
    // check for duplicates therefore has to see the list with the head replaced.
    variety.mix = {{"Old", 2}, {"Tree", 1}};
    auto refusal = ReadSettings(SizeForm("1", "5"), variety, settings);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, RunField::MixObject);
    EXPECT_EQ(refusal->problem, RunProblem::NamedTwice);

    ReplicationForm unnamed = SizeForm("1", "5");
    // A blank name is refused at its own field, not as a fault of the mix whose head it would
    // become.
    unnamed.ObjectName = " ";
    refusal = ReadSettings(unnamed, variety, settings);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->field, RunField::ObjectName);
}

std::vector<std::string> ShippedColorNames()
{
    // SCATTERWRIGHT_SOURCE_DIR must be set to the source folder before the test runs. A list that
    // cannot be opened yields no names, which the caller's size check catches.
    std::ifstream list(std::string(std::getenv("SCATTERWRIGHT_SOURCE_DIR")) + "/data/ColorNames.txt");
    std::vector<std::string> names;
    for (std::string name; std::getline(list, name);)
        if (!name.empty())
            names.push_back(name);
    return names;
}

TEST(ColorPalette, PatternsMatchAsFnmatchWithCaseFoldingDoes)
{
    const std::vector<std::string> names = ShippedColorNames();
    // Without this check an empty list would let the comparison loops below pass without comparing
    // anything.
    ASSERT_GT(names.size(), 100u);
    const char* const patterns[] = {"*Green*", "olive*", "TAN",   "?ed",    "*",        "",         "**e*e*",
                                    "*n",      "G*n",    "*a?e*", "Blue??", "*Blue*e*", "Sky*Blue", "nothing*"};
    // Every pattern is tried on every name, so wrong matches are found as well as missed ones.
    // Patterns such as **e*e* need a star to give back characters it has taken, and the empty
    // pattern may match only an empty name. Note the argument order: fnmatch takes the pattern
    // first, MatchesColorPattern the name.
    for (const char* pattern : patterns)
        for (const std::string& name : names)
            EXPECT_EQ(MatchesColorPattern(name, pattern), fnmatch(pattern, name.c_str(), FNM_CASEFOLD) == 0)
                << "pattern " << pattern << ", name " << name;
}

TEST(ColorPalette, KeepsTheMatchingRowsInTableOrderAndNamesAPatternMatchingNothing)
{
    const ColorTable table = {{"1", "Red"}, {"2", "ForestGreen"}, {"3", "Tan"}, {"4", "OliveDrab"}, {"5", "Green"}};
    // Tan comes before OliveDrab in the result although its pattern is given last, because the
    // rows follow the table and not the patterns.
    const ColorTable palette = PaletteOf(table, {"*Green*", "Olive*", "tan"});
    ASSERT_EQ(palette.size(), 4u);
    EXPECT_EQ(palette[0].Color, "ForestGreen");
    EXPECT_EQ(palette[1].Color, "Tan");
    EXPECT_EQ(palette[2].Color, "OliveDrab");
    EXPECT_EQ(palette[3].Color, "Green");
    // No patterns means no restriction: the whole table is the palette.
    EXPECT_EQ(PaletteOf(table, {}).size(), table.size());
    // Purple* and Mauve both match nothing, and the first of them in the order given is the one
    // reported.
    EXPECT_EQ(PatternMatchingNothing(table, {"*Green*", "Purple*", "Mauve"}), "Purple*");
    EXPECT_EQ(PatternMatchingNothing(table, {"*"}), std::nullopt);
}

}  // namespace
