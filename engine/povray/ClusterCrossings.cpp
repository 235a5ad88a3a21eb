#include "engine/povray/ClusterCrossings.h"

#include "engine/povray/CrossingLines.h"
#include "engine/run/DecimalText.h"

#include <cmath>
#include <string>

namespace scatterwright {

namespace {

// Centres where lines through the bounding sphere cross the surface inside
// the box, at a slope and height a copy may stand at, each line followed
// through every crossing; the normal is written of length 1, as a centre's
// slope is measured.
constexpr std::string_view kCentreRecord = R"sdl(      #declare Scatterwright_Cluster_Centres[Scatterwright_Cluster_Count] = SW_Hit;
      #declare Scatterwright_Cluster_Count = Scatterwright_Cluster_Count + 1;
      #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", vstr(3, SW_Hit, " ", 0, 10), " ",
              vstr(3, vnormalize(SW_Normal), " ", 0, 6), "\n")
)sdl";

// The centres an earlier start found, from the question's inputs.
constexpr std::string_view kGivenCentresSdl = R"sdl(#declare Scatterwright_Cluster_Count = Scatterwright_Probe_Rows;
#declare Scatterwright_Cluster_Centres = array[Scatterwright_Probe_Rows];
#for (SW_I, 0, Scatterwright_Probe_Rows - 1)
  #declare Scatterwright_Cluster_Centres[SW_I] = <Scatterwright_Probe_Input[SW_I][0], Scatterwright_Probe_Input[SW_I][1], Scatterwright_Probe_Input[SW_I][2]>;
#end
)sdl";

// A line about a centre drawn alike: the ball's radius from
// R^2 / 2r^2 = -ln(u1) - ln(u2), a Gamma(2, 1) draw, and the line as the chord
// between two points spread evenly over the ball's sphere.
constexpr std::string_view kGatheredLineStart = R"sdl(  #local SW_K = min(Scatterwright_Cluster_Count - 1, floor(rand(SW_Stream) * Scatterwright_Cluster_Count));
  #local SW_Ball = Scatterwright_Cluster_Centres[SW_K];
  #local SW_Reach = RADIUS * sqrt(-2 * (ln(max(rand(SW_Stream), 1e-12)) + ln(max(rand(SW_Stream), 1e-12))));
)sdl";

// Its crossings are followed from where it enters the object's bounding
// sphere, outside the object, so that their normals face out as the
// centres' do; only those on the chord, inside the ball, count.
constexpr std::string_view kGatheredLineEnd = R"sdl(  #local SW_Length = vlength(SW_To - SW_From);
  #if (SW_Length > SW_Step)
    #local SW_Dir = (SW_To - SW_From) / SW_Length;
    #local SW_Off = SW_From - SW_Centre;
    #local SW_B = vdot(SW_Dir, SW_Off);
    #local SW_Q = SW_B * SW_B - vdot(SW_Off, SW_Off) + SW_Radius * SW_Radius;
    #if (SW_Q > 0)
      #local SW_Entry = -SW_B - sqrt(SW_Q);
      #if (SW_Entry < SW_Length & -SW_B + sqrt(SW_Q) > 0)
        #declare SW_Hit = trace(OBJECT, SW_From + SW_Dir * SW_Entry, SW_Dir, SW_Normal);
      #end
    #end
  #end
  #if (vlength(SW_Normal) != 0) SW_FollowGathered() #end
)sdl";

constexpr std::string_view kGatheredRecord = R"sdl(      #write (Scatterwright_Probe_Answers, Scatterwright_Probe_Row, " ", str(SW_K, 0, 0), " ",
              vstr(3, SW_Hit, " ", 0, 10), " ", vstr(3, vnormalize(SW_Normal), " ", 0, 6), "\n")
      #declare SW_Found = SW_Found + 1;
)sdl";

Position Normalised(const Position& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

ProbeQuestion ClusterCentresQuestion(std::string_view objectName, const ClusterCentresRequest& request)
{
    const std::string count = std::to_string(request.count);
    const std::string goingOn = "Scatterwright_Cluster_Count < " + count;
    const auto& heights = request.limits.heights;
    const std::string accepted =
        "degrees(acos(min(1, max(-1, vdot(vnormalize(SW_Normal), y))))) <= " + ShortestDecimal(request.limits.maxSlope)
        + (heights ? " & SW_Hit.y >= " + ShortestDecimal(heights->first) + " & SW_Hit.y <= "
                         + ShortestDecimal(heights->second)
                   : std::string());
    const std::string line = LineThroughTheSphere("SW_FollowToCentres");
    return CrossingLinesQuestion(CrossingLinesHead(request.box, request.seed)
                                     + "#declare Scatterwright_Cluster_Centres = array[" + count + "];\n"
                                     + "#declare Scatterwright_Cluster_Count = 0;\n"
                                     + FollowMacro({"SW_FollowToCentres", goingOn, accepted, std::string(kCentreRecord)})
                                     + LinesLoop(line, goingOn, request.maxLines),
                                 objectName, 6);
}

ProbeQuestion GatheredCrossingsQuestion(std::string_view objectName, const GatheredCrossingsRequest& request,
                                        const std::vector<Position>& centres)
{
    const std::string found = "SW_Found < " + std::to_string(request.wanted);
    std::string line = std::string(kGatheredLineStart) + SphereChord("SW_Ball", "SW_Reach") + std::string(kGatheredLineEnd);
    ReplaceAll(line, "RADIUS", ShortestDecimal(request.radius));
    ProbeQuestion question = CrossingLinesQuestion(
        (centres.empty() ? std::string() : std::string(kGivenCentresSdl)) + CrossingLinesHead(request.box, request.seed)
            + "#declare SW_Found = 0;\n"
            + FollowMacro({"SW_FollowGathered", found, "vdot(SW_Hit - SW_From, SW_Dir) >= 0", std::string(kGatheredRecord)})
            + LinesLoop(line, "Scatterwright_Cluster_Count > 0 & " + found, request.maxLines),
        objectName, 7);
    question.inputsPerRow = centres.empty() ? 0 : 3;
    for (const Position& centre : centres)
        question.inputs.insert(question.inputs.end(), {centre.x, centre.y, centre.z});
    return question;
}

std::vector<GatheredCrossing> GatheredCrossingsAnswer(const ProbeRows& rows)
{
    std::vector<GatheredCrossing> crossings;
    crossings.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = rows[r];
        crossings.push_back(
            {{{row[1], row[2], row[3]}, Normalised({row[4], row[5], row[6]})}, static_cast<std::size_t>(row[0])});
    }
    return crossings;
}

}  // namespace scatterwright
