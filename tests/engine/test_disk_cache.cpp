// The cache on disk: what is kept is found again, a damaged or another key's
// entry is none, and the folder stays under its size by dropping the entries
// used longest ago.

#include "engine/system/DiskCache.h"
#include "tests/support/OwnFolderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace scatterwright {
namespace {

namespace fs = std::filesystem;

std::string Text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DiskCacheTest : public OwnFolderTest {
protected:
    std::vector<fs::path> entries() const
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder()))
            found.push_back(entry.path());
        return found;
    }
    // The entry that holds key, found by its text.
    fs::path entryOf(const std::string& key) const
    {
        for (const fs::path& path : entries())
            if (Text(path).find(key + "-value") != std::string::npos)
                return path;
        return {};
    }
    fs::path folder() const { return m_folder / "cache"; }
};

TEST_F(DiskCacheTest, KeepsAndFindsEachKeysValueWhole)
{
    const DiskCache cache(folder().string());
    EXPECT_FALSE(cache.find("ring"));
    cache.keep("ring", "1 2 3");
    cache.keep("wheel", std::string("\0\n binary", 9));
    cache.keep("ring", "4 5 6");
    EXPECT_EQ(cache.find("ring"), "4 5 6");
    EXPECT_EQ(cache.find("wheel"), std::string("\0\n binary", 9));
    EXPECT_FALSE(cache.find("rin"));
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(DiskCacheTest, ADamagedEntryIsNone)
{
    const DiskCache cache(folder().string());
    using Damage = void (*)(std::string&);
    for (const Damage damage : {+[](std::string& text) { text.pop_back(); },
                                +[](std::string& text) { text.back() = '9'; },
                                +[](std::string& text) { text += "0"; },
                                +[](std::string& text) { text[text.size() / 2] ^= 0x20; },
                                +[](std::string& text) { text.insert(0, "x"); }, +[](std::string& text) { text.clear(); }}) {
        cache.keep("ring", "1 2 3");
        ASSERT_EQ(entries().size(), 1u);
        std::string text = Text(entries().front());
        damage(text);
        std::ofstream(entries().front(), std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(cache.find("ring")) << text;
    }
}

TEST_F(DiskCacheTest, TheEntriesUsedLongestAgoGoFirst)
{
    const DiskCache roomy(folder().string());
    for (const char* key : {"alpha", "beta", "gamma"})
        roomy.keep(key, std::string(key) + "-value");
    ASSERT_EQ(entries().size(), 3u);
    // Last used three, two and one minutes ago; then alpha is used again.
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(entryOf("alpha"), now - std::chrono::minutes(3));
    fs::last_write_time(entryOf("beta"), now - std::chrono::minutes(2));
    fs::last_write_time(entryOf("gamma"), now - std::chrono::minutes(1));
    EXPECT_EQ(roomy.find("alpha"), "alpha-value");

    // Room for three entries of this size, and a fourth comes.
    const std::uintmax_t size = fs::file_size(entryOf("gamma"));
    const DiskCache small(folder().string(), 3 * size + size / 2);
    small.keep("delta", "delta-value");
    EXPECT_EQ(entries().size(), 3u);
    EXPECT_FALSE(small.find("beta"));
    EXPECT_EQ(small.find("alpha"), "alpha-value");
    EXPECT_EQ(small.find("gamma"), "gamma-value");
    EXPECT_EQ(small.find("delta"), "delta-value");
}

TEST_F(DiskCacheTest, AFolderThatCannotBeMadeKeepsAndFindsNothing)
{
    std::ofstream(m_folder / "plain") << "";
    const DiskCache cache((m_folder / "plain" / "cache").string());
    cache.keep("ring", "1 2 3");
    EXPECT_FALSE(cache.find("ring"));
    EXPECT_FALSE(DiskCache("").find("ring"));
}

}  // namespace
}  // namespace scatterwright
