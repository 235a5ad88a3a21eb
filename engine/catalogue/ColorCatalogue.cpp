#include "engine/catalogue/ColorCatalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/system/ChildProcess.h"
#include "engine/system/DiskCache.h"
#include "engine/system/SceneTextRules.h"
#include "engine/system/Utf8AndBlanks.h"

namespace scatterwright {
namespace catalogue_listing {
namespace {

struct CauseWord {
    Cause cause;
    std::string_view word;
};

// Read in both directions, by WordOf for writing and CauseOf for reading, so the two cannot
// disagree. A new Cause needs an entry here as well as a case in Describe: without the entry
// WordOf gives an empty word, which CauseOf does not know, and Parse refuses the whole answer.
constexpr std::array<CauseWord, 8> kCauseWords = {{
    {Cause::MissingFile, "missing-file"},
    {Cause::UnreadableFile, "unreadable-file"},
    {Cause::NotJet, "not-jet"},
    {Cause::NoTable, "no-table"},
    {Cause::NoField, "no-field"},
    {Cause::NoColor, "no-color"},
    {Cause::BadText, "bad-text"},
    {Cause::TooManyRecords, "too-many-records"},
}};

std::string_view WordOf(Cause cause) {
    for (const CauseWord& entry : kCauseWords) {
        if (entry.cause == cause) return entry.word;
    }
    return {};
}

std::optional<Cause> CauseOf(std::string_view word) {
    for (const CauseWord& entry : kCauseWords) {
        if (entry.word == word) return entry.cause;
    }
    return std::nullopt;
}

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Makes a text fit into one field of one line: tabs and line feeds, which separate fields and
// lines, never appear raw. Other control bytes are spelled with two upper-case digits, so byte
// 0x1F becomes \x1F, from 0x1F >> 4 = 1 and 0x1F & 0x0F = 15.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass the test for
        // < 0x20; as unsigned it is 195 and is copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x";
                    out += kHexDigits[byte >> 4];
                    out += kHexDigits[byte & 0x0F];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::optional<int> HexValue(char c) {
    const auto at = kHexDigits.find(c);
    if (at == std::string_view::npos) return std::nullopt;
    return static_cast<int>(at);
}

// The escapes written by Escape and nothing else; \xHH only for the bytes that
// Escape spells that way.
std::optional<std::string> Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                if (field.size() - i < 3) return std::nullopt;
                const auto high = HexValue(field[i + 1]);
                const auto low = HexValue(field[i + 2]);
                if (!high || !low) return std::nullopt;
                const int byte = *high * 16 + *low;
                // Together with Parse's refusal of raw control bytes this leaves each byte one
                // spelling: \x09 is refused because Escape writes \t, and \x41 because it writes a
                // plain A.
                if (!(byte < 0x20 || byte == 0x7F) || byte == '\t' || byte == '\n' || byte == '\r') {
                    return std::nullopt;
                }
                out += static_cast<char>(byte);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

bool IsControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Well-formed UTF-8 without raw control characters: escapes carry those.
bool IsCleanUtf8(std::string_view text) {
    return std::none_of(text.begin(), text.end(), IsControlByte) && IsWellFormedUtf8(text);
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// Plain decimal digits without sign or leading zero.
std::optional<std::size_t> ParseCount(std::string_view text) {
    // Nine digits at most keep the value below 1000000000, which fits a 32-bit size. "0" is
    // accepted, for an empty table; "007" is not.
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string HeaderLine() { return std::string(kHeader) + "\n"; }

std::string RowLine(std::string_view id, std::string_view color) {
    return "row\t" + Escape(id) + "\t" + Escape(color) + "\n";
}

std::string EndLine(std::size_t rowCount) { return "end\t" + std::to_string(rowCount) + "\n"; }

std::string ErrorLine(const Failure& failure) {
    return "error\t" + std::string(WordOf(failure.cause)) + "\t" + Escape(failure.detail) + "\n";
}

// Takes the answer whole or not at all. The header, two rows and an end line with 2 give a listing
// of two rows; the same with 3, with no closing line, or with a line after it gives nothing, so an
// answer cut short is not mistaken for a small table. Rows read before an error line stay in the
// listing beside the failure, so the caller has to look at the failure first.
std::optional<Listing> Parse(std::string_view output) {
    if (output.empty() || output.back() != '\n') return std::nullopt;
    output.remove_suffix(1);
    Listing listing;
    bool sawHeader = false;
    bool finished = false;
    std::size_t start = 0;
    while (start <= output.size()) {
        const auto newline = output.find('\n', start);
        const std::string_view line =
            output.substr(start, newline == std::string_view::npos ? std::string_view::npos : newline - start);
        // One past the end is the value that stops the loop after the last line. A start equal to
        // the size still runs, so an empty last line is examined and refused instead of being
        // skipped.
        start = newline == std::string_view::npos ? output.size() + 1 : newline + 1;
        if (finished) return std::nullopt;
        if (!sawHeader) {
            if (line != kHeader) return std::nullopt;
            sawHeader = true;
            continue;
        }
        const auto fields = SplitTabs(line);
        for (const std::string_view field : fields) {
            if (!IsCleanUtf8(field)) return std::nullopt;
        }
        if (fields[0] == "row" && fields.size() == 3) {
            if (listing.rows.size() == kMostColorRecords) return std::nullopt;
            auto id = Unescape(fields[1]);
            auto color = Unescape(fields[2]);
            if (!id || !color) return std::nullopt;
            listing.rows.push_back({std::move(*id), std::move(*color)});
        } else if (fields[0] == "end" && fields.size() == 2) {
            const auto count = ParseCount(fields[1]);
            if (!count || *count != listing.rows.size()) return std::nullopt;
            finished = true;
        } else if (fields[0] == "error" && fields.size() == 3) {
            const auto cause = CauseOf(fields[1]);
            auto detail = Unescape(fields[2]);
            if (!cause || !detail) return std::nullopt;
            listing.failure = Failure{*cause, std::move(*detail)};
            finished = true;
        } else {
            return std::nullopt;
        }
    }
    if (!finished) return std::nullopt;
    return listing;
}

// What failure.detail holds depends on the cause: the system's reason for UnreadableFile, the
// field's name for NoField, the record's ID for NoColor and BadText. The other causes do not use
// it.
std::string Describe(const Failure& failure, const std::string& databasePath) {
    const std::string file = "The colour catalogue " + InDoubleQuotes(databasePath);
    const std::string table = "The table \"tblColors\" of the colour catalogue " + InDoubleQuotes(databasePath);
    switch (failure.cause) {
        case Cause::MissingFile: return file + " was not found.";
        case Cause::UnreadableFile: return file + " cannot be opened: " + failure.detail + ".";
        case Cause::NotJet: return file + " is not a Microsoft Access (Jet) database, or it is damaged.";
        case Cause::NoTable: return file + " has no table \"tblColors\".";
        case Cause::NoField: return table + " has no field " + InDoubleQuotes(failure.detail) + ".";
        case Cause::NoColor:
            return table + " has a record without a colour name: the field \"Color\" of the record with ID "
                   + InDoubleQuotes(failure.detail) + " is empty.";
        case Cause::BadText:
            return table + " has a colour name that is not readable text, in the record with ID "
                   + InDoubleQuotes(failure.detail) + ".";
        case Cause::TooManyRecords:
            return table + " holds more than " + std::to_string(kMostColorRecords) + " records, more than the program can use.";
    }
    return file + " cannot be read.";
}

}  // namespace catalogue_listing

namespace {

// The lister may write no file, and its error output is libmdb's chatter,
// not something to show the user.
ChildOutcome RunLister(const std::string& listerPath, const std::string& databasePath,
                       const CatalogueReaderLimits& limits) {
    ChildCommand command;
    command.argv = {listerPath, "list", "--", databasePath};
    command.limits.wallClock = limits.wallClock;
    command.limits.cpuSeconds = limits.cpuSeconds;
    command.limits.addressSpaceBytes = limits.addressSpaceBytes;
    command.limits.fileSizeBytes = 0;
    command.limits.mostOutputBytes = limits.mostOutputBytes;
    command.limits.mostKeptErrorBytes = 0;
    return RunChildProcess(command);
}

std::string CannotRead(const std::string& databasePath, const std::string& reason) {
    return "The colour catalogue \"" + databasePath + "\" could not be read: " + reason;
}

// "1 second", "10 seconds".
std::string Seconds(long long seconds) {
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// A reader that crashed met a file its library could not make sense of; one
// stopped by a limit or by another program says nothing about the file, and
// the user is told what stopped it instead.
std::string WhyTheReaderWasStopped(int signal, const std::string& listerPath, const CatalogueReaderLimits& limits) {
    const std::string reader = "its reader " + InDoubleQuotes(listerPath);
    switch (signal) {
        case SIGSEGV:
        case SIGBUS:
        case SIGABRT:
        case SIGFPE:
        case SIGILL:
        case SIGTRAP:
        case SIGSYS: return "reading it broke off. The file seems to be damaged.";
        case SIGXFSZ:
            return reader + " was stopped by " + SignalName(signal) +
                   " for writing a file, which it may not do. A setting that makes programs write files of their "
                   "own, such as LD_DEBUG_OUTPUT, does this: start the program without it.";
        case SIGXCPU:
            return reader + " was stopped by " + SignalName(signal) + " when it had used " +
                   Seconds(limits.cpuSeconds) +
                   " of processor time, its limit. Reading a colour catalogue takes a fraction of that: check that "
                   "the file is one, and that the limit set for the shell (ulimit -t) is not lower.";
        case SIGKILL:
            return reader + " was killed (" + SignalName(signal) +
                   "): by the system when memory ran short or past its limit of processor time, or by another "
                   "program. Try again once other programs have given back their memory.";
        default:
            return reader + " was stopped by " + SignalName(signal) +
                   ", which another program or the system sent it. Try again.";
    }
}

// The listing, or the reason in the user's words why there is none; a good
// listing's text goes to goodListing when one is given.
LoadedCatalogue ReadCatalogue(const std::string& listerPath, const std::string& databasePath,
                         const CatalogueReaderLimits& limits, std::string* goodListing = nullptr) {
    const ChildOutcome outcome = RunLister(listerPath, databasePath, limits);
    switch (outcome.ending) {
        case ChildEnding::NotStarted:
            return {{}, CannotRead(databasePath, "its reader \"" + listerPath + "\" could not be started (" +
                                                     std::strerror(outcome.systemError) + ").")};
        case ChildEnding::TimedOut:
            return {{}, CannotRead(databasePath, "reading it took longer than " +
                                                     Seconds((limits.wallClock.count() + 999) / 1000) +
                                                     ", the time its reader is given, so it was stopped. On a machine "
                                                     "this busy, try again later; otherwise the file may be damaged.")};
        case ChildEnding::TooMuchOutput:
            return {{}, CannotRead(databasePath, "it holds far more data than a colour catalogue does. The file may be damaged.")};
        case ChildEnding::Signalled:
            return {{}, CannotRead(databasePath, WhyTheReaderWasStopped(outcome.signal, listerPath, limits))};
        case ChildEnding::Cancelled:
            return {{}, CannotRead(databasePath, "reading it was cancelled.")};
        case ChildEnding::WatchFailed:
            return {{}, CannotRead(databasePath, "the program could not keep watch over its reader (" +
                                                     std::string(std::strerror(outcome.systemError)) +
                                                     "), so it was stopped. Try again.")};
        case ChildEnding::Exited: break;
    }
    auto listing = catalogue_listing::Parse(outcome.output);
    const bool consistent =
        listing && ((!listing->failure && outcome.exitStatus == 0) || (listing->failure && outcome.exitStatus == 1));
    if (!consistent) {
        return {{}, CannotRead(databasePath, "its reader gave an answer that makes no sense. The file seems to be damaged.")};
    }
    if (listing->failure) return {{}, catalogue_listing::Describe(*listing->failure, databasePath)};
    if (goodListing) *goodListing = outcome.output;
    return {std::move(listing->rows), std::nullopt};
}

// The listing of an unchanged catalogue, by the same lister, as it was kept
// the last time; the lister alone reads the catalogue, which is here only hashed.
std::string ListingKey(const std::string& listerPath, const std::string& databasePath) {
    std::string key;
    AddKeyField(key, "catalogue listing", catalogue_listing::kHeader);
    AddKeyField(key, "catalogue", databasePath);
    AddKeyField(key, "file", FileKeyText(databasePath));
    AddKeyField(key, "lister", ProgramStamp(listerPath));
    return key;
}

LoadedCatalogue ReadCatalogueThroughCache(const std::string& listerPath, const std::string& databasePath,
                                          const std::string& cacheFolder) {
    if (cacheFolder.empty()) return LoadColorCatalogue(listerPath, databasePath);
    const DiskCache cache(cacheFolder);
    const std::string key = ListingKey(listerPath, databasePath);
    if (const auto kept = cache.find(key)) {
        // A damaged entry is no listing, and the lister is asked again.
        auto listing = catalogue_listing::Parse(*kept);
        if (listing && !listing->failure) return {std::move(listing->rows), std::nullopt};
    }
    std::string goodListing;
    LoadedCatalogue loaded = ReadCatalogue(listerPath, databasePath, DefaultCatalogueReaderLimits(), &goodListing);
    if (!loaded.error) cache.keep(key, goodListing);
    return loaded;
}

}  // namespace

CatalogueReaderLimits DefaultCatalogueReaderLimits() {
    // 1 GiB. AddressSanitizer reserves far more address space than that for its shadow memory,
    // which such a cap would not allow, so those builds pass 0 instead. GCC announces it with
    // __SANITIZE_ADDRESS__, Clang through __has_feature, which is called in an #if of its own
    // because a preprocessor without it cannot parse the call.
    std::size_t addressSpace = std::size_t{1} << 30;
#if defined(__SANITIZE_ADDRESS__)
    addressSpace = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    addressSpace = 0;
#endif
#endif
    // Ten seconds by the clock, ten of processor time and 64 MiB of output. The clock limit also
    // ends a child that waits without using the processor.
    return {std::chrono::milliseconds(10000), 10, addressSpace, std::size_t{64} << 20};
}

LoadedCatalogue LoadColorCatalogue(const std::string& listerPath, const std::string& databasePath) {
    return LoadColorCatalogue(listerPath, databasePath, DefaultCatalogueReaderLimits());
}

LoadedCatalogue LoadColorCatalogue(const std::string& listerPath, const std::string& databasePath,
                                   const CatalogueReaderLimits& limits) {
    return ReadCatalogue(listerPath, databasePath, limits);
}

std::optional<std::string> RefuseUnusableColorNames(const ColorTable& table, const std::string& databasePath) {
    for (const ColorRow& row : table) {
        const PovNameFault fault = CheckPovName(row.Color);
        if (fault == PovNameFault::None) continue;
        const std::string record = "The table \"tblColors\" of the colour catalogue \"" + databasePath +
                                   "\" has a colour name that POV-Ray cannot take as a colour: the field \"Color\" "
                                   "of the record with ID \"" + row.ID + "\" ";
        switch (fault) {
        case PovNameFault::ReservedWord:
            return record + "holds \"" + row.Color + "\", a word of POV-Ray's own.";
        case PovNameFault::TooLong:
            return record + "holds a name of " + std::to_string(row.Color.size()) +
                   " characters; POV-Ray reads names of at most " + std::to_string(kLongestPovName) + ".";
        default: return record + "must be " + std::string(kIdentifierRule) + ".";
        }
    }
    return std::nullopt;
}

LoadedCatalogue LoadUsableColorCatalogue(const std::string& listerPath, const std::string& databasePath,
                                         const std::string& cacheFolder) {
    std::error_code noFolder;
    const std::filesystem::path absolute = std::filesystem::absolute(databasePath, noFolder);
    const std::string catalogue = noFolder ? databasePath : absolute.string();
    LoadedCatalogue loaded = ReadCatalogueThroughCache(listerPath, catalogue, cacheFolder);
    if (!loaded.error) loaded.error = RefuseUnusableColorNames(loaded.table, catalogue);
    if (loaded.error) loaded.table.clear();
    return loaded;
}

}  // namespace scatterwright
