// Where an include file is looked for, checked against POV-Ray itself: a scene
// that includes the file parses, rendered from the scene's folder, exactly when
// the file is found.
#include "engine/povray/IncludeSearch.h"

#include "engine/povray/ObjectMeasure.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

bool PovrayParsesWithInclude(const std::string& folder, const std::string& name)
{
    std::ofstream(folder + "/scene.pov") << "#include \"" << name << "\"\nsphere { 0, 1 pigment { rgb 1 } }\n";
    const std::string command =
        "cd '" + folder + "' && timeout 60 povray +Iscene.pov -D -GA +W4 +H4 +O- -F >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

struct IncludeCase {
    const char* name;  // what the include line names; {folder} stands for the scene's folder
};

class IncludeSearchAgreesWithPovray : public testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeSearchAgreesWithPovray, FoundExactlyWhenPovrayParsesTheScene)
{
    const TemporaryFolder scene = MakeTestFolder();
    std::ofstream(scene.file("ring.inc")) << "#declare Ring = sphere { 0, 1 }\n";
    std::string name = GetParam().name;
    if (const auto at = name.find("{folder}"); at != std::string::npos)
        name.replace(at, 8, scene.path());
    ASSERT_TRUE(PovrayIncludeFolder()) << "POV-Ray's include files are not installed";
    // Looked for from elsewhere, so that only the scene's folder can hold it.
    const fs::path elsewhere = fs::current_path();
    fs::current_path("/");
    const bool found = FindIncludeFile(name, SceneFolderOf(scene.file("scene.pov"))).has_value();
    fs::current_path(elsewhere);
    EXPECT_EQ(found, PovrayParsesWithInclude(scene.path(), name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, IncludeSearchAgreesWithPovray,
                         testing::Values(IncludeCase{"ring.inc"}, IncludeCase{"ring"}, IncludeCase{"missing.inc"},
                                         IncludeCase{"colors.inc"}, IncludeCase{"woods"},
                                         IncludeCase{"{folder}/ring.inc"}, IncludeCase{"{folder}/ring"},
                                         IncludeCase{"{folder}/none.inc"}, IncludeCase{"./ring.inc"},
                                         IncludeCase{"sub/ring.inc"}));

// A scene named from another folder finds its include files beside it, not
// in the current folder, since the preview and measuring search the scene's.
TEST(IncludeSearch, TheScenesFolderAndNotTheCurrentOne)
{
    const TemporaryFolder scene = MakeTestFolder();
    const TemporaryFolder current = MakeTestFolder();
    std::ofstream(scene.file("ring.inc")) << "#declare Ring = sphere { 0, 1 }\n";
    std::ofstream(current.file("tree.inc")) << "#declare Tree = sphere { 0, 1 }\n";
    const fs::path elsewhere = fs::current_path();
    fs::current_path(current.path());
    const std::string folder = SceneFolderOf(scene.file("forest.pov"));
    EXPECT_EQ(FindIncludeFile("ring.inc", folder, std::nullopt), scene.file("ring.inc"));
    EXPECT_EQ(FindIncludeFile("ring", folder, std::nullopt), scene.file("ring.inc"));
    EXPECT_EQ(FindIncludeFile("tree.inc", folder, std::nullopt), std::nullopt);
    EXPECT_EQ(FindIncludeFile("colors.inc", folder, std::nullopt), std::nullopt);
    EXPECT_EQ(FindIncludeFile("", folder, std::nullopt), std::nullopt);
    // POV-Ray reading a folder as its include file never ends; none is taken for one.
    fs::create_directory(scene.file("folder.inc"));
    EXPECT_EQ(FindIncludeFile("folder.inc", folder, std::nullopt), std::nullopt);
    fs::current_path(elsewhere);
}

// A file of the scene's folder named as one of POV-Ray's own is the one the
// user's render from that folder includes, and so the one measured: POV-Ray's
// own povray.ini would have its include folder searched first.
TEST(IncludeSearch, TheScenesOwnFileBeforePovraysOfTheSameName)
{
    const TemporaryFolder scene = MakeTestFolder();
    std::ofstream(scene.file("shapes.inc")) << "#declare Mine = box { <-1, -1.5, -1>, <1, 2, 1> }\n";
    std::ofstream(scene.file("Basic.dat")) << "#version 3.7;\n";
    ASSERT_TRUE(PovrayIncludeFolder()) << "POV-Ray's include files are not installed";
    ASSERT_TRUE(fs::exists(*PovrayIncludeFolder() + "/shapes.inc"));
    std::ofstream(scene.file("render.pov")) << "#include \"shapes.inc\"\n#ifndef (Mine) #error \"not mine\" #end\n";
    const std::string render =
        "cd '" + scene.path() + "' && timeout 60 povray +Irender.pov -D -GA +W4 +H4 -F >/dev/null 2>&1";
    ASSERT_EQ(std::system(render.c_str()), 0) << "the user's render does not include the scene's shapes.inc";

    MeasureRequest request;
    request.createMode = true;
    request.sceneFile = scene.file("forest.pov");
    request.includeFileName = "shapes.inc";
    request.objectName = "Mine";
    request.basicScene = scene.file("Basic.dat");
    const Measurement measured = MeasureObject(request);
    ASSERT_TRUE(std::holds_alternative<ObjectExtent>(measured)) << std::get<MeasureFailure>(measured).message;
    EXPECT_EQ(std::get<ObjectExtent>(measured).lowest.y, -1.5);
    EXPECT_EQ(std::get<ObjectExtent>(measured).highest.y, 2);
}

}  // namespace
