#pragma once
// What text may stand where the scene file takes it as it is: names that
// POV-Ray must read as one identifier, and text that must stay on its line.

#include <cstddef>
#include <string>
#include <string_view>

namespace scatterwright {

// A letter or underscore, then letters, digits or underscores (ASCII only, as
// POV-Ray reads them).
bool IsPovIdentifier(std::string_view text);

// Any byte below 32, or DEL: line breaks, tabs, escape characters.
bool HasControlCharacter(std::string_view text);

// The text with each control character replaced by its picture (U+2400 to
// U+2421: a line feed shows as ␊, a tab as ␉), so that a message can show the
// text on one line.
std::string WithControlPictures(std::string_view text);

// The rule IsPovIdentifier checks, in the words of a message.
inline constexpr std::string_view kIdentifierRule = "a letter or underscore, then only letters, digits or underscores";

// POV-Ray 3.7 reads a name of up to this many characters; a longer one stops
// its parser with "String too long".
inline constexpr std::size_t kLongestPovName = 255;

// A word of POV-Ray's own (sphere, rgb, x, clock ...), which POV-Ray reads as
// that word wherever it stands, so that it can name no object and no colour.
bool IsPovReservedWord(std::string_view word);

enum class PovNameFault { None, NotAnIdentifier, ReservedWord, TooLong };

// Whether the name can stand in the scene where POV-Ray expects a declared
// name, such as an object's or a colour's.
PovNameFault CheckPovName(std::string_view name);

// The first piece of text that would end a fixed colour's pigment block early
// or turn the rest of its line into something else: a double quote, a brace,
// or the start of a comment. Empty when there is none.
std::string_view ColourBreaker(std::string_view colour);

enum class TextureFault {
    None,
    ControlCharacter,  // other than tab and line breaks
    ClosesUnopened,    // a closing brace for which the text opened none
    LeftOpen,          // braces opened and not closed
    CommentLeftOpen,   // a block comment that does not end
    StringLeftOpen,    // a string that does not end
};

// Whether the texture text can stand inside the copy's texture block as
// POV-Ray reads it: braces, comments (block comments nest) and strings
// (with their backslash escapes) all ending inside it. What it says between
// them is the user's own scene language.
TextureFault CheckTexture(std::string_view texture);

}  // namespace scatterwright
