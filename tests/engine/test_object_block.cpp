// The text of one object block, pinned line by line with the random draws fed
// in a known order.
#include "engine/run/ObjectBlock.h"
#include "engine/run/SceneFile.h"
#include "engine/run/modCommon.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <iterator>
#include <unistd.h>

using namespace scatterwright;

namespace {

// Four entries, so that a draw of 0.5 picks the third, Blue: 1 + floor(0.5 * 4) = 3.
const ColorTable kColors = {{"1", "Red"}, {"2", "Green"}, {"3", "Blue"}, {"4", "Gold"}};

// Every copy starts with the draws of its two pauses.
constexpr double kPauseDraws[] = {0.0, 0.0};

// Feeds a block's draws, after those of its pauses, from a list; the test
// fails if the block makes more draws than expected.
class FedDraws {
public:
    explicit FedDraws(std::vector<double> draws) : m_source(WithPauses(std::move(draws))) {}
    // Draws beyond the list are reported here, when the object goes out of scope at the end of the
    // test. Draws left over are not, so tests that want the exact number check left() as well.
    ~FedDraws() { EXPECT_EQ(m_source.tooMany(), 0u) << "more draws than expected"; }
    RandomSource& source() { return m_source; }
    std::size_t left() const { return m_source.left(); }

private:
    static std::vector<double> WithPauses(std::vector<double> draws)
    {
        draws.insert(draws.begin(), std::begin(kPauseDraws), std::end(kPauseDraws));
        return draws;
    }
    ScriptedSource m_source;
};

std::string WrittenBlock(const ReplicationSettings& settings, std::int16_t i, const CopyValues& values)
{
    char path[] = "/tmp/blockXXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    {
        SceneFile file;
        EXPECT_TRUE(file.open(path));
        WriteObjectBlock(file, settings, i, values, CopyPose::Of(values, settings, {}));
        EXPECT_TRUE(file.close());
    }
    std::string text = ReadFileBytes(path);
    std::remove(path);
    return text;
}

// Runs both halves of a copy as one: DrawCopy turns the fed draws into values, and
// WriteObjectBlock puts them into text.
std::string BlockText(FedDraws& draws, const ReplicationSettings& settings, std::int16_t i,
                      const ColorTable& colors = kColors)
{
    return WrittenBlock(settings, i, DrawCopy(draws.source(), settings, colors));
}

// All three random switches are on, and each test turns off what it does not want. Texture is left
// as it is by default, which gives no texture line in the block.
ReplicationSettings Settings()
{
    ReplicationSettings s;
    s.ObjectName = "Ring";
    s.RandomObjectColors = true;
    s.RandomObjectRotation = true;
    s.RandomObjectSizes = true;
    s.MinObjectSize = 1;
    s.MaxObjectSize = 5;
    s.AreaX1 = 0;
    s.AreaX2 = 100;
    s.AreaY1 = -5;
    s.AreaY2 = 5;
    // The z range is given backwards on purpose of the checks below: a draw of 0 gives 10, 0.5
    // gives 5 and 0.99 gives 1. The expected values agree with floor(a + draw * (b - a + 1)), here
    // floor(10 - 9 * draw).
    s.AreaZ1 = 10;
    s.AreaZ2 = 0;
    return s;
}

}  // namespace

TEST(ObjectBlock, EveryLineWithAllSwitchesOn)
{
    // Each draw maps to a distinct value, so a draw out of order shows in the text.
    FedDraws draws({0.5, 0.0, 0.9999, 0.5, 0.5, 0.25, 0.0, 0.5});
    ReplicationSettings s = Settings();
    // The leading blanks belong to the texture text; the block adds no indentation of its own to
    // it.
    s.Texture = "  finish { phong 1 }";
    // In order, the draws are the colour (0.5, Blue), the three angles (0 gives 1, 0.9999 gives
    // 360, 0.5 gives 1 + 180 = 181), the size (0.5 gives 1 + floor(2.5) = 3), then x (floor(0.25 *
    // 101) = 25), y (-5) and z (5).
    EXPECT_EQ(BlockText(draws, s, 7), "// Ring #7\r\n"
                                      "object { Ring\r\n"
                                      "  texture { \r\n"
                                      "  pigment { Blue }\r\n"
                                      "  finish { phong 1 }\r\n"
                                      "          }\r\n"
                                      " \r\n"
                                      "  rotate < 1, 0, 0 >\r\n"
                                      "  rotate < 0, 360, 0 >\r\n"
                                      "  rotate < 0, 0, 181 >\r\n"
                                      "  scale < 3, 3, 3 >\r\n"
                                      "  translate < 25, -5, 5 >\r\n"
                                      "       }\r\n"
                                      " \r\n");
    EXPECT_EQ(draws.left(), 0u);
}

TEST(ObjectBlock, FixedColourNoRotationNoSizesNoTexture)
{
    // With colour, rotation and size switched off, the position alone is drawn: x = 0, y =
    // floor(-5 + 0.5 * 11) = 0 and z = floor(10 - 0.99 * 9) = 1.
    FedDraws draws({0.0, 0.5, 0.99});
    ReplicationSettings s = Settings();
    s.RandomObjectColors = false;
    s.ObjectColor = "Red";
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    EXPECT_EQ(BlockText(draws, s, 12), "// Ring #12\r\n"
                                       "object { Ring\r\n"
                                       "  texture { \r\n"
                                       "  pigment { Red }\r\n"
                                       "          }\r\n"
                                       " \r\n"
                                       "  translate < 0, 0, 1 >\r\n"
                                       "       }\r\n"
                                       " \r\n");
    EXPECT_EQ(draws.left(), 0u);
}

TEST(ObjectBlock, EmptyNameEmptyColourAndATwoLineTextureEndingInABreak)
{
    FedDraws draws({0.0, 0.0, 0.0});
    ReplicationSettings s = Settings();
    s.ObjectName = "";
    s.RandomObjectColors = false;
    s.ObjectColor = "";
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    // The text ends in a line break and the block adds another after it, which gives the empty
    // line before the closing brace below. Empty names and colours likewise leave their blanks
    // standing.
    s.Texture = "finish { ambient 0.2 }\r\nnormal { bumps 0.4 }\r\n";
    EXPECT_EQ(BlockText(draws, s, 1), "//  #1\r\n"
                                      "object { \r\n"
                                      "  texture { \r\n"
                                      "  pigment {  }\r\n"
                                      "finish { ambient 0.2 }\r\n"
                                      "normal { bumps 0.4 }\r\n"
                                      "\r\n"
                                      "          }\r\n"
                                      " \r\n"
                                      "  translate < 0, -5, 10 >\r\n"
                                      "       }\r\n"
                                      " \r\n");
}

TEST(ObjectBlock, RandomColoursFromAnEmptyTableLeaveThePigmentEmpty)
{
    // The first draw goes to the colour although there is none to pick, and the other three go to
    // the position.
    FedDraws draws({0.5, 0.0, 0.0, 0.0});
    ReplicationSettings s = Settings();
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    const std::string text = BlockText(draws, s, 1, {});
    EXPECT_NE(text.find("\r\n  pigment {  }\r\n"), std::string::npos) << text;
    EXPECT_EQ(draws.left(), 0u);  // the colour is drawn all the same, so the sequence does not shift
}

TEST(DrawCopy, ThePausesComeFirstAndSwitchedOffValuesAreNotDrawn)
{
    // Used without FedDraws, so that the two draws of the pauses are in plain sight: 0 gives the
    // shortest, 1000, and 0.9999 the longest, 5000. After them come the colour and x, y and z.
    ScriptedSource source({0.0, 0.9999, 0.5, 0.0, 0.5, 0.5});
    ReplicationSettings s = Settings();
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    const CopyValues values = DrawCopy(source, s, kColors);
    EXPECT_EQ(values.pauses, (std::array<std::int16_t, 2>{1000, 5000}));
    EXPECT_EQ(values.color, "Blue");
    // Angles and size that are switched off stay at 0 and use up no draw; otherwise the position
    // would be made from the wrong ones.
    EXPECT_EQ(values.rx, 0);
    EXPECT_EQ(values.s, 0);
    EXPECT_EQ(values.x, 0);
    EXPECT_EQ(values.y, 0);
    EXPECT_EQ(values.z, 5);
    EXPECT_EQ(source.left(), 0u);
    EXPECT_EQ(source.tooMany(), 0u);
}

TEST(WriteObjectBlock, WritesTheValuesItIsGiven)
{
    ReplicationSettings s = Settings();
    // With sizes off the scale line is left out altogether, not written with a 0.
    s.RandomObjectSizes = false;
    CopyValues values;
    values.color = "Gold";
    values.rx = 90;
    values.ry = 180;
    values.rz = 270;
    // The two ends of the 16-bit range, which have to come out with all their digits and the sign.
    values.x = -32768;
    values.y = 32767;
    values.z = 0;
    EXPECT_EQ(WrittenBlock(s, 3, values), "// Ring #3\r\n"
                                          "object { Ring\r\n"
                                          "  texture { \r\n"
                                          "  pigment { Gold }\r\n"
                                          "          }\r\n"
                                          " \r\n"
                                          "  rotate < 90, 0, 0 >\r\n"
                                          "  rotate < 0, 180, 0 >\r\n"
                                          "  rotate < 0, 0, 270 >\r\n"
                                          "  translate < -32768, 32767, 0 >\r\n"
                                          "       }\r\n"
                                          " \r\n");
}

// Small numbers and large ones are written by different means; std::to_string
// is the reference for each at the edges between them.
TEST(WriteObjectBlock, WritesEveryWholeNumberAsItsDecimalDigits)
{
    ReplicationSettings s = Settings();
    s.RandomObjectRotation = false;
    const std::int16_t table[] = {0,     1,     9,  10, 99,  100,  999,   1000,  9999,
                                  10000, 32767, -1, -9, -10, -999, -1000, -32768};
    for (const std::int16_t v : table) {
        CopyValues values;
        values.color = "Red";
        values.s = v;
        values.x = v;
        const int y = -std::max<int>(v, -32767);
        values.y = y;
        values.z = 7;
        const std::string n = std::to_string(v);
        const std::string text = WrittenBlock(s, v > 0 ? v : 1, values);
        EXPECT_NE(text.find("\r\n  scale < " + n + ", " + n + ", " + n + " >\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n  translate < " + n + ", " + std::to_string(y) + ", 7 >\r\n"), std::string::npos)
            << text;
        EXPECT_EQ(text.rfind("// Ring #" + std::to_string(v > 0 ? v : 1) + "\r\n", 0), 0u) << text;
    }
}

// A block longer than the scene file keeps in memory between writes is
// written whole, with the blocks around it in their places.
TEST(WriteObjectBlock, ABlockLongerThanTheBufferIsWrittenWhole)
{
    ReplicationSettings s = Settings();
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    s.ObjectName = std::string(70000, 'N');
    s.Texture = std::string(1200000, 'T');
    CopyValues values;
    values.color = "Gold";
    values.x = 1;
    values.y = 2;
    values.z = 3;
    const std::string block = "// " + s.ObjectName + " #5\r\nobject { " + s.ObjectName
                              + "\r\n  texture { \r\n  pigment { Gold }\r\n" + s.Texture
                              + "\r\n          }\r\n \r\n  translate < 1, 2, 3 >\r\n       }\r\n \r\n";
    EXPECT_EQ(WrittenBlock(s, 5, values), block);

    // Appended after a scene whose length is no multiple of anything the
    // file writes in, beside blocks of an everyday size.
    ReplicationSettings small = s;
    small.ObjectName = "Ring";
    small.Texture = "";
    const std::string before(1000, 'p');
    char path[] = "/tmp/blockXXXXXX";
    close(mkstemp(path));
    WriteFileBytes(path, before);
    const std::string smallBlock = WrittenBlock(small, 5, values);
    std::string expected = before;
    {
        SceneFile file;
        ASSERT_TRUE(file.open(path));
        for (int copy = 0; copy < 3; ++copy) {
            WriteObjectBlock(file, s, 5, values, CopyPose::Of(values, s, {}));
            expected += block;
            for (int n = 0; n < 300; ++n) {
                WriteObjectBlock(file, small, 5, values, CopyPose::Of(values, small, {}));
                expected += smallBlock;
            }
        }
        ASSERT_TRUE(file.close());
    }
    EXPECT_EQ(ReadFileBytes(path), expected);
    std::remove(path);
}

// Where a copy's texture comes from decides its texture block: the pigment as
// always, a texture drawn for it with the modifiers after its name, or none
// at all when it keeps the object's own; positions with decimals are written
// as their shortest decimals, whole ones as ever.
TEST(WriteObjectBlock, TexturesAndPositionsWithDecimals)
{
    const struct {
        const char* what;
        bool keepTexture;
        const char* texture;  // drawn for the copy; empty for none
        const char* modifiers;
        double x, y, z;
        const char* lines;  // between the object line and the scale line
        const char* translate;
    } cases[] = {
        {"pigment", false, "", "", 3, -2, 0, "  texture { \r\n  pigment { Gold }\r\n          }\r\n \r\n",
         "  translate < 3, -2, 0 >\r\n"},
        {"drawn texture", false, "T_Stone8", "", 2.9, 0.66, -2.15, "  texture { T_Stone8 }\r\n \r\n",
         "  translate < 2.9, 0.66, -2.15 >\r\n"},
        {"drawn texture with modifiers", false, "T_Stone12", "scale 0.3\r\nfinish { phong 1 }", -0.0001, 0, 32767,
         "  texture { T_Stone12\r\nscale 0.3\r\nfinish { phong 1 }\r\n          }\r\n \r\n",
         "  translate < -0.0001, 0, 32767 >\r\n"},
        {"own texture", true, "", "", -32768, 0.5, -1.25, " \r\n", "  translate < -32768, 0.5, -1.25 >\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplicationSettings s = Settings();
        s.RandomObjectRotation = false;
        s.Variety.keepTexture = c.keepTexture;
        s.Texture = c.modifiers;
        CopyValues values;
        values.color = "Gold";
        values.s = 2;
        values.x = c.x;
        values.y = c.y;
        values.z = c.z;
        values.variety.texture = c.texture;
        EXPECT_EQ(WrittenBlock(s, 4, values), std::string("// Ring #4\r\nobject { Ring\r\n") + c.lines
                                                  + "  scale < 2, 2, 2 >\r\n" + c.translate + "       }\r\n \r\n");
    }
}

// Positions with decimals take the same draws as whole ones, one per axis,
// each as likely as any other between the limits; whole limits drawn with
// decimals of 0 give exactly the whole draws.
TEST(PositionDraw, EveryPositionOfTheDecimalsEquallyLikely)
{
    const struct {
        double lower;
        std::int16_t upper;
        double upperExact;
        int decimals;
        std::vector<double> places;
    } cases[] = {
        {2.9, 4, 3.7, 1, {2.9, 3, 3.1, 3.2, 3.3, 3.4, 3.5, 3.6, 3.7}},
        {-2.9, -2, -2.1, 1, {-2.9, -2.8, -2.7, -2.6, -2.5, -2.4, -2.3, -2.2, -2.1}},
        // Reversed limits, and limits with more decimals than are drawn.
        {0.26, 0, 0.04, 1, {0.1, 0.2}},
        {0, 0, 0.02, 2, {0, 0.01, 0.02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lower);
        const PositionDraw draw(c.lower, c.upper, c.upperExact, c.decimals);
        ASSERT_TRUE(draw.hasPlaces());
        std::map<double, int> counts;
        constexpr int kDraws = 90000;
        for (int n = 0; n < kDraws; ++n)
            ++counts[draw.of((n + 0.5) / kDraws)];
        std::vector<double> seen;
        for (const auto& [place, count] : counts) {
            seen.push_back(place);
            EXPECT_NEAR(count, kDraws / static_cast<double>(c.places.size()), 1) << place;
        }
        EXPECT_EQ(seen, c.places);
        EXPECT_EQ(draw.of(0), c.places.front());
        EXPECT_EQ(draw.of(std::nextafter(1.0, 0.0)), c.places.back());
    }
    EXPECT_FALSE(PositionDraw(0.25, 0, 0.26, 1).hasPlaces());
    for (const double lower : {-7.0, 0.0, 3.0})
        for (int n = 0; n < 1000; ++n) {
            const double r = n / 1000.0;
            EXPECT_EQ(PositionDraw(lower, 12, 12, 0).of(r), RandIntOf(r, lower, 12));
        }
}
