#include "engine/placement/PlacesToAvoid.h"

#include "engine/run/DecimalText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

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
    question.objects = names;
    question.inputsPerRow = 3;
    for (const Position& place : places)
        question.inputs.insert(question.inputs.end(), {place.x, place.y, place.z});
    question.sdl = margin > 0 ? DirectionsArray() : "";
    question.sdl += "#for (I, 0, Scatterwright_Probe_Rows - 1)\r\n"
                    "  #local P = <Scatterwright_Probe_Input[I][0], Scatterwright_Probe_Input[I][1], "
                    "Scatterwright_Probe_Input[I][2]>;\r\n"
                    "  #local Refused = 0;\r\n";
    for (const std::string& name : names)
        question.sdl += ObjectTest(name, margin);
    question.sdl += "  Scatterwright_Probe_Number(Refused)\r\n#end";
    return question;
}

// A turn as the rows of its matrix: the place p goes to (e1 . p, e2 . p, e3 . p).
using Turn = std::array<Position, 3>;

double Dot(const Position& a, const Position& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Position Unit(const Position& v)
{
    const double length = std::sqrt(Dot(v, v));
    return {v.x / length, v.y / length, v.z / length};
}

Position Cross(const Position& a, const Position& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unturned object first, then turns whose second axis takes up directions
// spread over a half sphere (a thin part lies along a line or across a plane,
// either way round), so that one of them lies within a few degrees of any.
std::vector<Turn> AvoidTurns()
{
    std::vector<Turn> turns = {Turn{Position{1, 0, 0}, Position{0, 1, 0}, Position{0, 0, 1}}};
    const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
    for (int i = 1; i < kAvoidTurns; ++i) {
        const double y = 1 - (i + 0.5) / kAvoidTurns;
        const double radius = std::sqrt(1 - y * y);
        const Position up = Unit({radius * std::cos(golden * i), y, radius * std::sin(golden * i)});
        const Position side = Unit(Cross(up, std::fabs(up.x) < 0.9 ? Position{1, 0, 0} : Position{0, 0, 1}));
        turns.push_back(Turn{side, up, Cross(side, up)});
    }
    return turns;
}

Position Turned(const Turn& turn, const Position& p) { return {Dot(turn[0], p), Dot(turn[1], p), Dot(turn[2], p)}; }

// The question whose row k is the object's box in turn k: the lowest corner, then the highest.
ProbeQuestion TurnedBoxesQuestion(const std::string& name, const std::vector<Turn>& turns)
{
    ProbeQuestion question;
    question.objects = {name};
    question.numbersPerRow = 6;
    question.inputsPerRow = 9;
    for (const Turn& turn : turns)
        for (const Position& axis : turn)
            question.inputs.insert(question.inputs.end(), {axis.x, axis.y, axis.z});
    // POV-Ray's matrix takes p to (x m00 + y m10 + z m20, ...): its columns are the turn's rows.
    question.sdl = "#for (I, 0, Scatterwright_Probe_Rows - 1)\r\n"
                   "  #local In = Scatterwright_Probe_Input;\r\n"
                   "  #local Turned = object { " + name + " matrix <In[I][0], In[I][3], In[I][6], In[I][1], In[I][4], "
                   "In[I][7], In[I][2], In[I][5], In[I][8], 0, 0, 0> }\r\n"
                   "  Scatterwright_Probe_Vector(min_extent(Turned)) Scatterwright_Probe_Vector(max_extent(Turned))\r\n"
                   "#end";
    return question;
}

// An object's boxes in every turn, when one of them is thin enough that they, and not the traces, keep copies away.
struct TurnedBoxes {
    std::vector<Turn> turns;
    std::vector<ObjectExtent> boxes;

    static std::optional<TurnedBoxes> IfThin(const std::vector<Turn>& turns, const ProbeRows& rows, double margin)
    {
        TurnedBoxes turned{turns, {}};
        double thinnest = INFINITY;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const auto row = rows[k];
            turned.boxes.push_back({{row[0], row[1], row[2]}, {row[3], row[4], row[5]}});
            thinnest = std::min({thinnest, row[3] - row[0], row[4] - row[1], row[5] - row[2]});
        }
        if (rows.size() != turns.size() || !(thinnest <= kThinInMargins * margin))
            return std::nullopt;
        return turned;
    }

    // Whether the place may lie within the margin of the object: within it of every box.
    bool mayBeWithin(const Position& place, double margin) const
    {
        // POV-Ray keeps boxes in single precision.
        const double slack = 1e-6 * (1 + std::sqrt(Dot(place, place)));
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const Position p = Turned(turns[k], place);
            const ObjectExtent& box = boxes[k];
            const auto outside = [](double v, double low, double high) { return std::max({low - v, 0.0, v - high}); };
            if (std::hypot(outside(p.x, box.lowest.x, box.highest.x), outside(p.y, box.lowest.y, box.highest.y),
                           outside(p.z, box.lowest.z, box.highest.z))
                > margin + slack)
                return false;
        }
        return true;
    }
};

ObjectExtent Grown(const ProbeRows& rows, double by)
{
    // The row holds the lowest corner first, then the highest.
    const auto row = rows[0];
    return {{row[0] - by, row[1] - by, row[2] - by}, {row[3] + by, row[4] + by, row[5] + by}};
}

}  // namespace

AvoidQuestions AskAvoidQuestions(Probe& probe, const std::vector<std::string>& names, double margin,
                                 const std::vector<Position>& places)
{
    AvoidQuestions asked;
    asked.margin = margin;
    asked.places = places;
    for (const std::string& name : names)
        asked.extents.push_back(probe.ask(ExtentQuestion(name)));
    if (places.empty())
        return asked;
    asked.tested = probe.ask(PlacesQuestion(names, margin, places));
    if (margin > 0)
        for (const std::string& name : names)
            asked.turnedBoxes.push_back(probe.ask(TurnedBoxesQuestion(name, AvoidTurns())));
    return asked;
}

std::variant<AvoidedPlaces, ProbeFailure> AvoidAnswers(const ProbeAnswers& answers, const AvoidQuestions& asked)
{
    AvoidedPlaces avoided;
    for (const std::size_t extent : asked.extents) {
        if (answers[extent].size() != 1)
            return ProbeFailure{ProbeFault::Unanswered,
                                "POV-Ray did not report the size of an object to avoid.",
                                {},
                                {},
                                {}};
        avoided.reach.push_back(Grown(answers[extent], asked.margin * kAvoidReach));
    }
    if (asked.places.empty())
        return avoided;
    if (answers[asked.tested].size() != asked.places.size())
        return ProbeFailure{ProbeFault::Unanswered,
                            "POV-Ray did not answer for every place of a copy.",
                            {},
                            {},
                            {}};
    const std::vector<Turn> turns = AvoidTurns();
    std::vector<TurnedBoxes> thin;
    for (const std::size_t question : asked.turnedBoxes)
        if (auto boxes = TurnedBoxes::IfThin(turns, answers[question], asked.margin))
            thin.push_back(std::move(*boxes));
    for (std::size_t i = 0; i < asked.places.size(); ++i)
        avoided.refused.push_back(answers[asked.tested][i][0] != 0
                                  || std::any_of(thin.begin(), thin.end(), [&](const TurnedBoxes& boxes) {
                                         return boxes.mayBeWithin(asked.places[i], asked.margin);
                                     }));
    return avoided;
}

std::variant<AvoidedPlaces, ProbeFailure> AskAvoidedPlaces(const ProbeScene& scene,
                                                           const std::vector<std::string>& names, double margin,
                                                           const std::vector<Position>& places, const ProbeTools& tools)
{
    Probe probe(scene);
    const AvoidQuestions asked = AskAvoidQuestions(probe, names, margin, places);
    ProbeResult result = probe.run(tools);
    if (auto* failure = std::get_if<ProbeFailure>(&result))
        return *failure;
    return AvoidAnswers(std::get<ProbeAnswers>(result), asked);
}

AvoidRounds DecideAvoidRounds(const std::vector<bool>& copiesRefused, const std::vector<bool>& sparesRefused,
                              int mostRounds)
{
    AvoidRounds rounds;
    rounds.spareOf.assign(copiesRefused.size(), std::nullopt);
    std::vector<std::size_t> refused;
    for (std::size_t i = 0; i < copiesRefused.size(); ++i)
        if (copiesRefused[i])
            refused.push_back(i);
    // Round after round, each refused copy in order takes the next spare place, as its redraw would.
    for (rounds.rounds = 0; !refused.empty() && rounds.rounds < mostRounds; ++rounds.rounds) {
        std::vector<std::size_t> again;
        for (const std::size_t copy : refused) {
            if (rounds.sparesUsed == sparesRefused.size()) {
                rounds.ranOut = true;
                return rounds;
            }
            rounds.spareOf[copy] = rounds.sparesUsed;
            if (sparesRefused[rounds.sparesUsed++])
                again.push_back(copy);
        }
        refused = std::move(again);
    }
    rounds.unplaced = refused.size();
    return rounds;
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
