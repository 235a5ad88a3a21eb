// The text of one object block, pinned line by line with the random draws fed
// in a known order.
#include "engine/run/ObjectBlock.h"
#include "engine/run/SceneFile.h"
#include "engine/run/modCommon.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <unistd.h>

using namespace scatterwright;

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "Green"}, {"3", "Blue"}, {"4", "Gold"}};

// Every copy starts with the draws of its two pauses.
constexpr double kPauseDraws[] = {0.0, 0.0};

// Feeds a block's draws, after those of its pauses, from a list; the test
// fails if the block makes more draws than expected.
class FedDraws {
public:
    explicit FedDraws(std::vector<double> draws) : m_source(WithPauses(std::move(draws))) {}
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

std::string BlockText(FedDraws& draws, const ReplicationSettings& settings, std::int16_t i,
                      const ColorTable& colors = kColors)
{
    return WrittenBlock(settings, i, DrawCopy(draws.source(), settings, colors));
}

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
    s.Texture = "  finish { phong 1 }";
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
    ScriptedSource source({0.0, 0.9999, 0.5, 0.0, 0.5, 0.5});
    ReplicationSettings s = Settings();
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    const CopyValues values = DrawCopy(source, s, kColors);
    EXPECT_EQ(values.pauses, (std::array<std::int16_t, 2>{1000, 5000}));
    EXPECT_EQ(values.color, "Blue");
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
    s.RandomObjectSizes = false;
    CopyValues values;
    values.color = "Gold";
    values.rx = 90;
    values.ry = 180;
    values.rz = 270;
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
        values.y = static_cast<std::int16_t>(-std::max<int>(v, -32767));
        values.z = 7;
        const std::string n = std::to_string(v);
        const std::string text = WrittenBlock(s, v > 0 ? v : 1, values);
        EXPECT_NE(text.find("\r\n  scale < " + n + ", " + n + ", " + n + " >\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\n  translate < " + n + ", " + std::to_string(values.y) + ", 7 >\r\n"),
                  std::string::npos)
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
