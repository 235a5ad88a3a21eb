#include "engine/povray/SurfacePoints.h"

#include "engine/run/DecimalText.h"

#include <string>

namespace scatterwright {

namespace {

// Directions spread evenly over the sphere (a Fibonacci lattice): about 3.4
// degrees apart, so that the lowest point of a rounded object turned any way
// lies within a few thousandths of its size of a traced one.
constexpr int kDirections = 3000;
// The grid under the object, for its bottom, where a floor meets it.
constexpr int kGridSide = 40;

// One trace, answered as a row: whether it hit, and where.
std::string TraceRow(const std::string& name, const std::string& from, const std::string& towards)
{
    return "  #local Scatterwright_Normal = <0, 0, 0>;\r\n"
           "  #local Scatterwright_Hit = trace("
           + name + ", " + from + ", " + towards
           + ", Scatterwright_Normal);\r\n"
             "  Scatterwright_Probe_Number((vlength(Scatterwright_Normal) > 0 ? 1 : 0))\r\n"
             "  Scatterwright_Probe_Vector(Scatterwright_Hit)\r\n";
}

}  // namespace

ProbeQuestion SurfacePointsQuestion(std::string_view objectName)
{
    const std::string name(objectName);
    const std::string directions = std::to_string(kDirections), side = std::to_string(kGridSide);
    ProbeQuestion question;
    question.objects = {name};
    question.numbersPerRow = 4;
    question.sdl =
        "#local Scatterwright_Lo = min_extent(" + name
        + ");\r\n"
          "#local Scatterwright_Hi = max_extent("
        + name
        + ");\r\n"
          "#local Scatterwright_Centre = (Scatterwright_Lo + Scatterwright_Hi) / 2;\r\n"
          "#local Scatterwright_Reach = vlength(Scatterwright_Hi - Scatterwright_Lo) + 1;\r\n"
          "#for (Scatterwright_I, 0, "
        + directions
        + " - 1)\r\n"
          "  #local Scatterwright_Up = 1 - 2 * (Scatterwright_I + 0.5) / "
        + directions
        + ";\r\n"
          "  #local Scatterwright_Round = sqrt(1 - Scatterwright_Up * Scatterwright_Up);\r\n"
          "  #local Scatterwright_Turn = Scatterwright_I * 2.399963229728653;\r\n"
          "  #local Scatterwright_Way = <Scatterwright_Round * cos(Scatterwright_Turn), Scatterwright_Up, "
          "Scatterwright_Round * sin(Scatterwright_Turn)>;\r\n"
        + TraceRow(name, "Scatterwright_Centre + Scatterwright_Reach * Scatterwright_Way", "-Scatterwright_Way")
        + "#end\r\n"
          "#for (Scatterwright_I, 0, "
        + side
        + " - 1)\r\n"
          "  #for (Scatterwright_J, 0, "
        + side
        + " - 1)\r\n"
          "  #local Scatterwright_Under = <Scatterwright_Lo.x + (Scatterwright_Hi.x - Scatterwright_Lo.x) * "
          "(Scatterwright_I + 0.5) / "
        + side
        + ", Scatterwright_Lo.y - 1, Scatterwright_Lo.z + (Scatterwright_Hi.z - "
          "Scatterwright_Lo.z) * (Scatterwright_J + 0.5) / "
        + side + ">;\r\n" + TraceRow(name, "Scatterwright_Under", "y")
        + "  #end\r\n"
          "#end";
    return question;
}

std::vector<Position> SurfacePointsAnswer(const ProbeRows& rows)
{
    std::vector<Position> points;
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row][0] != 0)
            // As the lowest points are read (see ObjectSurface): no finer than their traces.
            points.push_back({FromSinglePrecision(rows[row][1]), FromSinglePrecision(rows[row][2]),
                              FromSinglePrecision(rows[row][3])});
    return points;
}

}  // namespace scatterwright
