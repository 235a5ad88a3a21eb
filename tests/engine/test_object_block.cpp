// The text of one object block, pinned line by line with the random draws fed
// in a known order.
#include "engine/ObjectBlock.h"
#include "engine/SceneFile.h"
#include "engine/modCommon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace scatterwright;

namespace {

// Feeds the generator's draws from a list; the test fails if a block makes
// more draws than expected.
class FedDraws {
public:
    explicit FedDraws(std::deque<double> draws) : m_draws(std::move(draws))
    {
        SetUniformSourceForTesting([this] {
            if (m_draws.empty()) {
                ADD_FAILURE() << "more draws than expected";
                return 0.0;
            }
            const double r = m_draws.front();
            m_draws.pop_front();
            return r;
        });
    }
    ~FedDraws() { SetUniformSourceForTesting({}); }
    std::size_t left() const { return m_draws.size(); }

private:
    std::deque<double> m_draws;
};

std::string BlockText(const ReplicationSettings& settings, std::int16_t i)
{
    char path[] = "/tmp/blockXXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    {
        SceneFile file;
        EXPECT_TRUE(file.open(path));
        WriteObjectBlock(file, settings, i);
        EXPECT_TRUE(file.close());
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path);
    return text.str();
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

class ObjectBlock : public testing::Test {
protected:
    void SetUp() override
    {
        ColorTable = {{"1", "Red"}, {"2", "Green"}, {"3", "Blue"}, {"4", "Gold"}};
        ColorCount = 4;
    }
    void TearDown() override
    {
        ColorTable.clear();
        ColorCount = 0;
    }
};

}  // namespace

TEST_F(ObjectBlock, EveryLineWithAllSwitchesOn)
{
    // Each draw maps to a distinct value, so a draw out of order shows in the text.
    FedDraws draws({0.5, 0.0, 0.9999, 0.5, 0.5, 0.25, 0.0, 0.5});
    ReplicationSettings s = Settings();
    s.Texture = "  finish { phong 1 }";
    EXPECT_EQ(BlockText(s, 7),
              "// Ring #7\r\n"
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

TEST_F(ObjectBlock, FixedColourNoRotationNoSizesNoTexture)
{
    FedDraws draws({0.0, 0.5, 0.99});
    ReplicationSettings s = Settings();
    s.RandomObjectColors = false;
    s.ObjectColor = "Red";
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    EXPECT_EQ(BlockText(s, 12),
              "// Ring #12\r\n"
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

TEST_F(ObjectBlock, EmptyNameEmptyColourAndATwoLineTextureEndingInABreak)
{
    FedDraws draws({0.0, 0.0, 0.0});
    ReplicationSettings s = Settings();
    s.ObjectName = "";
    s.RandomObjectColors = false;
    s.ObjectColor = "";
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    s.Texture = "finish { ambient 0.2 }\r\nnormal { bumps 0.4 }\r\n";
    EXPECT_EQ(BlockText(s, 1),
              "//  #1\r\n"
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

TEST_F(ObjectBlock, RandomColoursFromAnEmptyTableLeaveThePigmentEmpty)
{
    ColorTable.clear();
    ColorCount = 0;
    ReplicationSettings s = Settings();
    s.RandomObjectRotation = false;
    s.RandomObjectSizes = false;
    const std::string text = BlockText(s, 1);
    EXPECT_NE(text.find("\r\n  pigment {  }\r\n"), std::string::npos) << text;
}
