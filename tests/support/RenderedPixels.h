#pragma once
// Scenes rendered by POV-Ray itself for tests that take it as the judge of
// what a camera sees: the picture's pixels, read back with libpng.

#include "engine/povray/PreviewRender.h"
#include "engine/system/ChildProcess.h"
#include "engine/system/TemporaryFolder.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace scatterwright {

struct Pixels {
    int width = 0;
    int height = 0;
    // Red, green and blue, row after row from the top.
    std::vector<std::uint8_t> rgb;

    std::array<int, 3> at(int x, int y) const
    {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x);
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    bool lit(int x, int y, int threshold = 40) const
    {
        const auto p = at(x, y);
        return p[0] + p[1] + p[2] > threshold;
    }
};

inline std::optional<Pixels> ReadPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    Pixels pixels;
    pixels.width = static_cast<int>(image.width);
    pixels.height = static_cast<int>(image.height);
    pixels.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

// The scene text rendered by POV-Ray at width by height, with the include
// files of includeFolder; nothing, with a test failure, when it cannot be.
inline std::optional<Pixels> RenderScene(const std::string& scene, int width, int height,
                                         const std::string& includeFolder = {})
{
    TemporaryFolder folder = MakeTestFolder();
    std::ofstream(folder.file("scene.pov"), std::ios::binary) << scene;
    PovrayRender render;
    render.sceneFileName = "scene.pov";
    render.pictureFileName = "picture.png";
    render.width = width;
    render.height = height;
    if (!includeFolder.empty())
        render.libraryPaths.push_back(includeFolder);
    CancelToken cancel;
    const PreviewRenderResult result = RenderPreview(render, folder.path(), cancel, [](double) {});
    if (result.ending != PreviewRenderResult::Ending::Picture) {
        ADD_FAILURE() << "POV-Ray did not render the scene: " << result.message << "\n" << scene;
        return std::nullopt;
    }
    auto pixels = ReadPng(folder.file("picture.png"));
    if (!pixels)
        ADD_FAILURE() << "the rendered picture cannot be read";
    return pixels;
}

}  // namespace scatterwright
