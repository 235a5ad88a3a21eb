#pragma once
// The character conversions a catalogue needs: names come in as UTF-8 and are
// stored as UCS-2 (Jet 4) or in code page 1252 (Jet 3); DecodeUtf8 in
// engine/system/Utf8AndBlanks.h reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scatterwright {

// Little-endian UCS-2, or nothing when a character lies outside the Basic
// Multilingual Plane, which UCS-2 cannot hold.
std::optional<std::vector<std::uint8_t>> EncodeUcs2(std::u32string_view text);

// Code page 1252 bytes, or nothing when a character has no place in it.
std::optional<std::vector<std::uint8_t>> EncodeCp1252(std::u32string_view text);

}  // namespace scatterwright
