#pragma once
// Rules for text that the engine and the catalogue tool share.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scatterwright {

// Text without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// The text between double quotes, as messages show names and paths.
std::string InDoubleQuotes(std::string_view text);

// Whether text is well-formed UTF-8: no overlong forms, no surrogates, nothing
// past U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(std::string_view text);

// The length in bytes of the well-formed UTF-8 sequence that starts at
// text[at], or 0 when none does there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// The code points of text, or nothing when it is not well-formed UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

}  // namespace scatterwright
