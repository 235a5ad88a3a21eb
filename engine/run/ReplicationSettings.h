#pragma once
// The parameters of one replication run, read from the texts of the main window's controls.

#include "engine/run/RunError.h"
#include "engine/run/UpAxis.h"
#include "engine/run/VarietyOptions.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// The controls' contents at the moment Replicate is pressed, unconverted.
struct ReplicationForm {
    bool CreateMode = false;
    std::string SelectedFile;
    std::string IncludeFileName;
    std::string ObjectName;
    std::string Replications;
    bool RandomObjectColors = true;
    std::string ObjectColor;
    std::string Texture;
    bool RandomObjectRotation = true;
    bool RandomObjectSizes = true;
    std::string MinObjectSize = "1";
    std::string MaxObjectSize = "5";
    std::string AreaX1 = "0";
    std::string AreaY1 = "0";
    std::string AreaZ1 = "0";
    std::string AreaX2 = "100";
    std::string AreaY2 = "25";
    std::string AreaZ2 = "100";

    bool operator==(const ReplicationForm&) const = default;
};

struct ReplicationSettings {
    bool CreateMode = false;
    std::string SelectedFile;
    std::string IncludeFileName;
    std::string ObjectName;
    std::int16_t Replications = 0;
    bool RandomObjectColors = true;
    std::string ObjectColor;
    std::string Texture;
    bool RandomObjectRotation = true;
    bool RandomObjectSizes = true;
    double MinObjectSize = 1;
    std::int16_t MaxObjectSize = 5;
    double AreaX1 = 0, AreaY1 = 0, AreaZ1 = 0;
    std::int16_t AreaX2 = 100, AreaY2 = 25, AreaZ2 = 100;
    // Sizes with decimals read the maximum as it stands; MaxObjectSize keeps
    // it rounded for the whole-size draw every copy still makes.
    double MaxObjectSizeExact = 5;
    // The area's upper limits as they stand, which positions with decimals are
    // drawn up to; AreaX2, AreaY2 and AreaZ2 keep them rounded for whole positions.
    double AreaX2Exact = 100, AreaY2Exact = 25, AreaZ2Exact = 100;
    // Decimals of the copies' positions, 0 to 4; 0 draws whole positions.
    int PositionDecimals = 0;
    // The scene's up axis. A run's own settings hold the area in the
    // placement's frame, where up is y; the copies' blocks are written back
    // in the scene's.
    UpAxis Up;
    VarietyOptions Variety;
    // The variety's textures with their patterns replaced by the texture
    // identifiers they match, which each copy's texture is drawn from.
    std::vector<MixEntry> Textures;
};

// Reads a number from the start of the text, ignoring blanks, tabs and line
// feeds anywhere; stops at the first character that cannot continue it. No
// number gives 0.
double LeadingNumber(std::string_view text);

// Nearest whole number, halves to the even neighbour; nothing when the result
// falls outside the 16-bit range.
std::optional<std::int16_t> RoundToInt16(double value);

// The whole text (blanks around it aside) as a number, rounded; nothing when
// the text is not a number as a whole or does not fit 16 bits.
std::optional<std::int16_t> WholeTextInt16(std::string_view text);

// The command line's stricter reading of the numbers in `fields`: each is a
// whole number written out as one (a sign, digits, blanks around it), and
// there is at least one copy; with sizes of decimals, the sizes may have a
// decimal point, and with positions of decimals the area's limits. The window
// keeps its own loose reading in ReadSettings.
std::optional<RunError> CheckStrictNumbers(const ReplicationForm& form, const std::vector<RunField>& fields,
                                           const VarietyOptions& variety = {}, int positionDecimals = 0);

// The digits after the decimal point of a number written out, such as 2 for
// "-2.25"; 0 for a whole number or text that is no number.
int DecimalsWritten(std::string_view text);

// The decimals of the most precise of the limits, as a box's text, at most 4:
// what positions or sizes are drawn with when their decimals are not given.
std::string DecimalsOfLimits(std::initializer_list<std::string> limits);

// Converts the form and checks every field the run will use, so that a run
// that starts cannot fail on its settings.
std::optional<RunError> ReadSettings(const ReplicationForm& form, ReplicationSettings& settings);

// The same with the variety options, which decide how the sizes are read: with
// decimals the range must lie above 0 and hold a size of that many decimals.
// A mix's first object becomes the form's object to replicate.
std::optional<RunError> ReadSettings(const ReplicationForm& form, const VarietyOptions& variety,
                                     ReplicationSettings& settings);

}  // namespace scatterwright
