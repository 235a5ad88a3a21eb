// The preview of every placement that asks POV-Ray (standing on the floor or
// on an object, a mix, places to avoid), in Create and Append mode, with the
// include file in the scene's folder, in the current folder, named by its
// full path elsewhere, or in POV-Ray's own include folder: the preview, which
// runs on copies of the user's files in a folder of its own, writes what
// Replicate then writes into the user's scene.
#include "engine/placement/CopyPlan.h"
#include "engine/preview/PreviewScene.h"
#include "engine/run/RandomSource.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunErrorPrinting.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "Gold"}};

// A crate that is not round about y, a ground under the whole area and a post in its middle.
const char* const kObjects = "#declare Crate = box { <-0.5, 0, -0.3>, <0.5, 0.4, 0.3> }\r\n"
                             "#declare Peg = cylinder { <0, 0, 0>, <0, 1, 0>, 0.2 }\r\n"
                             "#declare Ground = box { <-200, -1, -200>, <200, 0.5, 200> }\r\n"
                             "#declare Post = cylinder { <50, -1, 50>, <50, 30, 50>, 10 }\r\n";

// Where the include file lies, and the names of its objects the runs use.
struct IncludePlace {
    const char* name;
    const char* object;
    const char* other;
    const char* ground;
    const char* avoided;
    // The area: POV-Ray's Cube fills one of 2 by 2 only, which copies stand beside on its Plane_XZ.
    int side;
};

const IncludePlace kPlaces[] = {
    {"the scene's folder", "Crate", "Peg", "Ground", "Post", 100},
    {"the current folder, the scene named without a folder", "Crate", "Peg", "Ground", "Post", 100},
    {"another folder, by its full path", "Crate", "Peg", "Ground", "Post", 100},
    {"POV-Ray's include folder", "Sphere", "Cube", "Plane_XZ", "Cube", 1},
};

struct Placement {
    const char* name;
    std::function<void(const IncludePlace&, ReplicationSettings&, PlacementOptions&)> set;
};

const Placement kPlacements[] = {
    {"on the floor",
     [](const IncludePlace&, ReplicationSettings&, PlacementOptions& p) {
         p.onFloor = true;
         p.turn = {false, true, false};
     }},
    {"on an object",
     [](const IncludePlace& place, ReplicationSettings&, PlacementOptions& p) {
         p.on = place.ground;
         p.turn = {false, true, false};
     }},
    {"a mix",
     [](const IncludePlace& place, ReplicationSettings& s, PlacementOptions&) {
         s.Variety.mix = {{place.object, 1}, {place.other, 1}};
     }},
    {"avoiding an object",
     [](const IncludePlace& place, ReplicationSettings& s, PlacementOptions& p) {
         p.avoid = {place.avoided};
         // Room beside POV-Ray's Cube, which fills the area of its other cases.
         if (place.side == 1) {
             s.AreaX1 = s.AreaZ1 = -10;
             s.AreaX2 = s.AreaZ2 = 10;
         }
     }},
};

// The placement comment and the copies' blocks after it; the creation comment before it names the minute.
std::string Blocks(const std::string& scene)
{
    const auto placement = scene.find("// Placement:");
    return placement == std::string::npos ? "no placement comment in:\n" + scene : scene.substr(placement);
}

class PreviewOfPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = fs::current_path();
        m_user.emplace(MakeTestFolder());
        m_elsewhere.emplace(MakeTestFolder());
        WriteFileBytes(m_user->file("Basic.dat"), "#version 3.7;\r\n");
        WriteFileBytes(m_user->file("objects.inc"), kObjects);
        WriteFileBytes(m_elsewhere->file("objects.inc"), kObjects);
    }
    void TearDown() override { fs::current_path(m_before); }

    // The include line's name and the scene file's name for a place.
    std::pair<std::string, std::string> Names(std::size_t place) const
    {
        switch (place) {
        case 0: return {"objects.inc", m_user->file("scene.pov")};
        case 1: return {"objects.inc", "scene.pov"};
        case 2: return {m_elsewhere->file("objects.inc"), m_user->file("scene.pov")};
        default: return {"shapes.inc", m_user->file("scene.pov")};
        }
    }

    fs::path m_before;
    std::optional<TemporaryFolder> m_user;
    std::optional<TemporaryFolder> m_elsewhere;
};

}  // namespace

TEST_F(PreviewOfPlacement, ShowsWhatReplicateWritesForEveryPlacementModeAndIncludeFolder)
{
    fs::current_path(m_user->path());
    for (std::size_t at = 0; at < std::size(kPlaces); ++at) {
        const IncludePlace& place = kPlaces[at];
        const auto [include, sceneFile] = Names(at);
        for (const bool create : {true, false}) {
            for (const Placement& placement : kPlacements) {
                SCOPED_TRACE(std::string(create ? "Create, " : "Append, ") + placement.name + ", the include in "
                             + place.name);
                ReplicationSettings settings;
                settings.CreateMode = create;
                settings.SelectedFile = sceneFile;
                settings.IncludeFileName = create ? include : "";
                settings.ObjectName = place.object;
                settings.Replications = 6;
                settings.AreaX1 = settings.AreaZ1 = place.side == 1 ? -1 : 0;
                settings.AreaX2 = settings.AreaZ2 = static_cast<std::int16_t>(place.side);
                settings.AreaY2 = 3;
                PlacementOptions options;
                options.seed = 5;
                placement.set(place, settings, options);
                const std::string before = "#include \"" + include + "\"\r\n";
                fs::remove(m_user->file("scene.pov"));
                if (!create)
                    WriteFileBytes(m_user->file("scene.pov"), before);

                RunPaths paths;
                paths.basicScene = m_user->file("Basic.dat");
                const SceneRun run = [&options](const ReplicationSettings& s, const RunPaths& p) {
                    ClockReseededSource unused;
                    RunObserver quiet;
                    return RunReplication(RunRequest(s, options, kColors, p).drawingFrom(unused), quiet);
                };
                const TemporaryFolder folder = MakeTestFolder("preview-");
                PreviewScene scene;
                const auto previewFailure = WritePreviewScene(settings, paths, run, folder, scene);
                ASSERT_EQ(previewFailure, std::nullopt) << previewFailure->message;
                const std::string previewed = ReadFileBytes(folder.file(scene.sceneFileName));
                // The user's scene is as it was until Replicate.
                if (create)
                    EXPECT_FALSE(fs::exists(m_user->file("scene.pov")));
                else
                    EXPECT_EQ(ReadFileBytes(m_user->file("scene.pov")), before);

                const auto runFailure = run(settings, paths);
                ASSERT_EQ(runFailure, std::nullopt) << runFailure->message;
                const std::string written = ReadFileBytes(m_user->file("scene.pov"));
                EXPECT_EQ(Blocks(previewed), Blocks(written));
                EXPECT_NE(written.find("#6\r\n"), std::string::npos) << written;
            }
        }
    }
}
