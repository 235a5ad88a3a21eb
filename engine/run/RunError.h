#pragma once
// Why a run did not take place or did not complete, in parts that every front
// end can word its own way: the main window names a field by its label, the
// command line by its option.

#include <functional>
#include <string>

namespace scatterwright {

// The field of the settings, or the file, that a message is about.
enum class RunField {
    SelectedFile,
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
    StandOn,  // the object the copies stand on
    Avoid,       // the objects no copy may stand in or near
};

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
    FloorNeedsUpright,        // standing on the floor with turns about other axes than Y
    NotMeasured,              // the object could not be measured; why says why
    CopiesDoNotFit,           // the area box cannot take the copies kept apart; why says how many fit
    DecimalsOutOfRange,       // not a whole number from 0 to 4
    NotANumber,               // not a number as a whole
    NotAboveZero,             // a size, factor or weight of 0 or below
    BelowMinimum,             // an upper limit below its lower limit, named by upperField
    MissingBound,             // one stretch factor without the other
    NoSizeWithDecimals,       // no size of that many decimals lies in the range
    LeanOutOfRange,           // not from 0 to 90 degrees
    LeanNeedsUpright,         // a lean with turns about other axes than Y
    NamedTwice,               // an object that stands twice in the mix
    NotDeclared,              // a mix's object the scene text before the copies does not declare
    MatchesNoColor,           // a palette pattern that matches no colour of the catalogue
    StandOnNotDeclared,       // the object to stand on is not declared in the scene text; why says so
    NotAskedOfPovray,         // POV-Ray could not answer where the copies may go; why says why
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
    // With NotMeasured, CopiesDoNotFit and NotAskedOfPovray: the sentences that say why, naming no field.
    std::string why;
    // The whole sentence as the main window shows it.
    std::string message;

    bool cancelled() const { return problem == RunProblem::Cancelled; }
};

// How a front end names a field in its sentences.
using FieldNamer = std::function<std::string(RunField)>;

// The main window's label of a field, in double quotes; the scene file's box
// is labelled by the mode. Files are named by what they hold.
std::string WindowFieldName(RunField field, bool createMode);

// The error's sentence with every field named by namer. Messages about files
// name the file by its path, so they read the same in every front end.
std::string Describe(const RunError& error, const FieldNamer& namer);

// The same sentence for a run: a refusal that came before the scene file was
// touched adds that nothing was written. The preview, which writes nothing of
// the user's, words its errors with Describe alone.
std::string DescribeRun(const RunError& error, const FieldNamer& namer);

// An error about a file, with the sentence already worded.
RunError FileRunError(RunField file, const std::string& path, std::string message);

}  // namespace scatterwright
