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

struct SequenceShape {
    int length;
    char32_t lowest;
};

std::optional<SequenceShape> ShapeOfLeadByte(unsigned char lead) {
    if (lead < 0x80) return SequenceShape{1, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return SequenceShape{2, 0x80};
    if (lead >= 0xE0 && lead <= 0xEF) return SequenceShape{3, 0x800};
    if (lead >= 0xF0 && lead <= 0xF4) return SequenceShape{4, 0x10000};
    return std::nullopt;
}

std::optional<std::uint8_t> Cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto shape = ShapeOfLeadByte(lead);
        if (!shape || i + static_cast<std::size_t>(shape->length) > text.size()) return std::nullopt;
        char32_t c = shape->length == 1 ? lead : lead & (0x7Fu >> shape->length);
        for (int k = 1; k < shape->length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3Fu);
        }
        if (c < shape->lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
        result.push_back(c);
        i += static_cast<std::size_t>(shape->length);
    }
    return result;
}

std::optional<std::vector<std::uint8_t>> EncodeUcs2(std::u32string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char32_t c : text) {
        if (c > 0xFFFF) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> EncodeCp1252(std::u32string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text) {
        const auto byte = Cp1252Byte(c);
        if (!byte) return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

}  // namespace scatterwright
