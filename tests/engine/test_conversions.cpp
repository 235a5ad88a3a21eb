// The three conversions from control text to numbers, and the checks made
// before a run so that it cannot fail on its settings.
#include "engine/ReplicationSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace scatterwright;

struct ConversionCase {
    const char* text;
    double leading;
    std::optional<std::int16_t> whole;
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, LeadingNumberAndWholeText)
{
    const ConversionCase& c = GetParam();
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.leading) << '"' << c.text << '"';
    EXPECT_EQ(WholeTextInt16(c.text), c.whole) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, Conversion,
                         testing::Values(ConversionCase{"2.5", 2.5, 2}, ConversionCase{"3.5", 3.5, 4},
                                         ConversionCase{" 3 ", 3, 3}, ConversionCase{"1,5", 1, std::nullopt},
                                         ConversionCase{"-0.5", -0.5, 0}, ConversionCase{"1e3", 1000, 1000},
                                         ConversionCase{"abc", 0, std::nullopt}, ConversionCase{"", 0, std::nullopt},
                                         ConversionCase{"1 2", 12, std::nullopt},
                                         ConversionCase{"\t-\n4", -4, std::nullopt},
                                         ConversionCase{"2e", 2, std::nullopt}, ConversionCase{".5", 0.5, 0},
                                         ConversionCase{"+7", 7, 7}, ConversionCase{"1.5.3", 1.5, std::nullopt},
                                         ConversionCase{"12abc", 12, std::nullopt},
                                         ConversionCase{"32767", 32767, 32767},
                                         ConversionCase{"32768", 32768, std::nullopt},
                                         ConversionCase{"-32768", -32768, -32768},
                                         ConversionCase{"1e9", 1e9, std::nullopt}));

TEST(Rounding, HalvesGoToTheEvenNeighbourWithinSixteenBits)
{
    EXPECT_EQ(RoundToInt16(2.5), 2);
    EXPECT_EQ(RoundToInt16(3.5), 4);
    EXPECT_EQ(RoundToInt16(-1.5), -2);
    EXPECT_EQ(RoundToInt16(-2.5), -2);
    EXPECT_EQ(RoundToInt16(32767.4), 32767);
    EXPECT_EQ(RoundToInt16(32767.5), std::nullopt);
    EXPECT_EQ(RoundToInt16(-32768.5), -32768);
    EXPECT_EQ(RoundToInt16(INFINITY), std::nullopt);
}

ReplicationForm ValidForm()
{
    ReplicationForm form;
    form.SelectedFile = "scene.pov";
    form.Replications = "3";
    return form;
}

struct FormError {
    const char* name;
    void (*spoil)(ReplicationForm&);
    const char* field;
    const char* text;
};

class SettingsError : public testing::TestWithParam<FormError> {};

TEST_P(SettingsError, NamesTheFieldAndItsText)
{
    ReplicationForm form = ValidForm();
    GetParam().spoil(form);
    ReplicationSettings settings;
    const auto error = ReadSettings(form, settings);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->field, GetParam().field);
    EXPECT_EQ(error->text, GetParam().text);
    EXPECT_NE(error->message.find(GetParam().field), std::string::npos) << error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsError,
    testing::Values(
        FormError{"EmptyAppendFile", [](ReplicationForm& f) { f.SelectedFile.clear(); }, "Filename to Append to", ""},
        FormError{"EmptyCreateFile",
                  [](ReplicationForm& f) {
                      f.SelectedFile.clear();
                      f.CreateMode = true;
                  },
                  "Filename to Create", ""},
        FormError{"ReplicationsNotANumber", [](ReplicationForm& f) { f.Replications = "ten"; }, "# of Replications",
                  "ten"},
        FormError{"ReplicationsTooMany", [](ReplicationForm& f) { f.Replications = "40000"; }, "# of Replications",
                  "40000"},
        FormError{"ReplicationsEmpty", [](ReplicationForm& f) { f.Replications = ""; }, "# of Replications", ""},
        FormError{"MaxSizeTooLarge", [](ReplicationForm& f) { f.MaxObjectSize = "99999"; }, "Maximum Size", "99999"},
        FormError{"MinSizeTooSmall", [](ReplicationForm& f) { f.MinObjectSize = "-40000"; }, "Minimum Size",
                  "-40000"},
        FormError{"UpperAreaTooLarge", [](ReplicationForm& f) { f.AreaY2 = "1e6"; }, "Area Limits (Box) To Y", "1e6"},
        // Lower one above upper always gives the lower bound: 32768 does not fit.
        FormError{"LowerAreaJustAboveTheTop",
                  [](ReplicationForm& f) {
                      f.AreaZ1 = "32768";
                      f.AreaZ2 = "32767";
                  },
                  "Area Limits (Box) Z", "32768"},
        FormError{"LowerAreaInfinite", [](ReplicationForm& f) { f.AreaX1 = "1e400"; }, "Area Limits (Box) X",
                  "1e400"}),
    [](const testing::TestParamInfo<FormError>& row) { return row.param.name; });

TEST(Settings, SizeLimitsAreIgnoredWhenSizesAreFixed)
{
    ReplicationForm form = ValidForm();
    form.RandomObjectSizes = false;
    form.MinObjectSize = "-99999";
    form.MaxObjectSize = "huge";
    ReplicationSettings settings;
    const auto error = ReadSettings(form, settings);
    EXPECT_FALSE(error) << error->message;
}

TEST(Settings, ConvertsEveryFieldTheRunUses)
{
    ReplicationForm form = ValidForm();
    form.Replications = " 2.5 ";
    form.MinObjectSize = "0.5";
    form.MaxObjectSize = "3.5";
    form.AreaX1 = "-1.25";
    form.AreaX2 = "2,7";
    form.Texture = "a\nb\r\nc\rd";
    ReplicationSettings s;
    const auto error = ReadSettings(form, s);
    ASSERT_FALSE(error) << error->message;
    EXPECT_EQ(s.Replications, 2);
    EXPECT_DOUBLE_EQ(s.MinObjectSize, 0.5);
    EXPECT_EQ(s.MaxObjectSize, 4);
    EXPECT_DOUBLE_EQ(s.AreaX1, -1.25);
    EXPECT_EQ(s.AreaX2, 2);
    EXPECT_EQ(s.AreaY2, 25);
    EXPECT_EQ(s.Texture, "a\r\nb\r\nc\r\nd");
}
