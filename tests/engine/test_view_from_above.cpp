// The preview's view from above, rendered by POV-Ray: each copy shows where
// the scene text puts it, inside the area's outline, with the box of the
// object it keeps out of and the density map's dark half darker.
#include "engine/placement/CopyPlan.h"
#include "engine/preview/PreviewScene.h"
#include "engine/preview/ViewFromAbove.h"
#include "engine/run/RandomSource.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/RenderedPixels.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <regex>

using namespace scatterwright;

namespace {

constexpr int kWidth = 400, kHeight = 300;

struct Spot {
    double x = 0, z = 0;
};

class ViewFromAbove : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteFileBytes("Basic.dat", "#version 3.7;\n#include \"colors.inc\"\nbackground { rgb 0 }\n"
                                    "camera { location <50, 30, -60> look_at <50, 0, 50> }\n");
        // Crates longer along x than z, so that a view turned or mirrored would show them wrong.
        WriteFileBytes("yard.inc", "#declare Crate = box { <-1.5, 0, -0.75>, <1.5, 2, 0.75> }\n"
                                   "#declare Shed = box { <12, 0, 62>, <32, 6, 82> }\n"
                                   "#declare CrateZ = box { <-1.5, -0.75, 0>, <1.5, 0.75, 2> }\n"
                                   "#declare ShedZ = box { <12, 62, 0>, <32, 82, 6> }\n");
        // Black on the left, where x is low; white on the right.
        std::vector<std::uint8_t> grey(64 * 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                grey[static_cast<std::size_t>(y * 64 + x)] = x < 32 ? 0 : 255;
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = 64;
        image.height = 64;
        image.format = PNG_FORMAT_GRAY;
        ASSERT_TRUE(png_image_write_to_file(&image, "half.png", 0, grey.data(), 0, nullptr));
    }

    static ReplicationSettings Settings()
    {
        ReplicationSettings s;
        s.CreateMode = true;
        s.SelectedFile = "scene.pov";
        s.IncludeFileName = "yard.inc";
        s.ObjectName = "Crate";
        s.Replications = 14;
        s.RandomObjectColors = false;
        s.ObjectColor = "rgb <0.1, 1, 0.1>";
        s.RandomObjectRotation = false;
        s.RandomObjectSizes = false;
        s.AreaX1 = 0;
        s.AreaY1 = 0;
        s.AreaZ1 = 0;
        s.AreaX2 = 100;
        s.AreaY2 = 0;
        s.AreaZ2 = 100;
        return s;
    }

    // The text a preview run writes into scene for settings and placement.
    static void WritePreview(const ReplicationSettings& settings, const PlacementOptions& placement,
                             const TemporaryFolder& folder, PreviewScene& scene, std::string& written)
    {
        const SceneRun run = [&placement](const ReplicationSettings& previewed, const RunPaths& paths) {
            ClockReseededSource unused;
            RunObserver quiet;
            return RunReplication(RunRequest(previewed, placement, {}, paths).drawingFrom(unused), quiet);
        };
        ASSERT_EQ(WritePreviewScene(settings, RunPaths{"Basic.dat"}, run, folder, scene), std::nullopt);
        written = ReadFileBytes(folder.file(scene.sceneFileName));
    }

    // The view from above that scene holds, as POV-Ray renders it.
    static void RenderAbove(const TemporaryFolder& folder, const PreviewScene& scene, std::optional<Pixels>& pixels)
    {
        PovrayRender render;
        render.sceneFileName = scene.sceneFileName;
        render.pictureFileName = "above.png";
        render.width = kWidth;
        render.height = kHeight;
        render.libraryPaths = scene.libraryPaths;
        CancelToken cancel;
        const PreviewRenderResult result = RenderPreview(render, folder.path(), cancel, [](double) {});
        ASSERT_EQ(result.ending, PreviewRenderResult::Ending::Picture) << result.message;
        pixels = ReadPng(folder.file("above.png"));
        ASSERT_TRUE(pixels);
    }

    // Where POV-Ray draws the point of the floor at x, z in the picture from above.
    static std::pair<int, int> PixelOf(double x, double z)
    {
        const double seenWidth = 1.1 * 100 * kWidth / kHeight, seenDepth = seenWidth * kHeight / kWidth;
        return {static_cast<int>(((x - 50) / seenWidth + 0.5) * kWidth),
                static_cast<int>((0.5 - (z - 50) / seenDepth) * kHeight)};
    }
};

}  // namespace

TEST_F(ViewFromAbove, ShowsEachCopyWhereTheSceneHasItWithTheOutlineTheAvoidedBoxAndTheMap)
{
    PlacementOptions placement;
    placement.seed = 7;
    placement.turn = {false, true, false};
    placement.densityMap = "half.png";
    const ReplicationSettings settings = Settings();
    TemporaryFolder folder = MakeTestFolder();
    PreviewScene scene;
    std::string written;
    ASSERT_NO_FATAL_FAILURE(WritePreview(settings, placement, folder, scene, written));
    // The shed stands on the map's black half, where no copy comes.
    const AboveMarks marks{{"Shed"}, 3, placement.densityMap};
    ASSERT_EQ(WriteViewFromAbove(settings, marks, 4.0 / 3, folder, scene), std::nullopt);
    EXPECT_EQ(scene.sceneFileName, kAboveSceneName);

    std::optional<Pixels> pixels;
    ASSERT_NO_FATAL_FAILURE(RenderAbove(folder, scene, pixels));

    std::vector<Spot> copies;
    const std::regex translate(R"(translate < (-?\d+), [-0-9.]+, (-?\d+) >)");
    for (std::sregex_iterator it(written.begin(), written.end(), translate), end; it != end; ++it)
        copies.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    ASSERT_EQ(copies.size(), 14u);
    const auto colourAt = [&pixels](double x, double z) {
        const auto [col, row] = PixelOf(x, z);
        return pixels->at(col, row);
    };
    // The outline lies over everything, copies on the area's edge too.
    const auto onTheOutline = [](double x, double z) {
        return std::fabs(x) < 1 || std::fabs(x - 100) < 1 || std::fabs(z) < 1 || std::fabs(z - 100) < 1;
    };
    for (const Spot& copy : copies) {
        SCOPED_TRACE("the copy at x " + std::to_string(copy.x) + ", z " + std::to_string(copy.z));
        EXPECT_GE(copy.x, 50) << "the map's black half holds no copy";
        // Its middle and the ends of its long side are the crate's green; beyond its short side is not.
        for (const double along : {0.0, -1.2, 1.2}) {
            if (onTheOutline(copy.x + along, copy.z))
                continue;
            const auto p = colourAt(copy.x + along, copy.z);
            EXPECT_GT(p[1], p[0] + 60) << "along " << along;
            EXPECT_GT(p[1], p[2] + 60) << "along " << along;
        }
        const auto beside = colourAt(copy.x, copy.z + 2.2);
        const bool nearAnother = std::any_of(copies.begin(), copies.end(), [&copy](const Spot& other) {
            return &other != &copy && std::hypot(other.x - copy.x, other.z - copy.z - 2.2) < 3;
        });
        if (!nearAnother && !onTheOutline(copy.x, copy.z + 2.2)) {
            EXPECT_LT(beside[1], beside[0] + 60) << "the crate reaches past its short side";
        }
    }
    // The outline's red on the area's edges.
    for (const Spot edge : {Spot{0, 30}, Spot{100, 70}, Spot{40, 0}, Spot{60, 100}}) {
        const auto p = colourAt(edge.x, edge.z);
        EXPECT_GT(p[0], 150) << "edge at " << edge.x << ", " << edge.z;
        EXPECT_LT(p[1], 110) << "edge at " << edge.x << ", " << edge.z;
    }
    // The shed's box, grown by the margin, in magenta; beyond it, none.
    const auto shed = colourAt(22, 72);
    EXPECT_GT(shed[0], shed[1] + 60);
    EXPECT_GT(shed[2], shed[1] + 60);
    const auto grown = colourAt(10, 72);
    EXPECT_GT(grown[2], grown[1] + 60) << "the margin is not shown";
    // The map's black half darker than its white half where no copy stands.
    const auto open = [&copies](double x, double z) {
        return std::none_of(copies.begin(), copies.end(),
                            [&](const Spot& c) { return std::hypot(c.x - x, c.z - z) < 4; });
    };
    double black = 0, white = 0;
    int blackCount = 0, whiteCount = 0;
    for (double x = 8; x < 96; x += 8)
        for (double z = 8; z < 58; z += 8) {
            if (std::fabs(x - 50) < 4 || !open(x, z))
                continue;
            const auto p = colourAt(x, z);
            (x < 50 ? black : white) += p[0] + p[1] + p[2];
            ++(x < 50 ? blackCount : whiteCount);
        }
    ASSERT_GT(blackCount, 0);
    ASSERT_GT(whiteCount, 0);
    EXPECT_LT(black / blackCount + 150, white / whiteCount);
}

// A scene with z up is seen straight down along -z, as POV-Ray shows it from
// above with x to the right: y then runs down the picture. Each crate shows
// where its translate puts it, long along x, none on the map's black left
// half, and the shed's box in magenta where it stands.
TEST_F(ViewFromAbove, AZUpSceneIsSeenDownItsZWithYDownThePicture)
{
    PlacementOptions placement;
    placement.seed = 3;
    placement.up = UpAxis::Z();
    placement.densityMap = "half.png";
    ReplicationSettings settings = Settings();
    settings.ObjectName = "CrateZ";
    settings.AreaY2 = 100;
    settings.AreaY2Exact = 100;
    settings.AreaZ2 = 0;
    settings.AreaZ2Exact = 0;
    TemporaryFolder folder = MakeTestFolder();
    PreviewScene scene;
    std::string written;
    ASSERT_NO_FATAL_FAILURE(WritePreview(settings, placement, folder, scene, written));
    const AboveMarks marks{{"ShedZ"}, 0, placement.densityMap, UpAxis::Z()};
    ASSERT_EQ(WriteViewFromAbove(settings, marks, 4.0 / 3, folder, scene), std::nullopt);
    std::optional<Pixels> pixels;
    ASSERT_NO_FATAL_FAILURE(RenderAbove(folder, scene, pixels));

    // The floor's point x, y as the picture shows it: the y-up view's mapping with z = -y turned round.
    const auto colourAt = [&pixels](double x, double y) {
        const auto [col, row] = PixelOf(x, 100 - y);
        return pixels->at(col, row);
    };
    std::vector<Spot> copies;  // x and y
    const std::regex translate(R"(translate < (-?\d+), (-?\d+), [-0-9.]+ >)");
    for (std::sregex_iterator it(written.begin(), written.end(), translate), end; it != end; ++it)
        copies.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    ASSERT_EQ(copies.size(), 14u);
    const auto inside = [](double x, double y) { return x > 1 && x < 99 && y > 1 && y < 99; };
    for (const Spot& copy : copies) {
        SCOPED_TRACE("the copy at x " + std::to_string(copy.x) + ", y " + std::to_string(copy.z));
        EXPECT_GE(copy.x, 50) << "the map's black half holds no copy";
        for (const double along : {0.0, -1.2, 1.2}) {
            if (!inside(copy.x + along, copy.z))
                continue;
            const auto p = colourAt(copy.x + along, copy.z);
            EXPECT_GT(p[1], p[0] + 60) << "along " << along;
        }
        const bool nearAnother = std::any_of(copies.begin(), copies.end(), [&copy](const Spot& other) {
            return &other != &copy && std::hypot(other.x - copy.x, other.z - copy.z - 2.2) < 3;
        });
        if (!nearAnother && inside(copy.x, copy.z + 2.2)) {
            const auto beside = colourAt(copy.x, copy.z + 2.2);
            EXPECT_LT(beside[1], beside[0] + 60) << "the crate reaches past its short side";
        }
    }
    const auto shed = colourAt(22, 72);
    EXPECT_GT(shed[0], shed[1] + 60);
    EXPECT_GT(shed[2], shed[1] + 60);
    const auto mirrored = colourAt(22, 28);
    EXPECT_LT(mirrored[2], mirrored[1] + 60) << "the shed shows where y runs up the picture";
}
