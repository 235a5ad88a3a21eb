#pragma once
// Writes a colour catalogue as a Jet database: table tblColors with the fields
// ID (Long, numbered from 1) and Color (Text), one record per name in order.
//
// The layout follows the file format notes that come with mdbtools; the files
// are checked against two independent readers (mdbtools and mdb-reader), not
// against Microsoft Access itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scatterwright {

enum class JetVersion { Jet3, Jet4 };

// The longest name, in stored units, that a version's Color field takes.
// Jet 4 counts UCS-2 characters; Jet 3 counts code page 1252 bytes and stops
// short of 255 so that every record stays below 256 bytes, the size at which
// Jet 3 records would need jump tables.
std::size_t LongestColorName(JetVersion version);

// A name already converted to the version's stored form (UCS-2 little-endian
// or code page 1252), within LongestColorName.
using StoredText = std::vector<std::uint8_t>;

// The whole file. Throws std::length_error when the names need more pages than
// the catalogue's page maps can describe.
std::vector<std::uint8_t> WriteJetCatalogue(JetVersion version, const std::vector<StoredText>& colorNames);

}  // namespace scatterwright
