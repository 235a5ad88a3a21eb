#pragma once
// Why a run did not take place or did not complete, in parts that every front
// end can word its own way: the main window names a field by its label, the
// command line by its option.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace scatterwright {

// The field of the settings, or the file, that a message is about.
enum class RunField {
    SceneFileName,  // the name of the scene file to create or append to, as the form gives it
    IncludeFileName,
    ObjectName,
    ObjectColor,  // the fixed colour
    Texture,      // the additional texture modifiers
    Replications,
    MinObjectSize,
    MaxObjectSize,
    AreaX1,
    AreaX2,
    AreaY1,
    AreaY2,
    AreaZ1,
    AreaZ2,
    SceneFile,   // the scene file itself, once the run opens it
    BasicScene,  // Basic.dat
    Catalogue,   // the colour catalogue
    // The placement options.
    TurnAbout,
    KeepApart,
    OnFloor,
    DensityMap,  // the density map's picture file
    // The variety options.
    SizeDecimals,
    StretchMin,
    StretchMax,
    Lean,
    MixObject,
    MixWeight,
    Colors,
    StandOn,  // standing on an object, and the object the copies stand on
    Avoid,    // the objects no copy may stand in or near
    Seed,
    StandOnName,  // the name of the object to stand on, as typed
    Align,
    MaxSlope,
    HeightFrom,
    HeightTo,
    AvoidMargin,
    ClusterCount,   // the number of clusters the copies gather in
    ClusterRadius,  // the clusters' radius
    ClusterFalloff, // how much the copies shrink towards their cluster's edge
    // The camera's options.
    Frame,         // a camera written that frames the copies
    InViewMargin,  // copies only where the camera sees them, and the margin its picture is widened by
    ThinNear,      // the distances copies are thinned out over
    ThinFar,
    Camera,  // the camera given in place of the scene's
    Aspect,  // the picture's width and height
    PositionDecimals,
    KeepTexture,  // keeping the object's own texture
    Textures,     // the textures drawn for the copies
    UpAxis,       // the scene's up axis
};

// Numbers above this lie far outside any scene, and their products and sums
// would overflow: a stretch, a weight, a distance, a margin or a height.
inline constexpr double kLargestSceneNumber = 1e9;

enum class RunProblem {
    Empty,                    // the field holds nothing
    NotAWholeNumber,          // not a whole number from -32768 to 32767
    NotACopyCount,            // not a whole number from 1 to 32767
    DrawsOutsideSixteenBits,  // with its upper limit, draws would fall outside -32768 to 32767
    HoldsDoubleQuote,         // the text would end the #include line's quotes early
    HoldsControlCharacter,    // a line break, tab or other control character in text written as it is
    NotAnIdentifier,          // not a name POV-Ray can take
    ReservedWord,             // a word of POV-Ray's own, which POV-Ray would read as that word
    NameTooLong,              // longer than POV-Ray reads a name
    EndsInBackslash,          // the include file name would escape the #include line's closing quote
    BreaksTheColour,          // a quote, brace or comment mark that would end the pigment block early
    BreaksTheTexture,         // text that does not end inside the texture block (CheckTexture says why)
    FileFailed,               // the file could not be opened, read or written
    Cancelled,                // the run was stopped by its observer and undone
    FloorNeedsUpright,        // standing on the floor with turns about other axes than up, whose letter is text
    CoverNeedsTurnY,          // covering an object with turns about other axes than up, its surface's normal; text as above
    NotMeasured,              // the object could not be measured; why says why
    CopiesDoNotFit,           // the area box cannot take the copies kept apart; why says how many fit
    DecimalsOutOfRange,       // not a whole number from 0 to 4
    NotANumber,               // not a number as a whole
    NotAboveZero,             // a size, factor or weight of 0 or below
    BeyondAnyScene,           // a number above kLargestSceneNumber
    BelowMinimum,             // an upper limit below its lower limit, named by upperField
    MissingBound,             // one stretch factor without the other
    NoSizeWithDecimals,       // no size of that many decimals lies in the range
    LeanOutOfRange,           // not from 0 to 90 degrees
    LeanNeedsUpright,         // a lean with turns about other axes than up, whose letter is text
    NamedTwice,               // an object that stands twice in the mix
    NotDeclared,              // a mix's object the scene text before the copies does not declare
    MatchesNoColor,           // a palette pattern that matches no colour of the catalogue
    StandOnNotDeclared,       // the object to stand on is not declared in the scene text; why says so
    NotAskedOfPovray,         // POV-Ray could not answer where the copies may go; why says why
    BreaksRule,               // a value the field's rule refuses; why gives the rule, such as "must be a number"
    NoAxis,                   // turning about no axis at all
    FloorNeedsTurnY,          // standing on the floor while the form turns copies about other axes than up (text)
    ExcludeEachOther,         // the field and upperField cannot both be set
    FromAboveTo,              // a range whose from, upperText, lies above its to, text
    CameraUnreadable,         // the scene's camera, in file text at line upperText, holds what why names
    SeesNoArea,               // the camera sees none of the area box
    CreateModeOnly,           // an option that writes into the scene head, given to an appended run
    SizeReachesZero,          // whole sizes whose range draws a size of 0 or below
    NoPositionWithDecimals,   // no position of the position decimals lies between text and why, the upper limit
    NotADeclaredTexture,      // a texture named that the scene text before the copies does not declare
    MatchesNoTexture,         // a pattern of textures that matches none the scene text declares
    ColorIsTexture,           // the fixed colour names a texture the scene text declares
};

struct RunError {
    RunField field = RunField::SceneFile;
    RunProblem problem = RunProblem::FileFailed;
    // The offending text, or the file's path. Sentences show its control
    // characters as their pictures, so that they stay on one line.
    std::string text;
    // With DrawsOutsideSixteenBits and NoSizeWithDecimals: the upper limit the
    // field was drawn against; with BelowMinimum: the lower limit the field falls below.
    RunField upperField = RunField::SceneFile;
    std::string upperText;
    // With NotMeasured, CopiesDoNotFit and NotAskedOfPovray: the sentences that say why, naming no field;
    // with BreaksRule: what the field must be, worded to follow its name.
    std::string why;
    // With FileFailed and Cancelled: the whole sentence, which names files by
    // their paths and so reads the same in every front end.
    std::string message;

    bool cancelled() const { return problem == RunProblem::Cancelled; }
};

// How a front end words its fields: a window by their labels, the command
// line by its options, a recipe by its keys.
struct FieldNamer {
    template <typename Name>
    requires std::is_invocable_r_v<std::string, Name, RunField> FieldNamer(Name names) : name(std::move(names)) {}

    std::function<std::string(RunField)> name;
    // The field given a value as its user gives it, such as "--turn y"; by default the name, then the value.
    std::function<std::string(RunField, std::string_view value)> setting;
    // What its user can do about the error, such as "give letters from x, y and z"; by default nothing.
    std::function<std::string(const RunError&)> remedy;
};

// The error's sentence with every field named by namer. Messages about files
// name the file by its path, so they read the same in every front end.
std::string Describe(const RunError& error, const FieldNamer& namer);

// The same sentence for a run: a refusal that came before the scene file was
// touched adds that nothing was written. The preview, which writes nothing of
// the user's, words its errors with Describe alone.
std::string DescribeRun(const RunError& error, const FieldNamer& namer);

// An error about the text of a field; `why` says what is wrong where the problem needs it.
RunError FieldRunError(RunField field, RunProblem problem, std::string text, std::string why = {});

// An error about a file, with the sentence already worded.
RunError FileRunError(RunField file, const std::string& path, std::string message);

}  // namespace scatterwright
