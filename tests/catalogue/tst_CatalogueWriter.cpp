// The catalogues that scatterwright-colors writes, as two independent readers
// (the mdbtools utilities and mdb-reader) see them, and the tool's refusals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/catalogue/CatalogueTesting.h"

namespace scatterwright::testing {
namespace {

// The label ends up in the GoogleTest name, so it must be unique in the suite and hold nothing but
// letters, digits and underscores. versionOption does two jobs: it is passed to the tool, and it
// picks the version that mdb-ver is expected to print.
struct WriterCase {
    std::string label;
    std::string versionOption;
    std::vector<std::string> names;
};

std::vector<std::string> ManyNames()
{
    // Long enough that the rows need several data pages in either version.
    std::vector<std::string> names;
    // The remainder i % 37 adds between 0 and 36 letters, so the row lengths vary and rows do not
    // fill the pages evenly: 37 gives "Colour_37" and 38 gives "Colour_38x".
    for (int i = 1; i <= 700; ++i)
        names.push_back("Colour_" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x'));
    return names;
}

std::vector<WriterCase> WriterCases()
{
    std::vector<WriterCase> cases;
    // The loop variable is a std::string made from each literal, so the comparison with "--jet3"
    // below compares text and not pointers.
    for (const std::string version : {"--jet3", "--jet4"}) {
        // Dropping the two dashes turns "--jet3" into "jet3", because a dash may not stand in a
        // test name.
        const std::string tag = version.substr(2);
        cases.push_back({tag + "_empty", version, {}});
        cases.push_back({tag + "_one_row", version, {"Red"}});
        cases.push_back({tag + "_duplicates", version, {"Red", "Blue", "Red", "Red"}});
        cases.push_back({tag + "_many_pages", version, ManyNames()});
        // These are the longest names that the tool accepts, 246 for Jet 3 and 255 for Jet 4. The
        // refusal cases further down use 247 and 256, so a changed limit must be changed in both
        // places.
        cases.push_back({tag + "_longest_name", version, {std::string(version == "--jet3" ? 246 : 255, 'L')}});
    }
    // Code page 1252 holds the accents of Western European languages and a
    // few more letters; Jet 4 stores any character of UCS-2.
    cases.push_back({"jet3_accents", "--jet3", {"Rouge foncé", "Grün", "Œillet", "Žlutá", "Café €"}});
    cases.push_back({"jet4_accents_and_other_scripts",
                     "--jet4",
                     {"Rouge foncé", "Grün", "Синий", "藍色", "Κόκκινο", "أحمر", "Žlutá"}});
    return cases;
}

class CatalogueWriterReaders : public ::testing::TestWithParam<WriterCase> {};

TEST_P(CatalogueWriterReaders, BothReadersListExactlyTheRowsWrittenInOrder)
{
    const WriterCase& test = GetParam();
    const TemporaryFolder folder = MakeTestFolder("scatterwright-catalogue-");
    const std::string catalogue = folder.file("Colors.mdb");
    const CommandResult written = WriteCatalogue(folder.file("names.txt"), test.names, catalogue, test.versionOption);
    // Fatal, because the readers below have nothing to read when the tool failed.
    ASSERT_EQ(written.exitCode, 0) << written.err;

    std::vector<ColorRow> expected;
    // The IDs are expected as decimal text counted from 1 in the order of the names. A repeated
    // name keeps a row of its own: Red, Blue, Red, Red must come back with the IDs 1 to 4.
    for (std::size_t i = 0; i < test.names.size(); ++i)
        expected.push_back({std::to_string(i + 1), test.names[i]});

    const CommandResult version = RunCommand({"mdb-ver", catalogue});
    EXPECT_EQ(version.out, test.versionOption == "--jet3" ? "JET3\n" : "JET4\n");
    const CommandResult schema = RunCommand({"mdb-schema", catalogue});
    // mdb-schema separates the field name from its type with tabs, so the expected text holds
    // three of them. Searching for a part of the output leaves the rest of the schema text free to
    // vary.
    EXPECT_NE(schema.out.find("[ID]\t\t\tLong Integer"), std::string::npos) << schema.out;
    EXPECT_NE(schema.out.find("[Color]\t\t\tText (255)"), std::string::npos) << schema.out;

    // Both readers run while this list is built, before the first pass of the loop. The two pairs
    // must have the same type for the list to compile, so both read functions have to return the
    // same result type.
    for (const auto& [reader, read] :
         {std::pair{"mdbtools", ReadWithMdbTools(catalogue)}, std::pair{"mdb-reader", ReadWithMdbReader(catalogue)}}) {
        SCOPED_TRACE(reader);
        EXPECT_EQ(read.tables, std::vector<std::string>{"tblColors"});
        // Fatal, since the loop below indexes the rows by the expected count. A wrong count from
        // mdbtools therefore also ends the test before the rows of mdb-reader are compared.
        ASSERT_EQ(read.rows.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(read.rows[i].ID, expected[i].ID) << "row " << i;
            EXPECT_EQ(read.rows[i].Color, expected[i].Color) << "row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueWriterReaders, ::testing::ValuesIn(WriterCases()),
                         [](const auto& testCase) { return testCase.param.label; });

// The two runs use different input and output file names, so the comparison also fails if a file
// name, the time or a random value gets into the catalogue. The test of the shipped catalogue
// relies on this property when it compares whole files.
TEST(CatalogueWriter, WritesTheSameBytesForTheSameNames)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-catalogue-");
    ASSERT_EQ(WriteCatalogue(folder.file("a.txt"), {"Red", "Green"}, folder.file("a.mdb"), "--jet4").exitCode, 0);
    ASSERT_EQ(WriteCatalogue(folder.file("b.txt"), {"Red", "Green"}, folder.file("b.mdb"), "--jet4").exitCode, 0);
    EXPECT_EQ(ReadFile(folder.file("a.mdb")), ReadFile(folder.file("b.mdb")));
}

TEST(CatalogueWriter, TakesTheColourDeclarationsOfAnIncludeFile)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-catalogue-");
    // Three of the seven declarations count. Commented and Hidden stand in comments, Pebble is an
    // object and Private is a #local. Moss shows that blanks around the equals sign are not
    // needed, and Sand and Slate use the two spellings of the keyword.
    WriteFile(folder.file("mine.inc"), "// #declare Commented = rgb 1;\n"
                                       "#declare Sand = color red 0.9 green 0.8 blue 0.6;\n"
                                       "#declare Pebble = sphere { 0, 1 }\n"
                                       "/* #declare Hidden = rgb <1, 0, 0>; */\n"
                                       "#declare Moss=rgb<0.2,0.4,0.1>;\n"
                                       "#local Private = rgb 0.5;\n"
                                       "#declare Slate = colour rgb <0.3, 0.3, 0.35>;\n");
    const CommandResult written =
        RunCommand({ColorsTool(), "write", folder.file("mine.inc"), folder.file("Colors.mdb")});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const auto read = ReadWithMdbTools(folder.file("Colors.mdb"));
    ASSERT_EQ(read.rows.size(), 3u);
    EXPECT_EQ(read.rows[0].Color, "Sand");
    EXPECT_EQ(read.rows[1].Color, "Moss");
    EXPECT_EQ(read.rows[2].Color, "Slate");
}

// One refusal. The message is a part of the expected error output, not the whole of it, and the
// options go between "write" and the two paths.
struct RefusalCase {
    std::string label;
    std::string namesText;  // written to names.txt unless empty with missingInput
    std::vector<std::string> options;
    bool missingInput;
    // Sends the output to a subfolder that does not exist. The old catalogue still lies in the
    // test folder, so the checks on it hold for this case too.
    bool outputInMissingFolder;
    std::string message;
};

class CatalogueWriterRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CatalogueWriterRefusals, FailWithAMessageAndLeaveTheOldCatalogueAlone)
{
    const RefusalCase& test = GetParam();
    const TemporaryFolder folder = MakeTestFolder("scatterwright-catalogue-");
    if (!test.missingInput)
        WriteFile(folder.file("names.txt"), test.namesText);
    // Plain text will do, as the test compares these bytes and does not open them as a database.
    const std::string oldCatalogue = "an older catalogue";
    WriteFile(folder.file("Colors.mdb"), oldCatalogue);
    // Taken after the input and the old catalogue are in place, so a difference later on can come
    // from the tool alone, such as a temporary file left behind.
    const auto before = FolderEntries(folder.path());

    std::vector<std::string> argv = {ColorsTool(), "write"};
    argv.insert(argv.end(), test.options.begin(), test.options.end());
    argv.push_back(folder.file("names.txt"));
    argv.push_back(test.outputInMissingFolder ? folder.file("no-such-folder/Colors.mdb") : folder.file("Colors.mdb"));
    const CommandResult result = RunCommand(argv);

    // Status 1 stands for input or output that the tool refuses; a wrong command line gives 2, as
    // the last test of this suite checks.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
    EXPECT_EQ(FolderEntries(folder.path()), before) << "a file was left behind";
    EXPECT_EQ(ReadFile(folder.file("Colors.mdb")), oldCatalogue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CatalogueWriterRefusals,
    ::testing::Values(RefusalCase{"missing_input", "", {}, true, false, "cannot read \""},
                      RefusalCase{"no_names", "\n  \n\t\n", {}, false, false, "no colour names found"},
                      RefusalCase{"name_too_long_jet4",
                                  "Red\n" + std::string(256, 'x') + "\n",
                                  {},
                                  false,
                                  false,
                                  "line 2: the name is 256 characters long"},
                      RefusalCase{"name_too_long_jet3",
                                  std::string(247, 'x') + "\n",
                                  {"--jet3"},
                                  false,
                                  false,
                                  "line 1: the name is 247 bytes long"},
                      RefusalCase{"letters_beyond_code_page_1252",
                                  "Red\nСиний\n",
                                  {"--jet3"},
                                  false,
                                  false,
                                  "line 2: \"Синий\" has characters that a Jet 3 catalogue cannot store"},
                      RefusalCase{"not_utf8", "Red\nGr\xfcn\n", {}, false, false, "line 2: the name is not UTF-8 text"},
                      RefusalCase{"unwritable_output", "Red\n", {}, false, true, "cannot write \""}),
    [](const auto& testCase) { return testCase.param.label; });

TEST(CatalogueWriter, AnOutputThatCannotBeReplacedLeavesNoTemporaryFile)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-catalogue-");
    WriteFile(folder.file("names.txt"), "Red\n");
    // A folder under the output's name cannot be replaced by a file, although the folder around it
    // is writable. The tool can thus get as far as its last step before it fails, and must then
    // still clean up.
    std::filesystem::create_directory(folder.file("Colors.mdb"));
    const CommandResult result =
        RunCommand({ColorsTool(), "write", folder.file("names.txt"), folder.file("Colors.mdb")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot write \"" + folder.file("Colors.mdb") + "\""), std::string::npos) << result.err;
    EXPECT_EQ(FolderEntries(folder.path()), (std::vector<std::string>{"Colors.mdb", "names.txt"}));
}

TEST(CatalogueWriter, AWrongCommandLineExitsWithTwo)
{
    // The first element spells out its type because the element type of the list is deduced from
    // it; the bare braces that follow could not supply it. The cases are no command, a missing
    // output path, both versions at once, an unknown command and an unknown option.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"write", "only-one"},
                                                      {"write", "--jet3", "--jet4", "a", "b"},
                                                      {"frobnicate", "x"},
                                                      {"list", "--verbose", "x"}}) {
        std::vector<std::string> argv = {ColorsTool()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const CommandResult result = RunCommand(argv);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find("--help"), std::string::npos);
    }
}

}  // namespace
}  // namespace scatterwright::testing
