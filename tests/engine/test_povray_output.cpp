// Reading POV-Ray's console: the progress lines it rewrites in place, in
// whatever pieces they arrive, and the parse error it stops with.
#include "engine/povray/PovrayOutput.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

using namespace scatterwright;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own count, declared as its runtime gives it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// What the heap holds in use, in small blocks and in mapped ones.
long long HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps a heap of its own, which mallinfo2 does not see.
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long long>(heap.uordblks + heap.hblkhd);
#endif
}

}  // namespace

TEST(RenderProgress, FollowsTheRenderedLinesEndedByCarriageReturns)
{
    RenderProgress progress;
    EXPECT_EQ(progress.share(), 0);
    EXPECT_FALSE(progress.take("==== [Rendering...] ====\n"));
    EXPECT_TRUE(progress.take("Rendered 1024 of 4096 pixels (25%)\r"));
    EXPECT_DOUBLE_EQ(progress.share(), 0.25);
    EXPECT_TRUE(progress.take("Rendered 4096 of 4096 pixels (100%)\n"));
    EXPECT_DOUBLE_EQ(progress.share(), 1);
}

TEST(RenderProgress, JoinsALineSplitAcrossPieces)
{
    RenderProgress progress;
    EXPECT_FALSE(progress.take("Rendered 20"));
    EXPECT_FALSE(progress.take("48 of 8192 pi"));
    EXPECT_TRUE(progress.take("xels (25%)\rRend"));
    EXPECT_DOUBLE_EQ(progress.share(), 0.25);
}

TEST(RenderProgress, IgnoresLinesThatAreNotProgressOrMakeNoSense)
{
    const char* others[] = {
        "Rendered 5 of 0 pixels\r",    // no pixels at all
        "Rendered 9 of 8 pixels\r",    // more done than there are
        "Rendered -1 of 8 pixels\r",   // negative
        "Rendered x of 8 pixels\r",    // not a number
        "Rendered 4 of 8 samples\r",   // not pixels
        "  Rendered 4 of 8 pixels\r",  // not at the start of the line
        "Render Statistics\n",        "Parse Time: 0 hours\n",
    };
    for (const char* line : others) {
        RenderProgress progress;
        EXPECT_FALSE(progress.take(line)) << line;
        EXPECT_EQ(progress.share(), 0) << line;
    }
}

TEST(RenderProgress, AnUnchangedShareIsNoChange)
{
    RenderProgress progress;
    EXPECT_TRUE(progress.take("Rendered 1 of 2 pixels\r"));
    EXPECT_FALSE(progress.take("Rendered 1 of 2 pixels\r"));
}

TEST(RenderProgress, AVeryLongLineDoesNotGrowWithoutBound)
{
    // A MiB without a line end, in the pieces a pipe gives; a reader that
    // kept the line whole would hold all of it.
    const std::vector<std::string> pieces(16, std::string(64 * 1024, 'x'));
    RenderProgress progress;
    const long long before = HeapInUse();
    for (const std::string& piece : pieces)
        EXPECT_FALSE(progress.take(piece));
    EXPECT_LT(HeapInUse() - before, 4096);
    EXPECT_TRUE(progress.take("\nRendered 1 of 4 pixels\r"));
    EXPECT_DOUBLE_EQ(progress.share(), 0.25);
}

TEST(PovrayParseError, GivesTheWrappedMessageWithItsLine)
{
    const std::string output = "==== [Parsing...] ====\n"
                               "File 'scene.pov' line 40: Parse Error: No matching } in 'object', object found\n"
                               " instead\n"
                               "Fatal error in parser: Cannot parse input.\n"
                               "Render failed\n";
    EXPECT_EQ(PovrayParseError(output),
              "File 'scene.pov' line 40: Parse Error: No matching } in 'object', object found instead");
}

TEST(PovrayParseError, PassesOverWarningsToTheError)
{
    const std::string output = "File 'inc.pov' line 1: Possible Parse Error: Cannot find file 'nothere.inc',\r\n"
                               " even after trying to append file type extension.\r\n"
                               "File 'inc.pov' line 1: Parse Error: Cannot open include file nothere.inc.\r\n"
                               "Fatal error in parser: Cannot parse input.\r\n";
    EXPECT_EQ(PovrayParseError(output), "File 'inc.pov' line 1: Parse Error: Cannot open include file nothere.inc.");
}

TEST(PovrayParseError, NothingWithoutAParseError)
{
    EXPECT_EQ(PovrayParseError(""), std::nullopt);
    EXPECT_EQ(PovrayParseError("Rendered 1 of 2 pixels\rPOV-Ray finished\n"), std::nullopt);
    EXPECT_EQ(PovrayParseError("File 'a.pov' line 1: Possible Parse Error: odd\n"), std::nullopt);
}
