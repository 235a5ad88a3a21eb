// The command line's option parser: the forms an option may be given in, the
// messages for what it cannot read, and the layout of the help, each as the
// program has always answered them.

#include "app/OptionParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scatterwright {
namespace {

struct Options {
    const CommandLineOption help{{"h", "help"}, "Shows this help."};
    const CommandLineOption create{{"create"}, "Writes the new scene file SCENE.", "SCENE"};
    const CommandLineOption floor{{"on-floor"}, "Stands every copy on the floor."};
    const CommandLineOption lean{{"tilt", "lean"}, "Leans each copy.", "DEG"};

    OptionParser parser() const
    {
        OptionParser made;
        for (const CommandLineOption* option : {&help, &create, &floor, &lean})
            made.addOption(*option);
        return made;
    }
};

struct Case {
    const char* name;
    std::vector<std::string> arguments;  // after the program's name
    bool read;
    std::string error;
    std::vector<std::string> found;
    std::vector<std::string> positional;
};

class OptionParserReads : public ::testing::TestWithParam<Case> {};

TEST_P(OptionParserReads, AsTheProgramAlwaysHas)
{
    const Options options;
    OptionParser parser = options.parser();
    std::vector<std::string> arguments{"scatterwright"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    EXPECT_EQ(parser.parse(arguments), GetParam().read);
    EXPECT_EQ(parser.errorText(), GetParam().error);
    EXPECT_EQ(parser.optionNames(), GetParam().found);
    EXPECT_EQ(parser.positionalArguments(), GetParam().positional);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionParserReads,
    ::testing::Values(
        Case{"long_and_short", {"--create", "s.pov", "-h"}, true, "", {"create", "h"}, {}},
        Case{"single_dash_long", {"-create=s.pov", "-on-floor"}, true, "", {"create", "on-floor"}, {}},
        Case{"every_name_of_an_option", {"--tilt", "3", "--lean=4"}, true, "", {"tilt", "lean"}, {}},
        Case{"dash_alone_and_after_double_dash", {"-", "--", "--help", "x"}, true, "", {}, {"-", "--help", "x"}},
        Case{"an_empty_argument", {""}, true, "", {}, {""}},
        Case{"unknown", {"--bogus"}, false, "Unknown option 'bogus'.", {}, {}},
        Case{"two_unknown", {"--bogus", "-x", "--help"}, false, "Unknown options: bogus, x.", {"help"}, {}},
        Case{"letters_after_a_short_name", {"-hx"}, false, "Unknown option 'hx'.", {}, {}},
        Case{"missing_value", {"--create"}, false, "Missing value after '--create'.", {"create"}, {}},
        Case{"missing_value_said_as_given", {"-create"}, false, "Missing value after '-create'.", {"create"}, {}},
        Case{"value_to_a_switch", {"--on-floor=3"}, false, "Unexpected value after '--on-floor'.", {"on-floor"}, {}},
        Case{"the_value_problem_before_unknown_names", {"--x", "--on-floor=3"}, false,
             "Unexpected value after '--on-floor'.", {"on-floor"}, {}}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(OptionParser, TheLastValueGivenCountsAndEveryOneIsKept)
{
    const Options options;
    OptionParser parser = options.parser();
    ASSERT_TRUE(parser.parse({"scatterwright", "--lean", "--create", "--tilt=", "--create=a=b"}));
    EXPECT_EQ(parser.values(options.lean), (std::vector<std::string>{"--create", ""}));
    EXPECT_EQ(parser.value(options.create), "a=b");
    EXPECT_TRUE(parser.isSet(options.lean));
    EXPECT_FALSE(parser.isSet(options.floor));
    EXPECT_EQ(parser.value(options.floor), "");
}

TEST(OptionParser, HelpWrapsDescriptionsAtBlanksBesideAColumnOfNames)
{
    const CommandLineOption a{{"a"}, "Short."};
    const CommandLineOption area{{"area"},
                                 "The box the copies are placed in, with words enough to need a second line "
                                 "and a third one too.",
                                 "X1,Y1"};
    // A word longer than the line is cut where the line ends.
    const CommandLineOption word{{"word"}, std::string(70, 'w')};
    OptionParser parser;
    for (const CommandLineOption* option : {&a, &area, &word})
        parser.addOption(*option);
    EXPECT_EQ(parser.helpText("scatterwright", "What it does."),
              "Usage: scatterwright [options]\n"
              "What it does.\n"
              "\n"
              "Options:\n"
              "  -a              Short.\n"
              // A line may end in column 79, and no further.
              "  --area <X1,Y1>  The box the copies are placed in, with words enough to need a\n"
              "                  second line and a third one too.\n"
              "  --word          " + std::string(61, 'w') + "\n"
              "                  " + std::string(9, 'w') + "\n");
}

}  // namespace
}  // namespace scatterwright
