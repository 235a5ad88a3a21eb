#include "engine/povray/FootprintTraces.h"

#include "engine/povray/ObjectSurface.h"
#include "engine/run/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace scatterwright {

namespace {

// Heights below any a trace can find stand for a trace that missed.
constexpr double kMissed = -1e9;

// The corners as the pose's matrix places them (x times the image of x, and
// so on, plus the move), then the grid over their box across the ground; each
// trace is one line, as the traces below a copy's origin are written: the
// point across the ground, whether the trace met the surface, and its height.
constexpr std::string_view kFootprintSdl = R"sdl(#local SW_Top = min(max_extent(TARGET).y, HIGHEST) + 1;
#local SW_Across = array[TRACES];
#for (SW_Row, 0, Scatterwright_Probe_Rows - 1)
  #local SW_AlongX = <Scatterwright_Probe_Input[SW_Row][1], Scatterwright_Probe_Input[SW_Row][2], Scatterwright_Probe_Input[SW_Row][3]>;
  #local SW_AlongY = <Scatterwright_Probe_Input[SW_Row][4], Scatterwright_Probe_Input[SW_Row][5], Scatterwright_Probe_Input[SW_Row][6]>;
  #local SW_AlongZ = <Scatterwright_Probe_Input[SW_Row][7], Scatterwright_Probe_Input[SW_Row][8], Scatterwright_Probe_Input[SW_Row][9]>;
  #local SW_Move = <Scatterwright_Probe_Input[SW_Row][10], Scatterwright_Probe_Input[SW_Row][11], Scatterwright_Probe_Input[SW_Row][12]>;
  #local SW_Lo = SW_Foot_Lo[Scatterwright_Probe_Input[SW_Row][0]];
  #local SW_Hi = SW_Foot_Hi[Scatterwright_Probe_Input[SW_Row][0]];
  #local SW_Least = <1e30, 0, 1e30>;
  #local SW_Most = <-1e30, 0, -1e30>;
  #for (SW_C, 0, 7)
    #local SW_At = (mod(SW_C, 2) = 1 ? SW_Hi.x : SW_Lo.x) * SW_AlongX
                   + (mod(div(SW_C, 2), 2) = 1 ? SW_Hi.y : SW_Lo.y) * SW_AlongY
                   + (div(SW_C, 4) = 1 ? SW_Hi.z : SW_Lo.z) * SW_AlongZ + SW_Move;
    #local SW_Across[SW_C] = <SW_At.x, 0, SW_At.z>;
    #local SW_Least = <min(SW_Least.x, SW_At.x), 0, min(SW_Least.z, SW_At.z)>;
    #local SW_Most = <max(SW_Most.x, SW_At.x), 0, max(SW_Most.z, SW_At.z)>;
  #end
  #for (SW_G, 0, SIDE * SIDE - 1)
    #local SW_Across[8 + SW_G] = SW_Least + (SW_Most - SW_Least) * <mod(SW_G, SIDE), 0, div(SW_G, SIDE)> / (SIDE - 1);
  #end
  #for (SW_T, 0, TRACES - 1)
    #local SW_Normal = <0, 0, 0>;
    #local SW_Hit = trace(TARGET, <SW_Across[SW_T].x, SW_Top, SW_Across[SW_T].z>, -y, SW_Normal);
    #if (SW_T < 8)
      #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str(SW_Across[SW_T].x, 0, 10), " ",
              str(SW_Across[SW_T].z, 0, 10), " ", str((vlength(SW_Normal) > 0 ? SW_Hit.y : MISSED), 0, 10), "\n")
    #else
      #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ",
              str((vlength(SW_Normal) > 0 ? SW_Hit.y : MISSED), 0, 10), "\n")
    #end
  #end
#end
)sdl";

// A grid about each place for each level: as wide as the farthest corner of
// the level's object from its origin (across the ground alone for copies that
// stay upright) times the level's stretch.
constexpr std::string_view kAroundSdl = R"sdl(#local SW_Top = min(max_extent(TARGET).y, HIGHEST) + 1;
#local SW_Half = array[LEVELS];
#for (SW_L, 0, LEVELS - 1)
  #local SW_Lo = SW_Foot_Lo[SW_Level_Object[SW_L]];
  #local SW_Hi = SW_Foot_Hi[SW_Level_Object[SW_L]];
  #local SW_Far = <max(abs(SW_Lo.x), abs(SW_Hi.x)), max(abs(SW_Lo.y), abs(SW_Hi.y)) * (1 - UPRIGHT),
                   max(abs(SW_Lo.z), abs(SW_Hi.z))>;
  #local SW_Half[SW_L] = vlength(SW_Far) * SW_Level_Stretch[SW_L];
#end
#for (SW_Row, 0, Scatterwright_Probe_Rows - 1)
  #local SW_Centre = <Scatterwright_Probe_Input[SW_Row][0], 0, Scatterwright_Probe_Input[SW_Row][1]>;
  #for (SW_L, 0, LEVELS - 1)
    #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str(SW_Half[SW_L], 0, 10), "\n")
    #for (SW_G, 0, SIDE * SIDE - 1)
      #local SW_At = SW_Centre + SW_Half[SW_L] * (<mod(SW_G, SIDE), 0, div(SW_G, SIDE)> * 2 / (SIDE - 1) - <1, 0, 1>);
      #local SW_Normal = <0, 0, 0>;
      #local SW_Hit = trace(TARGET, <SW_At.x, SW_Top, SW_At.z>, -y, SW_Normal);
      #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ",
              str((vlength(SW_Normal) > 0 ? SW_Hit.y : MISSED), 0, 10), "\n")
    #end
  #end
#end
)sdl";

// Each object's underside, traced up from below its box on a grid over it,
// then on a finer grid over its base. The traces start inside the box's edge
// by a millionth of its size, where a trace along a face would miss it. A
// line gives the whole box and the base's across the ground, then one height
// a line; an undeclared object or one no trace met gives misses alone.
constexpr std::string_view kUndersideSdl = R"sdl(#ifdef (OBJECT)
  #local SW_Lo = min_extent(OBJECT);
  #local SW_Hi = max_extent(OBJECT);
  #local SW_Below = max(SW_Lo.y, -HIGHEST) - 1;
  #local SW_Under = array[WHOLE * WHOLE];
  #local SW_Lowest = 1e30;
  #for (SW_G, 0, WHOLE * WHOLE - 1)
    #local SW_At = SW_Lo + (SW_Hi - SW_Lo) * <mod(SW_G, WHOLE), 0, div(SW_G, WHOLE)> / (WHOLE - 1);
    #local SW_At = SW_At + ((SW_Lo + SW_Hi) / 2 - SW_At) * 1e-6;
    #local SW_Normal = <0, 0, 0>;
    #local SW_Hit = trace(OBJECT, <SW_At.x, SW_Below, SW_At.z>, y, SW_Normal);
    #local SW_Under[SW_G] = (vlength(SW_Normal) > 0 ? SW_Hit.y : MISSED);
    #if (vlength(SW_Normal) > 0)
      #local SW_Lowest = min(SW_Lowest, SW_Hit.y);
    #end
  #end
  #local SW_Band = max(BAND * (SW_Hi.y - SW_Lo.y), 1e-9);
  #local SW_Step = (SW_Hi - SW_Lo) / (WHOLE - 1);
  #local SW_BaseLo = SW_Hi;
  #local SW_BaseHi = SW_Lo;
  #for (SW_G, 0, WHOLE * WHOLE - 1)
    #if (SW_Under[SW_G] > MISSED / 2 & SW_Under[SW_G] <= SW_Lowest + SW_Band)
      #local SW_At = SW_Lo + (SW_Hi - SW_Lo) * <mod(SW_G, WHOLE), 0, div(SW_G, WHOLE)> / (WHOLE - 1);
      #local SW_BaseLo = <max(min(SW_BaseLo.x, SW_At.x - SW_Step.x), SW_Lo.x), 0, max(min(SW_BaseLo.z, SW_At.z - SW_Step.z), SW_Lo.z)>;
      #local SW_BaseHi = <min(max(SW_BaseHi.x, SW_At.x + SW_Step.x), SW_Hi.x), 0, min(max(SW_BaseHi.z, SW_At.z + SW_Step.z), SW_Hi.z)>;
    #end
  #end
  #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str(SW_Lo.x, 0, 10), " ", str(SW_Lo.z, 0, 10), " ",
          str(SW_Hi.x, 0, 10), " ", str(SW_Hi.z, 0, 10), " ", str(SW_BaseLo.x, 0, 10), " ", str(SW_BaseLo.z, 0, 10), " ",
          str(SW_BaseHi.x, 0, 10), " ", str(SW_BaseHi.z, 0, 10), "\n")
  #for (SW_G, 0, WHOLE * WHOLE - 1)
    #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str(SW_Under[SW_G], 0, 10), "\n")
  #end
  #for (SW_G, 0, BASE * BASE - 1)
    #local SW_At = SW_BaseLo + (SW_BaseHi - SW_BaseLo) * <mod(SW_G, BASE), 0, div(SW_G, BASE)> / (BASE - 1);
    #local SW_At = SW_At + ((SW_BaseLo + SW_BaseHi) / 2 - SW_At) * 1e-6;
    #local SW_Normal = <0, 0, 0>;
    #local SW_Hit = trace(OBJECT, <SW_At.x, SW_Below, SW_At.z>, y, SW_Normal);
    #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ",
            str((vlength(SW_Normal) > 0 ? SW_Hit.y : MISSED), 0, 10), "\n")
  #end
#else
  #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " 0 0 0 0 0 0 0 0\n")
  #for (SW_G, 0, WHOLE * WHOLE + BASE * BASE - 1)
    #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str(MISSED, 0, 0), "\n")
  #end
#end
)sdl";


void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Each object's box, or a point at the origin for one the scene does not declare.
std::string ObjectBoxes(const std::vector<std::string>& objects)
{
    std::string sdl;
    std::string lows, highs;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::string n = std::to_string(i);
        sdl += "#ifdef (" + objects[i] + ")\n  #local SW_Foot_Lo_" + n + " = min_extent(" + objects[i]
               + ");\n  #local SW_Foot_Hi_" + n + " = max_extent(" + objects[i] + ");\n#else\n  #local SW_Foot_Lo_"
               + n + " = <0, 0, 0>;\n  #local SW_Foot_Hi_" + n + " = <0, 0, 0>;\n#end\n";
        lows += (i ? ", SW_Foot_Lo_" : "SW_Foot_Lo_") + n;
        highs += (i ? ", SW_Foot_Hi_" : "SW_Foot_Hi_") + n;
    }
    const std::string count = std::to_string(objects.size());
    return sdl + "#local SW_Foot_Lo = array[" + count + "] {" + lows + "};\n#local SW_Foot_Hi = array[" + count
           + "] {" + highs + "};\n";
}

// The question's text about the target, with its grid of traces a side.
ProbeQuestion Traces(std::string_view target, std::string sdl, int side, std::size_t traces)
{
    const std::string name(target);
    ReplaceAll(sdl, "MISSED", ShortestDecimal(kMissed));
    ReplaceAll(sdl, "TARGET", name);
    ReplaceAll(sdl, "HIGHEST", ShortestDecimal(kHighestTraceStart));
    ReplaceAll(sdl, "TRACES", std::to_string(traces));
    ReplaceAll(sdl, "SIDE", std::to_string(side));
    // The probe's scene takes CR LF like the scene text it follows.
    ReplaceAll(sdl, "\n", "\r\n");
    ProbeQuestion question;
    // Undeclared, the question answers nothing rather than stopping the probe's other questions.
    question.sdl = "#ifdef (" + name + ")\r\n" + sdl + "#end";
    return question;
}

std::optional<double> HeightOf(double written)
{
    return written > kMissed / 2 ? std::optional<double>(written) : std::nullopt;
}

// A grid of side traces a side, x fastest, from its lowest corner to its highest, as POV-Ray placed it.
void AddGrid(std::vector<FootprintTrace>& traces, std::span<const double> heights, const std::array<double, 2>& least,
             const std::array<double, 2>& most, int side)
{
    for (int g = 0; g < side * side; ++g) {
        const double j = g % side, i = g / side;
        traces.push_back({{least[0] + (most[0] - least[0]) * j / (side - 1), least[1] + (most[1] - least[1]) * i / (side - 1)},
                          HeightOf(heights[static_cast<std::size_t>(g)])});
    }
}

double Spacing(const std::array<double, 2>& least, const std::array<double, 2>& most, int side)
{
    return std::max(most[0] - least[0], most[1] - least[1]) / (side - 1);
}

}  // namespace

ProbeQuestion FootprintBelowQuestion(std::string_view target, const std::vector<std::string>& objects,
                                     const std::vector<FootprintPose>& poses)
{
    ProbeQuestion question = Traces(target, ObjectBoxes(objects) + std::string(kFootprintSdl), kFootprintGridSide,
                                    kFootprintTraces);
    question.numbersPerRow = 3 * 8 + kFootprintGridSide * kFootprintGridSide;
    question.objects = objects;
    question.objects.emplace_back(target);
    question.inputsPerRow = 13;
    for (const FootprintPose& pose : poses) {
        question.inputs.push_back(static_cast<double>(pose.object));
        question.inputs.insert(question.inputs.end(), pose.matrix.begin(), pose.matrix.end());
    }
    return question;
}

std::vector<FootprintTraces> FootprintBelowAnswer(const ProbeRows& rows)
{
    std::vector<FootprintTraces> copies(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = rows[r];
        std::vector<FootprintTrace>& traces = copies[r].traces;
        std::array<double, 2> least{HUGE_VAL, HUGE_VAL}, most{-HUGE_VAL, -HUGE_VAL};
        for (std::size_t c = 0; c < 8; ++c) {
            const std::array<double, 2> at{row[3 * c], row[3 * c + 1]};
            traces.push_back({at, HeightOf(row[3 * c + 2])});
            least = {std::min(least[0], at[0]), std::min(least[1], at[1])};
            most = {std::max(most[0], at[0]), std::max(most[1], at[1])};
        }
        AddGrid(traces, row.subspan(24), least, most, kFootprintGridSide);
        copies[r].spacing = Spacing(least, most, kFootprintGridSide);
        copies[r].firstOfGrid = 8;
        copies[r].side = kFootprintGridSide;
        copies[r].least = least;
        copies[r].most = most;
    }
    return copies;
}

ProbeQuestion UndersideQuestion(const std::vector<std::string>& objects)
{
    // The object's name goes in last, so that no name is taken for one of the numbers.
    std::string each(kUndersideSdl);
    ReplaceAll(each, "MISSED", ShortestDecimal(kMissed));
    ReplaceAll(each, "HIGHEST", ShortestDecimal(kHighestTraceStart));
    ReplaceAll(each, "WHOLE", std::to_string(kUndersideSide));
    ReplaceAll(each, "BASE", std::to_string(kBaseSide));
    ReplaceAll(each, "BAND", ShortestDecimal(kBaseBand));
    ReplaceAll(each, "\n", "\r\n");
    std::string sdl;
    for (const std::string& object : objects) {
        std::string one = each;
        ReplaceAll(one, "OBJECT", object);
        sdl += one;
    }
    ProbeQuestion question;
    question.sdl = std::move(sdl);
    question.numbersPerRow = 8 + kUndersideSide * kUndersideSide + kBaseSide * kBaseSide;
    question.objects = objects;
    return question;
}

std::vector<std::vector<Position>> UndersideAnswer(const ProbeRows& rows)
{
    std::vector<std::vector<Position>> objects(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = rows[r];
        // The grid's points as POV-Ray laid them, nudged towards the middle of the box they cover.
        const auto addGrid = [&](std::span<const double> heights, double x0, double z0, double x1, double z1,
                                 int side) {
            for (int g = 0; g < side * side; ++g) {
                const auto height = HeightOf(heights[static_cast<std::size_t>(g)]);
                if (!height)
                    continue;
                const double x = x0 + (x1 - x0) * (g % side) / (side - 1);
                const double z = z0 + (z1 - z0) * (g / side) / (side - 1);
                objects[r].push_back({x + ((x0 + x1) / 2 - x) * 1e-6, *height, z + ((z0 + z1) / 2 - z) * 1e-6});
            }
        };
        constexpr std::size_t kWhole = kUndersideSide * kUndersideSide;
        addGrid(row.subspan(8, kWhole), row[0], row[1], row[2], row[3], kUndersideSide);
        addGrid(row.subspan(8 + kWhole), row[4], row[5], row[6], row[7], kBaseSide);
    }
    return objects;
}

ProbeQuestion GroundAroundQuestion(std::string_view target, const std::vector<std::string>& objects,
                                   const std::vector<AroundLevel>& levels, bool upright,
                                   const std::vector<std::pair<double, double>>& places)
{
    std::string sdl = ObjectBoxes(objects);
    std::string object, stretch;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        object += (i ? ", " : "") + std::to_string(levels[i].object);
        stretch += (i ? ", " : "") + ShortestDecimal(levels[i].stretch);
    }
    const std::string count = std::to_string(levels.size());
    sdl += "#local SW_Level_Object = array[" + count + "] {" + object + "};\n#local SW_Level_Stretch = array[" + count
           + "] {" + stretch + "};\n" + std::string(kAroundSdl);
    ReplaceAll(sdl, "LEVELS", count);
    ReplaceAll(sdl, "UPRIGHT", upright ? "1" : "0");
    ProbeQuestion question = Traces(target, sdl, kAroundGridSide, levels.size() * kAroundGridSide * kAroundGridSide);
    question.numbersPerRow = levels.size() * (1 + kAroundGridSide * kAroundGridSide);
    question.objects = objects;
    question.objects.emplace_back(target);
    question.inputsPerRow = 2;
    for (const auto& [x, z] : places)
        question.inputs.insert(question.inputs.end(), {x, z});
    return question;
}

std::vector<std::vector<FootprintTraces>> GroundAroundAnswer(const ProbeRows& rows,
                                                             const std::vector<std::pair<double, double>>& places,
                                                             std::size_t levels)
{
    constexpr std::size_t kGrid = kAroundGridSide * kAroundGridSide;
    std::vector<std::vector<FootprintTraces>> around;
    for (std::size_t r = 0; r < rows.size() && r < places.size(); ++r) {
        const auto row = rows[r];
        std::vector<FootprintTraces>& grids = around.emplace_back(levels);
        for (std::size_t l = 0; l < levels && (l + 1) * (kGrid + 1) <= row.size(); ++l) {
            const double half = row[l * (kGrid + 1)];
            const std::array<double, 2> least{places[r].first - half, places[r].second - half};
            const std::array<double, 2> most{places[r].first + half, places[r].second + half};
            AddGrid(grids[l].traces, row.subspan(l * (kGrid + 1) + 1, kGrid), least, most, kAroundGridSide);
            grids[l].spacing = Spacing(least, most, kAroundGridSide);
            grids[l].side = kAroundGridSide;
            grids[l].least = least;
            grids[l].most = most;
        }
    }
    return around;
}

std::optional<double> FootprintTraces::heightAt(const std::array<double, 2>& at) const
{
    if (side < 2)
        return std::nullopt;
    double cell[2];
    int index[2];
    for (int k = 0; k < 2; ++k) {
        const double width = most[k] - least[k];
        const double u = width > 0 ? (at[k] - least[k]) / width * (side - 1) : 0;
        if (u < -1e-9 || u > side - 1 + 1e-9)
            return std::nullopt;
        index[k] = std::clamp(static_cast<int>(std::floor(u)), 0, side - 2);
        cell[k] = std::clamp(u - index[k], 0.0, 1.0);
    }
    const auto height = [&](int i, int j) {
        return traces[firstOfGrid + static_cast<std::size_t>((index[1] + j) * side + index[0] + i)].height;
    };
    const auto h00 = height(0, 0), h10 = height(1, 0), h01 = height(0, 1), h11 = height(1, 1);
    if (!h00 || !h10 || !h01 || !h11)
        return std::nullopt;
    return (*h00 * (1 - cell[0]) + *h10 * cell[0]) * (1 - cell[1]) + (*h01 * (1 - cell[0]) + *h11 * cell[0]) * cell[1];
}

}  // namespace scatterwright
