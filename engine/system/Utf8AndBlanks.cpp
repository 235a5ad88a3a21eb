/*
 * Trims and quotes text, and checks or decodes UTF-8. The UTF-8 functions all rest on DecodeOne,
 * which either accepts one sequence and moves the position past it or fails and leaves the
 * position alone, so they agree on what is well formed. Empty text counts as well formed.
 */
#include "engine/system/Utf8AndBlanks.h"

namespace scatterwright {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct SequenceShape {
    int length;
    char32_t lowest;  // anything below needs fewer bytes: an overlong form
};

// 80 to BF only continue a sequence, C0 and C1 could only start overlong forms, and F5 upwards
// would pass U+10FFFF, so none of them may lead.
std::optional<SequenceShape> ShapeOfLeadByte(unsigned char lead)
{
    if (lead < 0x80)
        return SequenceShape{1, 0};
    if (lead >= 0xC2 && lead <= 0xDF)
        return SequenceShape{2, 0x80};
    if (lead >= 0xE0 && lead <= 0xEF)
        return SequenceShape{3, 0x800};
    if (lead >= 0xF0 && lead <= 0xF4)
        return SequenceShape{4, 0x10000};
    return std::nullopt;
}

// The code point that starts at text[at], moving at past it.
std::optional<char32_t> DecodeOne(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto shape = ShapeOfLeadByte(lead);
    // The length is tested before the following bytes are read, so a sequence cut short is never
    // read past the end.
    if (!shape || text.size() - at < static_cast<std::size_t>(shape->length))
        return std::nullopt;
    // The mask keeps the lead byte's own bits: 0x7F >> 3 is 0x0F for three bytes. E2 82 AC starts
    // as 0x2, grows to 0x82 and ends as 0x20AC.
    char32_t c = shape->length == 1 ? lead : lead & (0x7Fu >> shape->length);
    for (int k = 1; k < shape->length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (next & 0x3Fu);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below 0x800, and ED A0 80
    // to the surrogate 0xD800.
    if (c < shape->lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    at += static_cast<std::size_t>(shape->length);
    return c;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsWellFormedUtf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        if (!DecodeOne(text, at))
            return false;
    }
    return true;
}

// The caller keeps at below text.size(), since DecodeOne reads text[at] unchecked.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at)
{
    const std::size_t start = at;
    return DecodeOne(text, at) ? at - start : 0;
}

std::optional<std::u32string> DecodeUtf8(std::string_view text)
{
    std::u32string result;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = DecodeOne(text, at);
        if (!c)
            return std::nullopt;
        result.push_back(*c);
    }
    return result;
}

std::string InDoubleQuotes(std::string_view text)
{
    // Appended piece by piece: g++ 12 at -O2 warns falsely (-Wrestrict) about "\"" + text + "\"".
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

}  // namespace scatterwright
