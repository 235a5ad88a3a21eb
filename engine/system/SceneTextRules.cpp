#include "engine/system/SceneTextRules.h"

#include <algorithm>

namespace scatterwright {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsPovIdentifier(std::string_view text)
{
    if (text.empty() || !(IsAsciiLetter(text.front()) || text.front() == '_'))
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

bool HasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte == 127;
    });
}

std::string WithControlPictures(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) {
            shown += c;
            continue;
        }
        // U+2400 + byte, or U+2421 for DEL, in UTF-8: E2 90 80+.
        const unsigned picture = byte == 127 ? 0x21 : byte;
        shown += '\xe2';
        shown += '\x90';
        shown += static_cast<char>(0x80 + picture);
    }
    return shown;
}

}  // namespace scatterwright
