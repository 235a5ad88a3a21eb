#include "shell/PathText.h"

#include <QChar>

#include <climits>
#include <cstddef>

#include <unistd.h>

namespace scatterwright {

namespace {

// Added to a stray byte and subtracted again on the way back: 0xE9 becomes 0xDCE9, then 0xE9.
constexpr char16_t kEscapedBytes = 0xDC00;

// The range alone does not settle it. U+1F4A9 is stored as D83D DCA9, whose second unit lies
// inside it, so callers also look at the unit before.
bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t SequenceLength(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(next))
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

QString PathToText(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = SequenceLength(bytes, at);
        if (length == 0) {
            text += QChar(char16_t(kEscapedBytes + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        text += QString::fromUtf8(bytes.data() + at, static_cast<qsizetype>(length));
        at += length;
    }
    return text;
}

std::string TextToPath(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    qsizetype runStart = 0;
    // Appends the ordinary text gathered since the last escaped byte as UTF-8; an empty run adds
    // nothing.
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes += text.mid(runStart, end - runStart).toStdString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (!IsEscapedByte(unit))
            continue;
        // A low surrogate after a high one is part of a character, not a byte.
        if (i > 0 && QChar::isHighSurrogate(text.at(i - 1).unicode()))
            continue;
        flushRun(i);
        bytes += static_cast<char>(unit - kEscapedBytes);
        runStart = i + 1;
    }
    flushRun(text.size());
    return bytes;
}

QString ShownPath(const QString& text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Reading from the text being changed is sound: one unit replaces one unit, and high
        // surrogates are never replaced.
        const bool pairedLow = i > 0 && QChar::isHighSurrogate(shown.at(i - 1).unicode());
        if (IsEscapedByte(shown.at(i).unicode()) && !pairedLow)
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString WorkingFolderText()
{
    char folder[PATH_MAX];
    // Fails, for instance, when the folder has been removed; the text is then empty.
    if (!::getcwd(folder, sizeof folder))
        return {};
    return PathToText(folder);
}

}  // namespace scatterwright
