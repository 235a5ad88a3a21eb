#include "engine/povray/SurfaceCrossings.h"

#include "engine/povray/CrossingLines.h"

#include <cmath>
#include <string>

namespace scatterwright {

namespace {

// Points are written to ten decimals, far finer than a copy can be placed by;
// normals to six.
constexpr std::string_view kRecord = R"sdl(      #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", vstr(3, SW_Hit, " ", 0, 10), " ",
              vstr(3, SW_Normal, " ", 0, 6), "\n")
      #declare SW_Found = SW_Found + 1;
)sdl";

}  // namespace

std::string PovraySeedText(std::uint32_t seed)
{
    return std::to_string(seed < 0x80000000u ? static_cast<std::int64_t>(seed)
                                             : static_cast<std::int64_t>(seed) - 0x100000000);
}

ProbeQuestion SurfaceCrossingsQuestion(std::string_view objectName, const CrossingsRequest& request)
{
    const std::string goingOn = "SW_Found < " + std::to_string(request.wanted);
    const std::string line = LineThroughTheSphere("SW_Follow");
    return CrossingLinesQuestion(CrossingLinesHead(request.box, request.seed) + "#declare SW_Found = 0;\n"
                                     + FollowMacro({"SW_Follow", goingOn, "", std::string(kRecord)})
                                     + LinesLoop(line, goingOn, request.maxLines),
                                 objectName, 6);
}

std::vector<SurfaceCrossing> SurfaceCrossingsAnswer(const ProbeRows& rows)
{
    std::vector<SurfaceCrossing> crossings;
    crossings.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = rows[r];
        Position normal{row[3], row[4], row[5]};
        const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
        normal = {normal.x / length, normal.y / length, normal.z / length};
        crossings.push_back({{row[0], row[1], row[2]}, normal});
    }
    return crossings;
}

}  // namespace scatterwright
