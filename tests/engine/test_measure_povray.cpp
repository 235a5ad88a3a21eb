// Measuring objects with the real POV-Ray: the extents it reports and every
// way a measurement can fail.
#include "engine/povray/ObjectMeasure.h"

#include "tests/support/OwnFolderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

// A folder of the test's own, entered for the test, so that include files are
// found from the current folder as they are for the program.
class MeasureTest : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        Write("Basic.dat", "#version 3.7;\r\nglobal_settings { assumed_gamma 1.0 }\r\n");
    }
    // Names are taken from the current folder, so a test that changes folder writes into the new
    // one. Binary mode keeps line ends as given, and the temporary stream closes the file at the
    // end of the statement, before POV-Ray has to read it.
    static void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(name, std::ios::binary) << text;
    }
    static MeasureRequest Create(const std::string& include, const std::string& object)
    {
        MeasureRequest request;
        request.createMode = true;
        request.includeFileName = include;
        request.objectName = object;
        return request;
    }
    // ASSERT macros cannot be used in a function that returns a value. A measurement that
    // succeeded is therefore recorded as a failure of the test, and an empty MeasureFailure goes
    // back so that the caller can carry on instead of std::get throwing.
    static MeasureFailure Failure(const Measurement& m)
    {
        EXPECT_TRUE(std::holds_alternative<MeasureFailure>(m));
        return std::holds_alternative<MeasureFailure>(m) ? std::get<MeasureFailure>(m) : MeasureFailure{};
    }
};

// The ASSERT leaves this function but not the test that called it, so later checks of that test
// still run.
void ExpectExtent(const Measurement& m, const Position& lowest, const Position& highest)
{
    ASSERT_TRUE(std::holds_alternative<ObjectExtent>(m)) << std::get<MeasureFailure>(m).message;
    const ObjectExtent& e = std::get<ObjectExtent>(m);
    EXPECT_NEAR(e.lowest.x, lowest.x, 1e-9);
    EXPECT_NEAR(e.lowest.y, lowest.y, 1e-9);
    EXPECT_NEAR(e.lowest.z, lowest.z, 1e-9);
    EXPECT_NEAR(e.highest.x, highest.x, 1e-9);
    EXPECT_NEAR(e.highest.y, highest.y, 1e-9);
    EXPECT_NEAR(e.highest.z, highest.z, 1e-9);
}

TEST_F(MeasureTest, ATorusFromItsIncludeFile)
{
    Write("ring.inc", "#declare Ring = torus { 1, 0.25 }\n");
    // The torus lies flat in x and z: 1 + 0.25 = 1.25 outwards along both, and the minor radius
    // 0.25 up and down.
    ExpectExtent(MeasureObject(Create("ring.inc", "Ring")), {-1.25, -0.25, -1.25}, {1.25, 0.25, 1.25});
    EXPECT_FALSE(fs::exists("measure.pov"));
}

TEST_F(MeasureTest, AShiftedBoxDeclaredInTheSceneToAppendTo)
{
    Write("scene.pov", "#version 3.7;\n#declare Crate = box { <-1, 0, -2>, <3, 4, 2> translate <10, 0.5, 0> }\n");
    MeasureRequest request;
    request.sceneFile = "scene.pov";
    request.objectName = "Crate";
    // The translate is part of the declared object and counts: x runs from -1 + 10 = 9 to 3 + 10 =
    // 13, y from 0.5 to 4.5, and z stays at -2 to 2.
    ExpectExtent(MeasureObject(request), {9, 0.5, -2}, {13, 4.5, 2});
    // The distance is taken from the origin, not from the middle of the box: the farthest corner
    // on the ground is 13 along x and 2 along z, so the result is about 26.3.
    EXPECT_NEAR(KeepApartDistance(std::get<ObjectExtent>(MeasureObject(request)), true), 2 * std::hypot(13, 2), 1e-9);
}

TEST_F(MeasureTest, AMissingBasicSceneIsNeitherNeededNorCreated)
{
    fs::remove("Basic.dat");
    // The include file brings the #version line that Basic.dat supplies in other tests.
    Write("ring.inc", "#version 3.7;\n#declare Ring = torus { 2, 0.5 }\n");
    ExpectExtent(MeasureObject(Create("ring.inc", "Ring")), {-2.5, -0.5, -2.5}, {2.5, 0.5, 2.5});
    EXPECT_FALSE(fs::exists("Basic.dat"));
}

TEST_F(MeasureTest, InAFolderOfAnyNameWithTheIncludeBesideTheScene)
{
    const struct {
        const char* what;
        // The hex escape ends before the n, which is no hex digit. The lone byte e8 is not valid
        // UTF-8, so the name gets through only if its bytes are passed on as they are.
        const char* folder;  // the working folder, below the test's own
    } folders[] = {{"a folder with a blank", "my scenes"}, {"a Latin-1 folder", "sc\xe8nes"}};
    for (const auto& f : folders) {
        SCOPED_TRACE(f.what);
        const fs::path working = m_folder / f.folder;
        fs::create_directories(working / "garden");
        // From here on, the relative names in Write and in the requests mean this folder.
        fs::current_path(working);
        Write("Basic.dat", "#version 3.7;\r\n");
        Write("ring.inc", "#declare Ring = torus { 1, 0.25 }\n");
        {
            SCOPED_TRACE("Create mode, the include in the working folder");
            ExpectExtent(MeasureObject(Create("ring.inc", "Ring")), {-1.25, -0.25, -1.25}, {1.25, 0.25, 1.25});
        }
        // The scene in a subfolder names an include that lies beside it only:
        // the one of the working folder is a different ring.
        Write("garden/shrub.inc", "#declare Shrub = sphere { <0, 1, 0>, 2 }\n");
        Write("garden/scene.pov", "#version 3.7;\n#include \"shrub.inc\"\n");
        // Picking up this ring by mistake would give an extent of -7 to 7. The right one, of
        // radius 2 about y = 1, reaches from -2 to 2 in x and z and from -1 to 3 in y.
        Write("shrub.inc", "#declare Shrub = sphere { 0, 7 }\n");
        MeasureRequest append;
        append.sceneFile = "garden/scene.pov";
        append.objectName = "Shrub";
        {
            SCOPED_TRACE("Append mode, the scene in a subfolder");
            ExpectExtent(MeasureObject(append), {-2, -1, -2}, {2, 3, 2});
        }
        // The whole path has to give the same answer as the relative one, with the include still
        // found beside the scene.
        append.sceneFile = (working / "garden/scene.pov").string();
        {
            SCOPED_TRACE("Append mode, the scene named by its whole path");
            ExpectExtent(MeasureObject(append), {-2, -1, -2}, {2, 3, 2});
        }
        fs::current_path(m_folder);
    }
}

// The message is compared by its start, because for parse errors POV-Ray's own words follow, and
// those are not pinned here.
struct FailureCase {
    const char* what;
    const char* include;  // text of ring.inc
    const char* object;
    MeasureFault fault;
    const char* messageStart;
};

TEST_F(MeasureTest, EveryFailureHasItsMessage)
{
    const FailureCase cases[] = {
        {"an object that is not declared", "#declare Ring = torus { 1, 0.25 }\n", "Wheel", MeasureFault::NotDeclared,
         "The object \"Wheel\" is not declared in the scene text before the copies"},
        {"a parse error in the include file", "\n#declare Ring = torus { 1 }\n", "Ring", MeasureFault::ParseError,
         "POV-Ray cannot read the scene text for measuring \"Ring\":\nFile "},
        {"a name that is no object", "#declare Ring = 5;\n", "Ring", MeasureFault::ParseError,
         "POV-Ray reads \"Ring\" as a float, not an object: an object is needed here."},
        {"an unbounded object", "#declare Ring = plane { y, 0 }\n", "Ring", MeasureFault::Failed,
         "The object \"Ring\" has no bounds that POV-Ray can measure"},
        {"no object named", "#declare Ring = torus { 1, 0.25 }\n", "  ", MeasureFault::NothingToMeasure,
         "Name the object to measure under Object to Replicate first."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        Write("ring.inc", c.include);
        const MeasureFailure failure = Failure(MeasureObject(Create("ring.inc", c.object)));
        EXPECT_EQ(failure.fault, c.fault);
        EXPECT_TRUE(failure.message.starts_with(c.messageStart)) << failure.message;
    }
}

TEST_F(MeasureTest, AParseErrorShowsPovRaysOwnLine)
{
    Write("ring.inc", "\n#declare Ring = torus { 1 }\n");
    const MeasureFailure failure = Failure(MeasureObject(Create("ring.inc", "Ring")));
    EXPECT_NE(failure.message.find("ring.inc' line 2: Parse Error:"), std::string::npos) << failure.message;
}

TEST_F(MeasureTest, APovRayThatIsNotInstalledIsNamedWithItsPackage)
{
    Write("ring.inc", "#declare Ring = torus { 1, 0.25 }\n");
    MeasureTools tools;
    // A path inside the test's own folder that nothing creates, so the result does not depend on
    // which programs the machine has.
    tools.povray = (m_folder / "no-such-povray").string();
    const MeasureFailure failure = Failure(MeasureObject(Create("ring.inc", "Ring"), tools));
    EXPECT_EQ(failure.fault, MeasureFault::PovrayMissing);
    EXPECT_NE(failure.message.find("Debian package povray"), std::string::npos) << failure.message;
}

TEST_F(MeasureTest, AParseThatNeverEndsIsStoppedInTime)
{
    Write("ring.inc", "#declare Ring = torus { 1, 0.25 }\n#while (true) #end\n");
    MeasureTools tools;
    tools.wallClock = std::chrono::milliseconds(1500);
    const auto start = std::chrono::steady_clock::now();
    const MeasureFailure failure = Failure(MeasureObject(Create("ring.inc", "Ring"), tools));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(failure.fault, MeasureFault::TimedOut);
    EXPECT_EQ(failure.message, "POV-Ray did not finish measuring \"Ring\" within its time limit of 2 seconds, so it was stopped.");
}

}  // namespace
