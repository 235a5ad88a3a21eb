// The probe with the real POV-Ray: many questions in one start, answers as
// rows of numbers, messages that name the user's files and lines, and a
// working folder of its own. Stand-ins for POV-Ray show what the console
// reader makes of output the real one gives only rarely.
#include "engine/povray/ObjectMeasure.h"
#include "engine/povray/PovrayCommand.h"
#include "engine/povray/Probe.h"
#include "engine/system/ChildProcess.h"
#include "engine/system/TemporaryFolder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

// Puts questions about a scene to POV-Ray through a Probe and checks the rows it answers or the
// failure it reports. A test writes files into m_user, describes them with createScene or
// appendScene, adds questions with ask(), whose result is the index of their answers, and then
// calls run(). Answers and Failure take the expected kind out of the result. Scripts that take
// POV-Ray's place go into m_tools, apart from the user's files. TMPDIR belongs to the whole
// process, so SetUp changes it and TearDown puts it back.
class ProbeTest : public testing::Test {
protected:
    // The probes make their folders in a TMPDIR of the test's own, so that
    // what they leave behind is seen whatever else runs meanwhile.
    void SetUp() override
    {
        WriteFileBytes(m_user.file("Basic.dat"), kBasic);
        const char* before = std::getenv("TMPDIR");
        // Copied before setenv may invalidate the pointer. The optional keeps an unset TMPDIR
        // apart from one set to an empty text, so that TearDown can restore either.
        m_tmpdirBefore = before ? std::optional<std::string>(before) : std::nullopt;
        ::setenv("TMPDIR", m_tmpdir.path().c_str(), 1);
    }
    // The variable is restored while m_tmpdir still exists. The folder goes later, with the
    // members, so TMPDIR does not point at a removed folder in between.
    void TearDown() override
    {
        if (m_tmpdirBefore)
            ::setenv("TMPDIR", m_tmpdirBefore->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // What the probes left in their TMPDIR.
    std::vector<fs::path> ProbeFolders() const
    {
        // Looks at the top level alone, which is enough: an empty list means that nothing at all
        // was left.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_tmpdir.path()))
            found.push_back(entry.path());
        return found;
    }

    // A Create run's scene in the user's folder, with ring.inc beside it.
    ProbeScene createScene(const std::string& include = "ring.inc") const
    {
        // The scene file is named but not written, as a Create run would make it. Its path still
        // tells in which folder the include file lies.
        ProbeScene scene;
        scene.createMode = true;
        scene.sceneFile = m_user.file("scene.pov");
        scene.includeFileName = include;
        scene.basicScene = m_user.file("Basic.dat");
        return scene;
    }
    ProbeScene appendScene(const std::string& sceneFile) const
    {
        // An Append run's scene brings its own text and includes, so the include name and the
        // basic scene keep their defaults.
        ProbeScene scene;
        scene.sceneFile = sceneFile;
        return scene;
    }
    static ProbeFailure Failure(const ProbeResult& result)
    {
        // A result of the other kind fails the test but gives an empty ProbeFailure instead of
        // throwing, so the checks that follow still report.
        EXPECT_TRUE(std::holds_alternative<ProbeFailure>(result));
        return std::holds_alternative<ProbeFailure>(result) ? std::get<ProbeFailure>(result) : ProbeFailure{};
    }
    static ProbeAnswers Answers(const ProbeResult& result)
    {
        // The message is read when the check has failed, which means that the result holds a
        // failure and the pointer is not null.
        EXPECT_TRUE(std::holds_alternative<ProbeAnswers>(result)) << std::get_if<ProbeFailure>(&result)->message;
        return std::holds_alternative<ProbeAnswers>(result) ? std::get<ProbeAnswers>(result) : ProbeAnswers{};
    }
    // A POV-Ray that notes each start in starts.txt and then is the real one.
    std::string countingPovray() const
    {
        const std::string path = m_tools.file("povray");
        // The script is started by its path and m_tools is not added to PATH, so "exec povray"
        // finds the installed program and not the script again. exec also lets POV-Ray take over
        // the shell's process, so its signals and exit status reach the probe unchanged. The
        // quoted "$@" keeps arguments with blanks whole, and starts.txt has a full path because
        // the script runs in another folder.
        WriteFileBytes(path, "#!/bin/sh\necho started >> '" + m_tools.file("starts.txt") + "'\nexec povray \"$@\"\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    std::size_t starts() const
    {
        const std::string text = ReadFileBytes(m_tools.file("starts.txt"));
        // Each start appends one line, so the number of line feeds is the number of starts. The
        // file appears with the first start, so this is for use after a run.
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    // A POV-Ray that is a shell script writing the console the test needs.
    std::string standIn(const std::string& script) const
    {
        // The same path as countingPovray() uses, so within one test the later call of the two
        // takes effect.
        const std::string path = m_tools.file("povray");
        WriteFileBytes(path, "#!/bin/sh\n" + script + "\n");
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    static constexpr const char* kBasic = "#version 3.7;\r\nglobal_settings { assumed_gamma 1.0 }\r\n";
    TemporaryFolder m_user = MakeTestFolder("probe-test-");
    TemporaryFolder m_tools = MakeTestFolder("probe-test-");
    TemporaryFolder m_tmpdir = MakeTestFolder("probe-test-");
    std::optional<std::string> m_tmpdirBefore;
};

}  // namespace

TEST_F(ProbeTest, ManyQuestionsInOneStartWithBatchedInputs)
{
    WriteFileBytes(m_user.file("ring.inc"), "#declare Ring = torus { 1, 0.25 translate <0, 3, 0> }\n");
    Probe probe(createScene());
    const std::size_t extent = probe.ask(ExtentQuestion("Ring"));
    // Each input point's distance from the origin and its coordinates doubled,
    // so that every row can be checked against the point it was computed from.
    ProbeQuestion lengths;
    lengths.inputsPerRow = 3;
    // The second point puts a very small, a very large and a fractional number side by side, to
    // show that none loses its digits on the way to POV-Ray and back.
    const std::vector<double> points = {3, 4, 0, -1.5e-7, 2.25e12, 0.1, 0, 0, 0, -7, 24, 0};
    lengths.inputs = points;
    lengths.numbersPerRow = 4;
    lengths.sdl = "#for (I, 0, Scatterwright_Probe_Rows - 1)\r\n"
                  "#local P = <Scatterwright_Probe_Input[I][0], Scatterwright_Probe_Input[I][1], "
                  "Scatterwright_Probe_Input[I][2]>;\r\n"
                  "Scatterwright_Probe_Number(vlength(P)) Scatterwright_Probe_Vector(2 * P)\r\n"
                  "#end";
    const std::size_t distance = probe.ask(lengths);
    // A question that writes no rows is answered with none. It must neither count as unanswered
    // nor shift the answers of the others.
    ProbeQuestion none;
    none.sdl = "// asks nothing";
    const std::size_t silent = probe.ask(none);

    ProbeTools tools;
    tools.povray = countingPovray();
    const ProbeAnswers answers = Answers(probe.run(tools));
    EXPECT_EQ(starts(), 1u);

    ASSERT_EQ(answers[extent].size(), 1u);
    // The lowest corner comes first, then the highest. The ring reaches 1 + 0.25 = 1.25 along x
    // and z and 0.25 along y, where moving it up by 3 gives 2.75 to 3.25.
    const std::vector<double> expected = {-1.25, 2.75, -1.25, 1.25, 3.25, 1.25};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(answers[extent][0][i], expected[i], 1e-9) << i;

    ASSERT_EQ(answers[distance].size(), 4u);
    for (std::size_t row = 0; row < 4; ++row) {
        const double x = points[row * 3], y = points[row * 3 + 1], z = points[row * 3 + 2];
        const auto answer = answers[distance][row];
        // The tolerance grows with the answer, since doubles near 2.25e12 lie about 0.0005 apart
        // and a fixed tiny one could not be met. The added 1 keeps it above zero for the point at
        // the origin.
        EXPECT_NEAR(answer[0], std::sqrt(x * x + y * y + z * z), 1e-12 * (1 + std::fabs(answer[0]))) << row;
        // For x = -1.5e-7 the answer is -3e-7, which six decimals would turn into 0. The narrow
        // tolerance shows that more digits than that are written.
        EXPECT_NEAR(answer[1], 2 * x, 1e-15 * (1 + std::fabs(x))) << row;
        EXPECT_NEAR(answer[2], 2 * y, 1e-12 * (1 + std::fabs(y))) << row;
        EXPECT_NEAR(answer[3], 2 * z, 1e-15 * (1 + std::fabs(z))) << row;
    }
    EXPECT_EQ(answers[silent].size(), 0u);
    EXPECT_TRUE(ProbeFolders().empty());
}

// In a scene with z up every object a question names is turned once, before
// the first question that names it, so that its z is y: later questions see
// it turned too, a question that names none leaves what it asks as it is,
// and a name the scene does not declare is refused by the question naming it.
TEST_F(ProbeTest, AZUpSceneTurnsEachObjectAQuestionNamesOnce)
{
    WriteFileBytes(m_user.file("ring.inc"), "#declare Post = box { <1, 2, 3>, <4, 5, 30> }\n"
                                            "#declare Other = box { <1, 2, 3>, <4, 5, 30> }\n");
    ProbeScene scene = createScene();
    scene.up = UpAxis::Z();
    Probe probe(scene);
    const std::size_t first = probe.ask(ExtentQuestion("Post"));
    const std::size_t again = probe.ask(ExtentQuestion("Post"));
    ProbeQuestion unnamed;
    unnamed.sdl = "Scatterwright_Probe_Vector(min_extent(Other)) Scatterwright_Probe_Vector(max_extent(Other))";
    unnamed.numbersPerRow = 6;
    const std::size_t other = probe.ask(unnamed);
    const ProbeAnswers answers = Answers(probe.run());
    // rotate <-90, 0, 0> takes (x, y, z) to (x, z, -y).
    const std::vector<double> turned = {1, 3, -5, 4, 30, -2}, asIs = {1, 2, 3, 4, 5, 30};
    for (const auto& [question, expected] : {std::pair{first, turned}, {again, turned}, {other, asIs}}) {
        ASSERT_EQ(answers[question].size(), 1u);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(answers[question][0][i], expected[i], 1e-6) << "question " << question << ", number " << i;
    }

    Probe missing(scene);
    missing.ask(ExtentQuestion("Post"));
    const std::size_t wheel = missing.ask(ExtentQuestion("Wheel"));
    const ProbeFailure failure = Failure(missing.run());
    EXPECT_EQ(failure.fault, ProbeFault::ParseError);
    EXPECT_EQ(failure.question, wheel);
    EXPECT_NE(failure.povrayWords.find("undeclared identifier 'Wheel'"), std::string::npos) << failure.povrayWords;
}

TEST_F(ProbeTest, ParseErrorsNameTheUsersFileAndLine)
{
    WriteFileBytes(m_user.file("ring.inc"), "#declare Ring = torus { 1, 0.25 }\n\n#declare Broken = torus { 1 }\n");
    const std::string scene = m_user.file("scene.pov");
    const struct {
        const char* what;
        std::string basic;
        std::string sceneText;  // Append mode when not empty
        std::string include;
        std::string file;  // the file and line the message names
        std::string startsWith;
    } cases[] = {
        {"in the include file", kBasic, "", "ring.inc",
         m_user.file("ring.inc") + "' line 3:", "POV-Ray cannot read the scene text for measuring \"Ring\":\nFile '"},
        {"in the basic scene text", "#version 3.7;\r\n\r\n\r\nsphere { 0 }\r\n", "", "",
         m_user.file("Basic.dat") + "' line 4:", "POV-Ray cannot read the scene text"},
        {"in the scene appended to, with lines ended by CR alone", "",
         "#version 3.7;\r\r#declare A = 1;\r\n\n#declare B = torus { 1 }\n", "",
         scene + "' line 5:", "POV-Ray cannot read the scene text"},
        {"the user's own #error, which is not the probe's stop", "", "#version 3.7;\n#error \"measured\"\n", "",
         scene + "' line 2: Parse Error: Parse halted by #error directive: measured.", "POV-Ray cannot read"},
        {"an include file that is nowhere", kBasic, "", "nowhere.inc", "Cannot open include file nowhere.inc.",
         "POV-Ray cannot read the include file \"nowhere.inc\" for measuring \"Ring\""},
        // A file that ends inside an open block would take in what follows it: the questions, or the copies.
        {"an include file cut off inside a declaration", kBasic, "", "cut.inc",
         m_user.file("cut.inc") + "' line 3: Parse Error: No matching } in 'sphere', End of File found instead.",
         "POV-Ray cannot read the scene text for measuring \"Ring\":\nFile '"},
        {"a basic scene text that ends in an open block", "#version 3.7;\r\nunion {\r\n", "", "ring.inc",
         m_user.file("Basic.dat") + "' line 2: Parse Error: No matching } in 'union', End of File found instead.",
         "POV-Ray cannot read the scene text for measuring \"Ring\":\nFile '"},
        {"a scene appended to that ends in an open block", "", "#version 3.7;\n#declare Ring = torus { 1, 0.25 }\nsphere { 0 1", "",
         scene + "' line 3: Parse Error: No matching } in 'sphere', End of File found instead.",
         "POV-Ray cannot read the scene text for measuring \"Ring\":\nFile '"},
    };
    WriteFileBytes(m_user.file("cut.inc"), "#declare Ring = torus { 1, 0.25 }\n\n#declare Rock = sphere { <0,0,0> 1\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(m_user.file("Basic.dat"), c.basic);
        fs::remove(scene);
        ProbeScene where = createScene(c.include);
        if (!c.sceneText.empty()) {
            WriteFileBytes(scene, c.sceneText);
            where = appendScene(scene);
        }
        Probe probe(where);
        probe.ask(ExtentQuestion("Ring"));
        ProbeTools tools;
        tools.task = MeasuringTask("Ring");
        const ProbeFailure failure = Failure(probe.run(tools));
        EXPECT_EQ(failure.fault, ProbeFault::ParseError);
        EXPECT_NE(failure.message.find(c.file), std::string::npos) << failure.message;
        EXPECT_TRUE(failure.message.starts_with(c.startsWith)) << failure.message;
        EXPECT_TRUE(failure.message.ends_with(".")) << failure.message;
        EXPECT_EQ(failure.message.find("scatterwright-probe"), std::string::npos) << failure.message;
        EXPECT_EQ(failure.message.find(m_tmpdir.path()), std::string::npos) << failure.message;
    }
}

TEST_F(ProbeTest, AnErrorInAQuestionNamesTheQuestion)
{
    WriteFileBytes(m_user.file("ring.inc"), "#declare Ring = torus { 1, 0.25 }\n");
    Probe probe(createScene());
    probe.ask(ExtentQuestion("Ring"));
    // The ring is declared and the wheel is not, so the failure must carry the index of the second
    // question although both stand in one scene.
    const std::size_t wheel = probe.ask(ExtentQuestion("Wheel"));
    const ProbeFailure failure = Failure(probe.run());
    EXPECT_EQ(failure.fault, ProbeFault::ParseError);
    EXPECT_EQ(failure.question, wheel);
    EXPECT_NE(failure.povrayWords.find("undeclared identifier 'Wheel'"), std::string::npos) << failure.povrayWords;
}

TEST_F(ProbeTest, IncludeFilesWriteIntoThePrivateFolderOnly)
{
    // The include writes a file, reads it back and takes the ring's size from
    // it: the measured size shows that the write took place where POV-Ray works.
    const std::string include = "#fopen Notes \"x.txt\" write\n#write (Notes, \"3,\")\n#fclose Notes\n"
                                "#fopen Notes \"x.txt\" read\n#read (Notes, Size)\n#fclose Notes\n"
                                "#declare Ring = torus { Size, 0.25 }\n";
    // The program's working folder is neither the scene's folder nor POV-Ray's.
    const fs::path working = fs::path(m_tools.path()) / "working";
    // With a working folder of its own, the program would show a file written there by mistake,
    // apart from one written beside the scene.
    fs::create_directory(working);
    const fs::path before = fs::current_path();
    // This changes the folder for the whole process, which is why the old one is kept and set
    // again after the loop.
    fs::current_path(working);
    const fs::path garden = fs::path(m_user.path()) / "garden";
    fs::create_directory(garden);
    WriteFileBytes(m_user.file("ring.inc"), include);
    // The same include lies in both folders, so each of the two scenes finds one beside it.
    WriteFileBytes(garden / "ring.inc", include);
    WriteFileBytes(garden / "scene.pov", "#version 3.7;\n#include \"ring.inc\"\n");
    const struct {
        const char* what;
        ProbeScene scene;
    } cases[] = {{"Create mode", createScene()},
                 {"Append mode, the scene in a subfolder", appendScene((garden / "scene.pov").string())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe(c.scene);
        const std::size_t extent = probe.ask(ExtentQuestion("Ring"));
        const ProbeAnswers answers = Answers(probe.run());
        ASSERT_EQ(answers[extent].size(), 1u);
        // Number 3 is the highest x: the size 3 read back from the file plus 0.25. An include that
        // could not write or read its notes would not give this value.
        EXPECT_NEAR(answers[extent][0][3], 3.25, 1e-9);
        EXPECT_FALSE(fs::exists(m_user.file("x.txt")));
        EXPECT_FALSE(fs::exists(garden / "x.txt"));
        EXPECT_FALSE(fs::exists(working / "x.txt"));
        EXPECT_TRUE(ProbeFolders().empty());
    }
    fs::current_path(before);
}

TEST_F(ProbeTest, TheScenesFolderIsSearchedFirstWhateverItsName)
{
    // The byte e8 is an accented letter in Latin-1 but not valid UTF-8 here, so the path has to
    // pass as plain bytes. A double quote cannot stand in a path on POV-Ray's command line, so
    // that folder has to be found in another way.
    const struct {
        const char* what;
        std::string subfolder;
    } cases[] = {
        {"a folder with a blank", "my scenes"},
        {"a Latin-1 folder", "sc\xe8nes"},
        {"a folder with a double quote", "the \"best\" scenes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = fs::path(m_user.path()) / c.subfolder;
        fs::create_directory(folder);
        // A ring of 2 and 0.5 reaches 2.5 along x, the number checked below.
        WriteFileBytes(folder / "ring.inc", "#declare Ring = torus { 2, 0.5 }\n");
        WriteFileBytes(folder / "scene.pov", "#version 3.7;\n#include \"ring.inc\"\n");
        Probe probe(appendScene((folder / "scene.pov").string()));
        const std::size_t extent = probe.ask(ExtentQuestion("Ring"));
        const ProbeAnswers answers = Answers(probe.run());
        ASSERT_EQ(answers[extent].size(), 1u);
        EXPECT_NEAR(answers[extent][0][3], 2.5, 1e-9);
    }
}

// The stand-ins write their answers where the probe's scene writes them, in
// its folder, and POV-Ray's messages to the console.
TEST_F(ProbeTest, StandInPovraysShowWhatCountsAsAnAnswer)
{
    const std::string intoAnswers = " >> scatterwright-probe-answers.txt; ";
    const std::string row = "printf 'scatterwright-probe 0 1.5\\nscatterwright-probe 0 -2.5e3\\n'" + intoAnswers;
    const std::string end = "printf 'scatterwright-probe-end\\n'" + intoAnswers;
    // The stand-in runs in the probe's folder, where it finds the line of the probe's own stop.
    const std::string stop =
        "printf \"File 'scatterwright-probe.pov' line $(grep -n '^#error' scatterwright-probe.pov | tail -n 1 "
        "| cut -d: -f1): Parse Error: Parse halted by #error directive: The probe has its "
        "answers.\\n\" >&2";
    const struct {
        const char* what;
        std::string script;
        bool answered;
        ProbeFault fault;
    } cases[] = {
        {"rows, the end and the probe's own stop", row + end + stop, true, ProbeFault::Unanswered},
        {"a row of numbers on one line", "printf 'scatterwright-probe 0 1.5 -2.5e3\\n'" + intoAnswers + end + stop,
         true, ProbeFault::Unanswered},
        {"rows and the stop without the end", row + stop, false, ProbeFault::Unanswered},
        {"answers on the console alone",
         "printf 'scatterwright-probe 0 1.5 -2.5e3\\nscatterwright-probe-end\\n' >&2; " + stop, false,
         ProbeFault::Unanswered},
        {"a parse error before the end",
         row + "printf \"File 'scatterwright-probe.pov' line 1: Parse Error: odd\\n\" >&2", false,
         ProbeFault::ParseError},
        {"a number that is no number", "printf 'scatterwright-probe 0 zero\\n'" + intoAnswers + row + end + stop, false,
         ProbeFault::Unanswered},
        {"a number and then no blank", "printf 'scatterwright-probe 0 1.5x\\n'" + intoAnswers + end + stop, false,
         ProbeFault::Unanswered},
        {"a row cut short", "printf 'scatterwright-probe 0 1\\n'" + intoAnswers + row + end, false,
         ProbeFault::Unanswered},
        {"a crash", row + "kill -SEGV $$", false, ProbeFault::BrokeOff},
        {"past its processor time", row + "kill -XCPU $$", false, ProbeFault::TimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Probe probe(createScene());
        ProbeQuestion question;
        question.numbersPerRow = 2;
        const std::size_t asked = probe.ask(question);
        ProbeTools tools;
        tools.povray = standIn(c.script);
        const ProbeResult result = probe.run(tools);
        if (c.answered) {
            const ProbeAnswers answers = Answers(result);
            ASSERT_EQ(answers[asked].size(), 1u);
            EXPECT_EQ(answers[asked][0][0], 1.5);
            EXPECT_EQ(answers[asked][0][1], -2500);
        } else {
            EXPECT_EQ(Failure(result).fault, c.fault) << Failure(result).message;
        }
        if (c.fault == ProbeFault::TimedOut) {
            EXPECT_EQ(Failure(result).message, "POV-Ray used up its 300 seconds of processor time asking POV-Ray "
                                               "about the scene, so it was stopped.");
        }
    }
}

TEST_F(ProbeTest, CancelledTimedOutAndMissing)
{
    WriteFileBytes(m_user.file("ring.inc"), "#declare Ring = torus { 1, 0.25 }\n#while (true) #end\n");
    Probe probe(createScene());
    probe.ask(ExtentQuestion("Ring"));
    ProbeTools tools;
    tools.task = MeasuringTask("Ring");

    CancelToken cancel;
    cancel.Cancel();
    tools.cancel = &cancel;
    const ProbeFailure cancelled = Failure(probe.run(tools));
    EXPECT_EQ(cancelled.fault, ProbeFault::Cancelled);
    EXPECT_EQ(cancelled.message, "Measuring \"Ring\" was cancelled.");

    tools.cancel = nullptr;
    tools.wallClock = std::chrono::milliseconds(1200);
    const ProbeFailure late = Failure(probe.run(tools));
    EXPECT_EQ(late.fault, ProbeFault::TimedOut);
    EXPECT_EQ(late.message, "POV-Ray did not finish measuring \"Ring\" within its time limit of 2 seconds, so it was stopped.");

    // The time a run's starts share: what earlier starts used is gone, and the message names the run's limit.
    tools.wallClock = kPovrayTimeLimit;
    tools.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    const auto before = std::chrono::steady_clock::now();
    const ProbeFailure shared = Failure(probe.run(tools));
    EXPECT_EQ(shared.fault, ProbeFault::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60));
    EXPECT_EQ(shared.message,
              "POV-Ray did not finish measuring \"Ring\" within its time limit of 300 seconds, so it was stopped.");
    tools.deadline.reset();

    tools.povray = m_tools.file("no-such-povray");
    const ProbeFailure missing = Failure(probe.run(tools));
    EXPECT_EQ(missing.fault, ProbeFault::PovrayMissing);
    EXPECT_NE(missing.message.find("Debian package povray"), std::string::npos) << missing.message;
    EXPECT_TRUE(ProbeFolders().empty());
}

// A run killed outright leaves its folder; a later run removes it, and only
// folders of its own prefix that no living process holds.
TEST_F(ProbeTest, FoldersOfKilledRunsAreRemovedByALaterRun)
{
    WriteFileBytes(m_user.file("ring.inc"), "#declare Ring = torus { 1, 0.25 }\n");
    const auto killedRun = [this] {
        const pid_t child = ::fork();
        if (child == 0) {
            std::string error;
            auto folder = TemporaryFolder::Make("scatterwright-probe-", error);
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const auto left = ProbeFolders();
        EXPECT_EQ(left.size(), 1u);
        return left.empty() ? fs::path() : left.front();
    };
    // Old enough that its owner has long locked it, as every folder of a killed run is by the next run.
    const auto aged = [](const fs::path& folder) {
        fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    };
    const fs::path dead = killedRun();
    ASSERT_FALSE(dead.empty());
    const fs::path young = m_tmpdir.file("scatterwright-probe-run-young");
    // An earlier version's folder, never locked, whose owner may still live.
    const fs::path unmarked = m_tmpdir.file("scatterwright-probe-AbC123");
    const fs::path otherPrefix = m_tmpdir.file("scatterwright-previewer-run-dead");
    const fs::path link = m_tmpdir.file("scatterwright-probe-run-link");
    const fs::path linked = m_tools.file("linked");
    fs::copy(dead, young, fs::copy_options::recursive);
    fs::copy(dead, unmarked, fs::copy_options::recursive);
    fs::copy(dead, otherPrefix, fs::copy_options::recursive);
    fs::copy(dead, linked, fs::copy_options::recursive);
    fs::create_directory_symlink(linked, link);
    // A folder whose owner lives holds its lock.
    const fs::path held = m_tmpdir.file("scatterwright-probe-run-held");
    fs::copy(dead, held, fs::copy_options::recursive);
    const int holder = ::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    for (const fs::path& folder : {dead, unmarked, otherPrefix, linked, held})
        aged(folder);

    Probe probe(createScene());
    const std::size_t extent = probe.ask(ExtentQuestion("Ring"));
    EXPECT_EQ(Answers(probe.run())[extent].size(), 1u);
    EXPECT_FALSE(fs::exists(dead));
    for (const fs::path& kept : {young, unmarked, otherPrefix, link, held})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_directory(linked));
    ::close(holder);
}

TEST(PovrayCommandLine, QuotesEveryPathAndRefusesADoubleQuote)
{
    PovrayCommandLine command("povray");
    command.scene("my scene.pov");
    command.library("/home/me/my scenes");
    command.option("-D");
    // The arguments keep the order of the calls. The quotes are part of the argument itself, for
    // POV-Ray to read, and are no shell quoting. A plain option passes without them.
    EXPECT_EQ(command.arguments(),
              (std::vector<std::string>{"povray", "+I\"my scene.pov\"", "+L\"/home/me/my scenes\"", "-D"}));
    EXPECT_FALSE(command.refusal());
    // A path that cannot be quoted is not thrown as an error here. It shows in refusal(), which
    // had nothing to tell before, so a caller has to ask for it before starting POV-Ray.
    command.library("/home/me/\"best\"");
    ASSERT_TRUE(command.refusal());
    EXPECT_EQ(*command.refusal(), "POV-Ray cannot be given the include folder \"/home/me/\"best\"\": its command "
                                  "line cannot carry a path that holds a double quote.");
}
