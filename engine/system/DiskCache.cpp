#include "engine/system/DiskCache.h"

#include "engine/system/ChunkedCopy.h"
#include "engine/system/DurableFile.h"
#include "engine/system/FileDescriptor.h"
#include "engine/system/Fnv1a.h"
#include "engine/system/PlainFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace scatterwright {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEntryHeader = "scatterwright cache entry 1\n";
constexpr std::string_view kEntryEnding = ".entry";
// A writer's file that was never renamed into place: its writer is long gone.
constexpr auto kAbandonedAfter = std::chrono::hours(1);

std::string Hex(std::uint64_t value)
{
    char digits[17] = {};
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

std::uint64_t CheckOf(std::string_view key, std::string_view value)
{
    Fnv1a check;
    check.take(key);
    check.take("\n");
    check.take(value);
    return check.value();
}

// header, "KEYLENGTH VALUELENGTH CHECK\n", the key, the value.
std::string EntryText(std::string_view key, std::string_view value)
{
    std::string text(kEntryHeader);
    text += std::to_string(key.size()) + ' ' + std::to_string(value.size()) + ' ' + Hex(CheckOf(key, value)) + '\n';
    text += key;
    text += value;
    return text;
}

std::optional<std::size_t> ReadCount(std::string_view& text, char after)
{
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || end == text.data() + text.size() || *end != after)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return count;
}

// The value of an entry's text for key, or nothing when the text is not whole or is another key's.
std::optional<std::string> ValueOf(std::string_view text, std::string_view key)
{
    if (!text.starts_with(kEntryHeader))
        return std::nullopt;
    text.remove_prefix(kEntryHeader.size());
    const auto keyLength = ReadCount(text, ' ');
    const auto valueLength = keyLength ? ReadCount(text, ' ') : std::nullopt;
    if (!valueLength || text.size() < 17 || text[16] != '\n')
        return std::nullopt;
    const std::string_view check = text.substr(0, 16);
    text.remove_prefix(17);
    if (text.size() != *keyLength + *valueLength || text.substr(0, *keyLength) != key)
        return std::nullopt;
    const std::string_view value = text.substr(*keyLength);
    if (check != Hex(CheckOf(key, value)))
        return std::nullopt;
    return std::string(value);
}

struct Entry {
    fs::path path;
    std::uintmax_t size;
    fs::file_time_type used;
};

}  // namespace

DiskCache::DiskCache(std::string folder, std::uintmax_t mostBytes)
    : m_folder(std::move(folder)), m_mostBytes(mostBytes)
{
}

std::string DiskCache::entryPath(std::string_view key) const
{
    Fnv1a name;
    name.take(key);
    return (fs::path(m_folder) / (Hex(name.value()) + std::string(kEntryEnding))).string();
}

std::optional<std::string> DiskCache::find(std::string_view key) const
{
    if (m_folder.empty())
        return std::nullopt;
    const std::string path = entryPath(key);
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen() || static_cast<std::uintmax_t>(file.status().st_size) > m_mostBytes)
        return std::nullopt;
    std::string text;
    if (ReadAll(file.descriptor(), text) != 0)
        return std::nullopt;
    auto value = ValueOf(text, key);
    // Used now: the entries used longest ago are the first to go.
    if (value)
        ::futimens(file.descriptor(), nullptr);
    return value;
}

void DiskCache::keep(std::string_view key, std::string_view value) const
{
    if (m_folder.empty())
        return;
    std::error_code error;
    fs::create_directories(m_folder, error);
    if (error)
        return;
    const std::string text = EntryText(key, value);
    if (text.size() > m_mostBytes)
        return;
    // A crash leaves the old entry or the new one, and perhaps a writer's file that trim() clears later.
    if (ReplaceFileDurably(entryPath(key), text) != 0)
        return;
    trim();
}

void DiskCache::trim() const
{
    std::vector<Entry> entries;
    std::uintmax_t total = 0;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        const fs::path& path = it->path();
        const auto size = it->file_size(statError);
        const auto used = it->last_write_time(statError);
        if (statError || !it->is_regular_file(statError))
            continue;
        const std::string name = path.filename().string();
        if (name.ends_with(".new")) {
            if (now - used > kAbandonedAfter)
                fs::remove(path, statError);
            continue;
        }
        if (!name.ends_with(kEntryEnding))
            continue;
        entries.push_back({path, size, used});
        total += size;
    }
    if (total <= m_mostBytes)
        return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (const Entry& entry : entries) {
        if (total <= m_mostBytes)
            break;
        std::error_code removeError;
        if (fs::remove(entry.path, removeError))
            total -= entry.size;
    }
}

std::string UserCacheFolder()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        return (fs::path(xdg) / "scatterwright").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return (fs::path(home) / ".cache" / "scatterwright").string();
    return {};
}

void AddKeyField(std::string& key, std::string_view name, std::string_view value)
{
    key += name;
    key += ' ';
    key += std::to_string(value.size());
    key += ' ';
    key += value;
    key += '\n';
}

std::string FileKeyText(const std::string& path)
{
    const PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen())
        return "missing";
    Fnv1a hash;
    const int failed = CopyInChunks(file.descriptor(), [&hash](std::string_view piece) {
        hash.take(piece);
        return true;
    });
    if (failed != 0)
        return "missing";
    const struct stat& status = file.status();
    return std::to_string(status.st_size) + ' ' + std::to_string(status.st_mtim.tv_sec) + '.'
           + std::to_string(status.st_mtim.tv_nsec) + ' ' + Hex(hash.value());
}

std::string ProgramStamp(const std::string& program)
{
    std::vector<fs::path> candidates;
    if (program.find('/') != std::string::npos) {
        candidates.emplace_back(program);
    } else if (const char* path = std::getenv("PATH")) {
        std::string_view folders(path);
        while (true) {
            const std::size_t colon = folders.find(':');
            const std::string_view folder = folders.substr(0, colon);
            candidates.push_back(fs::path(folder.empty() ? "." : std::string(folder)) / program);
            if (colon == std::string_view::npos)
                break;
            folders.remove_prefix(colon + 1);
        }
    }
    for (const fs::path& candidate : candidates) {
        struct stat status {};
        if (::stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || ::access(candidate.c_str(), X_OK) != 0)
            continue;
        std::error_code error;
        const fs::path absolute = fs::absolute(candidate, error);
        return (error ? candidate : absolute).string() + ' ' + std::to_string(status.st_size) + ' '
               + std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec);
    }
    return "missing";
}

}  // namespace scatterwright
