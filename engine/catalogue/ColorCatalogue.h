#pragma once
// Reading the colour catalogue Colors.mdb into a colour table.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/catalogue/ColorTable.h"

namespace scatterwright {

// The most records a colour catalogue may hold: the program counts its colours
// in 16 bits.
inline constexpr std::size_t kMostColorRecords = std::numeric_limits<std::int16_t>::max();

struct LoadedCatalogue {
    ColorTable table;  // empty when the catalogue cannot be read
    // The reason in the user's words when the catalogue cannot be read.
    std::optional<std::string> error;
};

// Reads table tblColors of the catalogue at databasePath, its rows in table
// order. The file is read by the listing tool at listerPath in a child
// process, so that a damaged file cannot take the program down.
LoadedCatalogue LoadColorCatalogue(const std::string& listerPath, const std::string& databasePath = "Colors.mdb");

// Every colour name goes into the scene as it is, as a pigment: one that is
// not a POV-Ray identifier, or is a word of POV-Ray's own or longer than
// POV-Ray reads, breaks the scene, or puts statements of its own into it. Returns the reason, naming the first such record by its ID;
// nothing when every name in the table is an identifier.
std::optional<std::string> RefuseUnusableColorNames(const ColorTable& table, const std::string& databasePath);

// The catalogue a front end starts with: read from databasePath made absolute,
// so that a message tells a user in the wrong folder where it was looked for,
// and refused when a colour name could not stand in a scene. With a
// cacheFolder, the listing of a catalogue whose size, time and bytes are
// unchanged is taken from the cache on disk there, starting no lister.
LoadedCatalogue LoadUsableColorCatalogue(const std::string& listerPath, const std::string& databasePath,
                                         const std::string& cacheFolder = {});

// What the child reading the catalogue may use before it is stopped.
struct CatalogueReaderLimits {
    std::chrono::milliseconds wallClock;
    unsigned cpuSeconds;
    std::size_t addressSpaceBytes;  // 0 leaves the address space unlimited
    std::size_t mostOutputBytes;
};

// Ten seconds, a gigabyte of address space (none under AddressSanitizer, which
// reserves far more than that for itself) and 64 MiB of listing.
CatalogueReaderLimits DefaultCatalogueReaderLimits();

LoadedCatalogue LoadColorCatalogue(const std::string& listerPath, const std::string& databasePath,
                                   const CatalogueReaderLimits& limits);

// The listing that `scatterwright-colors list` writes and LoadColorCatalogue
// reads. One record or verdict per line, fields separated by tabs:
//
//   scatterwright-colors listing 1
//   row <TAB> ID <TAB> Color          (once per record, in table order)
//   end <TAB> number of rows          (the last line of a good listing)
//   error <TAB> cause <TAB> detail    (the last line when the file cannot be read)
//
// Fields are UTF-8 with backslash, tab, line feed and carriage return written
// as \\, \t, \n and \r and every other control character as \xHH, so that any
// name survives the pipe and a line ends only at its line feed.
namespace catalogue_listing {

inline constexpr std::string_view kHeader = "scatterwright-colors listing 1";

enum class Cause {
    MissingFile,    // detail: the system's reason
    UnreadableFile, // detail: the system's reason
    NotJet,
    NoTable,
    NoField,        // detail: the field's name
    NoColor,        // detail: the record's ID
    BadText,        // detail: the record's ID
    TooManyRecords,
};

struct Failure {
    Cause cause;
    std::string detail;
};

struct Listing {
    std::vector<ColorRow> rows;
    std::optional<Failure> failure;  // rows read before it are kept, but do not count
};

std::string HeaderLine();
std::string RowLine(std::string_view id, std::string_view color);
std::string EndLine(std::size_t rowCount);
std::string ErrorLine(const Failure& failure);

// The listing, or nothing when the output breaks any rule above: a missing
// header, an unknown line, a bad escape, text that is not UTF-8, a count that
// does not match, more than 32767 rows, anything after the last line.
std::optional<Listing> Parse(std::string_view output);

// The failure in the user's words, naming the catalogue file.
std::string Describe(const Failure& failure, const std::string& databasePath);

}  // namespace catalogue_listing

}  // namespace scatterwright
