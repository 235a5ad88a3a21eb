#pragma once
// How a run places its copies: a seed that repeats a scatter, the axes the
// random rotation turns about, a distance that keeps copies apart, and where
// copies stand: in the area box, on its floor, or on an object of the scene.

#include "engine/placement/Clusters.h"
#include "engine/placement/ViewOptions.h"
#include "engine/run/RunError.h"
#include "engine/run/TurnAxes.h"
#include "engine/run/UpAxis.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// The heights of the surface copies may stand at, from and to.
struct HeightRange {
    double from = 0;
    double to = 0;
    bool operator==(const HeightRange&) const = default;
};

struct PlacementOptions {
    // Empty: every draw re-seeds from the clock, so no two runs are alike.
    std::optional<std::uint32_t> seed;
    TurnAxes turn;
    // The object's size at scale 1, in scene units; 0 keeps no distance.
    double apart = 0;
    bool onFloor = false;
    // A greyscale PNG over the area box's x-z rectangle; empty for none.
    std::string densityMap;
    // The object the copies stand on, declared in the scene text before them;
    // empty: the copies stand in the area box, or on its floor.
    std::string on{};
    // The copies cover the object over every side, each turned to its
    // surface, instead of standing on its top as seen from above.
    bool overEverySide = false;
    // 0 keeps copies on an object upright; 1 turns their up axis along the
    // surface's normal where they stand; between, a blend of the two.
    double align = 0;
    // The steepest surface a copy on an object may stand on, in degrees from level.
    double maxSlope = 90;
    // The surface heights a copy on an object may stand at; none: any height.
    std::optional<HeightRange> heights{};
    // Objects declared before the copies that no copy's origin lies in or nearer to than avoidMargin.
    std::vector<std::string> avoid;
    double avoidMargin = 0;
    // The clusters the copies gather in; none: spread over the whole area.
    ClusterOptions clusters{};
    // What the run does with the scene's camera.
    ViewOptions view{};
    // Decimals of the copies' positions in the area box, 0 to 4; 0 draws whole positions.
    int positionDecimals = 0;
    // When not every copy finds a place: write those that do, instead of refusing the run.
    bool asManyAsFit = false;
    // The scene's up axis, which the objects are modelled along too. The turn
    // names its axes as the scene has them.
    UpAxis up{};

    bool keepsApart() const { return apart > 0; }
    bool standsOnObject() const { return !on.empty(); }
    bool coversObject() const { return standsOnObject() && overEverySide; }
    bool operator==(const PlacementOptions&) const = default;
};

// Whether copies stay upright: turned about the up axis alone, or not turned
// at all. The placement's own options turn about y for up.
inline bool StaysUpright(bool randomRotation, const TurnAxes& turn, UpAxis up = {})
{
    return !randomRotation || up.toPlacement(turn).yAlone();
}

// The placement window's contents, unconverted.
struct PlacementForm {
    std::string seed;
    TurnAxes turn;
    std::string apart = "0";
    bool onFloor = false;
    std::string densityMap;
    // Standing on an object; the fields below it are read only then.
    bool onObject = false;
    std::string on{};
    // Over every side of the object instead of on its top.
    bool overEverySide = false;
    std::string align = "0";
    std::string maxSlope = "90";
    std::string heightFrom{};  // both empty: any height
    std::string heightTo{};
    // Names separated by commas.
    std::string avoid;
    std::string avoidMargin = "0";
    // The clusters' number and radius; both empty: no clusters.
    std::string clusterCount{};
    std::string clusterRadius{};
    // Empty: the copies keep their sizes across their clusters.
    std::string clusterFalloff{};
    ViewForm view{};
    std::string positionDecimals = "0";
    bool asManyAsFit = false;
    // "y" or "z".
    std::string up = "y";

    bool operator==(const PlacementForm&) const = default;
};

// The range a number of standing on an object must lie in, and what a
// refusal says of it after the field's name.
struct NumberRule {
    double low;
    double high;
    std::string_view rule;
};
inline constexpr NumberRule kAlignRule{0, 1, "must be a number from 0 (upright) to 1 (along the surface's normal)"};
inline constexpr NumberRule kMaxSlopeRule{0, 90, "must be an angle from 0 to 90 degrees"};
// Over every side of an object the normal may point anywhere: 90 keeps to the top and the walls.
inline constexpr NumberRule kMaxTiltRule{0, 180, "must be an angle from 0 to 180 degrees"};
// Copies over every side of an object turn to its surface and may face any way, unless told otherwise.
inline constexpr double kOverAlign = 1;
inline constexpr double kOverMaxSlope = 180;

// The clusters' number, radius and falloff as typed, number and radius both
// empty for none and the falloff empty for 0; clusters is changed only when
// all are good.
std::optional<RunError> ReadClusters(std::string_view count, std::string_view radius, std::string_view falloff,
                                     ClusterOptions& clusters);

// Converts and checks the form; options is changed only when every field is
// good. Copies that are not turned at all (randomRotation false) stand on
// the floor whatever axes the form names.
std::optional<RunError> ReadPlacement(const PlacementForm& form, PlacementOptions& options,
                                      bool randomRotation = true);

// The form that shows options, so that the window opens on the values in use.
PlacementForm FormOf(const PlacementOptions& options);

// The names of a list such as "House, Path", blanks around each dropped;
// nothing when one is not a name POV-Ray can take.
std::optional<std::vector<std::string>> ParseNames(std::string_view list);

// A seed as the seed box shows it: plain digits, or empty for none.
std::string SeedText(const std::optional<std::uint32_t>& seed);

// A whole number 0..4294967295 with nothing but blanks around it.
std::optional<std::uint32_t> ParseSeed(std::string_view text);

// Axes named by letters from "xyz" in any order and case; nothing when another
// character is among them. No letter at all names no axis.
std::optional<TurnAxes> ParseTurnLetters(std::string_view letters);

// The axes as letters, "xyz" for all three.
std::string TurnLetters(const TurnAxes& turn);

// A finite number with nothing but blanks around it, read the same in every locale.
std::optional<double> ParseDistance(std::string_view text);

// "// Placement: seed=42 turn=y apart=7.5 floor=on density="map.png"
// position-decimals=2", or
// with an object to stand on "... on=Land align=0.5 max-slope=20
// heights=0,8", " up=z" for a scene with z up, " clusters=5,2.5" for copies in clusters and
// " cluster-falloff=0.5" for their shrinking, naming only the options that differ from their defaults,
// then the words of `more` (" lean=10", say); empty when none does.
std::string PlacementComment(const PlacementOptions& options, std::string_view more = {});

}  // namespace scatterwright
