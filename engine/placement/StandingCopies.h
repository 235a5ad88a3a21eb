#pragma once
// The copies that earlier runs wrote into a scene file, read back from their
// blocks, so that an appended run can keep its copies apart from them.

#include "engine/run/Position.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

struct StandingCopy {
    Position position;  // the block's last translate, or its matrix's translation
    double scale = 1;   // the largest of its scale's components, as applied
    // The keep-apart distance in the placement comment of the run that wrote
    // it; none when that run kept no distance or wrote no such comment.
    std::optional<double> apart;
    // The object it copies, and the first object of its run's mix, for which
    // that run's distance was given; empty when that run mixed no objects.
    std::string object;
    std::string firstOfMix;
};

// Every block of the form the program writes: its comment line "// NAME #N",
// its object line "object { NAME", and a translate or matrix line, up to its
// closing brace. Text between the blocks is passed over.
std::vector<StandingCopy> StandingCopies(std::string_view sceneText);

}  // namespace scatterwright
