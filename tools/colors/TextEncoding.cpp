/*
 * Encodes text one character at a time and stops at the first character the target cannot hold, so
 * a caller gets the whole text or nothing. Empty text succeeds and gives an empty vector, which
 * differs from having no result.
 */
#include "tools/colors/TextEncoding.h"

#include <array>

namespace scatterwright {
namespace {

// Code page 1252 gives the bytes 0x80..0x9F to these characters; a zero marks
// the five bytes it leaves unassigned.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<std::uint8_t> Cp1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<std::uint8_t>(c);
    // The byte is the table index plus 0x80: U+20AC at index 0 gives 0x80, and U+2122 at index 25
    // gives 0x99. U+0080 to U+009F themselves match no entry and are refused.
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == c)
            return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeUcs2(std::u32string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char32_t c : text) {
        if (c > 0xFFFF)
            return std::nullopt;
        // Low byte first, so U+20AC is stored as AC 20.
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> EncodeCp1252(std::u32string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text) {
        const auto byte = Cp1252Byte(c);
        if (!byte)
            return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

}  // namespace scatterwright
