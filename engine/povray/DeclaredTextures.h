#pragma once
// The texture identifiers that the scene text before the copies declares:
// every "#declare NAME = texture" of that text and of the files it includes,
// found as POV-Ray's include search finds them, so that a run can draw its
// copies' textures from names such as stones.inc's T_Stone1 to T_Stone44.

#include "engine/povray/Probe.h"

#include <set>
#include <string>
#include <string_view>

namespace scatterwright {

// The names declared as textures in the text, and the files it includes
// (each named as the #include line names it), in the order they stand.
struct TextureDeclarations {
    std::set<std::string> textures;
    std::vector<std::string> includes;
};

// Reads one file's text, skipping comments and strings.
TextureDeclarations ScanTextureDeclarations(std::string_view text);

// The textures of the scene text the copies follow, with its include files
// and theirs; an include file that cannot be found or read adds none, and
// POV-Ray says so when it reads the scene.
std::set<std::string> DeclaredTextures(const ProbeScene& scene);

}  // namespace scatterwright
