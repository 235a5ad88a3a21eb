#pragma once
// What text may stand where the scene file takes it as it is: names that
// POV-Ray must read as one identifier, and text that must stay on its line.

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

}  // namespace scatterwright
