#pragma once
// How much the copies of a run vary beyond colour, turn and whole sizes: sizes
// with decimals, stretched heights, a limited lean, several objects by weight
// and a palette of colour names. Every option at its default writes exactly
// what a run without them writes.

#include "engine/run/RunError.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scatterwright {

// The factors a copy's height is stretched by, beyond its size.
struct StretchRange {
    double min = 1;
    double max = 1;

    bool operator==(const StretchRange&) const = default;
};

// One object of a mix and how often it is drawn against the others.
struct MixEntry {
    std::string object;
    double weight = 1;

    bool operator==(const MixEntry&) const = default;
};

// The fields carry the words of the command line's options (--size-decimals,
// --stretch, --lean, --mix, --colors), so that a saved set reads as they do.
struct VarietyOptions {
    // Decimals of a random size, 0 to 4; 0 draws whole sizes.
    int sizeDecimals = 0;
    std::optional<StretchRange> stretch;
    // The most a copy's up axis leans from +Y, in degrees, 0 to 90.
    double lean = 0;
    // Empty: every copy is the object to replicate. Otherwise its first entry
    // is that object and each copy's object is drawn by weight.
    std::vector<MixEntry> mix;
    // Patterns of colour names, with * and ? and in any case; empty for the whole catalogue.
    std::vector<std::string> colors;
    // No texture block is written: each copy keeps the object's own texture.
    bool keepTexture = false;
    // Each copy's texture drawn by weight from these texture identifiers, in
    // place of its pigment; a name with * or ? stands for every texture the
    // scene text declares that it matches, each with its weight.
    std::vector<MixEntry> textures;

    bool operator==(const VarietyOptions&) const = default;
};

// The variety window's contents, unconverted, as the command line gives them too.
struct VarietyForm {
    std::string sizeDecimals = "0";
    // Both empty for no stretch.
    std::string stretchMin;
    std::string stretchMax;
    std::string lean = "0";
    struct MixRow {
        std::string object;
        std::string weight;

        bool operator==(const MixRow&) const = default;
    };
    std::vector<MixRow> mix;
    // Patterns separated by commas.
    std::string colors;
    bool keepTexture = false;
    // "T_Stone*, T_Gold_3C:2": names or patterns, each with an optional weight, separated by commas.
    std::string textures;

    bool operator==(const VarietyForm&) const = default;
};

// Converts and checks the form; options is changed only when every field is good. A
// refusal is worded as the variety window names its fields.
std::optional<RunError> ReadVariety(const VarietyForm& form, VarietyOptions& options);

// The form that shows options, so that the window opens on the values in use.
VarietyForm FormOf(const VarietyOptions& options);

// The palette's patterns from "a, b,c": blanks around each dropped, empty ones left out.
std::vector<std::string> SplitPatterns(std::string_view text);

// The textures of "T_Stone*, T_Gold_3C:2" with their weights, 1 where none is
// given; nothing, with the refusal, when one is not a name or pattern of a
// name, or its weight not above 0.
std::variant<std::vector<MixEntry>, RunError> ParseTextures(std::string_view list);

// Whether a name given for the textures stands for the textures it matches.
bool IsTexturePattern(std::string_view name);

// " decimals=2 stretch=0.8,1.5 lean=10 mix=Tree:5,Bush:3 colors=*Green*,Olive*
// keep-texture=on textures=T_Stone*:1,T_Gold:2",
// naming only the options away from their defaults; empty when none is.
std::string VarietyRecord(const VarietyOptions& options);

}  // namespace scatterwright
