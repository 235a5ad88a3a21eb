// The catalogue's listing kept on disk: an unchanged catalogue is listed once,
// a changed one or a damaged entry is listed again, and a cache folder that
// cannot be written changes nothing but speed. The lister is a script that
// notes each start and is then the real lister.

#include "engine/catalogue/ColorCatalogue.h"
#include "tests/catalogue/CatalogueTesting.h"
#include "tests/support/OwnFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace scatterwright {
namespace {

using testing::ColorsTool;
using testing::ReadFile;
using testing::ReadWithMdbTools;
using testing::WriteCatalogue;
using testing::WriteFile;

// Each row as "ID=Color", to compare tables whole.
std::vector<std::string> Rows(const ColorTable& table)
{
    std::vector<std::string> rows;
    for (const ColorRow& row : table)
        rows.push_back(row.ID + "=" + row.Color);
    return rows;
}

class CatalogueCacheTest : public OwnFolderTest {
protected:
    void SetUp() override
    {
        OwnFolderTest::SetUp();
        m_lister = (m_folder / "lister").string();
        // The lister may write no byte to any file: each start leaves an empty file of its own.
        std::filesystem::create_directory(m_folder / "starts");
        WriteFile(m_lister, "#!/bin/sh\nmktemp '" + (m_folder / "starts").string() + "/XXXXXX' >/dev/null\nexec '"
                                + ColorsTool() + "' \"$@\"\n");
        ::chmod(m_lister.c_str(), 0700);
        m_catalogue = (m_folder / "Colors.mdb").string();
        m_cache = (m_folder / "cache").string();
    }

    void writeCatalogue(const std::vector<std::string>& names)
    {
        ASSERT_EQ(WriteCatalogue((m_folder / "names.txt").string(), names, m_catalogue, "--jet4").exitCode, 0);
    }
    LoadedCatalogue load(const std::string& cache) const { return LoadUsableColorCatalogue(m_lister, m_catalogue, cache); }
    std::size_t starts() const
    {
        const std::filesystem::directory_iterator noted(m_folder / "starts");
        return static_cast<std::size_t>(std::distance(begin(noted), end(noted)));
    }
    void damageEveryEntry() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_cache)) {
            std::string text = ReadFile(entry.path().string());
            text[text.size() / 2] ^= 0x20;
            WriteFile(entry.path().string(), text);
        }
    }

    std::string m_lister;
    std::string m_catalogue;
    std::string m_cache;
};

TEST_F(CatalogueCacheTest, AnUnchangedCatalogueIsListedOnceAndReadAsTheListerReadsIt)
{
    writeCatalogue({"Red", "Green", "Blue"});
    const LoadedCatalogue first = load(m_cache);
    const LoadedCatalogue second = load(m_cache);
    ASSERT_FALSE(first.error) << *first.error;
    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_EQ(starts(), 1u);
    EXPECT_EQ(Rows(second.table), Rows(ReadWithMdbTools(m_catalogue).rows));
    EXPECT_EQ(Rows(second.table), Rows(first.table));
}

TEST_F(CatalogueCacheTest, AChangedCatalogueOrADamagedEntryIsListedAgain)
{
    writeCatalogue({"Red", "Green"});
    ASSERT_FALSE(load(m_cache).error);
    writeCatalogue({"Gold", "Silver"});
    const LoadedCatalogue changed = load(m_cache);
    ASSERT_FALSE(changed.error) << *changed.error;
    EXPECT_EQ(starts(), 2u);
    EXPECT_EQ(Rows(changed.table), Rows(ReadWithMdbTools(m_catalogue).rows));

    damageEveryEntry();
    const LoadedCatalogue afterDamage = load(m_cache);
    ASSERT_FALSE(afterDamage.error) << *afterDamage.error;
    EXPECT_EQ(starts(), 3u);
    EXPECT_EQ(Rows(afterDamage.table), Rows(changed.table));
    // The entry written again is whole.
    EXPECT_EQ(Rows(load(m_cache).table), Rows(changed.table));
    EXPECT_EQ(starts(), 3u);
}

TEST_F(CatalogueCacheTest, ACacheFolderThatCannotBeMadeChangesNothingButSpeed)
{
    writeCatalogue({"Red", "Green"});
    // Under a plain file no folder can be made, not even by root.
    WriteFile((m_folder / "plain").string(), "");
    const std::string unwritable = (m_folder / "plain" / "cache").string();
    const LoadedCatalogue first = load(unwritable);
    const LoadedCatalogue second = load(unwritable);
    ASSERT_FALSE(second.error) << *second.error;
    EXPECT_EQ(Rows(second.table), Rows(ReadWithMdbTools(m_catalogue).rows));
    EXPECT_EQ(Rows(first.table), Rows(second.table));
    EXPECT_EQ(starts(), 2u);
}

}  // namespace
}  // namespace scatterwright
