// Where the program looks for its lister, POV-Ray and its data files.
#include "engine/system/ProgramPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace scatterwright;

TEST(ProgramPaths, TheListerStandsBesideTheProgramAndTheDataInTheWorkingFolder)
{
    struct Case {
        std::string executable;
        std::string lister;
    };
    const Case cases[] = {
        {"/usr/local/bin/scatterwright", "/usr/local/bin/scatterwright-colors"},
        // Bytes that are no UTF-8 reach the lister's start unchanged.
        {"/home/me/b\xe4ume \xff/scatterwright", "/home/me/b\xe4ume \xff/scatterwright-colors"},
        {"/scatterwright", "/scatterwright-colors"},
        {"scatterwright", "scatterwright-colors"},
    };
    for (const Case& c : cases) {
        const ProgramPaths paths = ProgramPathsBeside(c.executable);
        EXPECT_EQ(paths.lister, c.lister) << c.executable;
        EXPECT_EQ(paths.povray, "povray");  // by name, looked up on PATH
        EXPECT_EQ(paths.catalogue, "Colors.mdb");
        EXPECT_EQ(paths.basicScene, "Basic.dat");
    }
}

TEST(ProgramPaths, ThisProcessFindsItsOwnFolderWhereverItWasStartedFrom)
{
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(FindProgramPaths().lister, (executable.parent_path() / "scatterwright-colors").string());
}
