// The window's measurement cache: what its key covers, down to the files an
// include file includes in turn, and POV-Ray measuring again once one of
// those has changed.
#include "engine/povray/MeasureCache.h"

#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

// ring.inc includes parts/size.inc, which includes parts/unit.inc, and the number in that last
// file becomes the ring's major radius. An edit two includes down therefore changes the measured
// size, while nothing refers to notes.txt.
class MeasureCacheTest : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the relative writes below would land in whatever folder is current.
        if (HasFatalFailure())
            return;
        fs::create_directory("parts");
        WriteFileBytes("Basic.dat", "#version 3.7;\r\nglobal_settings { assumed_gamma 1.0 }\r\n");
        WriteFileBytes("ring.inc", "#include \"parts/size.inc\"\n#declare Ring = torus { Major, 0.25 }\n");
        WriteFileBytes("parts/size.inc", "#include \"parts/unit.inc\"\n#declare Major = Unit;\n");
        WriteFileBytes("parts/unit.inc", "#declare Unit = 1;\n");
        WriteFileBytes("notes.txt", "not included\n");
        WriteFileBytes("scene.pov", "#version 3.7;\r\n#include \"ring.inc\"\r\n");
    }

    static MeasureRequest Request(bool createMode)
    {
        MeasureRequest request;
        request.createMode = createMode;
        // SetUp writes no new.pov: in Create mode the chain starts at the include file named in
        // the request. In Append mode that name is empty, and ring.inc is reached through the
        // #include in scene.pov.
        request.sceneFile = createMode ? "new.pov" : "scene.pov";
        request.includeFileName = createMode ? "ring.inc" : "";
        request.objectName = "Ring";
        return request;
    }
};

TEST_F(MeasureCacheTest, TheKeyCoversEveryFileIncludedInTurn)
{
    const struct {
        const char* what;
        const char* file;
        bool changesTheKey;
    } cases[] = {
        {"the include file", "ring.inc", true},
        {"a file it includes", "parts/size.inc", true},
        {"a file that one includes", "parts/unit.inc", true},
        {"a file nothing includes", "notes.txt", false},
    };
    for (const bool createMode : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(createMode ? "Create: " : "Append: ") + c.what);
            const MeasureStamp before = StampOf(Request(createMode));
            const std::string text = ReadFileBytes(c.file);
            // The added line is a POV-Ray comment, so the scene still means the same; the stamp
            // has to differ because the file does.
            WriteFileBytes(c.file, text + "// edited\n");
            EXPECT_EQ(StampOf(Request(createMode)) != before, c.changesTheKey);
            // Put back, so that the edits of one row do not pile up in the next.
            WriteFileBytes(c.file, text);
        }
    }
}

TEST_F(MeasureCacheTest, FilesThatIncludeEachOtherAreStampedOnce)
{
    // size.inc includes unit.inc, which now includes size.inc back. The walk has to recognise a
    // file it has already met, or it would go round for ever.
    WriteFileBytes("parts/unit.inc", "#ifndef (Unit)\n#declare Unit = 1;\n#include \"parts/size.inc\"\n#end\n");
    const MeasureStamp stamp = StampOf(Request(true));
    std::vector<std::string> paths;
    for (const FileStamp& file : stamp.files)
        paths.push_back(fs::path(file.path).filename().string());
    EXPECT_EQ(paths, (std::vector<std::string>{"Basic.dat", "ring.inc", "size.inc", "unit.inc"}));
}

// POV-Ray is the oracle: the ring measured again once the file that sets its
// size, two includes down, says 2 where it said 1.
TEST_F(MeasureCacheTest, AChangedNestedIncludeIsMeasuredAgain)
{
    MeasureCache cache;
    for (const bool createMode : {true, false}) {
        SCOPED_TRACE(createMode ? "Create" : "Append");
        // The Create round leaves a 2 here, so the Append round has to start from 1 again.
        WriteFileBytes("parts/unit.inc", "#declare Unit = 1;\n");
        const Measurement first = cache.measure(Request(createMode), {});
        ASSERT_TRUE(std::holds_alternative<ObjectExtent>(first)) << std::get<MeasureFailure>(first).message;
        EXPECT_NEAR(std::get<ObjectExtent>(first).highest.x, 1.25, 1e-6);
        WriteFileBytes("parts/unit.inc", "#declare Unit = 2;\n");
        const Measurement second = cache.measure(Request(createMode), {});
        ASSERT_TRUE(std::holds_alternative<ObjectExtent>(second)) << std::get<MeasureFailure>(second).message;
        // Major plus minor radius: 1 + 0.25 = 1.25 before the edit, 2 + 0.25 = 2.25 after it. A
        // stale answer from the shared cache would be 1.25 again.
        EXPECT_NEAR(std::get<ObjectExtent>(second).highest.x, 2.25, 1e-6);
    }
}

}  // namespace
