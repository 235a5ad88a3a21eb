/*
 * Extracts colour names with their line numbers from text already in memory, either one name a
 * line or from POV-Ray declarations. For the latter, SceneTextScanner cuts the text into tokens
 * and ReadColorDeclarations matches a short run of them: directive, name, equals sign, colour
 * keyword. Next needs a token to be there, so each call follows an AtEnd that returned false.
 * Tokens are views into the caller's text; names are copied out when they are kept.
 */
#include "tools/colors/ColorNameSources.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/system/Utf8AndBlanks.h"

namespace scatterwright {
namespace {

// A newline is not a blank here, so the word of a directive has to stand on the same line as its
// number sign.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Walks POV-Ray scene text token by token, skipping white space, comments and
// string literals, and counting lines on the way.
class SceneTextScanner final {
public:
    explicit SceneTextScanner(std::string_view text) : m_text(text) {}

    // Moves the scanner up to the next token, so Line() called afterwards gives the line on which
    // that token starts.
    bool AtEnd()
    {
        SkipSpaceAndComments();
        return m_at >= m_text.size();
    }
    std::size_t Line() const { return m_line; }

    struct Token {
        bool directive;  // "#declare": the word after the number sign, blanks allowed between
        std::string_view text;
    };

    // The next token: a directive, an identifier or keyword, a string, or a
    // single other character.
    Token Next()
    {
        SkipSpaceAndComments();
        const std::size_t start = m_at;
        if (m_text[m_at] == '"') {
            SkipString();
            return {false, m_text.substr(start, m_at - start)};
        }
        // A number sign with no word after it gives a directive with empty text.
        if (m_text[m_at] == '#') {
            ++m_at;
            while (m_at < m_text.size() && IsBlank(m_text[m_at]))
                ++m_at;
            const std::size_t word = m_at;
            while (m_at < m_text.size() && IsIdentifierPart(m_text[m_at]))
                ++m_at;
            return {true, m_text.substr(word, m_at - word)};
        }
        if (IsIdentifierStart(m_text[m_at])) {
            while (m_at < m_text.size() && IsIdentifierPart(m_text[m_at]))
                ++m_at;
            return {false, m_text.substr(start, m_at - start)};
        }
        return {false, m_text.substr(m_at++, 1)};
    }

private:
    // Counts the newline it steps over. The loop over a // comment can do without it, because it
    // stops before the newline.
    void Advance()
    {
        if (m_text[m_at] == '\n')
            ++m_line;
        ++m_at;
    }

    bool LooksAt(std::string_view what) const { return m_text.substr(m_at, what.size()) == what; }

    void SkipSpaceAndComments()
    {
        while (m_at < m_text.size()) {
            if (std::isspace(static_cast<unsigned char>(m_text[m_at])) != 0) {
                Advance();
            } else if (LooksAt("//")) {
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    ++m_at;
            } else if (LooksAt("/*")) {
                m_at += 2;
                while (m_at < m_text.size() && !LooksAt("*/"))
                    Advance();
                // An unclosed comment ends at the end of the text; without the limit m_at would
                // pass it and the substr in LooksAt would throw.
                m_at = std::min(m_at + 2, m_text.size());
            } else {
                return;
            }
        }
    }

    void SkipString()
    {
        ++m_at;
        while (m_at < m_text.size() && m_text[m_at] != '"' && m_text[m_at] != '\n') {
            // A backslash takes the next character with it, so \" does not end the string.
            if (m_text[m_at] == '\\' && m_at + 1 < m_text.size())
                ++m_at;
            ++m_at;
        }
        if (m_at < m_text.size() && m_text[m_at] == '"')
            ++m_at;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
};

// The whole token has to match, in lower case: "rgb" counts, "rgbf" does not.
bool IsColorKeyword(std::string_view token)
{
    constexpr std::array<std::string_view, 3> kKeywords = {"color", "colour", "rgb"};
    return std::find(kKeywords.begin(), kKeywords.end(), token) != kKeywords.end();
}

}  // namespace

std::vector<SourceName> ReadNameList(std::string_view text)
{
    std::vector<SourceName> names;
    std::size_t line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++line;
        const auto newline = text.find('\n', start);
        std::string_view entry =
            text.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        start = newline == std::string_view::npos ? text.size() : newline + 1;
        if (!entry.empty() && entry.back() == '\r')
            entry.remove_suffix(1);
        entry = TrimBlanks(entry);
        if (!entry.empty())
            names.push_back({std::string(entry), line});
    }
    return names;
}

std::vector<SourceName> ReadColorDeclarations(std::string_view text)
{
    std::vector<SourceName> names;
    SceneTextScanner scanner(text);
    // Takes the next token whether it matches or not; after a mismatch the main loop goes on
    // behind it.
    const auto plainWord = [&scanner](std::string_view word) {
        if (scanner.AtEnd())
            return false;
        const auto token = scanner.Next();
        return !token.directive && token.text == word;
    };
    while (!scanner.AtEnd()) {
        const auto directive = scanner.Next();
        if (!directive.directive || directive.text != "declare" || scanner.AtEnd())
            continue;
        // AtEnd has just skipped to the name, so this is the name's line even when "#declare"
        // stands on an earlier one.
        const std::size_t line = scanner.Line();
        const auto name = scanner.Next();
        // The directive test comes first because a directive's text may be empty, and front()
        // needs a character. A string token fails the second test, as it starts with its quote.
        if (name.directive || !IsIdentifierStart(name.text.front()) || !plainWord("=") || scanner.AtEnd())
            continue;
        const auto value = scanner.Next();
        if (!value.directive && IsColorKeyword(value.text))
            names.push_back({std::string(name.text), line});
    }
    return names;
}

bool IsIncludeFileName(std::string_view path)
{
    constexpr std::string_view kSuffix = ".inc";
    if (path.size() < kSuffix.size())
        return false;
    const auto tail = path.substr(path.size() - kSuffix.size());
    // Only the path's side is lowered, so kSuffix has to stay in lower case.
    return std::equal(tail.begin(), tail.end(), kSuffix.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace scatterwright
