#include "gui/shell/PathText.h"

#include "engine/system/Utf8AndBlanks.h"

#include <QChar>

#include <climits>
#include <cstddef>

#include <unistd.h>

namespace scatterwright {

namespace {

constexpr char16_t kEscapedBytes = 0xDC00;

bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

}  // namespace

QString PathToText(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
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
        const bool pairedLow = i > 0 && QChar::isHighSurrogate(shown.at(i - 1).unicode());
        if (IsEscapedByte(shown.at(i).unicode()) && !pairedLow)
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QString WorkingFolderText()
{
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return {};
    return PathToText(folder);
}

}  // namespace scatterwright
