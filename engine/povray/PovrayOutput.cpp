/*
 * Reads the share of pixels rendered and the first parse error out of POV-Ray's console text.
 * Progress is followed as a stream, with an unfinished line held over between calls to take,
 * whereas the error is looked for in the whole text once it is split into lines. Both use helpers
 * that move a position forward only on a match.
 */
#include "engine/povray/PovrayOutput.h"

#include <charconv>
#include <vector>

namespace scatterwright {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Leaves the position alone when there is no number or it overflows. from_chars accepts a minus
// sign, but no leading blank or plus.
std::optional<long long> NumberAt(std::string_view text, std::size_t& at)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
}

bool Skip(std::string_view text, std::size_t& at, std::string_view word)
{
    if (text.substr(at, word.size()) != word)
        return false;
    at += word.size();
    return true;
}

// The pieces are views into output, which must outlive them. The step at i == output.size() adds
// the last line when no line end follows it.
std::vector<std::string_view> Lines(std::string_view output)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= output.size(); ++i) {
        if (i == output.size() || IsLineEnd(output[i])) {
            lines.push_back(output.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

}  // namespace

bool RenderProgress::take(std::string_view output)
{
    bool changed = false;
    for (const char c : output) {
        if (!IsLineEnd(c)) {
            // Only the start of a line can be a progress line; the rest of a long one is not kept.
            if (m_partialLine.size() < 128)
                m_partialLine.push_back(c);
            continue;
        }
        // readLine stands before the || so that it runs for each line, even once a change has been
        // seen.
        changed = readLine(m_partialLine) || changed;
        m_partialLine.clear();
    }
    return changed;
}

bool RenderProgress::readLine(std::string_view line)
{
    std::size_t at = 0;
    if (!Skip(line, at, "Rendered "))
        return false;
    const auto done = NumberAt(line, at);
    if (!done || !Skip(line, at, " of "))
        return false;
    const auto total = NumberAt(line, at);
    // A positive total rules out a division by zero, and done <= total keeps the share at most 1.
    // "Rendered 120 of 480 pixels" gives 0.25.
    if (!total || *total <= 0 || *done < 0 || *done > *total || !Skip(line, at, " pixels"))
        return false;
    const double share = static_cast<double>(*done) / static_cast<double>(*total);
    if (share == m_share)
        return false;
    m_share = share;
    return true;
}

std::string EndedSentence(std::string sentence)
{
    if (!sentence.ends_with('.') && !sentence.ends_with('!') && !sentence.ends_with('?'))
        sentence += '.';
    return sentence;
}

std::string PovrayParseMessage::text(const std::string& fileName) const
{
    return "File '" + fileName + "' line " + std::to_string(line) + ": Parse Error: " + EndedSentence(words);
}

std::optional<PovrayParseMessage> ReadPovrayParseError(std::string_view output)
{
    constexpr std::string_view kFile = "File '";
    constexpr std::string_view kLine = "' line ";
    constexpr std::string_view kParseError = ": Parse Error: ";
    const auto lines = Lines(output);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t error = line.find(kParseError);
        if (!line.starts_with(kFile) || error == std::string_view::npos)
            continue;
        // Searched backwards from the error, so that a file name which itself holds "' line "
        // stays whole.
        const std::size_t lineWord = line.rfind(kLine, error);
        if (lineWord == std::string_view::npos || lineWord < kFile.size())
            continue;
        std::size_t at = lineWord + kLine.size();
        const auto number = NumberAt(line, at);
        // The number must reach right up to ": Parse Error: ", with nothing in between.
        if (!number || at != error)
            continue;
        PovrayParseMessage message;
        message.file = std::string(line.substr(kFile.size(), lineWord - kFile.size()));
        message.line = static_cast<long>(*number);
        message.words = std::string(line.substr(error + kParseError.size()));
        // POV-Ray wraps its messages at 80 columns and starts each further line with a blank.
        for (std::size_t next = i + 1; next < lines.size() && lines[next].starts_with(' '); ++next)
            message.words.append(lines[next]);
        return message;
    }
    return std::nullopt;
}

std::optional<std::string> PovrayParseError(std::string_view output)
{
    const auto message = ReadPovrayParseError(output);
    if (!message)
        return std::nullopt;
    return "File '" + message->file + "' line " + std::to_string(message->line) + ": Parse Error: " + message->words;
}

}  // namespace scatterwright
