// Files the program writes whole and durably get the mode the user's umask
// gives a new file, whichever writer makes them: the scene a run creates, a
// saved recipe, and a file replaced whole (the colour catalogue).

#include "engine/recipe/Recipe.h"
#include "engine/run/SceneFile.h"
#include "engine/system/DurableFile.h"
#include "tests/support/OwnFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace scatterwright {
namespace {

struct Writer {
    const char* name;
    std::function<bool(const std::string& path)> write;
};

std::string Content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DurableFiles : public OwnFolderTest, public ::testing::WithParamInterface<Writer> {};

TEST_P(DurableFiles, GetTheModeTheUmaskGivesAndLeaveNothingBeside)
{
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{027}}) {
        const std::string path = "made-" + std::to_string(mask) + ".txt";
        const mode_t before = ::umask(mask);
        const bool written = GetParam().write(path);
        ::umask(before);
        ASSERT_TRUE(written) << GetParam().name;
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << GetParam().name << " under umask 0" << std::oct << mask;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder))
        ++entries;
    EXPECT_EQ(entries, 4u) << "a temporary file was left beside the files written";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriter, DurableFiles,
    ::testing::Values(Writer{"a replaced file",
                             [](const std::string& path) { return ReplaceFileDurably(path, "bytes\n") == 0; }},
                      Writer{"a saved recipe",
                             [](const std::string& path) { return !SaveRecipe(Recipe{}, path).has_value(); }},
                      Writer{"a created scene",
                             [](const std::string& path) {
                                 SceneFile scene;
                                 if (!scene.open(path, true, true))
                                     return false;
                                 scene.writeLine("// scene");
                                 return scene.close();
                             }}),
    [](const ::testing::TestParamInfo<Writer>& param) {
        std::string name = param.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

class ReplacedFiles : public OwnFolderTest {};

TEST_F(ReplacedFiles, HoldTheOldBytesOrTheNewWhole)
{
    ASSERT_EQ(ReplaceFileDurably("kept.txt", "old\n"), 0);
    ASSERT_EQ(ReplaceFileDurably("kept.txt", "new and longer\n"), 0);
    EXPECT_EQ(Content("kept.txt"), "new and longer\n");
    // A folder that is not there: the errno, and nothing made.
    EXPECT_EQ(ReplaceFileDurably("missing/kept.txt", "x"), ENOENT);
    EXPECT_EQ(FolderOf("kept.txt"), ".");
    EXPECT_EQ(FolderOf("/kept.txt"), "/");
    EXPECT_EQ(FolderOf("a/b/kept.txt"), "a/b");
}

}  // namespace
}  // namespace scatterwright
