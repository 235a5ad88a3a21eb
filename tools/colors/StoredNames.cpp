/*
 * Converts the names in source order and gives up at the first one that cannot be stored, by
 * throwing a ToolError. The number of names is checked before any is converted. After that every
 * name goes through the same sequence: UTF-8 decoding, the check for zero characters, encoding for
 * the Jet version, then the length check. The result holds one entry per name, at the same index.
 */
#include "tools/colors/StoredNames.h"

#include <algorithm>

#include "engine/catalogue/ColorCatalogue.h"
#include "engine/system/Utf8AndBlanks.h"
#include "tools/colors/TextEncoding.h"
#include "tools/colors/ToolError.h"

namespace scatterwright {
namespace {

std::string Where(const std::string& inputPath, const SourceName& name)
{
    return "\"" + inputPath + "\", line " + std::to_string(name.line) + ": ";
}

StoredText StoreOne(const SourceName& name, JetVersion version, const std::string& inputPath)
{
    const auto characters = DecodeUtf8(name.text);
    if (!characters)
        throw ToolError(Where(inputPath, name) + "the name is not UTF-8 text");
    if (characters->find(U'\0') != std::u32string::npos) {
        throw ToolError(Where(inputPath, name) + "the name holds a zero character");
    }
    const bool jet3 = version == JetVersion::Jet3;
    // Both encoders return nothing if even one character does not fit, so a name is refused whole
    // rather than stored altered.
    const auto stored = jet3 ? EncodeCp1252(*characters) : EncodeUcs2(*characters);
    if (!stored) {
        throw ToolError(Where(inputPath, name) + "\"" + name.text + "\" has characters that a "
                        + (jet3 ? "Jet 3 catalogue cannot store (it holds code page 1252 only; write a Jet 4 "
                                  "catalogue instead)"
                                : "Jet 4 catalogue cannot store (it holds characters up to U+FFFF only)"));
    }
    // UCS-2 takes two bytes a character, so ten stored bytes count as 5 units in Jet 4 and as 10
    // in Jet 3. LongestColorName uses the same units; comparing bytes for Jet 4 would halve the
    // length allowed.
    const std::size_t units = jet3 ? stored->size() : stored->size() / 2;
    if (units > LongestColorName(version)) {
        throw ToolError(Where(inputPath, name) + "the name is " + std::to_string(units)
                        + (jet3 ? " bytes" : " characters") + " long; the field \"Color\" of a "
                        + (jet3 ? "Jet 3" : "Jet 4") + " catalogue holds at most "
                        + std::to_string(LongestColorName(version)));
    }
    return *stored;
}

}  // namespace

std::vector<StoredText> StoreColorNames(const std::vector<SourceName>& names, JetVersion version,
                                        const std::string& inputPath)
{
    if (names.size() > kMostColorRecords) {
        throw ToolError("\"" + inputPath + "\" holds " + std::to_string(names.size())
                        + " names; a catalogue holds at most " + std::to_string(kMostColorRecords));
    }
    std::vector<StoredText> stored;
    stored.reserve(names.size());
    std::transform(names.begin(), names.end(), std::back_inserter(stored),
                   [&](const SourceName& name) { return StoreOne(name, version, inputPath); });
    return stored;
}

}  // namespace scatterwright
