// One start of POV-Ray per run, whatever the run asks of it: measuring for a
// distance and the floor, a mix's objects, places to avoid asked ahead with
// spare places, standing on an object, these together, and a mix of a
// thousand objects. A POV-Ray before the real one on PATH notes each start;
// each run is the real program.
#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

struct Ended {
    int status = -1;
    std::string err;
};

// Runs the program in folder with PATH starting at tools, standard error kept in a file.
Ended RunProgram(const std::vector<std::string>& arguments, const std::string& folder, const std::string& tools)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("PATH=") && !text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY="))
            environment.push_back(text);
    }
    const char* path = std::getenv("PATH");
    environment.push_back("PATH=" + tools + ":" + (path ? path : "/usr/bin:/bin"));
    std::vector<char*> envp, argv;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {SCATTERWRIGHT_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string errFile = folder + "/err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    Ended ended;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    ended.err = ReadFileBytes(errFile);
    return ended;
}

class PovrayStarts : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Basic.dat", "Colors.mdb"})
            fs::copy_file(fs::path(SCATTERWRIGHT_DATA_DIR) / name, fs::path(m_folder.path()) / name);
        WriteFileBytes(m_folder.file("yard.inc"),
                       "#declare Ring = torus { 1, 0.25 }\n"
                       "#declare Crate = box { <-0.5, 0, -0.3>, <0.7, 0.4, 0.3> }\n"
                       "#declare Rock = sphere { <0.2, 0.1, 0>, 0.6 }\n"
                       "#declare House = box { <10, -5, 10>, <30, 8, 25> }\n"
                       "#declare Everything = box { <-1000, -1000, -1000>, <1000, 1000, 1000> }\n"
                       "#declare Land = height_field { function 64, 64 { 0.5 + 0.2 * sin(x * 9) * cos(y * 7) }\n"
                       "  scale <100, 10, 100> }\n");
        const std::string povray = m_tools.file("povray");
        WriteFileBytes(povray, "#!/bin/sh\necho started >> '" + m_tools.file("starts.txt") + "'\nexec /usr/bin/povray \"$@\"\n");
        fs::permissions(povray, fs::perms::owner_all);
    }

    std::size_t starts() const
    {
        const std::string text = ReadFileBytes(m_tools.file("starts.txt"));
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    TemporaryFolder m_folder = MakeTestFolder("povray-starts-");
    TemporaryFolder m_tools = MakeTestFolder("povray-starts-");
};

TEST_F(PovrayStarts, EveryRunStartsPovrayOnce)
{
    const struct {
        const char* what;
        std::vector<std::string> options;
    } cases[] = {
        {"the distance measured and the floor", {"--object", "Ring", "--apart", "auto", "--on-floor"}},
        {"a mix measured for its distance", {"--mix", "Ring:1,Crate:1,Rock:1", "--apart", "auto"}},
        {"a mix on the floor", {"--mix", "Ring:1,Crate:1", "--on-floor", "--apart", "2"}},
        {"places to avoid, thousands of them",
         {"--object", "Ring", "--copies", "4000", "--avoid", "House", "--avoid-margin", "1"}},
        {"a mix away from a house", {"--mix", "Ring:1,Crate:2", "--avoid", "House", "--apart", "auto"}},
        {"standing on an object, its distance measured", {"--object", "Rock", "--on", "Land", "--apart", "auto"}},
        {"a mix standing on an object", {"--mix", "Rock:1,Crate:1", "--on", "Land", "--max-slope", "40"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(m_folder.file("s.pov"));
        fs::remove(m_tools.file("starts.txt"));
        std::vector<std::string> arguments = {"--create", "s.pov", "--include", "yard.inc", "--no-cache", "--area",
                                              "0,0,0,100,0,100", "--turn", "y", "--seed", "5"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        if (std::find(arguments.begin(), arguments.end(), "--copies") == arguments.end())
            arguments.insert(arguments.end(), {"--copies", "40"});
        const Ended ended = RunProgram(arguments, m_folder.path(), m_tools.path());
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_EQ(starts(), 1u);
        EXPECT_TRUE(fs::exists(m_folder.file("s.pov")));
    }
}

// A mix of a thousand objects is measured in one start, and each copy stands
// on the floor by its own object's lowest point: block i reaches (i % 10) / 10
// below its origin, so that a copy of it rests that high.
TEST_F(PovrayStarts, AMixOfAThousandObjectsStandsOnTheFloorFromOneStart)
{
    constexpr int kObjects = 1000;
    std::string declarations;
    std::string mix;
    for (int i = 0; i < kObjects; ++i) {
        declarations += "#declare Block" + std::to_string(i) + " = box { <0, -" + std::to_string(i % 10)
                        + " / 10, 0>, <1, 1, 1> }\n";
        mix += (i ? ",Block" : "Block") + std::to_string(i) + ":1";
    }
    WriteFileBytes(m_folder.file("blocks.inc"), declarations);
    const Ended ended = RunProgram({"--create", "s.pov", "--include", "blocks.inc", "--no-cache", "--mix", mix,
                                    "--copies", "2000", "--on-floor", "--turn", "y", "--no-random-sizes", "--area",
                                    "0,0,0,100,0,100", "--seed", "5"},
                                   m_folder.path(), m_tools.path());
    ASSERT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(starts(), 1u);

    const std::string scene = ReadFileBytes(m_folder.file("s.pov"));
    std::vector<bool> seen(kObjects, false);
    int copies = 0;
    for (std::size_t at = scene.find("object { Block"); at != std::string::npos;
         at = scene.find("object { Block", at + 1)) {
        const int block = std::stoi(scene.substr(at + 14, 4));
        const std::size_t translate = scene.find("translate <", at);
        ASSERT_NE(translate, std::string::npos);
        const std::size_t comma = scene.find(',', translate);
        const double height = std::stod(scene.substr(comma + 1, scene.find(',', comma + 1) - comma - 1));
        EXPECT_NEAR(height, (block % 10) / 10.0, 1e-9) << "Block" << block;
        seen[static_cast<std::size_t>(block)] = true;
        ++copies;
    }
    EXPECT_EQ(copies, 2000);
    // 2000 draws among a thousand: about 865 objects, and never a few of them only.
    EXPECT_GT(std::count(seen.begin(), seen.end(), true), 700);
}

// A run that asks what cannot be had ends after a bounded number of tries,
// saying how many, in a few starts of POV-Ray: never a start per round.
TEST_F(PovrayStarts, ImpossibleRequestsEndInAFewStarts)
{
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::string message;
        std::size_t mostStarts;
    } cases[] = {
        {"no place away from everything",
         {"--object", "Ring", "--avoid", "Everything"},
         "scatterwright: Only 0 of the 40 copies found a place away from Everything, after 100 draws each. Make the "
         "area box larger, or the margin or the number of copies smaller. Nothing was written.\n",
         8},
        {"no ground where the box is",
         {"--object", "Rock", "--on", "Land", "--area", "500,0,500,600,0,600"},
         "scatterwright: None of the 1000 places traced straight down onto \"Land\" met its surface in the area box, "
         "at x from 500 to 600 and z from 500 to 600. Move the area box over \"Land\". Nothing was written.\n",
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(m_tools.file("starts.txt"));
        std::vector<std::string> arguments = {"--create", "s.pov", "--include", "yard.inc", "--no-cache",
                                              "--copies", "40", "--turn", "y", "--seed", "5"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        if (std::find(arguments.begin(), arguments.end(), "--area") == arguments.end())
            arguments.insert(arguments.end(), {"--area", "0,0,0,100,0,100"});
        const Ended ended = RunProgram(arguments, m_folder.path(), m_tools.path());
        EXPECT_EQ(ended.status, 1);
        EXPECT_EQ(ended.err, c.message);
        EXPECT_GE(starts(), 1u);
        EXPECT_LE(starts(), c.mostStarts);
        EXPECT_FALSE(fs::exists(m_folder.file("s.pov")));
    }
}

}  // namespace
