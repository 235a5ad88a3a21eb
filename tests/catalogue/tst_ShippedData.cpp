// The data files that come with the program: the catalogue is what the tool
// makes of the names of colors.inc, and a scene made from them renders.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "tests/catalogue/CatalogueTesting.h"
#include "engine/placement/CopyPlan.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/modCommon.h"

namespace scatterwright::testing {
namespace {

// Where the build found it; empty when it is not installed.
const std::string kColorsInc = SCATTERWRIGHT_POVRAY_COLORS_INC;

TEST(ShippedData, TheNameListHoldsTheColourDeclarationsOfColorsInc)
{
    // An empty path does not exist either, so a build that found no include files is skipped here
    // as well.
    if (!std::filesystem::exists(kColorsInc))
        GTEST_SKIP() << "POV-Ray's include files are not installed";
    const CommandResult names = RunCommand({ColorsTool(), "names", kColorsInc});
    ASSERT_EQ(names.exitCode, 0) << names.err;
    // Compared byte for byte, so the order of the names and the line ends count too.
    EXPECT_EQ(names.out, ReadFile(SourceFolder() + "/data/ColorNames.txt"));
}

TEST(ShippedData, TheCatalogueIsExactlyWhatTheToolWritesFromTheNameList)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-catalogue-");
    const CommandResult written =
        RunCommand({ColorsTool(), "write", SourceFolder() + "/data/ColorNames.txt", folder.file("Colors.mdb")});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // Comparing whole files works because the tool writes the same bytes for the same names. A
    // change to the writer that alters its output therefore calls for a new data/Colors.mdb, even
    // when the names are the same.
    EXPECT_EQ(ReadFile(folder.file("Colors.mdb")), ReadFile(SourceFolder() + "/data/Colors.mdb"))
        << "data/Colors.mdb is stale: build the target regenerate-colors";
    // The copy that the tests read from the data folder must match the one in the source tree, or
    // the other tests would be checking an outdated catalogue.
    EXPECT_EQ(ReadFile(SourceFolder() + "/data/Colors.mdb"), ReadFile(DataFolder() + "/Colors.mdb"));
}

TEST(ShippedData, TheBasicSceneStartsWithItsVersionAndEndsEveryLineWithCrLf)
{
    const std::string basic = ReadFile(DataFolder() + "/Basic.dat");
    EXPECT_EQ(basic.rfind("#version 3.7;\r\n", 0), 0u);
    EXPECT_NE(basic.find("#include \"colors.inc\"\r\n"), std::string::npos);
    // Visits each line feed and looks at the byte before it. The test for at > 0 comes first so
    // that a line feed at the very start is reported and not looked up at index -1.
    for (std::size_t at = basic.find('\n'); at != std::string::npos; at = basic.find('\n', at + 1)) {
        ASSERT_TRUE(at > 0 && basic[at - 1] == '\r') << "a bare line feed at byte " << at;
    }
    // Needed besides the loop, which would accept a last line without a line end. Text added
    // behind the scene, as in the last test of this suite, would then run on from that line.
    EXPECT_EQ(basic.substr(basic.size() - 2), "\r\n");
}

TEST(ShippedData, TheInstructionsExplainEveryFieldOfTheMainWindow)
{
    const std::string text = ReadFile(DataFolder() + "/scatwrt.dat");
    for (const char* caption : {"Append", "Create", "Filename to", "#Include Filename", "Object to Replicate",
                                "# of Replications", "Additional Texture Modifiers", "Area Limits (Box)",
                                "Random Object Colors", "Color", "Random Object Sizes", "Minimum Size", "Maximum Size",
                                "Random Object Rotation", "Replicate !", "Colors.mdb", "tblColors", "povray"}) {
        EXPECT_NE(text.find(caption), std::string::npos) << caption;
    }
}

// Every command of the menu bar, every value of the Placement window and the
// command line's ways of making a run, each in a section of its own.
TEST(ShippedData, TheInstructionsExplainTheMenusPlacementPreviewAndTheCommandLine)
{
    const std::string text = ReadFile(DataFolder() + "/scatwrt.dat");
    const std::size_t menus = text.find("\nThe menus\n");
    ASSERT_NE(menus, std::string::npos);
    // The section reaches from its heading to the next blank line. The search starts one past the
    // line feed that opens the heading, and the difference is the length to take. Menu items
    // mentioned elsewhere in the instructions thus do not count.
    const std::string menuSection = text.substr(menus, text.find("\n\n", menus + 1) - menus);
    for (const char* item : {"File > Open Append file", "File > Open Include File", "File > Exit", "Scatter > Preview",
                             "Scatter > Placement...", "Help > Instructions", "Help > About"})
        EXPECT_NE(menuSection.find(item), std::string::npos) << item;
    // The three dashes on the next line make sure that the words are found as an underlined
    // heading and not in running text.
    for (const char* heading :
         {"\nScatter > Placement...\n---", "\nScatter > Preview\n---", "\nFrom the command line\n---"})
        EXPECT_NE(text.find(heading), std::string::npos) << heading;
    for (const char* topic :
         {"Seed", "Turn about X, Y, Z", "Keep apart", "Measure", "Stand on the floor", "Save Picture", "Cancel",
          "--create", "--append", "--seed", "--turn", "--apart", "--on-floor", "--help"})
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
}

// POV-Ray's fatal "Parse Error", told apart from the warning "Possible Parse
// Error", which holds the same words and has a check of its own.
bool HasParseError(const std::string& output)
{
    const std::string error = "Parse Error";
    for (auto at = output.find(error); at != std::string::npos; at = output.find(error, at + 1)) {
        // In "Possible Parse Error" the match is at 9 and the nine characters before it are
        // "Possible ", so it is passed over. The search then goes on, so a fatal error that
        // follows a warning is still found.
        if (!std::string_view(output).substr(0, at).ends_with("Possible "))
            return true;
    }
    return false;
}

TEST(ShippedData, AFatalParseErrorIsToldApartFromAWarning)
{
    EXPECT_TRUE(HasParseError("File 'b.pov' line 4: Parse Error: No matching } in 'pigment'"));
    EXPECT_TRUE(HasParseError("Parse Error: Expected 'object'"));
    EXPECT_FALSE(HasParseError("Possible Parse Error: assumed_gamma not specified"));
    EXPECT_FALSE(HasParseError("Parse Warning: Suspicious identifier"));
}

// The pigments of the objects: the word after every "pigment { " that
// follows the creation comment.
std::set<std::string> Pigments(const std::string& scene)
{
    std::set<std::string> pigments;
    const std::string marker = "  pigment { ";
    const auto objects = scene.find("// The following was created by Scatterwright on ");
    // If the creation comment is missing, objects is npos and this search finds nothing. The
    // result is then an empty set, which the caller's check on the number of colours turns into a
    // failure.
    for (auto at = scene.find(marker, objects); at != std::string::npos; at = scene.find(marker, at + 1)) {
        const auto start = at + marker.size();
        pigments.insert(scene.substr(start, scene.find(' ', start) - start));
    }
    return pigments;
}

TEST(ShippedData, ASceneWithRandomColoursFromTheCatalogueRendersInPovRay)
{
    if (!std::filesystem::exists(kColorsInc))
        GTEST_SKIP() << "POV-Ray's include files are not installed";
    const TemporaryFolder folder = MakeTestFolder("scatterwright-catalogue-");
    const LoadedCatalogue catalogue = LoadColorCatalogue(ColorsTool(), DataFolder() + "/Colors.mdb");
    ASSERT_FALSE(catalogue.error) << *catalogue.error;
    std::filesystem::copy_file(DataFolder() + "/Basic.dat", folder.file("Basic.dat"));
    WriteFile(folder.file("pebbles.inc"), "#declare Pebble = union {\r\n"
                                          "  sphere { < 0, 1, 0 >, 1 }\r\n"
                                          "  box { < -0.8, 0, -0.8 >, < 0.8, 0.6, 0.8 > }\r\n"
                                          "}\r\n");

    ReplicationForm form;
    form.CreateMode = true;
    form.SelectedFile = folder.file("SCATWRT.POV");
    form.IncludeFileName = "pebbles.inc";
    form.ObjectName = "Pebble";
    form.Replications = "60";
    form.Texture = "  finish { phong 0.4 }";
    form.MinObjectSize = "1";
    form.MaxObjectSize = "4";
    ReplicationSettings settings;
    ASSERT_FALSE(ReadSettings(form, settings));
    RunPaths paths;
    paths.basicScene = folder.file("Basic.dat");
    ClockReseededSource source;
    RunObserver quiet;
    const auto failure = RunReplication(RunRequest(settings, {}, catalogue.table, paths).drawingFrom(source), quiet);
    ASSERT_FALSE(failure) << failure->message;

    const std::string scene = ReadFile(form.SelectedFile);
    const auto pigments = Pigments(scene);
    EXPECT_GT(pigments.size(), 5u) << "the colours do not vary";
    for (const std::string& pigment : pigments) {
        EXPECT_TRUE(std::any_of(catalogue.table.begin(), catalogue.table.end(), [&](const ColorRow& row) {
            return row.Color == pigment;
        })) << pigment;
    }

    std::filesystem::create_directory(folder.file("home"));
    const CommandResult render =
        RunCommand({"povray", "+ISCATWRT.POV", "+OSCATWRT.png", "+W64", "+H48", "-D", "-P", "+FN"},
                   {"HOME=" + folder.file("home")}, folder.path());
    const std::string output = render.out + render.err;
    EXPECT_EQ(render.exitCode, 0) << output;
    EXPECT_FALSE(HasParseError(output)) << output;
    EXPECT_EQ(output.find("Possible Parse Error"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::file_size(folder.file("SCATWRT.png")) > 0);
}

// The columns and rows of the pure red pixels of a binary PPM picture.
struct RedExtent {
    // The zeros are what RedPixels returns for a picture whose data is cut short.
    int columns = 0;
    int rows = 0;
};

RedExtent RedPixels(const std::string& ppm)
{
    // POV-Ray writes comment lines into the header.
    std::string header;
    std::size_t start = 0;
    // Reads line by line until the four words of the header are found: the magic, the width, the
    // height and the maximum. They may share lines or stand apart. When the loop ends, start is
    // the index of the first pixel byte.
    for (int fields = 0; fields < 4 && start < ppm.size();) {
        const std::size_t end = ppm.find('\n', start);
        const std::string line = ppm.substr(start, end - start);
        // A header without a final line feed moves start to the end of the text, which ends the
        // loop.
        start = end == std::string::npos ? ppm.size() : end + 1;
        if (line.starts_with('#'))
            continue;
        header += line + ' ';
        std::istringstream words(line);
        for (std::string word; words >> word;)
            ++fields;
    }
    std::istringstream fields(header);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    fields >> magic >> width >> height >> maximum;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(maximum, 255);
    // The bounds start out inverted so that the first red pixel sets all four. If there is none,
    // the result is negative, such as -320 columns and -160 rows for a picture of 320 by 160, and
    // the caller's check on the rows fails.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each pixel takes three bytes, and the rows follow one another from the top. In a
            // picture 320 wide, the pixel at x = 2 and y = 1 starts 3 * (320 + 2) = 966 bytes
            // after start.
            const std::size_t at = start + 3 * (static_cast<std::size_t>(y) * width + x);
            if (at + 2 >= ppm.size())
                return {};
            // A plain char may be signed, in which case a full red of 255 would read as -1 and
            // fail the comparison.
            const auto channel = [&](int c) { return static_cast<unsigned char>(ppm[at + c]); };
            if (channel(0) > 200 && channel(1) < 60 && channel(2) < 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Both bounds are pixels that belong to the ball, hence the 1 added to each difference.
    return {right - left + 1, bottom - top + 1};
}

// A ball half way to where the camera looks stays round in a picture twice as
// wide as high, as in one of 4:3.
TEST(ShippedData, TheBasicSceneKeepsThePicturesShapeAtAnySize)
{
    const TemporaryFolder folder = MakeTestFolder("scatterwright-catalogue-");
    // Full ambient and no diffuse light give the ball one flat red over its whole disc. With
    // shading, its darker side would drop below the limit of 200 and the measured shape would be
    // wrong.
    WriteFile(folder.file("ball.pov"), ReadFile(DataFolder() + "/Basic.dat")
                                           + "sphere { < 50, 32.5, -20 >, 10 pigment { rgb < 1, 0, 0 > } "
                                             "finish { ambient 1 diffuse 0 } no_shadow }\r\n");
    std::filesystem::create_directory(folder.file("home"));
    for (const auto& [width, height] : {std::pair{320, 160}, std::pair{240, 180}}) {
        // -A turns off anti-aliasing, which would blend the edge pixels with the background and
        // blur the extent. +FP asks for the PPM format that RedPixels reads.
        const CommandResult render = RunCommand({"povray", "+Iball.pov", "+Oball.ppm", "+W" + std::to_string(width),
                                                 "+H" + std::to_string(height), "-D", "-P", "+FP", "-A"},
                                                {"HOME=" + folder.file("home")}, folder.path());
        ASSERT_EQ(render.exitCode, 0) << render.out + render.err;
        const RedExtent ball = RedPixels(ReadFile(folder.file("ball.ppm")));
        // With more than 40 rows, one pixel too many or too few changes the ratio by less than
        // 0.025, which the tolerance of 0.04 below allows. It also keeps a zero or negative count
        // out of the division.
        ASSERT_GT(ball.rows, 40) << width << " x " << height;
        EXPECT_NEAR(static_cast<double>(ball.columns) / ball.rows, 1.0, 0.04)
            << width << " x " << height << ": " << ball.columns << " x " << ball.rows << " pixels";
    }
}

}  // namespace
}  // namespace scatterwright::testing
