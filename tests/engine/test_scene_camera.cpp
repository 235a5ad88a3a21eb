// The scene's camera: read as POV-Ray makes its rays, judged by POV-Ray's own
// renders of points the rays should pass through; the camera --frame writes,
// judged by renders of each copy alone through it; and the cameras that cannot
// be read, refused by the options that need them.
#include "engine/placement/CameraView.h"
#include "engine/placement/CopyPlan.h"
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

constexpr int kWidth = 320, kHeight = 240;
constexpr double kAspect = 4.0 / 3.0;

std::string Vector(const Position& p)
{
    return "<" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ">";
}

// The point the ray through picture point (u, v) reaches at `along` times its direction.
Position OnRay(const CameraRays& rays, double u, double v, double along)
{
    return rays.location + along * (rays.direction + u * rays.right + v * rays.up);
}

struct Centre {
    double x = 0, y = 0;
    int count = 0;
};

// Where the pixels of one colour channel lie, on average.
Centre CentreOf(const Pixels& pixels, int channel)
{
    Centre centre;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const auto p = pixels.at(x, y);
            if (p[static_cast<std::size_t>(channel)] > 128 && p[static_cast<std::size_t>((channel + 1) % 3)] < 64) {
                centre.x += x + 0.5;
                centre.y += y + 0.5;
                ++centre.count;
            }
        }
    if (centre.count > 0) {
        centre.x /= centre.count;
        centre.y /= centre.count;
    }
    return centre;
}

struct CameraCase {
    const char* name;
    const char* statement;
};

const CameraCase kReadable[] = {
    {"Basic.dat's", "camera {\n  location < 50, 60, -90 >\n  look_at < 50, 5, 50 >\n"
                    "  right x*image_width/image_height\n  angle 60\n}\n"},
    {"POV-Ray's defaults", "camera { location <1, 2, -10> }\n"},
    {"vectors without look_at", "camera { perspective location <2, 3, -8> direction <0.2, 0, 1.5> "
                                "right <1.333, 0, 0.1> up <0, 1, 0.05> }\n"},
    {"the sky along z", "camera { location <3, -20, 12> sky z look_at <0, 0, 2> angle 45 "
                        "right x*image_width/image_height }\n"},
    {"a right-handed picture", "camera { location <0, 5, -10> right -x*image_width/image_height look_at 0 }\n"},
    {"a scaled vector and numbers", "camera { location 3 up 1.5*y right y*0 + x*2 look_at <0, 0, 20> }\n"},
    {"a declared camera and comments before it",
     "#declare Other = camera { location <100, 100, 100> }\n// camera { location 5 }\n"
     "/* camera { /* nested */ location 7 } */\ncamera { location <-4, 1, -6> look_at <1, 0, 2> "
     "focal_point <1, 0, 2> aperture 0 blur_samples 1 }\n"},
};

}  // namespace

// A red, a green and a blue ball on rays through three points of the picture:
// POV-Ray renders each where the rays read from the statement say it is.
TEST(SceneCamera, RaysReadFromTheStatementMeetPovrayPicture)
{
    for (const CameraCase& c : kReadable) {
        SCOPED_TRACE(c.name);
        const CameraReading reading = ReadLastCamera(c.statement, kAspect);
        if (std::string(c.name) == "a scaled vector and numbers") {
            // POV-Ray reads "y*0 + x*2"; the camera cannot be, and says why.
            EXPECT_EQ(reading.outcome, CameraReading::Outcome::Unreadable);
            EXPECT_EQ(reading.why, "an expression");
            continue;
        }
        ASSERT_EQ(reading.outcome, CameraReading::Outcome::Read) << reading.why;
        const CameraRays& rays = reading.camera.rays;
        const double points[3][2] = {{0.3, -0.2}, {-0.35, 0.3}, {0.05, 0.1}};
        std::string scene = std::string("#version 3.7;\nbackground { rgb 0 }\n") + c.statement;
        for (int i = 0; i < 3; ++i) {
            const double along = 3 + i;
            const Position at = OnRay(rays, points[i][0], points[i][1], along);
            // About a hundredth of the picture's width across.
            const double radius = 0.012 * along * Length(rays.right);
            const char* colours[] = {"<1, 0, 0>", "<0, 1, 0>", "<0, 0, 1>"};
            scene += "sphere { " + Vector(at) + ", " + std::to_string(radius) + " pigment { rgb " + colours[i]
                     + " } finish { emission 1 diffuse 0 ambient 0 } }\n";
        }
        const auto pixels = RenderScene(scene, kWidth, kHeight);
        ASSERT_TRUE(pixels);
        for (int i = 0; i < 3; ++i) {
            const Centre centre = CentreOf(*pixels, i);
            ASSERT_GT(centre.count, 0) << "ball " << i << " is not in the picture";
            EXPECT_NEAR(centre.x, (points[i][0] + 0.5) * kWidth, 1.5) << "ball " << i;
            EXPECT_NEAR(centre.y, (0.5 - points[i][1]) * kHeight, 1.5) << "ball " << i;
        }
    }
}

TEST(SceneCamera, TheLastStatementCountsAndMissingOnesAreNone)
{
    EXPECT_EQ(ReadLastCamera("sphere { 0, 1 }\n// camera { }\n", kAspect).outcome, CameraReading::Outcome::None);
    const CameraReading two =
        ReadLastCamera("camera { location <1, 2, 3> }\n\nbox { 0, 1 }\ncamera { location <4, 5, 6> }\n", kAspect);
    ASSERT_EQ(two.outcome, CameraReading::Outcome::Read);
    EXPECT_EQ(two.line, 4u);
    EXPECT_EQ(two.camera.rays.location, (Position{4, 5, 6}));
    EXPECT_FALSE(two.camera.rightFromImage);
    const CameraReading basic = ReadLastCamera(kReadable[0].statement, 16.0 / 9);
    EXPECT_TRUE(basic.camera.rightFromImage);
    EXPECT_NEAR(Length(basic.camera.rays.right), 16.0 / 9, 1e-12);
    EXPECT_NEAR(HorizontalAngle(basic.camera.rays), 60, 1e-9);
}

TEST(SceneCamera, IdentifiersExpressionsAndDirectivesCannotBeRead)
{
    const struct {
        const char* text;
        const char* why;
        std::size_t line;
    } cases[] = {
        {"#declare CamPos = <1, 2, 3>;\ncamera {\n  location CamPos\n}\n", "the identifier CamPos", 2},
        {"camera { location <1, 2, 3> look_at Centre() }", "the identifier Centre", 1},
        {"camera { location <1, 2, 3> + y }", "an expression", 1},
        {"camera { location <1, 2 * 3, 3> }", "an expression", 1},
        {"camera { location <1, 2, 3> rotate y*30 }", "\"rotate\"", 1},
        {"camera { #if (1) location 1 #end }", "\"#\" where an item of the camera belongs", 1},
        {"\n\ncamera { location <1, 2, 3>", "no closing brace", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CameraReading reading = ReadLastCamera(c.text, kAspect);
        EXPECT_EQ(reading.outcome, CameraReading::Outcome::Unreadable);
        EXPECT_EQ(reading.why, c.why);
        EXPECT_EQ(reading.line, c.line);
    }
}

namespace {

const ColorTable kColors = {{"1", "Red"}, {"2", "Gold"}, {"3", "SkyBlue"}};

// Planks off their own centre, so that a copy turned about any axis reaches
// out unevenly; lit by nothing, they show by their own light alone.
class FramedRun : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteFileBytes("planks.inc", "#declare Plank = box { <-1, 0, -0.5>, <5, 1, 0.5> }\n");
    }

    static ReplicationSettings Settings()
    {
        ReplicationSettings s;
        s.CreateMode = true;
        s.SelectedFile = "scene.pov";
        s.IncludeFileName = "planks.inc";
        s.ObjectName = "Plank";
        s.Replications = 9;
        s.MinObjectSize = 1;
        s.MaxObjectSize = 3;
        s.MaxObjectSizeExact = 3;
        s.Texture = "finish { emission 1 diffuse 0 ambient 0 }";
        s.AreaX1 = 0;
        s.AreaY1 = 0;
        s.AreaZ1 = 0;
        s.AreaX2 = 60;
        s.AreaY2 = 10;
        s.AreaZ2 = 40;
        return s;
    }

    static PlacementOptions Framing()
    {
        PlacementOptions placement;
        placement.seed = 2027;
        placement.view.frame = true;
        return placement;
    }

    // The scene's head with copy i alone, or every copy when i is 0, and the
    // camera lines when keepCamera; lit pixels then show where POV-Ray draws them.
    static std::string WithCopies(const std::string& scene, int copy, bool keepCamera)
    {
        const std::size_t first = scene.find("// Plank #1\r\n");
        std::string head = scene.substr(0, first);
        if (!keepCamera) {
            const std::size_t camera = head.find("// The scatter's camera");
            if (camera != std::string::npos)
                head = head.substr(0, camera);
        }
        std::string text = head;
        for (int i = 1;; ++i) {
            const std::size_t start = scene.find("// Plank #" + std::to_string(i) + "\r\n");
            if (start == std::string::npos)
                break;
            std::size_t end = scene.find("// Plank #" + std::to_string(i + 1) + "\r\n");
            if (end == std::string::npos)
                end = scene.find("//  End of Replication");
            if (copy == 0 || copy == i)
                text += scene.substr(start, end - start);
        }
        return text;
    }

    struct Seen {
        bool any = false;
        bool onTheEdge = false;
        int left = kWidth, right = -1, top = kHeight, bottom = -1;
    };
    static Seen SeenIn(const Pixels& pixels)
    {
        Seen seen;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.lit(x, y)) {
                    seen.any = true;
                    seen.onTheEdge |= x == 0 || y == 0 || x == pixels.width - 1 || y == pixels.height - 1;
                    seen.left = std::min(seen.left, x);
                    seen.right = std::max(seen.right, x);
                    seen.top = std::min(seen.top, y);
                    seen.bottom = std::max(seen.bottom, y);
                }
        return seen;
    }

    // Each copy rendered alone through the scene's last camera: it is there and touches no edge.
    void ExpectEveryCopyWhole(const std::string& scene, int copies)
    {
        for (int i = 1; i <= copies; ++i) {
            const auto pixels = RenderScene(WithCopies(scene, i, true), kWidth, kHeight, m_folder.string());
            ASSERT_TRUE(pixels);
            const Seen seen = SeenIn(*pixels);
            EXPECT_TRUE(seen.any) << "copy " << i << " is out of the framed view";
            EXPECT_FALSE(seen.onTheEdge) << "copy " << i << " is cut by the picture's edge";
        }
        // Together they fill most of the picture one way or the other, framed as the balls round
        // each copy's box as it is placed.
        const auto all = RenderScene(WithCopies(scene, 0, true), kWidth, kHeight, m_folder.string());
        ASSERT_TRUE(all);
        const Seen seen = SeenIn(*all);
        EXPECT_TRUE(seen.right - seen.left > 0.78 * kWidth || seen.bottom - seen.top > 0.78 * kHeight)
            << "the copies fill " << seen.right - seen.left << " by " << seen.bottom - seen.top;
    }
};

}  // namespace

// The head's camera looks past most of the area; the framed one, along the
// same line of sight, sees each copy whole, turned about every axis.
TEST_F(FramedRun, TheFramedCameraSeesEveryCopyWholeAlongTheHeadsLineOfSight)
{
    WriteFileBytes("Basic.dat", "#version 3.7;\n#include \"colors.inc\"\nbackground { rgb 0 }\n"
                                "camera {\n  location <-30, 40, -20>\n  look_at <-10, 0, 10>\n"
                                "  right x*image_width/image_height\n  angle 40\n}\n");
    const std::string scene = PlacedRunText(Settings(), kColors, Framing());
    ASSERT_NE(scene.find("// The scatter's camera"), std::string::npos);
    EXPECT_NE(scene.find("*image_width/image_height\r\n"), std::string::npos) << scene;
    EXPECT_NE(scene.find("  angle 40\r\n"), std::string::npos);
    EXPECT_NE(scene.find("// Placement: seed=2027 frame=on\r\n"), std::string::npos);

    // The head's camera alone cuts off or misses some of them.
    const auto head = RenderScene(WithCopies(scene, 0, false), kWidth, kHeight, m_folder.string());
    ASSERT_TRUE(head);
    EXPECT_TRUE(SeenIn(*head).onTheEdge);
    ExpectEveryCopyWhole(scene, Settings().Replications);

    // The framed camera looks the way the head's does.
    const CameraReading framed = ReadLastCamera(scene, kAspect);
    const CameraReading original = ReadLastCamera(ReadFileBytes("Basic.dat"), kAspect);
    ASSERT_EQ(framed.outcome, CameraReading::Outcome::Read);
    EXPECT_NEAR(Length(Unit(framed.camera.rays.direction) - Unit(original.camera.rays.direction)), 0, 1e-9);
}

// Without a camera in the head, the framed one looks down at 30 degrees from the front, and still sees them all.
TEST_F(FramedRun, WithoutAHeadCameraTheFrameLooksDownFromTheFront)
{
    WriteFileBytes("Basic.dat", "#version 3.7;\n#include \"colors.inc\"\nbackground { rgb 0 }\n");
    ReplicationSettings settings = Settings();
    settings.RandomObjectRotation = false;
    const std::string scene = PlacedRunText(settings, kColors, Framing());
    const CameraReading framed = ReadLastCamera(scene, kAspect);
    ASSERT_EQ(framed.outcome, CameraReading::Outcome::Read);
    const Position direction = Unit(framed.camera.rays.direction);
    EXPECT_NEAR(direction.x, 0, 1e-12);
    EXPECT_NEAR(std::asin(-direction.y) * 180 / 3.141592653589793, 30, 1e-9);
    EXPECT_GT(direction.z, 0);
    ExpectEveryCopyWhole(scene, settings.Replications);
}

TEST_F(FramedRun, AnUnreadableCameraIsRefusedNamingItsLineUnlessOneIsGiven)
{
    WriteFileBytes("Basic.dat", "#version 3.7;\n#include \"colors.inc\"\n#declare Eye = <0, 20, -50>;\ncamera { location Eye look_at 0 }\n");
    ClockReseededSource clock;
    RunObserver observer;
    const auto refusal = RunReplication(RunRequest(Settings(), Framing(), kColors).drawingFrom(clock), observer);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->problem, RunProblem::CameraUnreadable);
    const FieldNamer options([](RunField field) {
        return field == RunField::Frame ? std::string("--frame") : std::string("--camera");
    });
    EXPECT_EQ(DescribeRun(*refusal, options),
              "--frame needs the scene's camera, and the camera at line 4 of \"Basic.dat\" cannot be read: it holds "
              "the identifier Eye, where only numbers and vectors of numbers can be read. Give the camera with "
              "--camera X,Y,Z,LX,LY,LZ[,ANGLE]. Nothing was written.");
    EXPECT_FALSE(std::filesystem::exists("scene.pov"));

    // A camera given in its place frames the copies, and is written nowhere itself.
    PlacementOptions given = Framing();
    given.view.camera = GivenCamera{{30, 30, -60}, {30, 0, 20}, 50};
    const std::string scene = PlacedRunText(Settings(), kColors, given);
    EXPECT_NE(scene.find("camera=30,30,-60,30,0,20,50"), std::string::npos);
    EXPECT_NE(scene.find("  angle 50\r\n"), std::string::npos);
    ExpectEveryCopyWhole(scene, Settings().Replications);
}

TEST_F(FramedRun, FramingIsForCreateModeAndLeavesPlainRunsAsTheyWere)
{
    WriteFileBytes("Basic.dat", "#version 3.7;\n#include \"colors.inc\"\n");
    ReplicationSettings append = Settings();
    append.CreateMode = false;
    ClockReseededSource clock;
    RunObserver observer;
    const auto refusal = RunReplication(RunRequest(append, Framing(), kColors).drawingFrom(clock), observer);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->problem, RunProblem::CreateModeOnly);

    PlacementOptions plain;
    plain.seed = 2027;
    const std::string without = PlacedRunText(Settings(), kColors, plain);
    const std::string with = PlacedRunText(Settings(), kColors, Framing());
    // The same copies, drawn the same way, after the camera.
    EXPECT_EQ(with.substr(with.find("// Plank #1")), without.substr(without.find("// Plank #1")));
    EXPECT_EQ(without.find("camera"), std::string::npos);
}
