// Copies only where the camera sees them, judged by POV-Ray: each copy
// rendered alone through the scene's camera widened by the margin shows in the
// picture, and a run without the option keeps every copy POV-Ray shows and
// none it does not. Thinning with distance, judged by counts per band of
// distance against the line's chances over the area's every place (chi-square,
// seeded).
#include "engine/placement/CameraView.h"
#include "engine/placement/CopyPlan.h"
#include "engine/placement/RunCamera.h"
#include "engine/run/RandomSource.h"
#include "engine/run/SceneCamera.h"
#include "engine/run/SpaceVector.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolderTest.h"
#include "tests/support/PlacedRunText.h"
#include "tests/support/RenderedPixels.h"
#include "tests/support/RunErrorPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

using namespace scatterwright;

namespace {

constexpr double kMargin = 0.1;
constexpr double kAspect = 4.0 / 3.0;
const ColorTable kColors = {{"1", "Red"}, {"2", "Gold"}};
const ObjectExtent kPlank{{-1, 0, -0.5}, {5, 1, 0.5}};

const char* const kCamera = "camera {\n  location <60, 25, -30>\n  look_at <70, 0, 40>\n"
                            "  right x*image_width/image_height\n  angle 40\n}\n";
// The same camera widened by the margin on every side, a share of its width:
// its right and up grown by twice the margin, each in widths of the picture.
std::string WidenedCamera()
{
    const double direction = 0.5 * kAspect / std::tan(20 * 3.141592653589793 / 180);
    return "camera {\n  location <60, 25, -30>\n  direction <0, 0, " + std::to_string(direction) + ">\n  right <"
           + std::to_string(kAspect * (1 + 2 * kMargin)) + ", 0, 0>\n  up <0, " + std::to_string(1 + 2 * kMargin * kAspect)
           + ", 0>\n  look_at <70, 0, 40>\n}\n";
}

// A camera of a scene with z up, whose sky is z, looking along x over the floor.
const char* const kCameraZUp = "camera {\n  location <-30, -100, 25>\n  sky <0, 0, 1>\n  look_at <40, -100, 0>\n"
                               "  right x*image_width/image_height\n  angle 40\n}\n";
std::string WidenedCameraZUp()
{
    std::string widened = WidenedCamera();
    widened.replace(widened.find("location <60, 25, -30>"), 22, "location <-30, -100, 25>\n  sky <0, 0, 1>");
    widened.replace(widened.find("look_at <70, 0, 40>"), 19, "look_at <40, -100, 0>");
    return widened;
}

class CopiesInView : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteFileBytes("Basic.dat", std::string("#version 3.7;\n#include \"colors.inc\"\nbackground { rgb 0 }\n")
                                        + kCamera);
        WriteFileBytes("planks.inc", "#declare Plank = box { <-1, 0, -0.5>, <5, 1, 0.5> }\n"
                                     "#declare PlankZ = box { <-1, -0.5, 0>, <5, 0.5, 1> }\n"
                                     "#declare Shed = box { <62, 0, 15>, <80, 6, 30> }\n");
    }

    static ReplicationSettings Settings(std::int16_t copies)
    {
        ReplicationSettings s;
        s.CreateMode = true;
        s.SelectedFile = "scene.pov";
        s.IncludeFileName = "planks.inc";
        s.ObjectName = "Plank";
        s.Replications = copies;
        s.MinObjectSize = 1;
        s.MaxObjectSize = 3;
        s.MaxObjectSizeExact = 3;
        s.Texture = "finish { emission 1 diffuse 0 ambient 0 }";
        s.AreaX1 = 0;
        s.AreaY1 = 0;
        s.AreaZ1 = 0;
        s.AreaX2 = 200;
        s.AreaY2 = 6;
        s.AreaZ2 = 200;
        return s;
    }

    // Whether POV-Ray shows any of copy i of the scene text through the widened camera.
    static bool PovraySees(const std::string& scene, int i, const std::string& object = "Plank",
                           const std::string& camera = WidenedCamera())
    {
        const std::size_t start = scene.find("// " + object + " #" + std::to_string(i) + "\r\n");
        std::size_t end = scene.find("// " + object + " #" + std::to_string(i + 1) + "\r\n");
        if (end == std::string::npos)
            end = scene.find("//  End of Replication");
        const std::string text = "#version 3.7;\n#include \"colors.inc\"\n#include \"planks.inc\"\nbackground { rgb 0 }\n"
                                 + camera + scene.substr(start, end - start);
        const auto pixels = RenderScene(text, 480, 360, std::filesystem::current_path().string());
        if (!pixels)
            return false;
        for (int y = 0; y < pixels->height; ++y)
            for (int x = 0; x < pixels->width; ++x)
                if (pixels->lit(x, y))
                    return true;
        return false;
    }
};

}  // namespace

TEST_F(CopiesInView, EveryCopyIsSeenAndNoneTheCameraSeesIsTakenForUnseen)
{
    PlacementOptions placement;
    placement.seed = 31;
    placement.view.inViewMargin = kMargin;
    const std::string scene = PlacedRunText(Settings(30), kColors, placement);
    EXPECT_NE(scene.find("// Placement: seed=31 in-view=0.1\r\n"), std::string::npos);
    for (int i = 1; i <= 30; ++i)
        EXPECT_TRUE(PovraySees(scene, i)) << "copy " << i << " is out of the widened view";

    // Without the option the same camera's view, asked of each copy's pose, tells exactly what POV-Ray shows.
    PlacementOptions plain;
    plain.seed = 31;
    auto plan = PlanCopies(RunRequest(Settings(40), plain, kColors));
    ASSERT_TRUE(std::holds_alternative<CopyPlan>(plan));
    RunObserver quiet;
    std::filesystem::remove("scene.pov");
    ASSERT_EQ(WriteCopies(std::get<CopyPlan>(plan), quiet), std::nullopt);
    const std::string plainScene = ReadFileBytes("scene.pov");
    const CameraView view(ReadLastCamera(kCamera, kAspect).camera.rays, kMargin);
    auto replanned = PlanCopies(RunRequest(Settings(40), plain, kColors));
    const CopyPlan& poses = std::get<CopyPlan>(replanned);
    int seen = 0;
    for (int i = 1; i <= 40; ++i) {
        const bool inView = view.seesPart(PlacedBox(poses.drawCopy(static_cast<std::int16_t>(i)).pose, kPlank));
        EXPECT_EQ(inView, PovraySees(plainScene, i)) << "copy " << i;
        seen += inView;
    }
    // The view holds some of the copies of the whole area, not all and not none.
    EXPECT_GT(seen, 3);
    EXPECT_LT(seen, 37);
}

// With the other placement options: upright on the floor, kept apart, away
// from a shed in the middle of the view, each copy still lies in view.
TEST_F(CopiesInView, KeepsEveryCopyInViewBesideTheOtherPlacementOptions)
{
    PlacementOptions placement;
    placement.seed = 5;
    placement.turn = {false, true, false};
    placement.onFloor = true;
    placement.apart = 6;
    placement.avoid = {"Shed"};
    placement.avoidMargin = 1;
    placement.view.inViewMargin = kMargin;
    placement.view.thin = ThinningRange{40, 160};
    const std::string scene = PlacedRunText(Settings(12), kColors, placement);
    ASSERT_NE(scene.find("floor=on"), std::string::npos);
    for (int i = 1; i <= 12; ++i)
        EXPECT_TRUE(PovraySees(scene, i)) << "copy " << i << " is out of the widened view";
}

// A scene with z up and a camera whose sky is z: upright planks on the floor
// z = 0, turned about z and kept in view, each one in the widened view as
// POV-Ray renders it; and a framing camera written for them sees all of them.
TEST_F(CopiesInView, AZUpSceneKeepsItsCopiesInItsCamerasView)
{
    WriteFileBytes("Basic.dat", std::string("#version 3.7;\n#include \"colors.inc\"\nbackground { rgb 0 }\n")
                                    + kCameraZUp);
    ReplicationSettings settings = Settings(15);
    settings.ObjectName = "PlankZ";
    settings.AreaY1 = -200;
    settings.AreaY2 = 0;
    settings.AreaY2Exact = 0;
    settings.AreaZ2 = 0;
    settings.AreaZ2Exact = 0;
    PlacementOptions placement;
    placement.seed = 8;
    placement.up = UpAxis::Z();
    placement.turn = {false, false, true};
    placement.onFloor = true;
    placement.view.inViewMargin = kMargin;
    const std::string scene = PlacedRunText(settings, kColors, placement);
    ASSERT_NE(scene.find("up=z"), std::string::npos);
    for (int i = 1; i <= 15; ++i)
        EXPECT_TRUE(PovraySees(scene, i, "PlankZ", WidenedCameraZUp())) << "copy " << i << " is out of the widened view";

    placement.view = {};
    placement.view.frame = true;
    const std::string framed = PlacedRunText(settings, kColors, placement);
    const std::size_t camera = framed.find("// The scatter's camera");
    ASSERT_NE(camera, std::string::npos);
    const std::size_t cameraEnd = framed.find("}", camera) + 1;
    const std::string written = std::regex_replace(framed.substr(camera, cameraEnd - camera), std::regex("\r"), "");
    for (int i = 1; i <= 15; ++i)
        EXPECT_TRUE(PovraySees(framed, i, "PlankZ", written)) << "copy " << i << " is out of the framing camera's view";
}

TEST_F(CopiesInView, AViewOfNoneOfTheAreaIsRefusedNamingTheCamera)
{
    PlacementOptions placement;
    placement.view.inViewMargin = kMargin;
    placement.view.camera = GivenCamera{{100, 10, -50}, {100, 10, -100}, std::nullopt};
    ClockReseededSource clock;
    RunObserver observer;
    const auto refusal = RunReplication(RunRequest(Settings(5), placement, kColors).drawingFrom(clock), observer);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->problem, RunProblem::SeesNoArea);
    const FieldNamer options([](RunField field) {
        return field == RunField::InViewMargin ? std::string("--in-view") : std::string("--camera");
    });
    EXPECT_EQ(DescribeRun(*refusal, options),
              "--in-view: the camera given sees none of the area box. Turn the camera towards it, or give another "
              "with --camera X,Y,Z,LX,LY,LZ[,ANGLE]. Nothing was written.");
    EXPECT_FALSE(std::filesystem::exists("scene.pov"));

    WriteFileBytes("Basic.dat", "#version 3.7;\ncamera { location <100, 10, -50> look_at <100, 10, -100> }\n");
    placement.view.camera.reset();
    const auto scenes = RunReplication(RunRequest(Settings(5), placement, kColors).drawingFrom(clock), observer);
    ASSERT_TRUE(scenes);
    EXPECT_NE(DescribeRun(*scenes, options).find("the camera of \"Basic.dat\" sees none"), std::string::npos);
}

namespace {

// The chi-square value past which counts this far from their expectation
// come by chance once in a thousand, for that many degrees of freedom
// (Wilson and Hilferty).
double ChiSquareLimit(int freedom)
{
    const double k = freedom, z = 3.0902;
    return k * std::pow(1 - 2 / (9 * k) + z * std::sqrt(2 / (9 * k)), 3);
}

double ChiSquare(const std::vector<double>& counts, const std::vector<double>& shares, double total)
{
    double sum = 0;
    for (std::size_t band = 0; band < counts.size(); ++band) {
        const double expected = shares[band] * total;
        sum += (counts[band] - expected) * (counts[band] - expected) / expected;
    }
    return sum;
}

}  // namespace

// Each copy's place is drawn evenly over the area's whole-number places and
// kept with the line's chance at its distance, so the copies per band of
// distance come in the shares the chances over every place give.
TEST_F(CopiesInView, ThinningFollowsTheLineFromNearToFar)
{
    constexpr double kNear = 30, kFar = 130, kBand = 10;
    const Position eye{0, 10, 0};
    ReplicationSettings settings = Settings(6000);
    settings.RandomObjectRotation = false;
    settings.RandomObjectSizes = false;
    settings.AreaX2 = 100;
    settings.AreaY2 = 0;
    settings.AreaZ2 = 100;
    PlacementOptions placement;
    placement.seed = 20270104;
    placement.view.thin = ThinningRange{kNear, kFar};
    placement.view.camera = GivenCamera{eye, {100, 0, 100}, std::nullopt};
    const std::string scene = PlacedRunText(settings, kColors, placement);

    const int bands = static_cast<int>(std::ceil(std::hypot(100, 100, 10) / kBand));
    const auto bandOf = [&](double x, double z) {
        return static_cast<std::size_t>(Length(Position{x, 0, z} - eye) / kBand);
    };
    std::vector<double> counts(static_cast<std::size_t>(bands));
    const std::regex translate(R"(translate < (-?\d+), -?\d+, (-?\d+) >)");
    int copies = 0;
    for (std::sregex_iterator it(scene.begin(), scene.end(), translate), end; it != end; ++it, ++copies)
        ++counts[bandOf(std::stod((*it)[1]), std::stod((*it)[2]))];
    ASSERT_EQ(copies, 6000);
    std::vector<double> thinned(counts.size()), even(counts.size());
    for (int x = 0; x <= 100; ++x)
        for (int z = 0; z <= 100; ++z) {
            const double distance = Length(Position{static_cast<double>(x), 0, static_cast<double>(z)} - eye);
            thinned[bandOf(x, z)] += std::clamp((kFar - distance) / (kFar - kNear), 0.0, 1.0);
            even[bandOf(x, z)] += 1;
        }
    // Bands the line leaves empty, or nearly, are joined to the band before them.
    std::vector<double> keptCounts, keptShares, evenShares;
    double thinnedTotal = 0, evenTotal = 0;
    for (std::size_t band = 0; band < counts.size(); ++band) {
        thinnedTotal += thinned[band];
        evenTotal += even[band];
    }
    for (std::size_t band = 0; band < counts.size(); ++band) {
        // Nearer than the camera's height there is no place at all.
        if (keptCounts.empty() && even[band] == 0) {
            EXPECT_EQ(counts[band], 0);
            continue;
        }
        if (keptCounts.empty() || thinned[band] / thinnedTotal * copies >= 20) {
            keptCounts.push_back(0);
            keptShares.push_back(0);
            evenShares.push_back(0);
        }
        keptCounts.back() += counts[band];
        keptShares.back() += thinned[band] / thinnedTotal;
        evenShares.back() += even[band] / evenTotal;
    }
    ASSERT_GE(keptCounts.size(), 8u);
    const int freedom = static_cast<int>(keptCounts.size()) - 1;
    EXPECT_LT(ChiSquare(keptCounts, keptShares, copies), ChiSquareLimit(freedom));
    // The same counts are far from an even scatter's, which the test would take for thinning otherwise.
    EXPECT_GT(ChiSquare(keptCounts, evenShares, copies), 10 * ChiSquareLimit(freedom));
    // Nothing beyond FAR.
    for (std::size_t band = static_cast<std::size_t>(kFar / kBand); band < counts.size(); ++band)
        EXPECT_EQ(counts[band], 0) << "band " << band;
}
