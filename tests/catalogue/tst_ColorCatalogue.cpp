// LoadColorCatalogue: the catalogue read through the listing tool in a child
// process, the listing's rules, and what becomes of a catalogue or a child
// that misbehaves.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/catalogue/CatalogueTesting.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "engine/run/modCommon.h"

namespace scatterwright::testing {
namespace {

namespace listing = catalogue_listing;

using Loaded = LoadedCatalogue;

// With the defaults a test goes through the real tool under the normal limits. The tests of
// misbehaving children pass a script as the lister, and limits small enough to be reached quickly.
Loaded Load(const std::string& catalogue, const std::string& lister = ColorsTool(),
            const CatalogueReaderLimits& limits = DefaultCatalogueReaderLimits())
{
    return LoadColorCatalogue(lister, catalogue, limits);
}

// The assertions in here return from this function and not from the calling test, so a test that
// goes on after the call runs its next lines even when the table was wrong.
void ExpectTable(const ColorTable& table, const std::vector<std::string>& names)
{
    // The count is compared as a 16-bit number, which is enough because a listing holds at most
    // 32767 rows.
    ASSERT_EQ(ColorCount(table), static_cast<std::int16_t>(names.size()));
    // Checked apart from ColorCount, because the loop below indexes the table itself.
    ASSERT_EQ(table.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(table[i].ID, std::to_string(i + 1));
        EXPECT_EQ(table[i].Color, names[i]);
    }
}

class ColorCatalogueTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this initializer gives each test a
    // folder of its own and the fixed file names below cannot collide.
    TemporaryFolder m_folder = MakeTestFolder("scatterwright-catalogue-");
};

TEST_F(ColorCatalogueTest, TheShippedCatalogueLoadsEveryNameOfTheListInOrder)
{
    const std::string namesText = ReadFile(SourceFolder() + "/data/ColorNames.txt");
    std::vector<std::string> names;
    // A last line without its line feed ends at the end of the text.
    for (std::size_t start = 0; start < namesText.size();) {
        // When no line feed is left, find returns npos, the largest std::size_t, and min turns it
        // into the size of the text. For "Red\nBlue" the first name ends at 3 and the next starts
        // at 4; the second ends at 8, and start becomes 9, which ends the loop.
        const auto end = std::min(namesText.find('\n', start), namesText.size());
        names.push_back(namesText.substr(start, end - start));
        start = end + 1;
    }
    const Loaded loaded = Load(DataFolder() + "/Colors.mdb");
    // The streamed part is evaluated on failure alone, so the error is dereferenced just when
    // there is one. The same pattern recurs throughout the tests below.
    ASSERT_FALSE(loaded.error) << *loaded.error;
    ExpectTable(loaded.table, names);
}

// There is no label here, so GoogleTest numbers the cases of this suite from 0 in the order in
// which they are listed.
struct VersionCase {
    std::string option;
    std::vector<std::string> names;
};

// Takes its parameter through WithParamInterface because ColorCatalogueTest already derives from
// ::testing::Test. TestWithParam would bring in that base a second time and make it ambiguous.
class ColorCatalogueVersions : public ColorCatalogueTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ColorCatalogueVersions, ReadsTheRowsInOrderAsUtf8)
{
    // The names are bound by position, so the order of the members of VersionCase matters here.
    const auto& [option, names] = GetParam();
    const std::string catalogue = m_folder.file("Colors.mdb");
    ASSERT_EQ(WriteCatalogue(m_folder.file("names.txt"), names, catalogue, option).exitCode, 0);
    const Loaded loaded = Load(catalogue);
    ASSERT_FALSE(loaded.error) << *loaded.error;
    ExpectTable(loaded.table, names);
}

// The tab in "A\tB" is also the separator of the listing, so the name survives only if the lister
// escapes it and the loader undoes that. The repeated Red shows that equal names stay separate
// rows, and the last case has no rows at all.
INSTANTIATE_TEST_SUITE_P(Cases, ColorCatalogueVersions,
                         ::testing::Values(VersionCase{"--jet3", {"Rouge foncé", "Red", "Red", "Œillet €", "A\tB"}},
                                           VersionCase{"--jet4", {"Синий", "Red", "Red", "藍色", "Grün", "A\tB"}},
                                           VersionCase{"--jet4", {}}));

TEST_F(ColorCatalogueTest, AnEmptyCatalogueLeavesTheListEmptyAndRandColorEmpty)
{
    const std::string catalogue = m_folder.file("Colors.mdb");
    ASSERT_EQ(WriteCatalogue(m_folder.file("names.txt"), {}, catalogue, "--jet4").exitCode, 0);
    const Loaded loaded = Load(catalogue);
    ASSERT_FALSE(loaded.error) << *loaded.error;
    EXPECT_TRUE(loaded.table.empty());
    ClockReseededSource source;
    // With no names to draw from, the result is an empty string and not an error or a read past
    // the end of the table.
    EXPECT_EQ(RandColor(source, loaded.table), "");
}

// Byte surgery on a good Jet 4 catalogue: page 4 defines tblColors, page 5
// holds its first rows, the first of them ending at the end of the page with
// its null mask.
constexpr std::size_t kPage = 4096;

// Puts a zero byte after each character, which is the little-endian 16-bit form of ASCII text:
// "ID" becomes the four bytes I, 0, D, 0. The text of the definitions can then be found in the raw
// pages.
std::string Ucs2(const std::string& ascii)
{
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Replaces the first match that lies wholly between from and to. The callers pass a replacement of
// the same length, as a longer or shorter one would shift the bytes behind it and damage far more
// than the name.
void ReplaceWithin(std::string& bytes, std::size_t from, std::size_t to, const std::string& what,
                   const std::string& with)
{
    const auto at = bytes.find(what, from);
    // The test for npos has to come first, since npos plus a length wraps round to a small number
    // that would pass the second test.
    ASSERT_TRUE(at != std::string::npos && at + what.size() <= to) << "fixture: " << what << " not found";
    bytes.replace(at, what.size(), with);
}

struct DamageCase {
    std::string label;
    // A plain function pointer suffices because the lambdas below capture nothing.
    void (*damage)(std::string& bytes);
    std::string message;
};

class ColorCatalogueFailures : public ColorCatalogueTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ColorCatalogueFailures, NameTheFileAndTheCauseAndLeaveTheTableEmpty)
{
    const DamageCase& test = GetParam();
    const std::string catalogue = m_folder.file("Colors.mdb");
    ASSERT_EQ(WriteCatalogue(m_folder.file("names.txt"), {"Red", "Green", "Blue"}, catalogue, "--jet4").exitCode, 0);
    std::string bytes = ReadFile(catalogue);
    // The damage is done to a catalogue that the tool has just written, so the one change is the
    // sole reason for the loader to refuse it.
    test.damage(bytes);
    WriteFile(catalogue, bytes);
    const Loaded loaded = Load(catalogue);
    ASSERT_TRUE(loaded.error);
    EXPECT_NE(loaded.error->find("\"" + catalogue + "\""), std::string::npos) << *loaded.error;
    EXPECT_NE(loaded.error->find(test.message), std::string::npos) << *loaded.error;
    EXPECT_TRUE(loaded.table.empty());
}

// Pages are counted from 0. In null_color the index 6 * 4096 - 1 = 24575 is the last byte of page
// 5, and clearing its bit 1 marks the second field, Color, of the first row as null. Cutting to
// two pages keeps pages 0 and 1; cutting to four keeps pages 0 to 3, so that the definition of
// tblColors on page 4 is gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorCatalogueFailures,
    ::testing::Values(
        DamageCase{"not_a_database", [](std::string& bytes) { bytes = "Red\nGreen\nBlue\n"; },
                   "is not a Microsoft Access (Jet) database"},
        DamageCase{"empty_file", [](std::string& bytes) { bytes.clear(); }, "is not a Microsoft Access (Jet) database"},
        DamageCase{"no_table",
                   [](std::string& bytes) {
                       // The table's name is looked for on page 3, bytes 12288 to 16383, before
                       // the page that defines its fields. Both names have nine characters.
                       ReplaceWithin(bytes, 3 * kPage, 4 * kPage, Ucs2("tblColors"), Ucs2("tblColour"));
                   },
                   "has no table \"tblColors\""},
        DamageCase{"no_field_color",
                   [](std::string& bytes) { ReplaceWithin(bytes, 4 * kPage, 5 * kPage, Ucs2("Color"), Ucs2("Colxr")); },
                   "has no field \"Color\""},
        DamageCase{"no_field_id",
                   [](std::string& bytes) { ReplaceWithin(bytes, 4 * kPage, 5 * kPage, Ucs2("ID"), Ucs2("IX")); },
                   "has no field \"ID\""},
        DamageCase{"null_color", [](std::string& bytes) { bytes[6 * kPage - 1] &= ~'\x02'; },
                   "the field \"Color\" of the record with ID \"1\" is empty"},
        DamageCase{"cut_within_the_system_pages", [](std::string& bytes) { bytes.resize(2 * kPage); },
                   "is not a Microsoft Access (Jet) database, or it is damaged"},
        DamageCase{"cut_before_the_table_definition", [](std::string& bytes) { bytes.resize(4 * kPage); },
                   "is not a Microsoft Access (Jet) database, or it is damaged"}),
    [](const auto& testCase) { return testCase.param.label; });

// Files on which libmdb itself crashes, found by fuzzing (tools/fuzz): the
// crash stays in the child, and the program gets an error.
TEST_F(ColorCatalogueTest, CataloguesThatCrashTheReaderGiveAnError)
{
    const std::filesystem::path damaged = SourceFolder() + "/tests/catalogue/damaged";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(damaged)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const Loaded loaded = Load(entry.path().string());
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(loaded.error->rfind("The colour catalogue \"" + entry.path().string() + "\"", 0), 0u)
            << *loaded.error;
        EXPECT_NE(loaded.error->find("The file seems to be damaged."), std::string::npos) << *loaded.error;
        EXPECT_TRUE(loaded.table.empty());
    }
    EXPECT_GT(files, 0u);
}

TEST_F(ColorCatalogueTest, AMissingCatalogueIsNamed)
{
    const Loaded loaded = Load(m_folder.file("Colors.mdb"));
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(*loaded.error, "The colour catalogue \"" + m_folder.file("Colors.mdb") + "\" was not found.");
    EXPECT_TRUE(loaded.table.empty());
}

TEST_F(ColorCatalogueTest, AFolderInPlaceOfTheCatalogueIsRefused)
{
    ::mkdir(m_folder.file("Colors.mdb").c_str(), 0755);
    const Loaded loaded = Load(m_folder.file("Colors.mdb"));
    ASSERT_TRUE(loaded.error);
    EXPECT_NE(loaded.error->find("cannot be opened: it is not a file"), std::string::npos) << *loaded.error;
}

// Refused at once: an open that waited for a writer would end only at the
// reader's time limit, with a message about time instead.
TEST_F(ColorCatalogueTest, ANamedPipeInPlaceOfTheCatalogueIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo(m_folder.file("Colors.mdb").c_str(), 0644), 0);
    const Loaded loaded = Load(m_folder.file("Colors.mdb"));
    ASSERT_TRUE(loaded.error);
    EXPECT_NE(loaded.error->find("cannot be opened: it is not a file"), std::string::npos) << *loaded.error;
}

// Listers that misbehave in every way the loader must survive.
class MisbehavingLister : public ColorCatalogueTest {
protected:
    // Writes the body as an executable shell script that stands in for the listing tool, and
    // returns its path. The path is the same on each call, so a second script in one test would
    // overwrite the first.
    std::string Lister(const std::string& body)
    {
        const std::string path = m_folder.file("lister");
        WriteFile(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // Half a second keeps the hanging cases short. The messages expected for them still speak of 1
    // second, so the loader's wording does not give the fraction.
    static CatalogueReaderLimits Quick()
    {
        CatalogueReaderLimits limits = DefaultCatalogueReaderLimits();
        limits.wallClock = std::chrono::milliseconds(500);
        return limits;
    }
    // The tests of this fixture do not create the file, because the scripts pay no attention to
    // it. They rely on the loader starting the lister without first looking for the catalogue
    // itself.
    std::string Catalogue() const { return m_folder.file("Colors.mdb"); }
};

TEST_F(MisbehavingLister, EscapedNamesSurviveThePipeExactly)
{
    // The text is unescaped twice. The shell's printf turns \t into a tab that separates fields
    // and \\t into a backslash and a t; the loader then turns that pair into a tab inside the
    // field. So 7\\t1 arrives as the ID 7, tab, 1, and four backslashes end up as one.
    const Loaded loaded = Load(
        Catalogue(),
        Lister(
            R"(printf 'scatterwright-colors listing 1\nrow\t7\\t1\tTab\\there\nrow\t8\tLine\\nbreak \\\\ \\r\\x01\\x7F\nrow\t9\tΚόκκινο 藍色\nend\t3\n')"));
    ASSERT_FALSE(loaded.error) << *loaded.error;
    ASSERT_EQ(ColorCount(loaded.table), 3);
    EXPECT_EQ(loaded.table[0].ID, "7\t1");
    EXPECT_EQ(loaded.table[0].Color, "Tab\there");
    EXPECT_EQ(loaded.table[1].Color, "Line\nbreak \\ \r\x01\x7f");
    EXPECT_EQ(loaded.table[2].Color, "Κόκκινο 藍色");
}

struct ListerCase {
    std::string label;
    std::string body;
    std::string message;
};

class MisbehavingListers : public MisbehavingLister, public ::testing::WithParamInterface<ListerCase> {};

TEST_P(MisbehavingListers, GiveACatalogueErrorAndAnEmptyTable)
{
    const ListerCase& test = GetParam();
    const Loaded loaded = Load(Catalogue(), Lister(test.body), Quick());
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(loaded.error->rfind("The colour catalogue \"" + Catalogue() + "\" could not be read: ", 0), 0u)
        << *loaded.error;
    EXPECT_NE(loaded.error->find(test.message), std::string::npos) << *loaded.error;
    // The scripts that print this phrase send it to their standard error, which must not find its
    // way into a message for the user.
    EXPECT_EQ(loaded.error->find("secret chatter"), std::string::npos) << "the child's error output was shown";
    EXPECT_TRUE(loaded.table.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MisbehavingListers,
    ::testing::Values(
        ListerCase{"crashes", "echo secret chatter >&2; printf 'scatterwright-colors listing 1\\n'; kill -SEGV $$",
                   "reading it broke off"},
        ListerCase{"crashes_after_a_complete_listing",
                   "printf 'scatterwright-colors listing 1\\nrow\\t1\\tRed\\nend\\t1\\n'; kill -ABRT $$",
                   "reading it broke off"},
        ListerCase{"hangs", "exec sleep 30",
                   "took longer than 1 second, the time its reader is given, so it was stopped. On a machine this "
                   "busy, try again later"},
        ListerCase{"hangs_with_the_pipe_open_in_a_grandchild", "sleep 30 & printf 'x'; wait", "took longer than"},
        ListerCase{"hangs_after_a_good_listing_with_its_output_closed",
                   "printf 'scatterwright-colors listing 1\\nend\\t0\\n'; exec >&- 2>&-; sleep 30",
                   "took longer than 1 second,"},
        ListerCase{"prints_garbage", "echo secret chatter >&2; echo 'Red'; echo 'Green'", "makes no sense"},
        ListerCase{"wrong_count", "printf 'scatterwright-colors listing 1\\nrow\\t1\\tRed\\nend\\t2\\n'",
                   "makes no sense"},
        ListerCase{"good_listing_but_failure_status", "printf 'scatterwright-colors listing 1\\nend\\t0\\n'; exit 3",
                   "makes no sense"}),
    [](const auto& testCase) { return testCase.param.label; });

TEST_F(MisbehavingLister, FloodingIsCutAtTheOutputLimit)
{
    CatalogueReaderLimits limits = Quick();
    // Raised from the 500 milliseconds of Quick so that the output limit is reached first. One
    // line of the flood has 10 bytes, so 100 lines already make up the 1000 bytes allowed.
    limits.wallClock = std::chrono::milliseconds(5000);
    limits.mostOutputBytes = 1000;
    const Loaded loaded = Load(Catalogue(), Lister("yes 'row\t1\tRed'"), limits);
    ASSERT_TRUE(loaded.error);
    EXPECT_NE(loaded.error->find("far more data"), std::string::npos) << *loaded.error;
}

// The script turns the zero bytes into letters because a shell variable cannot hold zero bytes;
// without tr there would be next to nothing to keep in memory.
TEST_F(MisbehavingLister, TheChildRunsUnderTheMemoryLimit)
{
    // The shell keeps the whole output of the command substitution in memory.
    const std::string greedy = Lister("x=$(head -c 100000000 /dev/zero | tr '\\0' a)\n"
                                      "printf 'scatterwright-colors listing 1\\nend\\t0\\n'");
    CatalogueReaderLimits limits = DefaultCatalogueReaderLimits();
    // Zero switches the limit off. This first run shows that the script gives a good listing when
    // it has the memory, so that the failure below can be put down to the limit.
    limits.addressSpaceBytes = 0;
    ASSERT_FALSE(Load(Catalogue(), greedy, limits).error) << "the fixture needs its memory when nothing limits it";
    // This is 33554432 bytes, about a third of the 100000000 that the script has to hold.
    limits.addressSpaceBytes = std::size_t{32} << 20;
    const Loaded loaded = Load(Catalogue(), greedy, limits);
    ASSERT_TRUE(loaded.error);
    EXPECT_NE(loaded.error->find("could not be read"), std::string::npos) << *loaded.error;
}

TEST_F(MisbehavingLister, TheChildRunsUnderTheProcessorTimeLimit)
{
    CatalogueReaderLimits limits = DefaultCatalogueReaderLimits();
    limits.cpuSeconds = 1;
    limits.wallClock = std::chrono::milliseconds(20000);
    const std::string lister = Lister("while :; do :; done");
    const Loaded loaded = Load(Catalogue(), lister, limits);
    ASSERT_TRUE(loaded.error);
    EXPECT_NE(loaded.error->find("its reader \"" + lister
                                 + "\" was stopped by SIGXCPU when it had used 1 second of processor time, its limit."),
              std::string::npos)
        << *loaded.error;
    EXPECT_EQ(loaded.error->find("damaged"), std::string::npos) << *loaded.error;
}

// A reader stopped by its limits or by another program says nothing about the
// file: the message names what stopped it and what to do, never damage.
class StoppedListers : public MisbehavingLister, public ::testing::WithParamInterface<ListerCase> {};

TEST_P(StoppedListers, SayWhatStoppedThemAndNotThatTheFileIsDamaged)
{
    const ListerCase& test = GetParam();
    const std::string lister = Lister(test.body);
    const Loaded loaded = Load(Catalogue(), lister, Quick());
    ASSERT_TRUE(loaded.error);
    EXPECT_NE(loaded.error->find("could not be read: its reader \"" + lister + "\" " + test.message),
              std::string::npos)
        << *loaded.error;
    EXPECT_EQ(loaded.error->find("damaged"), std::string::npos) << *loaded.error;
    EXPECT_TRUE(loaded.table.empty());
}

// The reader may write no file: the first write past that limit is a real SIGXFSZ.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoppedListers,
    ::testing::Values(ListerCase{"writes_a_file",
                                 "printf 'scatterwright-colors listing 1\\n'; echo chatter >\"$0.log\"",
                                 "was stopped by SIGXFSZ for writing a file, which it may not do. A setting that "
                                 "makes programs write files of their own, such as LD_DEBUG_OUTPUT, does this"},
                      ListerCase{"killed", "printf 'scatterwright-colors listing 1\\n'; kill -KILL $$",
                                 "was killed (SIGKILL): by the system when memory ran short"},
                      ListerCase{"terminated", "kill -TERM $$",
                                 "was stopped by SIGTERM, which another program or the system sent it. Try again."}),
    [](const auto& testCase) { return testCase.param.label; });

// The shipped lister itself under LD_DEBUG_OUTPUT, where the dynamic linker
// writes its log to a file before the program starts.
TEST_F(ColorCatalogueTest, TheRealListerUnderLdDebugOutputIsStoppedByTheFileSizeLimit)
{
    struct DebugLog {
        explicit DebugLog(const std::string& file)
        {
            ::setenv("LD_DEBUG", "files", 1);
            ::setenv("LD_DEBUG_OUTPUT", file.c_str(), 1);
        }
        ~DebugLog()
        {
            ::unsetenv("LD_DEBUG");
            ::unsetenv("LD_DEBUG_OUTPUT");
        }
        DebugLog(const DebugLog&) = delete;
        DebugLog& operator=(const DebugLog&) = delete;
    };
    Loaded loaded;
    {
        const DebugLog log(m_folder.file("ld"));
        loaded = Load(DataFolder() + "/Colors.mdb");
    }
    ASSERT_TRUE(loaded.error);
    EXPECT_NE(loaded.error->find("its reader \"" + ColorsTool() + "\" was stopped by SIGXFSZ for writing a file"),
              std::string::npos)
        << *loaded.error;
    EXPECT_EQ(loaded.error->find("damaged"), std::string::npos) << *loaded.error;
    ASSERT_FALSE(Load(DataFolder() + "/Colors.mdb").error) << "the shipped catalogue reads without the setting";
}

TEST_F(MisbehavingLister, AListerThatCannotStartIsNamed)
{
    const std::string missing = m_folder.file("no-such-lister");
    const Loaded loaded = Load(Catalogue(), missing);
    ASSERT_TRUE(loaded.error);
    // The words in brackets are the system's text for a missing file, so the reason for the failed
    // start has to get back from the child's side to the message.
    EXPECT_NE(loaded.error->find("its reader \"" + missing + "\" could not be started (No such file or directory)"),
              std::string::npos)
        << *loaded.error;
    EXPECT_TRUE(loaded.table.empty());
}

TEST_F(MisbehavingLister, AFailureReportedByTheListerIsWordedForTheUser)
{
    // The error line carries a keyword for the cause and a detail, here the ID of the record. Exit
    // status 1 is accepted along with such a line, and the row sent before it must not remain in
    // the table.
    const Loaded loaded =
        Load(Catalogue(),
             Lister("printf 'scatterwright-colors listing 1\\nrow\\t1\\tRed\\nerror\\tno-color\\t2\\n'; exit 1"));
    ASSERT_TRUE(loaded.error);
    EXPECT_EQ(*loaded.error, "The table \"tblColors\" of the colour catalogue \"" + Catalogue()
                                 + "\" has a record without a colour name: the field \"Color\" of the record with ID "
                                   "\"2\" is empty.");
    EXPECT_TRUE(loaded.table.empty());
}

TEST(CatalogueListing, RowsRoundTripThroughTheListing)
{
    // The rows hold the characters that the format itself uses: tabs, line feeds, returns and
    // backslashes, then control characters and text beyond ASCII. The last one has an empty ID and
    // a name that already looks like escapes; it comes back unchanged only if the backslash itself
    // is escaped.
    const std::vector<ColorRow> rows = {{"1", "plain"},
                                        {"2", "back\\slash"},
                                        {"a\tb", "tab\tline\nreturn\rend"},
                                        {"4", std::string("\x01\x1f\x7f", 3)},
                                        {"5", "Œillet Синий 藍色 \xF0\x9F\x8E\xA8"},
                                        {"", "\\x41 \\t"}};
    std::string text = listing::HeaderLine();
    for (const ColorRow& row : rows) {
        const std::string line = listing::RowLine(row.ID, row.Color);
        // The first line feed must be the last character of the line. This also fails for a line
        // without one, since npos is not its last index.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "a raw line feed inside a row";
        text += line;
    }
    text += listing::EndLine(rows.size());
    const auto parsed = listing::Parse(text);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->failure);
    ASSERT_EQ(parsed->rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(parsed->rows[i].ID, rows[i].ID);
        EXPECT_EQ(parsed->rows[i].Color, rows[i].Color);
    }
}

TEST(CatalogueListing, EveryCauseRoundTrips)
{
    using listing::Cause;
    // The causes are listed by hand, so a new one has to be added here to be covered.
    for (const Cause cause : {Cause::MissingFile, Cause::UnreadableFile, Cause::NotJet, Cause::NoTable, Cause::NoField,
                              Cause::NoColor, Cause::BadText, Cause::TooManyRecords}) {
        // An error line may follow the header directly, with no rows and no end line. The tab in
        // the detail makes sure that this field is escaped too.
        const auto parsed = listing::Parse(listing::HeaderLine() + listing::ErrorLine({cause, "de\ttail"}));
        ASSERT_TRUE(parsed && parsed->failure);
        EXPECT_EQ(parsed->failure->cause, cause);
        EXPECT_EQ(parsed->failure->detail, "de\ttail");
    }
}

// The parameter is a std::string because two cases contain a zero byte. They give their length, 38
// and 16 bytes, since a bare literal would be cut at that byte; the number must follow when the
// text is changed.
class MalformedListings : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedListings, AreRefused) { EXPECT_FALSE(listing::Parse(GetParam())) << GetParam(); }

// This must stay the header that Parse accepts. If the two drifted apart, the cases built on it
// would be refused for their first line and would no longer test what follows it.
const std::string kHead = "scatterwright-colors listing 1\n";

// The format allows one spelling for each thing. A count has no sign or leading zero, nothing may
// follow the end line, and \x needs two digits and is refused for a printable character (\x41) or
// one with a short escape (\x0A). The bytes ff, c0 af and ed a0 80 are not valid UTF-8: a stray
// byte, an overlong form and a surrogate. One literal is split after \xff because the letters e
// and d would be read as more hex digits.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedListings,
                         ::testing::Values(std::string(), kHead, "scatterwright-colors listing 2\nend\t0\n",
                                           kHead + "end\t0", kHead + "end\t0\n\n", kHead + "end\t0\nrow\t1\tRed\n",
                                           kHead + "row\t1\tRed\n", kHead + "row\t1\tRed\nend\t01\n",
                                           kHead + "end\t+0\n", kHead + "end\t-0\n", kHead + "end\t\n",
                                           kHead + "row\t1\n", kHead + "row\t1\tRed\textra\nend\t1\n",
                                           kHead + "row\t1\tRe\\qd\nend\t1\n", kHead + "row\t1\tRed\\\nend\t1\n",
                                           kHead + "row\t1\tRed\\x4\nend\t1\n", kHead + "row\t1\tRed\\x41\nend\t1\n",
                                           kHead + "row\t1\tRed\\x0A\nend\t1\n", kHead + "row\t1\tR\red\nend\t1\n",
                                           kHead
                                               + "row\t1\tR\xff"
                                                 "ed\nend\t1\n",
                                           kHead + "row\t1\t\xc0\xaf\nend\t1\n",
                                           kHead + "row\t1\t\xed\xa0\x80\nend\t1\n", kHead + "error\tno-such-cause\t\n",
                                           kHead + "error\tnot-jet\n", kHead + "ROW\t1\tRed\nend\t1\n",
                                           std::string("scatterwright-colors listing 1\0\nend\t0\n", 38),
                                           kHead + std::string("row\t1\tR\0d\nend\t1\n", 16)));

TEST(CatalogueListing, AcceptsAtMost32767Rows)
{
    // The rows all have the ID 1, so this also shows that the parser does not insist on distinct
    // IDs.
    std::string text = listing::HeaderLine();
    for (int i = 0; i < 32767; ++i)
        text += "row\t1\tRed\n";
    const auto full = listing::Parse(text + listing::EndLine(32767));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->rows.size(), 32767u);
    // The end line gives the right count of 32768 here, so the refusal is due to the limit, the
    // largest signed 16-bit number, and not to a mismatch.
    EXPECT_FALSE(listing::Parse(text + "row\t1\tRed\n" + listing::EndLine(32768)));
}

}  // namespace
}  // namespace scatterwright::testing
