/*
 * Decides whether text can go into a POV-Ray scene unchanged, working byte by byte and reporting
 * the first fault met. A name is checked for spelling, then length, then against the reserved word
 * table. A texture is first searched for control characters, then read by a small state machine
 * that tracks its position, comment depth, string state and brace depth. The input is never
 * altered; text for messages is built as a separate copy.
 */
#include "engine/system/SceneTextRules.h"

#include "engine/system/PovrayReservedWords.h"

#include <algorithm>

namespace scatterwright {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLineBreakOrTab(unsigned char byte) { return byte == '\t' || byte == '\r' || byte == '\n'; }

// Reads the texture as POV-Ray's tokenizer divides it: code, line comments,
// block comments (which nest, and in which only their own marks count) and
// strings (in which a backslash escapes the next character).
class TextureReader {
public:
    explicit TextureReader(std::string_view text) : m_text(text) {}

    TextureFault read()
    {
        while (m_at < m_text.size()) {
            if (m_commentDepth > 0)
                readInComment();
            else if (m_inString)
                readInString();
            else if (const TextureFault fault = readCode(); fault != TextureFault::None)
                return fault;
        }
        // At most one of these two can be open here, since comments and strings are both entered
        // only from code. They are reported before braces, because closing braces inside them were
        // not counted.
        if (m_commentDepth > 0)
            return TextureFault::CommentLeftOpen;
        if (m_inString)
            return TextureFault::StringLeftOpen;
        return m_braceDepth > 0 ? TextureFault::LeftOpen : TextureFault::None;
    }

private:
    bool startsWith(std::string_view mark) const { return m_text.substr(m_at).starts_with(mark); }

    void readInComment()
    {
        if (startsWith("/*")) {
            ++m_commentDepth;
            m_at += 2;
        } else if (startsWith("*/")) {
            --m_commentDepth;
            m_at += 2;
        } else {
            ++m_at;
        }
    }

    void readInString()
    {
        const char c = m_text[m_at];
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string. If the backslash is the last character, m_at ends one past the size; the loop in
        // read() then stops before startsWith could call substr out of range.
        m_at += c == '\\' ? 2 : 1;
        if (c == '"')
            m_inString = false;
    }

    TextureFault readCode()
    {
        if (startsWith("//")) {
            const std::size_t end = m_text.find_first_of("\r\n", m_at);
            m_at = end == std::string_view::npos ? m_text.size() : end;
            return TextureFault::None;
        }
        if (startsWith("/*")) {
            m_commentDepth = 1;
            m_at += 2;
            return TextureFault::None;
        }
        const char c = m_text[m_at++];
        // The brace depth is tested before it is decremented. At 0 the fault makes read() return
        // at once, so the wrapped-around count is never used.
        if (c == '"')
            m_inString = true;
        else if (c == '{')
            ++m_braceDepth;
        else if (c == '}' && m_braceDepth-- == 0)
            return TextureFault::ClosesUnopened;
        return TextureFault::None;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::size_t m_braceDepth = 0;
    std::size_t m_commentDepth = 0;
    bool m_inString = false;
};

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
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 32 || byte == 127;
    });
}

bool IsPovReservedWord(std::string_view word)
{
    // Binary search relies on the table being sorted in ascending byte order; a word added out of
    // place could be missed. Case counts.
    return std::binary_search(std::begin(kPovrayReservedWords), std::end(kPovrayReservedWords), word);
}

PovNameFault CheckPovName(std::string_view name)
{
    // Spelling comes first: once the name is known to be ASCII, its size in bytes is also its
    // length in characters.
    if (!IsPovIdentifier(name))
        return PovNameFault::NotAnIdentifier;
    if (name.size() > kLongestPovName)
        return PovNameFault::TooLong;
    return IsPovReservedWord(name) ? PovNameFault::ReservedWord : PovNameFault::None;
}

std::string_view ColourBreaker(std::string_view colour)
{
    for (std::size_t at = 0; at < colour.size(); ++at) {
        const char c = colour[at];
        if (c == '"' || c == '{' || c == '}')
            return colour.substr(at, 1);
        if (c == '/' && at + 1 < colour.size() && (colour[at + 1] == '/' || colour[at + 1] == '*'))
            return colour.substr(at, 2);
    }
    return {};
}

TextureFault CheckTexture(std::string_view texture)
{
    const bool control = std::any_of(texture.begin(), texture.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 32 && !IsLineBreakOrTab(byte)) || byte == 127;
    });
    return control ? TextureFault::ControlCharacter : TextureReader(texture).read();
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
        // A tab (9) becomes E2 90 89 and DEL becomes E2 90 A1.
        shown += '\xe2';
        shown += '\x90';
        shown += static_cast<char>(0x80 + picture);
    }
    return shown;
}

}  // namespace scatterwright
