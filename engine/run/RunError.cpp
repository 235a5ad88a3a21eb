#include "engine/run/RunError.h"

#include "engine/system/SceneTextRules.h"
#include "engine/system/Utf8AndBlanks.h"

#include <utility>

namespace scatterwright {

namespace {

// What an empty field needs to be given.
std::string WhatToEnter(RunField field)
{
    // These texts follow " is empty: " in Describe, hence the lower-case start and the full stop.
    // A field without a case of its own gets the scene file's text.
    switch (field) {
    case RunField::ObjectName: return "enter the name the include file declares the object by.";
    case RunField::ObjectColor: return "enter a colour, such as Red or rgb <1, 0.5, 0>, or let the colours be random.";
    default: return "enter the name of the scene file.";
    }
}

std::string NameOfColourBreaker(std::string_view piece)
{
    // A quote between quotes would be hard to read, so it is put in words. Of the other pieces, a
    // single character counts as a brace and a longer one as a comment mark: "{" gives: the brace
    // "{".
    if (piece == "\"")
        return "a double quote";
    return (piece.size() == 1 ? "the brace \"" : "the comment mark \"") + std::string(piece) + "\"";
}

std::string WhyTheTextureBreaks(std::string_view texture)
{
    // The error must hold the texture exactly as it was checked, or this second check could find
    // another fault or none.
    switch (CheckTexture(texture)) {
    case TextureFault::ControlCharacter:
        return "holds a control character other than a tab or a line break, which a texture cannot hold.";
    case TextureFault::ClosesUnopened:
        return "closes a brace it did not open, which would end the copy's texture block early.";
    case TextureFault::LeftOpen: return "opens a brace it does not close, which would take in the rest of the scene.";
    case TextureFault::CommentLeftOpen:
        return "starts a comment it does not end, which would take in the rest of the scene.";
    case TextureFault::StringLeftOpen:
        return "starts a string it does not end, which would take in the rest of the scene.";
    case TextureFault::None: break;
    }
    // Reached when the check finds no fault, so that the sentence Describe has begun still gets an
    // ending.
    return "cannot stand in the copy's texture block.";
}

// A value as a message shows it: a long one (a pasted page of patterns) is
// cut after its first characters, with its length, so the message stays readable.
std::string ShownValue(std::string_view text)
{
    constexpr std::size_t kLongestShown = 300, kShownStart = 200;
    if (text.size() <= kLongestShown)
        return WithControlPictures(text);
    std::size_t cut = kShownStart;
    // Never inside a character of several bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return WithControlPictures(text.substr(0, cut)) + "\u2026 (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string Describe(const RunError& error, const FieldNamer& namer)
{
    const auto name = [&namer](RunField field) { return namer.name(field); };
    const auto setting = [&namer, &name](RunField field, std::string_view value) {
        return namer.setting ? namer.setting(field, value) : name(field) + " " + std::string(value);
    };
    const std::string told = namer.remedy ? namer.remedy(error) : "";
    const std::string remedy = told.empty() ? "" : ": " + told;
    const std::string field = name(error.field) + ": \"" + ShownValue(error.text) + "\" ";
    // The axis upright copies turn about, named by the error's text: y unless the scene's up is z.
    const std::string upLetter = error.text == "z" ? "z" : "y";
    switch (error.problem) {
    case RunProblem::Empty: return name(error.field) + " is empty: " + WhatToEnter(error.field);
    case RunProblem::NotAWholeNumber: return field + "is not a whole number from -32768 to 32767.";
    case RunProblem::NotACopyCount: return field + "is not a whole number from 1 to 32767.";
    case RunProblem::DrawsOutsideSixteenBits:
        return field + "with " + name(error.upperField) + " \"" + WithControlPictures(error.upperText)
               + "\" gives values outside -32768 to 32767.";
    case RunProblem::HoldsDoubleQuote:
        return field + "holds a double quote, which the #include line cannot take between its quotes.";
    case RunProblem::HoldsControlCharacter:
        return field + "holds a control character, such as a line break or a tab, which "
               + (error.field == RunField::ObjectColor ? "a colour cannot hold." : "the #include line cannot take.");
    case RunProblem::NotAnIdentifier:
        return field + "is not a name POV-Ray can take: it must be " + std::string(kIdentifierRule) + ".";
    case RunProblem::ReservedWord:
        return field + "is a word of POV-Ray's own, which POV-Ray would read as that word: choose another name.";
    case RunProblem::NameTooLong:
        return field + "is " + std::to_string(error.text.size()) + " characters long; POV-Ray reads names of at most "
               + std::to_string(kLongestPovName) + ".";
    case RunProblem::EndsInBackslash:
        return field + "ends in a backslash, which would escape the closing quote of the #include line.";
    case RunProblem::BreaksTheColour:
        return field + "holds " + NameOfColourBreaker(ColourBreaker(error.text))
               + ", which would break the pigment block the colour stands in.";
    case RunProblem::BreaksTheTexture: return field + WhyTheTextureBreaks(error.text);
    case RunProblem::FloorNeedsUpright:
        return name(error.field) + " keeps copies upright, so it needs " + setting(RunField::TurnAbout, upLetter) + " alone"
               + remedy + ".";
    case RunProblem::CoverNeedsTurnY:
        return name(error.field) + " turns each copy's up axis to the surface, so it needs "
               + setting(RunField::TurnAbout, upLetter) + " alone" + remedy + ".";
    case RunProblem::NotMeasured: return name(error.field) + " needs the object measured. " + error.why;
    case RunProblem::CopiesDoNotFit: return error.why;
    case RunProblem::DecimalsOutOfRange: return field + "is not a whole number from 0 to 4.";
    case RunProblem::NotANumber: return field + "is not a number.";
    case RunProblem::NotAboveZero: return field + "must be above 0.";
    case RunProblem::BeyondAnyScene: return field + "is more than 1000000000, far beyond any scene.";
    case RunProblem::BelowMinimum: return field + "is below " + name(error.upperField) + ".";
    case RunProblem::MissingBound:
        return name(error.field) + " is empty: a stretch needs both factors, or neither for none.";
    case RunProblem::NoSizeWithDecimals:
        return field + "with " + name(error.upperField) + " \"" + WithControlPictures(error.upperText)
               + "\" leaves no size with " + name(RunField::SizeDecimals) + " to draw.";
    case RunProblem::LeanOutOfRange: return field + "is not an angle from 0 to 90 degrees.";
    case RunProblem::LeanNeedsUpright:
        return name(error.field) + " leans copies from upright, so it needs " + setting(RunField::TurnAbout, upLetter)
               + " alone, or no random rotation.";
    case RunProblem::NamedTwice: return field + "stands in the list twice: give each object one weight.";
    case RunProblem::NotDeclared: return field + "is not declared in the scene text before the copies.";
    case RunProblem::MatchesNoColor: return field + "matches no colour of the catalogue.";
    case RunProblem::StandOnNotDeclared: return error.why;
    case RunProblem::NotAskedOfPovray:
        return name(error.field) + " needs POV-Ray to tell where the copies may go. " + error.why;
    case RunProblem::BreaksRule: return name(error.field) + " " + error.why + ": " + InDoubleQuotes(error.text) + ".";
    case RunProblem::NoAxis: return name(error.field) + " needs at least one axis" + remedy + ".";
    case RunProblem::FloorNeedsTurnY:
        return name(error.field) + " keeps copies upright, so it needs " + setting(RunField::TurnAbout, upLetter)
               + " alone"
               + remedy + ".";
    case RunProblem::ExcludeEachOther:
        return name(error.field) + " and " + name(error.upperField) + " exclude each other.";
    case RunProblem::FromAboveTo:
        return name(error.field) + " from " + InDoubleQuotes(error.upperText) + " must not be above to "
               + InDoubleQuotes(error.text) + ".";
    case RunProblem::CameraUnreadable:
        return name(error.field) + " needs the scene's camera, and the camera at line " + error.upperText + " of "
               + InDoubleQuotes(error.text) + " cannot be read: it holds " + error.why
               + ", where only numbers and vectors of numbers can be read. Give the camera with "
               + setting(RunField::Camera, "X,Y,Z,LX,LY,LZ[,ANGLE]") + ".";
    case RunProblem::SeesNoArea:
        return name(error.field) + ": " + error.why + " sees none of the area box. Turn the camera towards it, "
               + "or give another with " + setting(RunField::Camera, "X,Y,Z,LX,LY,LZ[,ANGLE]") + ".";
    case RunProblem::CreateModeOnly:
        return name(error.field) + " writes a camera after the basic scene text, so it goes with Create mode only.";
    case RunProblem::SizeReachesZero:
        return field + "draws sizes of 0 or below, which flatten or mirror the copies: the sizes must lie above 0.";
    case RunProblem::NoPositionWithDecimals:
        return field + "to " + InDoubleQuotes(error.why) + " holds no position with " + name(RunField::PositionDecimals)
               + ".";
    case RunProblem::NotADeclaredTexture:
        return field + "is not a texture that the scene text before the copies declares, as #declare "
               + WithControlPictures(error.text) + " = texture { ... }.";
    case RunProblem::MatchesNoTexture:
        return field + "matches no texture that the scene text before the copies declares.";
    case RunProblem::ColorIsTexture:
        return field + "is a texture, which a pigment cannot take: give it as " + name(RunField::Textures) + ".";
    case RunProblem::FileFailed:
    case RunProblem::Cancelled: break;
    }
    return error.message;
}

std::string DescribeRun(const RunError& error, const FieldNamer& namer)
{
    const bool beforeTheFile = error.problem == RunProblem::NotMeasured || error.problem == RunProblem::CopiesDoNotFit
                               || error.problem == RunProblem::NotDeclared
                               || error.problem == RunProblem::NotAskedOfPovray
                               || error.problem == RunProblem::CameraUnreadable
                               || error.problem == RunProblem::SeesNoArea;
    return Describe(error, namer) + (beforeTheFile ? " Nothing was written." : "");
}

// Leaves upperField and upperText at their defaults, so a caller whose problem compares two fields
// must set them afterwards, or the sentence names the scene file. The message stays empty too,
// which makes this unfit for FileFailed and Cancelled, where Describe returns nothing else.
RunError FieldRunError(RunField field, RunProblem problem, std::string text, std::string why)
{
    RunError error;
    error.field = field;
    error.problem = problem;
    error.text = std::move(text);
    error.why = std::move(why);
    return error;
}

// The path is kept in text for callers; Describe shows only the message, which therefore has to
// name the file itself.
RunError FileRunError(RunField file, const std::string& path, std::string message)
{
    RunError error;
    error.field = file;
    error.problem = RunProblem::FileFailed;
    error.text = path;
    error.message = std::move(message);
    return error;
}

}  // namespace scatterwright
