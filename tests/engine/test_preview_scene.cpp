// The preview's scene: written into a folder of its own, the same text as the
// run then writes, and nothing outside that folder touched.
#include "engine/placement/CopyPlan.h"
#include "engine/preview/PreviewScene.h"

#include "engine/povray/PovrayCommand.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

// Every file under a folder with its content, to show that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // The keys are whole paths, so comparing two of these maps shows a file that was added or
    // removed as well as one whose content changed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? ReadFileBytes(entry.path()) : "<folder>";
    return files;
}

// The creation comment names the minute; two runs a moment apart may differ there only.
std::string WithoutCreationComment(std::string text)
{
    const std::string start = "// The following was created by Scatterwright on ";
    // The line end itself stays. If no line end follows, the length becomes so large that erase
    // takes the rest of the text.
    const auto at = text.find(start);
    if (at != std::string::npos)
        text.erase(at, text.find("\r\n", at) - at);
    return text;
}

const ColorTable kColors = {{"1", "Red"}, {"2", "Green"}, {"3", "SkyBlue"}, {"4", "Gold"}};

// A run drawing from a seed: the preview and the run after it draw the same copies.
SceneRun SeededRun(std::uint32_t seed)
{
    return [seed](const ReplicationSettings& settings, const RunPaths& paths) {
        SeededSource source(seed);
        RunObserver quiet;
        return RunReplication(RunRequest(settings, {}, kColors, paths).drawingFrom(source), quiet);
    };
}
const SceneRun kRun = SeededRun(42);

// Sets up a user's folder with Basic.dat and settings that name a scene file there, which SetUp
// does not create. preview() writes into a folder the test gives it, run() into the user's own,
// both with kRun, so that their texts can be compared.
class Preview : public testing::Test {
protected:
    void SetUp() override
    {
        m_user = MakeTestFolder();
        m_paths.basicScene = m_user->file("Basic.dat");
        WriteFileBytes(m_paths.basicScene, "#include \"colors.inc\"\r\ncamera { location <0, 2, -10> }");
        m_settings.SelectedFile = m_user->file("SCENE.POV");
        m_settings.ObjectName = "Ring";
        // Every value of a copy drawn, so that a different sequence shows in the text.
        m_settings.AreaX1 = m_settings.AreaY1 = m_settings.AreaZ1 = -100;
        m_settings.AreaX2 = m_settings.AreaY2 = m_settings.AreaZ2 = 100;
        // Fifty copies drawn over ranges of -100 to 100 make it very unlikely that two seeds give
        // the same text.
        m_settings.Replications = 50;
    }

    // WritePreviewScene fills in scene, whose sceneFileName tells which file to read back. A
    // failure is reported with its message, but the test goes on.
    std::string preview(const TemporaryFolder& folder, PreviewScene& scene)
    {
        const auto failure = WritePreviewScene(m_settings, m_paths, kRun, folder, scene);
        EXPECT_EQ(failure, std::nullopt) << (failure ? failure->message : "");
        return ReadFileBytes(folder.file(scene.sceneFileName));
    }
    // Writes to the user's scene file, so a test that compares snapshots must do so before calling
    // this.
    std::string run()
    {
        const auto failure = kRun(m_settings, m_paths);
        EXPECT_EQ(failure, std::nullopt) << (failure ? failure->message : "");
        return ReadFileBytes(m_settings.SelectedFile);
    }

    std::optional<TemporaryFolder> m_user;
    RunPaths m_paths;
    ReplicationSettings m_settings;
};

}  // namespace

TEST_F(Preview, CreateModeSceneIsWhatTheRunWritesAndTouchesNothing)
{
    m_settings.CreateMode = true;
    m_settings.IncludeFileName = "ring.inc";
    // The order matters: snapshot, preview, compare, and then the run, which does change the
    // user's folder.
    const auto before = Snapshot(m_user->path());
    const auto folder = MakeTestFolder();
    PreviewScene scene;
    const std::string previewed = preview(folder, scene);
    EXPECT_EQ(Snapshot(m_user->path()), before);
    EXPECT_EQ(scene.sceneFileName, "SCENE.POV");
    EXPECT_NE(previewed.find("#include \"ring.inc\"\r\n"), std::string::npos);
    // The run comes second and starts from the same seed, so apart from the creation comment the
    // two texts must agree byte for byte.
    EXPECT_EQ(WithoutCreationComment(previewed), WithoutCreationComment(run()));
}

TEST_F(Preview, AppendModeSceneIsACopyOfTheSceneFileWithTheBlocksAfterIt)
{
    const std::string existing = "// the user's own scene\r\nsphere { 0, 1 }\r\n";
    // The scene file must exist before the snapshot, since it is what the preview copies. The run
    // at the end appends to this same file, which the preview must have left as it was for the two
    // texts to agree.
    WriteFileBytes(m_settings.SelectedFile, existing);
    const auto before = Snapshot(m_user->path());
    const auto folder = MakeTestFolder();
    PreviewScene scene;
    const std::string previewed = preview(folder, scene);
    EXPECT_EQ(Snapshot(m_user->path()), before);
    EXPECT_EQ(previewed.substr(0, existing.size()), existing);
    EXPECT_EQ(WithoutCreationComment(previewed), WithoutCreationComment(run()));
}

TEST_F(Preview, AnotherSeedIsAnotherScatter)
{
    const auto folder = MakeTestFolder();
    PreviewScene scene;
    const std::string previewed = preview(folder, scene);
    // The preview drew from seed 42 through kRun, so this run with 43 is called directly instead
    // of through run().
    ASSERT_EQ(SeededRun(43)(m_settings, m_paths), std::nullopt);
    // The creation comment is taken out here too, or a change of the minute alone would make the
    // texts differ and the test pass.
    EXPECT_NE(WithoutCreationComment(previewed), WithoutCreationComment(ReadFileBytes(m_settings.SelectedFile)));
}

TEST_F(Preview, ASceneFileTheRunCannotOpenIsRefusedWithTheRunsMessage)
{
    // The folder is missing, not just the file, so Create mode cannot make the scene file there
    // any more than Append mode can open it.
    m_settings.SelectedFile = m_user->file("no-such-folder/scene.pov");
    for (const bool createMode : {true, false}) {
        m_settings.CreateMode = createMode;
        const auto folder = MakeTestFolder();
        PreviewScene scene;
        const auto refused = WritePreviewScene(m_settings, m_paths, kRun, folder, scene);
        const auto failed = kRun(m_settings, m_paths);
        ASSERT_TRUE(refused && failed);
        EXPECT_EQ(refused->message, failed->message);
        EXPECT_EQ(refused->field, RunField::SceneFile);
        // A refused preview leaves nothing half written in its folder.
        EXPECT_TRUE(fs::is_empty(folder.path()));
    }
}

TEST_F(Preview, ARunThatFailsInThePreviewsFolderNamesTheUsersFiles)
{
    m_settings.CreateMode = true;
    // The settings and paths the lambda receives are those the preview hands its run. They name
    // files in the preview's folder, and the message is built from them on purpose.
    const SceneRun failing = [](const ReplicationSettings& settings, const RunPaths& paths) {
        return std::optional<RunError>(FileRunError(RunField::SceneFile, settings.SelectedFile,
                                                    "Cannot write the scene file \"" + settings.SelectedFile
                                                        + "\" after \"" + paths.basicScene + "\": disk full."));
    };
    const auto folder = MakeTestFolder();
    PreviewScene scene;
    const auto failure = WritePreviewScene(m_settings, m_paths, failing, folder, scene);
    ASSERT_TRUE(failure);
    // Both the text of the failure and the two paths within its message must have been turned back
    // into the names the user knows.
    EXPECT_EQ(failure->text, m_settings.SelectedFile);
    EXPECT_EQ(failure->message, "Cannot write the scene file \"" + m_settings.SelectedFile + "\" after \""
                                    + m_paths.basicScene + "\": disk full.");
}

// As Replicate refuses it: a scene without its basic text would show POV-Ray's
// default camera looking at nothing.
TEST_F(Preview, AMissingBasicSceneIsRefusedBeforeTheRun)
{
    fs::remove(m_paths.basicScene);
    m_settings.CreateMode = true;
    const auto folder = MakeTestFolder();
    PreviewScene scene;
    bool ran = false;
    // Wraps kRun to note whether it was called. The refusal has to come before that, so ran must
    // stay false.
    const SceneRun noted = [&ran](const ReplicationSettings& settings, const RunPaths& paths) {
        ran = true;
        return kRun(settings, paths);
    };
    const auto failure = WritePreviewScene(m_settings, m_paths, noted, folder, scene);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "The basic scene file \"" + m_paths.basicScene + "\" was not found.");
    EXPECT_FALSE(ran);
    // The preview must not create the missing file in the user's folder either.
    EXPECT_FALSE(fs::exists(m_paths.basicScene));
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// A named pipe or a device in place of the file the preview copies is refused
// at once; an alarm ends the test if the copy blocks or never ends.
TEST_F(Preview, FilesThatAreNotPlainFilesAreRefusedAtOnce)
{
    struct Case {
        const char* name;
        bool createMode;  // Create mode copies Basic.dat, Append mode the scene file
        bool pipe;        // a named pipe, or else a link to /dev/zero
    };
    for (const Case c :
         {Case{"Basic.dat as a pipe", true, true}, Case{"Basic.dat as /dev/zero", true, false},
          Case{"the scene file as a pipe", false, true}, Case{"the scene file as /dev/zero", false, false}}) {
        SCOPED_TRACE(c.name);
        m_settings.CreateMode = c.createMode;
        const std::string special = c.createMode ? m_paths.basicScene : m_settings.SelectedFile;
        // Removing a file that is not there is no error, which the scene file needs: it does not
        // exist at first. Basic.dat is gone once its two cases are done, and the Append cases must
        // still name the scene file in their message.
        fs::remove(special);
        if (c.pipe)
            ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
        else
            fs::create_symlink("/dev/zero", special);
        const auto folder = MakeTestFolder();
        PreviewScene scene;
        // The test sets no handler for the alarm's signal, so by default it ends the whole test
        // program after a second. The alarm(0) below calls it off as soon as the preview returns.
        alarm(1);
        const auto failure = WritePreviewScene(m_settings, m_paths, kRun, folder, scene);
        alarm(0);
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->message.find("\"" + special + "\""), std::string::npos) << failure->message;
        EXPECT_NE(failure->message.find(", not a plain file"), std::string::npos) << failure->message;
        // For /dev/zero this removes the link and not the device, and it clears the name for the
        // next case.
        fs::remove(special);
    }
}

TEST_F(Preview, POVRayLooksInTheSceneFilesFolderThenInItsOwn)
{
    const auto folder = MakeTestFolder();
    PreviewScene scene;
    preview(folder, scene);
    // Library paths are read from POV-Ray's working folder, the preview's own.
    ASSERT_EQ(scene.libraryPaths.size(), 2u);
    // Joining a relative path to the folder resolves it from there, while an absolute one replaces
    // the folder, so either form passes. Comparing with equivalent asks whether both lead to the
    // same folder, however they are spelled.
    EXPECT_TRUE(fs::equivalent(fs::path(folder.path()) / scene.libraryPaths[0], m_user->path()));
    const auto standard = PovrayIncludeFolder();
    ASSERT_TRUE(standard) << "POV-Ray's include files are a test dependency";
    EXPECT_EQ(scene.libraryPaths[1], *standard);
}

TEST(PreviewSceneFileName, KeepsPlainNamesAndReplacesOthers)
{
    // A plain name keeps its last part without the folder. A blank, an accent, a leading dot or an
    // empty name gives preview.pov, and so does +W9999.pov, which POV-Ray could take for its width
    // option.
    const std::pair<const char*, const char*> cases[] = {
        {"SCATWRT.POV", "SCATWRT.POV"},    {"/home/u/scenes/my_scene-2.pov", "my_scene-2.pov"},
        {"with space.pov", "preview.pov"}, {"+W9999.pov", "preview.pov"},
        {".hidden", "preview.pov"},        {"", "preview.pov"},
        {"scène.pov", "preview.pov"},
    };
    for (const auto& [selected, expected] : cases)
        EXPECT_EQ(PreviewSceneFileName(selected), expected) << selected;
}

TEST(SeedFromClock, EachPreviewGetsANewSeed)
{
    std::set<std::uint32_t> seeds;
    for (int i = 0; i < 100; ++i)
        seeds.insert(SeedFromClock());
    // The set drops duplicates, so one repeated seed would leave 99. The calls follow each other
    // at once, so seeds must differ even when the clock has hardly moved.
    EXPECT_EQ(seeds.size(), 100u);
}

TEST(TemporaryFolder, IsPrivateAndGoesWithEverythingInIt)
{
    std::string path;
    {
        const auto folder = MakeTestFolder();
        path = folder.path();
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the bits for the kind of file and leaves the permissions: all for the
        // owner, none for others.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        fs::create_directories(folder.file("a/b"));
        WriteFileBytes(folder.file("a/b/picture.png"), "x");
    }
    // The folder object went out of scope at the brace above, and its destructor took the nested
    // folders and the file along.
    EXPECT_FALSE(fs::exists(path));
}

TEST(TemporaryFolder, ThatCannotBeMadeSaysWhereAndWhy)
{
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer getenv gave. Afterwards old is only
    // tested for null, to tell an unset variable from one to put back.
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/nonexistent-folder-of-the-test", 1);
    std::string error;
    const auto folder = TemporaryFolder::Make("scatterwright-test-", error);
    // Restored before the checks, so that later tests find their temporary folder whatever the
    // outcome here.
    old ? ::setenv("TMPDIR", saved.c_str(), 1) : ::unsetenv("TMPDIR");
    EXPECT_FALSE(folder);
    EXPECT_EQ(error,
              "Cannot make a temporary folder in \"/nonexistent-folder-of-the-test\": No such file or directory.");
}
