#include "engine/preview/ViewFromAbove.h"

#include "engine/placement/PlacementFrame.h"
#include "engine/run/DecimalText.h"
#include "engine/system/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace scatterwright {

namespace {

std::string Number(double value) { return ShortestDecimal(ToFifteenDigits(value)); }

std::string Vector(double x, double y, double z) { return "<" + Number(x) + ", " + Number(y) + ", " + Number(z) + ">"; }

std::string Vector(const Position& p) { return Vector(p.x, p.y, p.z); }

// A thin bar of the outline between two corners of the box's top, shining by itself.
std::string OutlineBar(double x1, double z1, double x2, double z2, double y, double width)
{
    return "  box { " + Vector(std::min(x1, x2) - width, y, std::min(z1, z2) - width) + ", "
           + Vector(std::max(x1, x2) + width, y + width, std::max(z1, z2) + width) + " }\r\n";
}

}  // namespace

std::optional<RunError> WriteViewFromAbove(const ReplicationSettings& sceneSettings, const AboveMarks& marks,
                                           double aspect, const TemporaryFolder& folder, PreviewScene& scene)
{
    // The view is made in the placement's frame, where up is y; its camera,
    // light, outline and map are turned back into the scene's.
    const UpAxis up = marks.up;
    ReplicationSettings settings;
    if (auto refusal = SettingsInPlacementFrame(sceneSettings, up, settings))
        return refusal;
    const auto point = [up](double x, double y, double z) { return Vector(up.toScene(Position{x, y, z})); };
    const std::string toScene = up.z ? "  rotate <90, 0, 0>\r\n" : "";
    const double x1 = settings.AreaX1, x2 = settings.AreaX2, z1 = settings.AreaZ1, z2 = settings.AreaZ2;
    const double floor = settings.AreaY1, top = settings.AreaY2;
    const double width = std::max(x2 - x1, 1.0), depth = std::max(z2 - z1, 1.0);
    // A twentieth of the box on every side, so that its outline shows whole.
    const double seenWidth = 1.1 * std::max(width, depth * aspect), seenDepth = seenWidth / aspect;
    const double cx = (x1 + x2) / 2, cz = (z1 + z2) / 2;
    const double above = top + 10 * std::max(width, depth) + 1000;
    const double bar = 0.003 * seenWidth;

    std::string text = "// The preview from above: the scene the preview wrote, seen straight down over the area box.\r\n"
                       "#include \"" + scene.sceneFileName + "\"\r\n\r\n";
    text += "camera {\r\n  orthographic\r\n  location " + point(cx, above, cz) + "\r\n  direction "
            + point(0, -1, 0) + "\r\n  right " + point(seenWidth, 0, 0) + "\r\n  up " + point(0, 0, seenDepth)
            + "\r\n}\r\n";
    text += "light_source { " + point(cx, above, cz) + " color rgb 1 parallel point_at " + point(cx, floor, cz)
            + " }\r\n";
    // Just below the camera, so that nothing of the scene hides it.
    const double outline = above - 1;
    text += "union {\r\n" + OutlineBar(x1, z1, x2, z1, outline, bar) + OutlineBar(x2, z1, x2, z2, outline, bar)
            + OutlineBar(x2, z2, x1, z2, outline, bar) + OutlineBar(x1, z2, x1, z1, outline, bar)
            + "  pigment { rgb <1, 0.15, 0> } finish { emission 1 diffuse 0 ambient 0 } no_shadow\r\n" + toScene
            + "}\r\n";
    for (const std::string& name : marks.avoid) {
        const std::string margin = Number(marks.avoidMargin);
        text += "box { min_extent(" + name + ") - " + margin + ", max_extent(" + name + ") + " + margin
                + "\r\n  pigment { rgbt <1, 0, 0.8, 0.5> } finish { emission 0.6 diffuse 0.4 } no_shadow\r\n}\r\n";
    }
    if (!marks.densityMap.empty()) {
        std::error_code error;
        std::filesystem::copy_file(marks.densityMap, folder.file("density.png"),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return FileRunError(RunField::DensityMap, marks.densityMap,
                                "Cannot copy the density map \"" + marks.densityMap
                                    + "\" for the view from above: " + error.message() + ".");
        // Just above the floor, as dark as the map where copies are fewer.
        text += "box { <0, 0, 0>, <1, 0.001, 1>\r\n  pigment { image_map { png \"density.png\" once interpolate 2 "
                "transmit all 0.35 } rotate x*90 }\r\n  finish { emission 0.6 diffuse 0.4 } no_shadow\r\n  scale "
                + Vector(width, std::max(width, depth), depth) + "\r\n  translate " + Vector(x1, floor, z1)
                + "\r\n" + toScene + "}\r\n";
    }
    std::ofstream out(folder.file(kAboveSceneName), std::ios::binary);
    out << text;
    out.close();
    if (!out)
        return FileRunError(RunField::SceneFile, folder.file(kAboveSceneName),
                            "Cannot write the view from above into the preview's folder.");
    scene.sceneFileName = kAboveSceneName;
    return std::nullopt;
}

}  // namespace scatterwright
