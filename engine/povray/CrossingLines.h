#pragma once
// The SDL that SurfaceCrossings and ClusterCrossings share: the object's
// bounding sphere and area box, the functions a line's points and tests are
// computed by, the macro that follows a line through its crossings, and the
// loop that draws the lines. POV-Ray's parser spends about 45 ns on every
// token of a loop, and a run of tens of thousands of copies follows over a
// hundred thousand lines, most of which miss the object, so a line costs as
// few tokens as it can: its sphere points and the area box test are functions
// (compiled once, each call a few tokens), the rest of the line after its
// first crossing is a macro called only on a hit (a skipped #if body costs as
// much as a parsed one), trace() itself clears the normal when it finds
// nothing, and the lines go four to a turn of the loop. Every number is
// computed by the same operations as a plain loop of rand() and trace()
// would compute it, and the functions' comparisons take the parser's
// tolerance of 1e-10 for <= and >=, so that the crossings for a seed are the
// same ones.

#include "engine/povray/Probe.h"
#include "engine/povray/SurfaceCrossings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scatterwright {

// The object's bounding sphere (SW_Centre, SW_Radius), the step past a
// crossing (SW_Step), the area box test SW_InBox(x, y, z), the sphere point
// functions SW_SphereX and SW_SphereZ, the normal's facing SW_Facing, the
// question's own random stream SW_Stream, SW_Line = 0 and SW_Normal cleared.
std::string CrossingLinesHead(const CrossingBox& box, std::uint32_t seed);

// How a question follows a line once its first trace has hit: the loop goes
// on while goingOn holds (besides the line's 64 crossings and its end), and a
// crossing inside the area box for which accepted holds is recorded by the
// SDL record, which sees SW_Hit, SW_Normal (facing out) and SW_Crossings.
// Everything the macro changes is #declare'd, as a macro cannot set its
// caller's #local identifiers.
struct LineFollowing {
    std::string_view macroName;
    std::string goingOn;
    std::string accepted;
    std::string record;
};

// The macro that follows a line from SW_Hit, its first crossing, through the
// rest, the line being from SW_From along SW_Dir for SW_Length.
std::string FollowMacro(const LineFollowing& following);

// The two points of a chord of the sphere about centre of the given radius,
// spread evenly over it, as SW_From and SW_To, four draws of SW_Stream.
std::string SphereChord(std::string_view centre, std::string_view radius);

// A line through the object's bounding sphere, a chord of it, its first
// trace from SW_From, and the macro of that name called on a hit.
std::string LineThroughTheSphere(std::string_view macroName);

// The loop that draws lines while goingOn holds and fewer than maxLines are
// drawn, four a turn and the rest one a turn; each line's SDL draws it and
// traces its first crossing, and calls the macro on a hit.
std::string LinesLoop(std::string_view line, std::string_view goingOn, std::size_t maxLines);

void ReplaceAll(std::string& text, std::string_view word, std::string_view by);

// The question of the SDL with OBJECT replaced by the object's name, last so
// that no word of it is taken for another's, in CR LF like the scene text it
// follows.
ProbeQuestion CrossingLinesQuestion(std::string sdl, std::string_view objectName, std::size_t numbersPerRow);

}  // namespace scatterwright
