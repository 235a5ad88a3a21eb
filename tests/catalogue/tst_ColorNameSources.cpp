// The two kinds of input of the catalogue tool: name lists and POV-Ray
// include files.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/colors/ColorNameSources.h"

namespace scatterwright {
namespace {

using Names = std::vector<std::pair<std::string, std::size_t>>;

// Turns the names into pairs of text and line number, which GoogleTest can compare and print
// without help from SourceName.
Names Flatten(const std::vector<SourceName>& names)
{
    Names flat;
    for (const SourceName& name : names)
        flat.emplace_back(name.text, name.line);
    return flat;
}

TEST(NameList, TakesOneNameALineWithoutBlanksAtItsEndsOrLineEnds)
{
    EXPECT_EQ(Flatten(ReadNameList("Red\r\n\r\n  Light Blue \t\nA\tB\n\nLast")),
              (Names{{"Red", 1}, {"Light Blue", 3}, {"A\tB", 4}, {"Last", 6}}));
    EXPECT_TRUE(ReadNameList("").empty());
    EXPECT_TRUE(ReadNameList(" \n\t\r\n").empty());
}

struct DeclarationCase {
    std::string label;
    std::string text;
    Names names;
};

class ColorDeclarations : public ::testing::TestWithParam<DeclarationCase> {};

TEST_P(ColorDeclarations, AreFoundInOrder)
{
    EXPECT_EQ(Flatten(ReadColorDeclarations(GetParam().text)), GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorDeclarations,
    ::testing::Values(
        DeclarationCase{
            "the_three_keywords",
            "#declare Red = rgb <1, 0, 0>;\n#declare Sand = color red 0.9;\n#declare Moss = colour Green;\n",
            {{"Red", 1}, {"Sand", 2}, {"Moss", 3}}},
        DeclarationCase{"no_blanks_and_blanks_after_the_sign",
                        "#declare A=rgb 1;\n#  declare  B  =\n  color White;",
                        {{"A", 1}, {"B", 2}}},
        DeclarationCase{"other_declarations_are_skipped",
                        "#declare Gray50 = White*0.5;\n#declare Clear = rgbf 1;\n#declare Ball = sphere { 0, 1 }\n"
                        "#local Mine = rgb 1;\n#declare V = version;\n#declare Rgb = Red;\n#declare C = colors;",
                        {}},
        DeclarationCase{"comments_and_strings_are_skipped",
                        "// #declare A = rgb 1;\n/* #declare B = rgb 1;\n #declare C = rgb 1; */\n"
                        "#debug \"#declare D = rgb 1;\"\n#declare E = rgb 1;",
                        {{"E", 5}}},
        DeclarationCase{"keywords_are_case_sensitive", "#declare A = RGB 1;\n#declare B = Color 1;", {}},
        DeclarationCase{"text_ending_mid_declaration", "#declare A = rgb 1;\n#declare B =", {{"A", 1}}},
        DeclarationCase{"unterminated_comment_and_string", "#declare A = rgb 1; \"open\n/* open", {{"A", 1}}}),
    [](const auto& testCase) { return testCase.param.label; });

// The suffix is compared without regard to case and has to include the dot and end the name.
TEST(IncludeFileName, IsTheInputKindChosenByTheSuffix)
{
    EXPECT_TRUE(IsIncludeFileName("colors.inc"));
    EXPECT_TRUE(IsIncludeFileName("/a/b/MY.INC"));
    EXPECT_FALSE(IsIncludeFileName("colors.inc.txt"));
    EXPECT_FALSE(IsIncludeFileName("inc"));
}

}  // namespace
}  // namespace scatterwright
