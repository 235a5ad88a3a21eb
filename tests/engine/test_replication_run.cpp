// Whole runs against real files: the header and footer of both modes, large
// runs, and failures that must leave the scene file as it was.
#include "engine/run/ReplicationRun.h"
#include "engine/placement/CopyPlan.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedSource.h"

#include "app/ProcessSetUp.h"
#include "tests/support/Unprivileged.h"

#include "engine/system/Utf8AndBlanks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <functional>
#include <poll.h>
#include <vector>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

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

const std::regex kComment(
    R"(// The following was created by Scatterwright on \d\d-\d\d-\d{4} @ \d\d:\d\d (AM|PM)\r\n \r\n)");
const std::string kFooter = " \r\n//  End of Replication\r\n \r\n";

class Run : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir =
            fs::temp_directory_path()
            / ("run-" + std::to_string(getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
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

    std::optional<RunError> run() { return run(m_quiet); }
    std::optional<RunError> run(RunObserver& observer)
    {
        return RunReplication(RunRequest(m_settings, {}, m_colors, m_paths).drawingFrom(m_source), observer);
    }
    std::string scene() const { return ReadFileBytes(m_settings.SelectedFile); }

    fs::path m_dir;
    RunPaths m_paths;
    ReplicationSettings m_settings;
    ColorTable m_colors = {{"1", "Red"}, {"2", "Green"}};
    ClockReseededSource m_source;
    RunObserver m_quiet;
};

// Writes down what the run tells it and cancels before copy cancelAt.
class Recorder final : public RunObserver {
public:
    explicit Recorder(int cancelAt = 0) : m_cancelAt(cancelAt) {}
    void headerWritten() override { calls += "shown "; }
    void copyStarted(std::int16_t i) override
    {
        calls += std::to_string(i) + " ";
        m_last = i;
    }
    bool cancelled() override { return m_cancelAt != 0 && m_last + 1 >= m_cancelAt; }

    std::string calls;

private:
    int m_cancelAt;
    int m_last = 0;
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
    WriteFileBytes(m_paths.basicScene, "#version 3.7;\r\ncamera {}");
    m_settings.CreateMode = true;
    m_settings.IncludeFileName = "/home/me/ring.inc";
    ASSERT_FALSE(run());
    const std::string text = WithoutComment(scene());
    EXPECT_EQ(text.substr(0, text.find("<comment>")),
              "#version 3.7;\r\ncamera {}\r\n#include \"/home/me/ring.inc\"\r\n \r\n");
    EXPECT_EQ(Count(text, "object { Ring\r\n"), 2u);
    EXPECT_TRUE(text.ends_with("       }\r\n \r\n" + kFooter));
}

TEST_F(Run, CreateModeWithoutIncludeAndWithAnEmptyBasicScene)
{
    WriteFileBytes(m_paths.basicScene, "");
    m_settings.CreateMode = true;
    m_settings.Replications = 0;
    ASSERT_FALSE(run());
    EXPECT_EQ(WithoutComment(scene()), "\r\n<comment>" + kFooter);
}

// A scene without its basic text has no camera, no lights and no colors.inc;
// neither it nor an empty Basic.dat is made.
TEST_F(Run, AMissingBasicSceneIsRefusedAndNothingIsCreated)
{
    m_settings.CreateMode = true;
    m_paths.basicScene = (m_dir / "no-such" / "Basic.dat").string();
    for (const bool onFloor : {false, true}) {
        PlacementOptions placement;
        placement.onFloor = onFloor;
        placement.turn = {false, true, false};
        const auto error =
            RunReplication(RunRequest(m_settings, placement, m_colors, m_paths).drawingFrom(m_source), m_quiet);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, "The basic scene file \"" + m_paths.basicScene + "\" was not found.");
        EXPECT_EQ(error->field, RunField::BasicScene);
    }
    // Named from the folder the program runs in.
    const fs::path before = fs::current_path();
    fs::current_path(m_dir);
    m_paths.basicScene = "Basic.dat";
    const auto error = run();
    fs::current_path(before);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "The basic scene file \"" + (m_dir / "Basic.dat").string() + "\" was not found.");
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(Run, RandomColoursFromACatalogueWithoutColoursAreRefused)
{
    m_settings.RandomObjectColors = true;
    m_paths.catalogue = (m_dir / "Colors.mdb").string();
    const auto error = RunReplication(RunRequest(m_settings, {}, {}, m_paths).drawingFrom(m_source), m_quiet);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "The colour catalogue \"" + m_paths.catalogue + "\" holds no colours.");
    EXPECT_TRUE(fs::is_empty(m_dir));
    // One colour for every copy needs no catalogue.
    m_settings.RandomObjectColors = false;
    EXPECT_FALSE(RunReplication(RunRequest(m_settings, {}, {}, m_paths).drawingFrom(m_source), m_quiet));
}

TEST_F(Run, AppendModeAddsOnlyCommentBlocksAndFooter)
{
    WriteFileBytes(m_settings.SelectedFile, "// my scene\r\n");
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
    WriteFileBytes(m_settings.SelectedFile, "old");
    WriteFileBytes(m_paths.basicScene, "basic\r\n");
    m_settings.CreateMode = true;
    ASSERT_FALSE(run());
    EXPECT_TRUE(scene().starts_with("oldbasic\r\n\r\n// The following"));
}

TEST_F(Run, TheObserverSeesTheHeaderThenEveryCopyInOrder)
{
    m_settings.Replications = 5;
    Recorder recorder;
    ASSERT_FALSE(run(recorder));
    EXPECT_EQ(recorder.calls, "shown 1 2 3 4 5 ");
}

struct CancelCase {
    const char* name;
    int cancelAt;
    bool fileExisted;
};

class CancelledRun : public Run, public testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledRun, IsUndoneAndSaysSo)
{
    const std::string old = "// the user's own scene\r\n";
    if (GetParam().fileExisted)
        WriteFileBytes(m_settings.SelectedFile, old);
    m_settings.Replications = 32767;
    Recorder recorder(GetParam().cancelAt);
    const auto error = run(recorder);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->cancelled());
    EXPECT_EQ(error->field, RunField::SceneFile);
    EXPECT_EQ(error->message,
              "The run was cancelled; \"" + m_settings.SelectedFile + "\" was left as it was before the run.");
    EXPECT_EQ(recorder.calls.substr(0, 6), "shown ");
    EXPECT_EQ(Count(recorder.calls, " "), std::size_t(GetParam().cancelAt));  // no copy after the cancel
    if (GetParam().fileExisted)
        EXPECT_EQ(scene(), old);
    else
        EXPECT_FALSE(fs::exists(m_settings.SelectedFile));
}

INSTANTIATE_TEST_SUITE_P(Table, CancelledRun,
                         testing::Values(CancelCase{"BeforeTheFirstCopyOfANewFile", 1, false},
                                         CancelCase{"PartWayThroughAnExistingFile", 2000, true},
                                         CancelCase{"PartWayThroughANewFile", 2000, false}),
                         [](const testing::TestParamInfo<CancelCase>& row) { return row.param.name; });

TEST_F(Run, AFailedRunIsNotReportedAsCancelled)
{
    m_settings.SelectedFile = "/dev/full";
    m_settings.Replications = 100;
    const auto error = run();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->cancelled());
    EXPECT_EQ(error->problem, RunProblem::FileFailed);
}

// The whole run drawn from a list: the pauses and values of each copy are
// drawn in order, copy after copy, and written as drawn.
TEST_F(Run, EachCopyDrawsItsPausesThenItsValues)
{
    m_settings.RandomObjectColors = true;
    m_settings.RandomObjectRotation = false;
    m_settings.RandomObjectSizes = false;
    m_settings.AreaX2 = 9;
    m_settings.AreaY2 = 9;
    m_settings.AreaZ2 = 9;
    // Per copy: two pauses, the colour, x, y, z.
    ScriptedSource source({0.1, 0.2, 0.0, 0.15, 0.25, 0.35, 0.4, 0.5, 0.75, 0.65, 0.75, 0.85});
    const auto error = RunReplication(RunRequest(m_settings, {}, m_colors, m_paths).drawingFrom(source), m_quiet);
    ASSERT_FALSE(error) << error->message;
    EXPECT_EQ(source.left(), 0u);
    EXPECT_EQ(source.tooMany(), 0u);
    const std::string text = scene();
    const auto first = text.find("// Ring #1\r\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.substr(first, text.size() - first - kFooter.size()),
              "// Ring #1\r\nobject { Ring\r\n  texture { \r\n  pigment { Red }\r\n          }\r\n \r\n"
              "  translate < 1, 2, 3 >\r\n       }\r\n \r\n"
              "// Ring #2\r\nobject { Ring\r\n  texture { \r\n  pigment { Green }\r\n          }\r\n \r\n"
              "  translate < 6, 7, 8 >\r\n       }\r\n \r\n");
}

TEST_F(Run, ACopyDrawerGivesEveryCopyInOrder)
{
    m_settings.Replications = 3;
    m_settings.RandomObjectRotation = false;
    m_settings.RandomObjectSizes = false;
    std::vector<int> asked;
    const CopyDrawer placed = [&](std::int16_t i) {
        asked.push_back(i);
        PlacedCopy copy;
        copy.values.color = "Gold";
        copy.values.x = static_cast<std::int16_t>(i * 10);
        copy.pose = CopyPose::Of(copy.values, m_settings, {});
        return copy;
    };
    const auto error = WriteScene(m_settings, {}, placed, m_quiet, m_paths);
    ASSERT_FALSE(error) << error->message;
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    const std::string text = scene();
    EXPECT_EQ(Count(text, "  pigment { Gold }\r\n"), 3u);
    EXPECT_NE(text.find("// Ring #3\r\nobject { Ring\r\n  texture { \r\n  pigment { Gold }\r\n          }\r\n \r\n"
                        "  translate < 30, 0, 0 >\r\n"),
              std::string::npos)
        << text;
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
    EXPECT_EQ(error->field, RunField::SceneFile);
    EXPECT_EQ(error->text, m_settings.SelectedFile);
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
    EXPECT_EQ(error->field, RunField::BasicScene);
    EXPECT_EQ(error->text, m_paths.basicScene);
    EXPECT_NE(error->message.find("Basic.dat"), std::string::npos) << error->message;
    EXPECT_FALSE(fs::exists(m_settings.SelectedFile));
}

// Runs the replication in a child process, so that a run that blocks is
// noticed and ended, and so that a file size limit can stop the write part-way,
// as a full disk would. Gives the run's message, "finished", or "blocked" when
// the run did not end within the time allowed.
class ChildRun : public Run {
protected:
    struct Child {
        pid_t pid;
        int messages;
    };

    Child startInChild(std::optional<rlim_t> sizeLimit = std::nullopt)
    {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            // The program's own set-up, as every mode of it runs under.
            SetUpProcess();
            if (sizeLimit) {
                const rlimit limit{*sizeLimit, *sizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            const auto error = run(*m_childObserver);
            const std::string message = error ? error->message : "finished";
            (void)!write(pipeFds[1], message.data(), message.size());
            _exit(0);
        }
        close(pipeFds[1]);
        return {child, pipeFds[0]};
    }

    static std::string finish(Child child, std::chrono::milliseconds allowed = std::chrono::seconds(10))
    {
        std::string message = ReadUntilClosed(child.messages, std::chrono::steady_clock::now() + allowed);
        close(child.messages);
        if (message == "blocked")
            kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        return message;
    }

    std::string runInChild(std::optional<rlim_t> sizeLimit = std::nullopt,
                           std::chrono::milliseconds allowed = std::chrono::seconds(10))
    {
        return finish(startInChild(sizeLimit), allowed);
    }

    RunObserver* m_childObserver = &m_quiet;

private:
    static std::string ReadUntilClosed(int fd, std::chrono::steady_clock::time_point deadline)
    {
        std::string text;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0)
                return "blocked";
            char chunk[512];
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0)
                return text;
            text.append(chunk, static_cast<std::size_t>(n));
        }
    }
};

using SizeLimitedRun = ChildRun;

TEST_F(SizeLimitedRun, AnExistingFileIsTruncatedBackToItsOldText)
{
    const std::string old = "// the user's own scene\r\nsphere { 0, 1 }\r\n";
    WriteFileBytes(m_settings.SelectedFile, old);
    m_settings.Replications = 32767;
    const std::string message = runInChild(200000);
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_NE(message.find("left as it was"), std::string::npos) << message;
    EXPECT_TRUE(SameText(scene(), old));
}

TEST_F(SizeLimitedRun, AFileTheRunCreatedIsRemoved)
{
    m_settings.Replications = 32767;
    const std::string message = runInChild(100000);
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(m_settings.SelectedFile));
}

TEST_F(SizeLimitedRun, AFileThatCannotBePutBackIsReportedAsSuch)
{
    // Moved away while the run writes it, the file the run created can no
    // longer be removed under its name; it is emptied all the same.
    const fs::path moved = m_dir / "moved.pov";
    m_settings.Replications = 32767;
    class MoveAwayAtTheFirstCopy final : public RunObserver {
    public:
        MoveAwayAtTheFirstCopy(fs::path from, fs::path to) : m_from(std::move(from)), m_to(std::move(to)) {}
        void copyStarted(std::int16_t copy) override
        {
            if (copy == 1)
                fs::rename(m_from, m_to);
        }

    private:
        fs::path m_from, m_to;
    } moveAway(m_settings.SelectedFile, moved);
    m_childObserver = &moveAway;
    const std::string message = runInChild(100000);
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_NE(message.find("; the file could not be put back as it was"), std::string::npos) << message;
    EXPECT_EQ(message.find("left as it was"), std::string::npos) << message;
    EXPECT_EQ(fs::file_size(moved), 0u);
}

TEST_F(Run, ABasicSceneTheUserMayOnlyReadIsReadAllTheSame)
{
    const std::string basic = "#version 3.7;\r\ncamera {}";
    WriteFileBytes(m_paths.basicScene, basic);
    fs::permissions(m_paths.basicScene, fs::perms::owner_read);
    ASSERT_TRUE(unprivileged::GiveAway(m_dir.string()));
    ASSERT_TRUE(unprivileged::GiveAway(m_paths.basicScene));
    m_settings.CreateMode = true;
    // Root could open it for writing too; the run is made by a user who cannot.
    const auto child = unprivileged::Run([this] {
        const auto error = run();
        return error ? error->message : std::string("finished");
    });
    ASSERT_TRUE(child.ran) << child.report;
    EXPECT_EQ(child.report, "finished");
    EXPECT_TRUE(scene().starts_with(basic + "\r\n// The following was created by Scatterwright on "))
        << scene().substr(0, 200);
    EXPECT_EQ(ReadFileBytes(m_paths.basicScene), basic);
}

namespace {

// A run in a child process that holds the scene file open, and so locked, at
// its first copy until released.
class HeldRun final : public RunObserver {
public:
    HeldRun()
    {
        EXPECT_EQ(pipe(m_ready), 0);
        EXPECT_EQ(pipe(m_release), 0);
    }
    ~HeldRun() override
    {
        for (const int fd : {m_ready[0], m_ready[1], m_release[0], m_release[1]})
            close(fd);
    }

    void copyStarted(std::int16_t copy) override
    {
        if (copy != 1)
            return;
        char byte = 'r';
        (void)!write(m_ready[1], &byte, 1);
        (void)!read(m_release[0], &byte, 1);
    }

    // In the parent, once the child is started: true when it reached its first copy.
    bool waitUntilHeld()
    {
        close(m_ready[1]);
        m_ready[1] = -1;
        char byte = 0;
        return read(m_ready[0], &byte, 1) == 1;
    }
    void release()
    {
        char byte = 'g';
        (void)!write(m_release[1], &byte, 1);
    }

private:
    int m_ready[2] = {-1, -1};
    int m_release[2] = {-1, -1};
};

// What stands at a file's name: a named pipe, a device or a socket.
void MakeFifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
void LinkTo(const char* target, const fs::path& path) { fs::create_symlink(target, path); }
void MakeSocket(const fs::path& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The socket stays bound; the test's folder goes with it.
}

}  // namespace

// Each of these used to block in open or read, run out of memory, or write to
// a device; each is now refused within a second, and no scene text is written.
TEST_F(ChildRun, FilesThatAreNotPlainFilesAreRefusedAtOnce)
{
    struct Case {
        const char* name;
        bool basicScene;  // in place of Basic.dat (Create mode), or of the scene file
        std::function<void(const fs::path&)> make;
        const char* kind;
    };
    const Case cases[] = {
        {"zero", true, [](const fs::path& p) { LinkTo("/dev/zero", p); }, "a character device"},
        {"urandom", true, [](const fs::path& p) { LinkTo("/dev/urandom", p); }, "a character device"},
        {"pipe", true, MakeFifo, "a named pipe"},
        {"socket", true, MakeSocket, "a socket"},
        {"dir", true, [](const fs::path& p) { fs::create_directory(p); }, "a directory"},
        {"pipe", false, MakeFifo, "a named pipe"},
        {"full", false, [](const fs::path& p) { LinkTo("/dev/full", p); }, "a character device"},
        {"null", false, [](const fs::path& p) { LinkTo("/dev/null", p); }, "a character device"},
        {"socket", false, MakeSocket, "a socket"},
    };
    for (const Case& c : cases) {
        for (const bool createMode : {false, true}) {
            if (c.basicScene && !createMode)
                continue;  // Basic.dat is read in Create mode only
            SCOPED_TRACE(std::string(c.name) + (c.basicScene ? " as Basic.dat" : " as the scene file")
                         + (createMode ? ", Create mode" : ", Append mode"));
            const fs::path special =
                m_dir / (std::string(c.basicScene ? "b-" : "s-") + c.name + (createMode ? "c" : "a"));
            c.make(special);
            const fs::path scene = m_dir / "scene.pov";
            m_settings.CreateMode = createMode;
            m_settings.SelectedFile = (c.basicScene ? scene : special).string();
            m_paths.basicScene = (c.basicScene ? special : m_dir / "Basic.dat").string();
            if (!c.basicScene)
                WriteFileBytes(m_paths.basicScene, "#version 3.7;\r\n");

            const std::string message = runInChild(std::nullopt, std::chrono::seconds(1));
            EXPECT_NE(message.find(InDoubleQuotes(special.string()) + ": "), std::string::npos) << message;
            EXPECT_NE(message.find(c.kind), std::string::npos) << message;
            if (std::string_view(c.kind).starts_with("a ")) {
                EXPECT_NE(message.find(", not a plain file."), std::string::npos) << message;
            }
            EXPECT_FALSE(fs::exists(scene));
        }
    }
}

TEST_F(ChildRun, ASecondRunOnALockedFileIsRefusedAtOnceAndWritesNothing)
{
    const std::string old = "// the user's own scene\r\n";
    WriteFileBytes(m_settings.SelectedFile, old);
    m_settings.Replications = 3;
    HeldRun held;
    m_childObserver = &held;
    const Child first = startInChild();
    ASSERT_TRUE(held.waitUntilHeld());

    m_childObserver = &m_quiet;
    const std::string second = runInChild(std::nullopt, std::chrono::seconds(1));
    EXPECT_NE(second.find("\"" + m_settings.SelectedFile + "\": it is being written by another run."),
              std::string::npos)
        << second;
    EXPECT_EQ(scene(), old);

    held.release();
    EXPECT_EQ(finish(first), "finished");
    const std::string text = scene();
    EXPECT_TRUE(text.starts_with(old + "// The following was created"));
    EXPECT_EQ(Count(text, "//  End of Replication"), 1u);
    EXPECT_EQ(Count(text, "object { Ring"), 3u);
}

// The undo of a failed run cuts at the length it found under its lock, which
// no other run can have added to.
TEST_F(ChildRun, AFailedRunUndoesWhileItStillHoldsTheLock)
{
    const std::string old = "// the user's own scene\r\n";
    WriteFileBytes(m_settings.SelectedFile, old);
    m_settings.Replications = 32767;
    HeldRun held;
    m_childObserver = &held;
    const Child failing = startInChild(100000);
    ASSERT_TRUE(held.waitUntilHeld());

    m_childObserver = &m_quiet;
    m_settings.Replications = 1;
    EXPECT_NE(runInChild(std::nullopt, std::chrono::seconds(1)).find("being written by another run"),
              std::string::npos);

    held.release();
    const std::string message = finish(failing);
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_NE(message.find("left as it was"), std::string::npos) << message;
    EXPECT_EQ(scene(), old);
    // The lock went with the failed run: the next run writes.
    EXPECT_EQ(runInChild(), "finished");
}

TEST_F(Run, ADanglingLinkGetsItsTargetCreatedAndStaysALink)
{
    fs::create_directory(m_dir / "links");
    const fs::path link = m_dir / "links" / "scene.pov";
    fs::create_symlink("../target.pov", link);
    m_settings.SelectedFile = link.string();
    ASSERT_FALSE(run());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Count(ReadFileBytes(m_dir / "target.pov"), "object { Ring"), 2u);
}

TEST_F(SizeLimitedRun, AFileCreatedThroughDanglingLinksIsRemovedAndTheLinksStay)
{
    const fs::path first = m_dir / "scene.pov";
    const fs::path second = m_dir / "second.pov";
    fs::create_symlink("second.pov", first);
    fs::create_symlink(m_dir / "target.pov", second);
    m_settings.SelectedFile = first.string();
    m_settings.Replications = 32767;
    const std::string message = runInChild(100000);
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_NE(message.find("left as it was"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(m_dir / "target.pov"));
    EXPECT_TRUE(fs::is_symlink(first));
    EXPECT_TRUE(fs::is_symlink(second));
}

TEST_F(SizeLimitedRun, AnExistingFileReachedThroughALinkIsTruncatedBack)
{
    const std::string old = "sphere { 0, 1 }\r\n";
    WriteFileBytes(m_dir / "target.pov", old);
    fs::create_symlink("target.pov", m_settings.SelectedFile);
    m_settings.Replications = 32767;
    const std::string message = runInChild(100000);
    EXPECT_NE(message.find("left as it was"), std::string::npos) << message;
    EXPECT_EQ(ReadFileBytes(m_dir / "target.pov"), old);
    EXPECT_TRUE(fs::is_symlink(m_settings.SelectedFile));
}

// Basic.dat is copied in chunks up to the length it had when opened, so a scene
// file that is Basic.dat itself gets its old text once more and the run ends.
TEST_F(ChildRun, ABasicSceneThatIsTheSceneFileIsCopiedOnce)
{
    WriteFileBytes(m_paths.basicScene, "basic\r\n");
    m_settings.CreateMode = true;
    m_settings.SelectedFile = m_paths.basicScene;
    EXPECT_EQ(runInChild(), "finished");
    EXPECT_TRUE(ReadFileBytes(m_paths.basicScene).starts_with("basic\r\nbasic\r\n\r\n// The following was created"));
}

TEST_F(Run, ALargeBasicSceneIsCopiedWhole)
{
    std::string text;
    for (int line = 0; text.size() < 300000; ++line)
        text += "// line " + std::to_string(line) + "\n";
    WriteFileBytes(m_paths.basicScene, text);
    m_settings.CreateMode = true;
    ASSERT_FALSE(run());
    EXPECT_TRUE(scene().starts_with(text + "\r\n// The following was created"));
}
