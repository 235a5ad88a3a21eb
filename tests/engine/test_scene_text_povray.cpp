// The rules for text the scene takes as it is, checked against the real
// POV-Ray: the words it keeps for itself, the longest name it reads, and
// colours and textures that it can or cannot read inside a copy's block.
#include "engine/placement/CopyPlan.h"
#include "engine/system/PovrayReservedWords.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/system/SceneTextRules.h"
#include "engine/system/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

class PovrayReads : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("scene-text-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Whether POV-Ray parses the scene text to its end: it prints the marker
    // only when nothing before stopped it.
    bool parses(const std::string& name, const std::string& text) const
    {
        const fs::path scene = m_dir / (name + ".pov");
        WriteFileBytes(scene, text + "\r\n#debug \"parsed to the end\\n\"\r\n");
        ChildCommand command;
        command.argv = {"povray", "+I" + scene.filename().string(), "+W1", "+H1", "-D", "-F", "-V", "-GS", "-GR"};
        command.folder = m_dir;
        command.limits.wallClock = std::chrono::seconds(60);
        const ChildOutcome outcome = RunChildProcess(command);
        return outcome.ExitedWith(0) && outcome.errorOutput.find("parsed to the end") != std::string::npos;
    }

    fs::path m_dir;
};

const std::string kHead = "#version 3.7;\r\nglobal_settings { assumed_gamma 1.0 }\r\n#include \"colors.inc\"\r\n";

}  // namespace

// Each word of the list is one POV-Ray refuses to declare; the parser runs
// once per word, sixteen at a time: each run mostly waits.
TEST_F(PovrayReads, EveryReservedWordIsOnePovrayKeeps)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::string> declared;
    std::mutex declaredMutex;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 16; ++worker) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < std::size(kPovrayReservedWords); i = next++) {
                const std::string word(kPovrayReservedWords[i]);
                // Appended, not "w" + a temporary: g++ 12 at -O2 warns falsely (-Wrestrict) about that.
                std::string name = "w";
                name += std::to_string(i);
                if (parses(name, "#declare " + word + " = 1;")) {
                    const std::lock_guard lock(declaredMutex);
                    declared.push_back(word);
                }
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_TRUE(declared.empty()) << "POV-Ray declares " << declared.size() << " of them, the first \""
                                  << declared.front() << "\"";
    EXPECT_TRUE(std::is_sorted(std::begin(kPovrayReservedWords), std::end(kPovrayReservedWords)));
}

TEST_F(PovrayReads, NamesTheRulesLetThroughAndNoLonger)
{
    for (const std::string& name :
         std::vector<std::string>{"Ring", "Sphere", "sphere_2", "_x", std::string(kLongestPovName, 'R')}) {
        EXPECT_EQ(CheckPovName(name), PovNameFault::None) << name;
        EXPECT_TRUE(parses("name", "#declare " + name + " = sphere { 0, 1 }\r\nobject { " + name + " }")) << name;
    }
    const std::string tooLong(kLongestPovName + 1, 'R');
    EXPECT_EQ(CheckPovName(tooLong), PovNameFault::TooLong);
    EXPECT_FALSE(parses("long", "#declare " + tooLong + " = sphere { 0, 1 }\r\nobject { " + tooLong + " }"));
    for (const char* word : {"sphere", "rgb", "x", "clock", "pigment"})
        EXPECT_EQ(CheckPovName(word), PovNameFault::ReservedWord) << word;
}

// What the checks let through POV-Ray reads in the scene a run writes; what
// they refuse, put into a copy's block as the run would put it, POV-Ray
// cannot read.
TEST_F(PovrayReads, ColoursAndTexturesAsTheChecksJudgeThem)
{
    struct Case {
        const char* colour;
        const char* texture;
    };
    const Case accepted[] = {
        {"Red", "finish { phong 1 } normal { bumps 0.4 scale 0.2 }"},
        {"rgb <1, 1/2, 0>", "/* a } b /* nested { */ still } */ finish { ambient 0.2 }"},
        {"color rgbf <1, 0, 0, 0.5>", "// a } in a comment\nfinish { phong 1 }"},
        {"Blue", "#declare S = \"}{ \\\" }\"; finish { phong 1 }"},
        {"Green", "\tfinish {\r\n  phong 1\r\n}"},
    };
    const Case refused[] = {
        {"Red } sphere { 0, 1", ""},
        {"Red // the rest", ""},
        {"Red /* shiny", ""},
        {"Red \"", ""},
        {"Red", "}"},
        {"Red", "} } #fopen F \"pwned.txt\" write"},
        {"Red", "finish { phong 1"},
        {"Red", "/* shiny"},
        {"Red", "#declare S = \"x"},
    };
    WriteFileBytes(m_dir / "Basic.dat", kHead);
    WriteFileBytes(m_dir / "ring.inc", "#declare Ring = torus { 1, 0.25 }\r\n");
    ReplicationForm form;
    form.CreateMode = true;
    form.IncludeFileName = "ring.inc";
    form.ObjectName = "Ring";
    form.Replications = "2";
    form.RandomObjectColors = false;
    RunPaths paths;
    paths.basicScene = (m_dir / "Basic.dat").string();
    int n = 0;
    for (const Case& c : accepted) {
        form.SelectedFile = (m_dir / ("accepted" + std::to_string(++n) + ".pov")).string();
        form.ObjectColor = c.colour;
        form.Texture = c.texture;
        ReplicationSettings settings;
        const auto refusal = ReadSettings(form, settings);
        ASSERT_FALSE(refusal) << testing::PrintToString(*refusal);
        ClockReseededSource source;
        RunObserver quiet;
        ASSERT_FALSE(RunReplication(RunRequest(settings, {}, {}, paths).drawingFrom(source), quiet));
        EXPECT_TRUE(parses("written", ReadFileBytes(form.SelectedFile))) << c.colour << " / " << c.texture;
    }
    for (const Case& c : refused) {
        form.ObjectColor = c.colour;
        form.Texture = c.texture;
        ReplicationSettings settings;
        EXPECT_TRUE(ReadSettings(form, settings)) << c.colour << " / " << c.texture;
        const std::string block = "#include \"ring.inc\"\r\nobject { Ring\r\n  texture { \r\n  pigment { "
                                  + std::string(c.colour) + " }\r\n" + c.texture + "\r\n          }\r\n       }\r\n";
        EXPECT_FALSE(parses("refused", kHead + block)) << c.colour << " / " << c.texture;
    }
}
