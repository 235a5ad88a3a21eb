// Whole runs against real files: the header and footer of both modes, large
// runs, and failures that must leave the scene file as it was.
#include "engine/ReplicationRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::size_t Count(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// A short, escaped piece of the text from `at`, for failure messages about texts too long to print whole.
std::string Excerpt(const std::string& text, std::size_t at)
{
    std::string excerpt;
    for (const char c : text.substr(std::min(at, text.size()), 60)) {
        if (c == '\r')
            excerpt += "\\r";
        else if (c == '\n')
            excerpt += "\\n";
        else
            excerpt += c;
    }
    return '"' + excerpt + '"';
}

// Equal texts; otherwise where they part and a little of each from there, not the whole of two long texts.
testing::AssertionResult SameText(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    const auto parted = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(parted.first - actual.begin());
    return testing::AssertionFailure() << "the text has " << actual.size() << " bytes, " << expected.size()
                                       << " expected; they part at byte " << at << ": " << Excerpt(actual, at)
                                       << " where " << Excerpt(expected, at) << " was expected";
}

const std::regex kComment(R"(// The following was created by Scatterwright on \d\d-\d\d-\d{4} @ \d\d:\d\d (AM|PM)\r\n \r\n)");
const std::string kFooter = " \r\n//  End of Replication\r\n \r\n";

class Run : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("run-" + std::to_string(getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_paths.basicScene = (m_dir / "Basic.dat").string();
        m_settings.SelectedFile = (m_dir / "scene.pov").string();
        m_settings.ObjectName = "Ring";
        m_settings.RandomObjectColors = false;
        m_settings.ObjectColor = "Red";
        m_settings.Replications = 2;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::optional<RunError> run(const RunHooks& hooks = {}) { return RunReplication(m_settings, hooks, m_paths); }
    std::string scene() const { return Read(m_settings.SelectedFile); }

    fs::path m_dir;
    RunPaths m_paths;
    ReplicationSettings m_settings;
};

// The scene text with the creation comment taken out, checked to be well formed.
std::string WithoutComment(const std::string& text)
{
    std::smatch match;
    EXPECT_TRUE(std::regex_search(text, match, kComment)) << text.substr(0, 400);
    return match.prefix().str() + "<comment>" + match.suffix().str();
}

}  // namespace

TEST_F(Run, CreateModeStartsWithBasicSceneAndIncludeLine)
{
    Write(m_paths.basicScene, "#version 3.7;\r\ncamera {}");
    m_settings.CreateMode = true;
    m_settings.IncludeFileName = "/home/me/ring.inc";
    ASSERT_FALSE(run());
    const std::string text = WithoutComment(scene());
    EXPECT_EQ(text.substr(0, text.find("<comment>")),
              "#version 3.7;\r\ncamera {}\r\n#include \"/home/me/ring.inc\"\r\n \r\n");
    EXPECT_EQ(Count(text, "object { Ring\r\n"), 2u);
    EXPECT_TRUE(text.ends_with("       }\r\n \r\n" + kFooter));
}

TEST_F(Run, CreateModeWithoutIncludeAndWithAMissingBasicScene)
{
    m_settings.CreateMode = true;
    m_settings.Replications = 0;
    ASSERT_FALSE(run());
    EXPECT_EQ(WithoutComment(scene()), "\r\n<comment>" + kFooter);
    ASSERT_TRUE(fs::exists(m_paths.basicScene));  // opened for reading and writing, so created
    EXPECT_EQ(fs::file_size(m_paths.basicScene), 0u);
}

TEST_F(Run, AppendModeAddsOnlyCommentBlocksAndFooter)
{
    Write(m_settings.SelectedFile, "// my scene\r\n");
    m_settings.IncludeFileName = "ignored.inc";
    m_settings.Replications = 1;
    ASSERT_FALSE(run());
    const std::string text = WithoutComment(scene());
    EXPECT_EQ(text.substr(0, text.find("// Ring #1")), "// my scene\r\n<comment>");
    EXPECT_FALSE(fs::exists(m_paths.basicScene));  // not read in Append mode
    EXPECT_EQ(Count(text, "#include"), 0u);
}

TEST_F(Run, CreateModeAddsBehindAnExistingFile)
{
    Write(m_settings.SelectedFile, "old");
    Write(m_paths.basicScene, "basic\r\n");
    m_settings.CreateMode = true;
    ASSERT_FALSE(run());
    EXPECT_TRUE(scene().starts_with("oldbasic\r\n\r\n// The following"));
}

TEST_F(Run, HooksSeeTheProgressDisplayThenEveryCopyInOrder)
{
    m_settings.Replications = 5;
    std::string calls;
    ASSERT_FALSE(run({[&] { calls += "shown "; }, [&](std::int16_t i) { calls += std::to_string(i) + " "; }}));
    EXPECT_EQ(calls, "shown 1 2 3 4 5 ");
}

TEST_F(Run, TheLargestRunWritesEveryBlockAndTheFooter)
{
    m_settings.Replications = 32767;
    m_settings.RandomObjectRotation = true;
    m_settings.RandomObjectSizes = true;
    ASSERT_FALSE(run());
    const std::string text = scene();
    EXPECT_EQ(Count(text, "\r\nobject { Ring\r\n"), 32767u);
    EXPECT_NE(text.find("// Ring #32767\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with(kFooter));
    EXPECT_EQ(Count(text, "\n"), Count(text, "\r\n"));  // every line ends in CR LF
}

TEST(CreationComment, DateAndTwelveHourTime)
{
    std::tm afternoon{};
    afternoon.tm_year = 126;
    afternoon.tm_mon = 2;
    afternoon.tm_mday = 5;
    afternoon.tm_hour = 14;
    afternoon.tm_min = 7;
    EXPECT_EQ(CreationComment(afternoon), "// The following was created by Scatterwright on 03-05-2026 @ 02:07 PM");
    std::tm justAfterMidnight = afternoon;
    justAfterMidnight.tm_hour = 0;
    justAfterMidnight.tm_min = 30;
    EXPECT_EQ(CreationComment(justAfterMidnight),
              "// The following was created by Scatterwright on 03-05-2026 @ 12:30 AM");
}

TEST_F(Run, AFolderThatDoesNotExistCreatesNothing)
{
    m_settings.SelectedFile = (m_dir / "missing" / "scene.pov").string();
    const auto error = run();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find(m_settings.SelectedFile), std::string::npos);
    EXPECT_NE(error->message.find("No such file or directory"), std::string::npos) << error->message;
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
}

TEST_F(Run, ADirectoryAsSceneFileIsAnError)
{
    m_settings.SelectedFile = m_dir.string();
    const auto error = run();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("Is a directory"), std::string::npos) << error->message;
}

TEST_F(Run, ABasicSceneThatCannotBeReadStopsBeforeTheSceneFile)
{
    fs::create_directory(m_paths.basicScene);
    m_settings.CreateMode = true;
    const auto error = run();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("Basic.dat"), std::string::npos) << error->message;
    EXPECT_FALSE(fs::exists(m_settings.SelectedFile));
}

TEST_F(Run, AFullDeviceIsReportedNotFinished)
{
    m_settings.SelectedFile = "/dev/full";
    m_settings.Replications = 100;
    const auto error = run();
    ASSERT_TRUE(error);
    EXPECT_NE(error->message.find("No space left on device"), std::string::npos) << error->message;
}

// Runs the replication in a child process whose file size limit stops the
// write part-way, as a full disk would.
class SizeLimitedRun : public Run {
protected:
    std::string runUnderLimit(rlim_t bytes)
    {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
            const auto error = run();
            const std::string message = error ? error->message : "finished";
            (void)!write(pipeFds[1], message.data(), message.size());
            _exit(0);
        }
        close(pipeFds[1]);
        std::string message;
        char chunk[512];
        for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
            message.append(chunk, static_cast<std::size_t>(n));
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status));
        return message;
    }
};

TEST_F(SizeLimitedRun, AnExistingFileIsTruncatedBackToItsOldText)
{
    const std::string old = "// the user's own scene\r\nsphere { 0, 1 }\r\n";
    Write(m_settings.SelectedFile, old);
    m_settings.Replications = 32767;
    const std::string message = runUnderLimit(200000);
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_NE(message.find("left as it was"), std::string::npos) << message;
    EXPECT_TRUE(SameText(scene(), old));
}

TEST_F(SizeLimitedRun, AFileTheRunCreatedIsRemoved)
{
    m_settings.Replications = 32767;
    const std::string message = runUnderLimit(100000);
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(m_settings.SelectedFile));
}
