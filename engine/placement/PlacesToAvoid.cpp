/*
 * Writes the scene code with which POV-Ray decides which places are too near to avoided objects,
 * and reads its answers back. AskAvoidedPlaces queues one size question per object and, if there
 * are places, one question covering them all, then runs the probe once and picks out each answer
 * by the index that ask returned. The boxes it hands back feed WithinReach, a plain comparison for
 * places tried later. Box growth and trace length use the same reach, and must stay equal for the
 * box test to be a sound shortcut.
 */
#include "engine/placement/PlacesToAvoid.h"

#include "engine/run/DecimalText.h"

#include <cmath>
#include <numbers>

namespace scatterwright {

namespace {

// Points on the unit sphere along a golden-angle spiral, as SDL array entries.
std::string DirectionsArray()
{
    std::string array = "#local Scatterwright_Avoid_Direction = array[" + std::to_string(kAvoidDirections) + "] {\r\n";
    // About 2.4 radians, or 137.5 degrees, from one point to the next, which keeps neighbouring
    // turns of the spiral from lining up.
    const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
    for (int i = 0; i < kAvoidDirections; ++i) {
        // Equal steps in height cut a sphere into bands of equal area, so the points are evenly
        // dense. The half step keeps them off the poles: with 512 directions y runs from 0.998
        // down to -0.998, and radius never becomes 0.
        const double y = 1 - 2 * (i + 0.5) / kAvoidDirections;
        const double radius = std::sqrt(1 - y * y);
        const double turn = golden * i;
        array += "  <" + ShortestDecimal(radius * std::cos(turn)) + ", " + ShortestDecimal(y) + ", "
                 + ShortestDecimal(radius * std::sin(turn)) + ">" + (i + 1 < kAvoidDirections ? ",\r\n" : "\r\n");
    }
    return array + "}\r\n";
}

// One object's test of the place P, setting Refused: its grown box first, then
// inside(), then the surface along each direction within the reach.
std::string ObjectTest(const std::string& name, double margin)
{
    // A margin of 2 gives a reach of 2.2. A place outside the box grown by this much can have no
    // surface within reach, so it skips inside() and all the traces. Once one object has refused
    // the place, the code written for the others is passed over.
    const std::string reach = ShortestDecimal(margin * kAvoidReach);
    std::string test = "  #if (!Refused)\r\n"
                       "    #local Low = min_extent("
                       + name + ") - " + reach + ";\r\n    #local High = max_extent(" + name + ") + " + reach
                       + ";\r\n"
                         "    #if (P.x >= Low.x & P.x <= High.x & P.y >= Low.y & P.y <= High.y & P.z >= Low.z & "
                         "P.z <= High.z)\r\n"
                         "      #if (inside("
                       + name + ", P))\r\n        #local Refused = 1;\r\n";
    // With no margin inside() alone decides, and the direction array is not declared either;
    // PlacesQuestion tests the same condition, and the two must agree. In the loop, trace leaves a
    // zero normal when it meets nothing, so the normal's length is tested before the distance to
    // the hit counts.
    if (margin > 0)
        test += "      #else\r\n"
                "        #local J = 0;\r\n"
                "        #while (J < "
                + std::to_string(kAvoidDirections)
                + " & !Refused)\r\n"
                  "          #local Normal = <0, 0, 0>;\r\n"
                  "          #local Hit = trace("
                + name
                + ", P, Scatterwright_Avoid_Direction[J], Normal);\r\n"
                  "          #if (vlength(Normal) > 0 & vlength(Hit - P) <= "
                + reach
                + ")\r\n"
                  "            #local Refused = 1;\r\n"
                  "          #end\r\n"
                  "          #local J = J + 1;\r\n"
                  "        #end\r\n";
    return test + "      #end\r\n    #end\r\n  #end\r\n";
}

ProbeQuestion PlacesQuestion(const std::vector<std::string>& names, double margin, const std::vector<Position>& places)
{
    ProbeQuestion question;
    question.inputsPerRow = 3;
    // Three numbers per place, in the order the scene code below indexes them.
    for (const Position& place : places)
        question.inputs.insert(question.inputs.end(), {place.x, place.y, place.z});
    question.sdl = margin > 0 ? DirectionsArray() : "";
    question.sdl += "#for (I, 0, Scatterwright_Probe_Rows - 1)\r\n"
                    "  #local P = <Scatterwright_Probe_Input[I][0], Scatterwright_Probe_Input[I][1], "
                    "Scatterwright_Probe_Input[I][2]>;\r\n"
                    "  #local Refused = 0;\r\n";
    for (const std::string& name : names)
        question.sdl += ObjectTest(name, margin);
    // Each row writes exactly one number, whatever the objects said, so answer i belongs to place
    // i.
    question.sdl += "  Scatterwright_Probe_Number(Refused)\r\n#end";
    return question;
}

ObjectExtent Grown(const ProbeRows& rows, double by)
{
    // The row holds the lowest corner first, then the highest.
    const auto row = rows[0];
    return {{row[0] - by, row[1] - by, row[2] - by}, {row[3] + by, row[4] + by, row[5] + by}};
}

}  // namespace

std::variant<AvoidedPlaces, ProbeFailure> AskAvoidedPlaces(const ProbeScene& scene,
                                                           const std::vector<std::string>& names, double margin,
                                                           const std::vector<Position>& places, const ProbeTools& tools)
{
    Probe probe(scene);
    std::vector<std::size_t> extents;
    for (const std::string& name : names)
        extents.push_back(probe.ask(ExtentQuestion(name)));
    // The 0 is a filler and is not used as an index, because the answers are read under the same
    // test for places.
    const std::size_t tested = places.empty() ? 0 : probe.ask(PlacesQuestion(names, margin, places));
    ProbeResult result = probe.run(tools);
    if (auto* failure = std::get_if<ProbeFailure>(&result))
        return *failure;
    const ProbeAnswers& answers = std::get<ProbeAnswers>(result);
    AvoidedPlaces avoided;
    for (const std::size_t extent : extents) {
        // Grown reads the first row unasked, so there has to be one.
        if (answers[extent].size() != 1)
            return ProbeFailure{ProbeFault::Unanswered,
                                "POV-Ray did not report the size of an object to avoid.",
                                {},
                                {},
                                {}};
        avoided.reach.push_back(Grown(answers[extent], margin * kAvoidReach));
    }
    if (!places.empty()) {
        // Answers are paired with places by position alone; a short or long list could put a
        // refusal on the wrong copy.
        if (answers[tested].size() != places.size())
            return ProbeFailure{ProbeFault::Unanswered,
                                "POV-Ray did not answer for every place of a copy.",
                                {},
                                {},
                                {}};
        for (std::size_t i = 0; i < places.size(); ++i)
            avoided.refused.push_back(answers[tested][i][0] != 0);
    }
    return avoided;
}

bool WithinReach(const std::vector<ObjectExtent>& reach, const Position& place)
{
    // The box sides count as within, and no boxes give false. A box also covers corners the object
    // does not fill, so true means near, not necessarily refused.
    for (const ObjectExtent& box : reach)
        if (place.x >= box.lowest.x && place.x <= box.highest.x && place.y >= box.lowest.y && place.y <= box.highest.y
            && place.z >= box.lowest.z && place.z <= box.highest.z)
            return true;
    return false;
}

}  // namespace scatterwright
