// POV-Ray run for a preview: its progress as it renders, and each way a run
// without a picture is told, with stand-ins for a POV-Ray that misbehaves.
#include "engine/povray/PreviewRender.h"

#include "engine/placement/DensityMap.h"
#include "engine/system/ChildProcess.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <variant>
#include <vector>

using namespace scatterwright;
namespace fs = std::filesystem;

namespace {

// Runs RenderPreview on a small scene and checks the ending, the message and the shares it
// reports. SetUp writes the scene and fills m_render. A test then leaves m_render.povray at its
// default, or has standIn point it at a shell script, before it calls render(). The shares gather
// in m_shares, which render() does not clear, so they add up over several calls in one test.
// Scripts go into a folder apart from the scene's, so they are not among the files of the run.
class Render : public testing::Test {
protected:
    void SetUp() override
    {
        m_render.sceneFileName = "scene.pov";
        m_render.pictureFileName = "picture.png";
        m_render.width = 64;
        m_render.height = 48;
        // The unnamed stream closes at the end of this statement, so the whole scene is on disk
        // before a render reads it.
        std::ofstream(m_folder.file("scene.pov"), std::ios::binary)
            << "camera { location <0, 1, -4> look_at 0 }\r\nlight_source { <2, 4, -3> rgb 1 }\r\n"
               "sphere { 0, 1 pigment { rgb <1, 0, 0> } }\r\n";
    }

    // A POV-Ray that is a shell script doing what the test needs.
    void standIn(const std::string& script)
    {
        // Each call replaces the script before, so a loop may call this once per case. The unnamed
        // stream must be closed before the script is started, since Linux refuses to execute a
        // file that is still open for writing.
        const std::string path = m_tools.file("povray");
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(path, fs::perms::owner_all);
        m_render.povray = path;
    }

    PreviewRenderResult render(std::chrono::milliseconds limit = kPreviewTimeLimit)
    {
        return RenderPreview(
            m_render, m_folder.path(), m_cancel, [this](double share) { m_shares.push_back(share); }, limit);
    }

    TemporaryFolder m_folder = MakeTestFolder();
    TemporaryFolder m_tools = MakeTestFolder();
    PovrayRender m_render;
    CancelToken m_cancel;
    std::vector<double> m_shares;
};

}  // namespace

TEST_F(Render, RealPovrayRendersThePictureAndTellsItsProgress)
{
    const auto result = render();
    EXPECT_EQ(result.ending, PreviewRenderResult::Ending::Picture) << result.message;
    EXPECT_GT(fs::file_size(m_folder.file("picture.png")), 0u);
    ASSERT_FALSE(m_shares.empty());
    // A share may repeat but must not fall, and the last one must be the whole picture.
    EXPECT_TRUE(std::is_sorted(m_shares.begin(), m_shares.end()));
    EXPECT_DOUBLE_EQ(m_shares.back(), 1);
}

// A flat white disc on black: without anti-aliasing every pixel is one or the
// other, with it the pixels along the edge take greys between.
TEST_F(Render, AntiAliasingGreysTheEdgesOnlyWhenAskedFor)
{
    std::ofstream(m_folder.file("scene.pov"), std::ios::binary)
        << "camera { location <0, 0, -4> look_at 0 }\r\n"
           "sphere { 0, 1 pigment { rgb 1 } finish { ambient 1 diffuse 0 } }\r\n";
    m_render.width = 64;
    m_render.height = 48;
    // Both runs write the same picture.png, so each picture is read and counted before the next
    // run replaces it.
    for (const bool antiAliasing : {false, true}) {
        m_render.antiAliasing = antiAliasing;
        const auto result = render();
        ASSERT_EQ(result.ending, PreviewRenderResult::Ending::Picture) << result.message;
        auto read = DensityMap::Read(m_folder.file("picture.png"));
        ASSERT_TRUE(std::holds_alternative<DensityMap>(read)) << std::get<std::string>(read);
        const DensityMap& picture = std::get<DensityMap>(read);
        int greys = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // The half steps aim at the middle of a pixel: column 0 is read at 0.5 / 64 and
                // column 63 at 63.5 / 64, clear of the borders between pixels.
                const double grey = picture.chanceAt((x + 0.5) / 64, (y + 0.5) / 48);
                // The comparison adds 1 or 0. The margins of 0.02 keep nearly black and nearly
                // white pixels from counting as grey.
                greys += grey > 0.02 && grey < 0.98;
            }
        if (antiAliasing)
            EXPECT_GT(greys, 10);
        else
            EXPECT_EQ(greys, 0);
    }
}

TEST_F(Render, ProgressComesFromTheStandardErrorOnly)
{
    // The line on standard output would give a share of 0.5, the one on standard error gives 10 /
    // 40 = 0.25. The percent sign is doubled for the shell's printf. The empty picture.png is
    // enough for the run to end as Picture.
    standIn("printf 'Rendered 1 of 2 pixels\\n'; printf 'Rendered 10 of 40 pixels (25%%)\\r' >&2; : > picture.png");
    const auto result = render();
    EXPECT_EQ(result.ending, PreviewRenderResult::Ending::Picture) << result.message;
    EXPECT_EQ(m_shares, std::vector<double>{0.25});
}

TEST_F(Render, RunsWithoutAPictureAreTold)
{
    // In the first case the warning and the line of dashes are passed over, which leaves the one
    // line that tells something. In the third, $$ is the shell's own process number, so the script
    // ends by the signal itself and not with an exit status.
    const std::pair<const char*, const char*> cases[] = {
        {"echo 'Possible Parse Error: odd' >&2; echo 'Something went wrong' >&2; echo '-----' >&2; exit 3",
         "POV-Ray failed with exit status 3:\nSomething went wrong"},
        {"exit 0", "POV-Ray ended without writing a picture."},
        {"kill -SEGV $$", "POV-Ray crashed: Segmentation fault."},
        {"printf \"File 'scene.pov' line 3: Parse Error: Expected 'object', } found\\n instead\\n\" >&2; exit 1",
         "POV-Ray could not read the scene:\nFile 'scene.pov' line 3: Parse Error: Expected 'object', } found "
         "instead"},
    };
    for (const auto& [script, message] : cases) {
        standIn(script);
        const auto result = render();
        EXPECT_EQ(result.ending, PreviewRenderResult::Ending::Failed) << script;
        EXPECT_EQ(result.message, message) << script;
    }
}

TEST_F(Render, APovrayThatHangsIsStoppedAtTheTimeLimit)
{
    // The shell may run sleep as a child of its own, so returning within 10 s also shows that the
    // run does not wait for the 60 s to pass.
    standIn("sleep 60");
    const auto started = std::chrono::steady_clock::now();
    const auto result = render(std::chrono::seconds(1));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(result.ending, PreviewRenderResult::Ending::Failed);
    EXPECT_EQ(result.message, "POV-Ray was still rendering after 1 s and was stopped.");
}

TEST_F(Render, AMissingPovrayNamesTheDebianPackage)
{
    m_render.povray = m_tools.file("no-povray-here");
    const auto result = render();
    EXPECT_EQ(result.ending, PreviewRenderResult::Ending::Failed);
    EXPECT_EQ(result.message, "POV-Ray is not installed: the program \"" + m_render.povray
                                  + "\" was not found.\nInstall the Debian package povray.");
}

TEST_F(Render, ACancelledTokenEndsTheRunAsCancelled)
{
    // The token is cancelled before the run begins, so the test needs no second thread and no
    // timing.
    standIn("sleep 60");
    m_cancel.Cancel();
    EXPECT_EQ(render().ending, PreviewRenderResult::Ending::Cancelled);
}
