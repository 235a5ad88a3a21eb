#include "tools/colors/CatalogueLister.h"

// libmdb's header includes glib inside extern "C"; glib must come first.
#include <glib.h>
#include <mdbtools.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/catalogue/ColorCatalogue.h"
#include "engine/system/Utf8AndBlanks.h"

namespace scatterwright {
namespace {

using catalogue_listing::Cause;
using catalogue_listing::Failure;

struct HandleCloser {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
struct TableFreer {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;
using Table = std::unique_ptr<MdbTableDef, TableFreer>;

// A field bound to a buffer as large as the handle binds values.
class BoundField final {
public:
    BoundField(MdbHandle* mdb, MdbTableDef* table, int columnNumber) : m_buffer(mdb->bind_size + 1, '\0')
    {
        mdb_bind_column(table, columnNumber, m_buffer.data(), &m_length);
    }
    BoundField(const BoundField&) = delete;
    BoundField& operator=(const BoundField&) = delete;

    // A null value reads as empty, as does an empty text.
    std::string Value() const { return std::string(m_buffer.data(), ::strnlen(m_buffer.data(), m_buffer.size())); }

private:
    std::vector<char> m_buffer;
    int m_length = 0;
};

// The field's number as libmdb counts them (from 1), found without regard to case.
std::optional<int> FindColumn(MdbTableDef* table, const char* name)
{
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
        if (g_ascii_strcasecmp(column->name, name) == 0)
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

// Whether the system catalogue names the table, for telling a table that is
// not there from one whose definition cannot be read.
bool IsListed(const GPtrArray* catalog, const char* name)
{
    if (catalog == nullptr)
        return false;
    for (unsigned i = 0; i < catalog->len; ++i) {
        const auto* entry = static_cast<const MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
        if (entry->object_type == MDB_TABLE && g_ascii_strcasecmp(entry->object_name, name) == 0)
            return true;
    }
    return false;
}

bool IsText(const std::string& value) { return IsWellFormedUtf8(value); }

class ListingBuilder final {
public:
    ListingBuilder() : m_text(catalogue_listing::HeaderLine()) {}

    void AddRow(const std::string& id, const std::string& color) { m_text += catalogue_listing::RowLine(id, color); }
    CatalogueListingText End(std::size_t rows) { return {m_text + catalogue_listing::EndLine(rows), 0}; }
    CatalogueListingText Fail(Cause cause, std::string detail = {})
    {
        return {m_text + catalogue_listing::ErrorLine(Failure{cause, std::move(detail)}), 1};
    }

private:
    std::string m_text;
};

CatalogueListingText ListTable(MdbHandle* mdb)
{
    ListingBuilder listing;
    if (mdb_read_catalog(mdb, MDB_TABLE) == nullptr)
        return listing.Fail(Cause::NotJet);
    char tableName[] = "tblColors";
    const Table table(mdb_read_table_by_name(mdb, tableName, MDB_TABLE));
    // The table lookup may read the catalogue afresh: ask the handle for it.
    if (!table)
        return listing.Fail(IsListed(mdb->catalog, tableName) ? Cause::NotJet : Cause::NoTable);
    if (mdb_read_columns(table.get()) == nullptr)
        return listing.Fail(Cause::NotJet);
    const auto idColumn = FindColumn(table.get(), "ID");
    if (!idColumn)
        return listing.Fail(Cause::NoField, "ID");
    const auto colorColumn = FindColumn(table.get(), "Color");
    if (!colorColumn)
        return listing.Fail(Cause::NoField, "Color");

    const BoundField id(mdb, table.get(), *idColumn);
    const BoundField color(mdb, table.get(), *colorColumn);
    mdb_rewind_table(table.get());
    std::size_t rows = 0;
    while (mdb_fetch_row(table.get())) {
        if (rows == kMostColorRecords)
            return listing.Fail(Cause::TooManyRecords);
        const std::string idText = id.Value();
        const std::string colorText = color.Value();
        if (!IsText(idText))
            return listing.Fail(Cause::BadText, "unknown");
        if (!IsText(colorText))
            return listing.Fail(Cause::BadText, idText);
        if (colorText.empty())
            return listing.Fail(Cause::NoColor, idText);
        listing.AddRow(idText, colorText);
        ++rows;
    }
    return listing.End(rows);
}

CatalogueListingText ListOpened(MdbHandle* opened)
{
    const Handle mdb(opened);
    if (!mdb)
        return ListingBuilder().Fail(Cause::NotJet);
    return ListTable(mdb.get());
}

// Tells a missing file from one that cannot be read before libmdb, which
// tells neither, gets to it. Opened without blocking, so that a named pipe
// is refused at once instead of holding the lister until its time runs out.
std::optional<Failure> CheckReadable(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Failure{error == ENOENT ? Cause::MissingFile : Cause::UnreadableFile, std::strerror(error)};
    }
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    if (!regular)
        return Failure{Cause::UnreadableFile, "it is not a file"};
    return std::nullopt;
}

}  // namespace

CatalogueListingText ListCatalogueFile(const std::string& path)
{
    if (const auto failure = CheckReadable(path)) {
        ListingBuilder listing;
        return listing.Fail(failure->cause, failure->detail);
    }
    return ListOpened(mdb_open(path.c_str(), MDB_NOFLAGS));
}

}  // namespace scatterwright
