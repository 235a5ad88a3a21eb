// Reading back the copies earlier runs wrote: blocks found by their comment
// line, object line, scale and translate, each with its own run's distance.
#include "engine/placement/StandingCopies.h"

#include <gtest/gtest.h>

using namespace scatterwright;

namespace {

// Builds scene text by hand and checks which copies StandingCopies recovers from it, in what order
// and with what values. Block lays out one copy as a comment line, an object line, a fixed
// texture, the given transforms and a closing brace. Run header comments placed between blocks
// decide which distance the copies after them carry. A second test feeds text that holds no block.
std::string Block(const std::string& name, int number, const std::string& transforms)
{
    return "// " + name + " #" + std::to_string(number) + "\r\nobject { " + name
           + "\r\n  texture { \r\n  pigment { Red }\r\n          }\r\n \r\n" + transforms + "       }\r\n \r\n";
}

TEST(StandingCopies, ReadsEveryBlockWithItsRunsDistance)
{
    // The second header's apart=3.5 covers both Trees below it, and the third header has no
    // placement line, so the Rocks go back to no distance.
    const std::string scene =
        "#include \"colors.inc\"\r\n" + Block("Tree", 1, "  scale < 2, 2, 2 >\r\n  translate < 10, -5, 20 >\r\n")
        + "// The following was created by Scatterwright on 01-02-2026 @ 10:00 AM\r\n"
          "// Placement: seed=4 turn=y apart=3.5 floor=on\r\n \r\n"
        + Block("Tree", 1, "  rotate < 0, 40, 0 >\r\n  scale < -3, -3, -3 >\r\n  translate < 1, 2.25, 3 >\r\n")
        + Block("Tree", 2, "  scale < 0, 0, 0 >\r\n  translate < -4, 0, 7 >\r\n")
        + "// The following was created by Scatterwright on 01-03-2026 @ 10:00 AM\r\n \r\n"
        + Block("Rock", 1, "  scale < 1.5, 4, 1.5 >\r\n  translate < 8, 0, 9 >\r\n")
        + Block("Rock", 2,
                "  scale < 2, 2, 2 >\r\n  translate < 0, 1.25, 0 >\r\n"
                "  matrix < 1, 0, 0, 0, 0.8, 0.6, 0, -0.6, 0.8, 12.5, 3.25, -7 >\r\n")
        // Not the program's: no translate, a comment that names another object, no closing brace.
        + Block("Sun", 1, "  scale < 2, 2, 2 >\r\n") + "// Moon #1\r\nobject { Sky\r\n  translate < 1, 1, 1 >\r\n"
        + "       }\r\n// Cube #3\nobject { Cube\n  translate < 5, 6, 7 >\n";
    const std::vector<StandingCopy> copies = StandingCopies(scene);
    const struct {
        // Scale is the largest size without its sign: -3 gives 3, and 1.5, 4, 1.5 gives 4. Zero
        // counts as 1. A matrix's last three numbers replace the translate as position, so the
        // second Rock stands at 12.5, 3.25, -7.
        double x, y, z, scale;
        std::optional<double> apart;
    } expected[] = {{10, -5, 20, 2, std::nullopt},
                    {1, 2.25, 3, 3, 3.5},
                    {-4, 0, 7, 1, 3.5},
                    {8, 0, 9, 4, std::nullopt},
                    {12.5, 3.25, -7, 2, std::nullopt}};
    // Stops the test on a wrong count, since the loop below indexes expected by the number of
    // copies found.
    ASSERT_EQ(copies.size(), std::size(expected));
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copies[i].position.x, expected[i].x);
        EXPECT_EQ(copies[i].position.y, expected[i].y);
        EXPECT_EQ(copies[i].position.z, expected[i].z);
        EXPECT_EQ(copies[i].scale, expected[i].scale);
        EXPECT_EQ(copies[i].apart, expected[i].apart);
    }
}

TEST(StandingCopies, ASceneWithoutBlocksHasNone)
{
    EXPECT_TRUE(StandingCopies("").empty());
    // A placement comment alone, with no object block after it, yields no copy.
    EXPECT_TRUE(StandingCopies("camera { location <0, 2, -3> }\r\n// Placement: apart=4\r\n").empty());
}

}  // namespace
