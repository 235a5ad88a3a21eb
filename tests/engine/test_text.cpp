// The text rules the engine and the catalogue tool share.
#include "engine/system/Utf8AndBlanks.h"

#include <gtest/gtest.h>

using namespace scatterwright;

namespace {

// Runs tables of byte strings through the UTF-8 decoder, the well-formedness check and the blank
// trimmer. Each UTF-8 row goes through both UTF-8 functions, so the two must agree on what is
// refused. Each row is a test of its own.
struct Utf8Case {
    std::string label;
    std::string text;
    std::optional<std::u32string> codePoints;  // nothing: not well-formed
};

class Utf8Text : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Text, IsDecodedOrRefused)
{
    const Utf8Case& test = GetParam();
    EXPECT_EQ(DecodeUtf8(test.text), test.codePoints);
    // Empty text decodes to an empty string, not to nothing, so it counts as well-formed.
    EXPECT_EQ(IsWellFormedUtf8(test.text), test.codePoints.has_value());
}

// The explicit length 5 keeps the text after the embedded NUL. The refused rows sit just past a
// limit: C0 AF would spell U+002F in two bytes, ED A0 80 is U+D800, and F4 90 80 80 is 0x110000.
// The last row splits its literal because a hex escape would take in the letter a as another
// digit. Labels become test names, so they need to be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Text,
    ::testing::Values(
        Utf8Case{"empty", "", U""},
        Utf8Case{"ascii_with_controls", std::string("a\tb\0c", 5), std::u32string(U"a\tb\0c", 5)},
        Utf8Case{"two_three_and_four_bytes", "\xC3\xA9\xE8\x97\x8D\xF0\x9F\x8E\xA8", U"\u00E9\u85CD\U0001F3A8"},
        Utf8Case{"edges_of_each_length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
                 U"\u007F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
        Utf8Case{"overlong_two_bytes", "\xC0\xAF", std::nullopt},
        Utf8Case{"overlong_three_bytes", "\xE0\x9F\xBF", std::nullopt},
        Utf8Case{"overlong_four_bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
        Utf8Case{"surrogate", "\xED\xA0\x80", std::nullopt},
        Utf8Case{"past_the_last_code_point", "\xF4\x90\x80\x80", std::nullopt},
        Utf8Case{"lead_byte_past_f4", "\xF5\x80\x80\x80", std::nullopt},
        Utf8Case{"lone_continuation_byte", "a\x80", std::nullopt},
        Utf8Case{"cut_short_at_the_end", "a\xE8\x97", std::nullopt},
        Utf8Case{"ascii_where_a_continuation_belongs",
                 "\xE8"
                 "a"
                 "\x8D",
                 std::nullopt}),
    [](const auto& testCase) { return testCase.param.label; });

struct TrimCase {
    std::string text;
    std::string trimmed;
};

class Blanks : public ::testing::TestWithParam<TrimCase> {};

TEST_P(Blanks, AreTrimmedAtBothEndsOnly) { EXPECT_EQ(TrimBlanks(GetParam().text), GetParam().trimmed); }

// Only spaces and tabs go: line breaks at the ends stay, as do the two spaces inside the name.
// Text of blanks alone becomes empty.
INSTANTIATE_TEST_SUITE_P(Cases, Blanks,
                         ::testing::Values(TrimCase{"", ""}, TrimCase{" \t ", ""}, TrimCase{"Red", "Red"},
                                           TrimCase{"\t Dark  Red \t", "Dark  Red"}, TrimCase{"\nRed\r", "\nRed\r"}));

}  // namespace
