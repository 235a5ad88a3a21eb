/*
 * Builds a complete Jet 3 or Jet 4 database in memory, with one user table, tblColors, that holds
 * a numbered row for each colour name. JetLayout carries the sizes in which the two versions
 * differ and is handed to the functions that encode records and pages. Names become records and
 * records are packed onto data pages; only then is the page count known that the page maps need.
 * Pages refer to each other by number, so the order in which they are joined has to match the page
 * constants.
 */
#include "tools/colors/JetCatalogueWriter.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/catalogue/ColorCatalogue.h"

namespace scatterwright {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What differs between the two versions of the format.
struct JetLayout {
    JetVersion version;
    std::size_t pageSize;
    std::uint8_t versionByte;
    std::size_t dataPageHeader;   // bytes before the first row offset
    std::size_t rowCountOffset;   // where a data page keeps its row count
    std::size_t fieldWidth;       // width of a record's column count and offsets
    std::size_t encryptedLength;  // bytes of page 0 stored RC4-encrypted from 0x18
    std::size_t pageMapBytes;     // bitmap length of a table's page map
    std::size_t textUnit;         // bytes per stored character
};

// The values follow the member order of JetLayout, so a member added or moved there must be added
// or moved in both lines.
constexpr JetLayout kJet3{JetVersion::Jet3, 2048, 0x00, 10, 8, 1, 126, 128, 1};
constexpr JetLayout kJet4{JetVersion::Jet4, 4096, 0x01, 14, 12, 2, 128, 64, 2};

const JetLayout& LayoutOf(JetVersion version) { return version == JetVersion::Jet3 ? kJet3 : kJet4; }

constexpr std::uint8_t kTypeLong = 0x04;
constexpr std::uint8_t kTypeInteger = 0x03;
constexpr std::uint8_t kTypeDateTime = 0x08;
constexpr std::uint8_t kTypeText = 0x0A;
constexpr std::uint8_t kTypeOle = 0x0B;

constexpr std::uint8_t kColumnFixed = 0x01;
constexpr std::uint8_t kColumnNullable = 0x02;

constexpr std::uint16_t kGeneralSortOrder = 0x0409;
constexpr std::uint16_t kCodePage1252 = 1252;
// 0x04E4 is 1252 in hexadecimal, the same number as kCodePage1252. This one goes into Jet 3 column
// definitions, the other into page 0.
constexpr std::uint16_t kCodePage1252Id = 0x04E4;

constexpr std::uint8_t kUserTable = 0x4E;
constexpr std::uint8_t kSystemTable = 0x53;

constexpr std::uint32_t kObjectTypeTable = 1;
constexpr std::uint32_t kSystemObjectFlags = 0x80000002;

constexpr std::size_t kMostRowsOnAPage = 255;  // a record pointer holds the row in one byte
// Counted in characters: a text column is 255 bytes long in Jet 3 and 510 in Jet 4.
constexpr std::size_t kTextFieldCharacters = 255;

// The fixed pages; the catalogue's data pages follow them.
constexpr std::uint32_t kPageMapsPage = 1;
// Page 0 is the database definition page. These numbers are written into records, owner fields and
// record pointers, so they must agree with the order in which WriteJetCatalogue appends the pages.
constexpr std::uint32_t kSystemTablePage = 2;
constexpr std::uint32_t kSystemDataPage = 3;
constexpr std::uint32_t kColorTablePage = 4;
constexpr std::uint32_t kFirstColorDataPage = 5;

// Stores the low byte first and drops the bits above 16. The bytes must already exist in out,
// unlike with the Append functions, which make it grow.
void Put16(Bytes& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void Put32(Bytes& out, std::size_t at, std::uint32_t value)
{
    Put16(out, at, value & 0xFFFF);
    Put16(out, at + 2, value >> 16);
}

void Append8(Bytes& out, std::uint32_t value) { out.push_back(static_cast<std::uint8_t>(value & 0xFF)); }

void Append16(Bytes& out, std::uint32_t value)
{
    Append8(out, value);
    Append8(out, value >> 8);
}

void Append32(Bytes& out, std::uint32_t value)
{
    Append16(out, value & 0xFFFF);
    Append16(out, value >> 16);
}

// With width 1 a value above 255 loses its upper bits without notice; EncodeRecord therefore
// checks the finished record's size for Jet 3.
void AppendWidth(Bytes& out, std::size_t width, std::size_t value)
{
    if (width == 1) {
        Append8(out, static_cast<std::uint32_t>(value));
    } else {
        Append16(out, static_cast<std::uint32_t>(value));
    }
}

Bytes Little32(std::uint32_t value)
{
    Bytes out;
    Append32(out, value);
    return out;
}

Bytes Little16(std::uint32_t value)
{
    Bytes out;
    Append16(out, value);
    return out;
}

// A pointer to a record: the page in the upper three bytes, the row in the lowest.
std::uint32_t RecordPointer(std::uint32_t page, std::size_t row)
{
    return (page << 8) | static_cast<std::uint32_t>(row);
}

// In Jet 4 each character is followed by a zero byte, so "ID" becomes 49 00 44 00. That holds for
// ASCII only, which is enough for the table and column names written here.
Bytes StoreAscii(const JetLayout& layout, std::string_view text)
{
    Bytes out;
    for (const char c : text) {
        Append8(out, static_cast<unsigned char>(c));
        if (layout.textUnit == 2)
            Append8(out, 0);
    }
    return out;
}

// The name is a view and is not copied; the string literals used below outlive every definition.
struct ColumnDefinition {
    std::string_view name;
    std::uint8_t type;
    std::uint16_t length;  // bytes; 0 for long values
    bool fixed;
};

// A column uses either varIndex or fixedOffset, depending on definition.fixed; the other one stays
// 0 and is still written to the table definition.
struct PlacedColumn {
    ColumnDefinition definition;
    std::uint16_t number;
    std::uint16_t varIndex;
    std::uint16_t fixedOffset;
};

struct TableDefinition {
    std::string_view name;
    std::uint8_t kind;
    std::vector<PlacedColumn> columns;
    std::size_t fixedLength;
    std::size_t varCount;
};

// Numbers the columns in the order given and places fixed ones one behind another, while variable
// ones only get a running index. For MSysObjects the fixed offsets are Id 0, ParentId 4, Type 8,
// DateCreate 10, DateUpdate 18 and Flags 26, which makes fixedLength 30; Name and LvProp get the
// variable indexes 0 and 1.
TableDefinition PlaceColumns(std::string_view name, std::uint8_t kind, const std::vector<ColumnDefinition>& definitions)
{
    TableDefinition table{name, kind, {}, 0, 0};
    for (const ColumnDefinition& definition : definitions) {
        PlacedColumn placed{definition, static_cast<std::uint16_t>(table.columns.size()), 0, 0};
        if (definition.fixed) {
            placed.fixedOffset = static_cast<std::uint16_t>(table.fixedLength);
            table.fixedLength += definition.length;
        } else {
            placed.varIndex = static_cast<std::uint16_t>(table.varCount++);
        }
        table.columns.push_back(placed);
    }
    return table;
}

std::uint16_t TextLength(const JetLayout& layout)
{
    return static_cast<std::uint16_t>(kTextFieldCharacters * layout.textUnit);
}

// SystemObjectRecord lists its values in this column order; a change here needs the same change
// there.
TableDefinition SystemObjectsTable(const JetLayout& layout)
{
    return PlaceColumns("MSysObjects", kSystemTable,
                        {{"Id", kTypeLong, 4, true},
                         {"ParentId", kTypeLong, 4, true},
                         {"Name", kTypeText, TextLength(layout), false},
                         {"Type", kTypeInteger, 2, true},
                         {"DateCreate", kTypeDateTime, 8, true},
                         {"DateUpdate", kTypeDateTime, 8, true},
                         {"Flags", kTypeLong, 4, true},
                         {"LvProp", kTypeOle, 0, false}});
}

TableDefinition ColorsTable(const JetLayout& layout)
{
    return PlaceColumns("tblColors", kUserTable,
                        {{"ID", kTypeLong, 4, true}, {"Color", kTypeText, TextLength(layout), false}});
}

// One value per column of the table, in column order; nothing stands for null.
using Record = std::vector<std::optional<Bytes>>;

// A record as the format lays it out: column count, fixed columns, variable
// columns, then the variable columns' offsets read backwards from the end,
// and last the null mask.
Bytes EncodeRecord(const JetLayout& layout, const TableDefinition& table, const Record& values)
{
    // Needs one entry in values per column, and for a fixed column no more bytes than its length.
    // In Jet 3, ID 1 with "Red" gives 02, then 01 00 00 00, then 52 65 64, the end offset 08, the
    // start offset 05, the variable count 01 and the mask 03: 12 bytes in all.
    Bytes out;
    AppendWidth(out, layout.fieldWidth, table.columns.size());
    Bytes fixedArea(table.fixedLength, 0);
    std::vector<const Bytes*> varValues(table.varCount, nullptr);
    Bytes nullMask((table.columns.size() + 7) / 8, 0);
    for (const PlacedColumn& column : table.columns) {
        const auto& value = values[column.number];
        if (!value)
            continue;
        // A set bit means that the column has a value; the bit of a null column stays 0.
        nullMask[column.number / 8] |= static_cast<std::uint8_t>(1u << (column.number % 8));
        if (column.definition.fixed) {
            std::copy(value->begin(), value->end(), fixedArea.begin() + column.fixedOffset);
        } else {
            varValues[column.varIndex] = &*value;
        }
    }
    out.insert(out.end(), fixedArea.begin(), fixedArea.end());
    std::vector<std::size_t> varOffsets;
    for (const Bytes* value : varValues) {
        // Offsets count from the start of the record, column count included. A null column still
        // gets one, equal to where the next value starts, so its length comes out as zero.
        varOffsets.push_back(out.size());
        if (value)
            out.insert(out.end(), value->begin(), value->end());
    }
    AppendWidth(out, layout.fieldWidth, out.size());  // end of the variable data
    for (auto offset = varOffsets.rbegin(); offset != varOffsets.rend(); ++offset) {
        AppendWidth(out, layout.fieldWidth, *offset);
    }
    AppendWidth(out, layout.fieldWidth, table.varCount);
    out.insert(out.end(), nullMask.begin(), nullMask.end());
    // Jet 3 keeps offsets in one byte, so a longer record could not be addressed. Checking the
    // finished size also covers the bytes behind the variable data.
    if (layout.fieldWidth == 1 && out.size() >= 256) {
        throw std::length_error("a Jet 3 record of 256 bytes or more");
    }
    return out;
}

// Rows stored from the end of the page towards its header, in the order given.
Bytes DataPage(const JetLayout& layout, std::uint32_t ownerPage, const std::vector<Bytes>& rows)
{
    // The rows must fit, each with two bytes for its offset; PackRows sees to that for colour rows
    // and the check in WriteJetCatalogue for page maps. The first byte tells the kind of page: 1
    // here, 2 for a table definition.
    Bytes page(layout.pageSize, 0);
    page[0] = 0x01;
    page[1] = 0x01;
    Put32(page, 4, ownerPage);
    Put16(page, layout.rowCountOffset, static_cast<std::uint32_t>(rows.size()));
    std::size_t end = layout.pageSize;
    std::size_t offsetAt = layout.dataPageHeader;
    for (const Bytes& row : rows) {
        // Rows grow down while their offsets grow up behind the header. A first row of 12 bytes in
        // Jet 3 starts at 2048 - 12 = 2036, and that number is stored at byte 10.
        end -= row.size();
        std::copy(row.begin(), row.end(), page.begin() + static_cast<std::ptrdiff_t>(end));
        Put16(page, offsetAt, static_cast<std::uint32_t>(end));
        offsetAt += 2;
    }
    // What is left between the last offset and the lowest row is the free space: 2036 - 12 = 2024
    // after that single row.
    Put16(page, 2, static_cast<std::uint32_t>(end - offsetAt));
    return page;
}

// Packs the rows, in order, onto as few data pages as they fill.
std::vector<std::vector<Bytes>> PackRows(const JetLayout& layout, const std::vector<Bytes>& rows)
{
    std::vector<std::vector<Bytes>> pages;
    std::size_t used = layout.pageSize;  // forces a first page
    for (const Bytes& row : rows) {
        // Each row also costs its two-byte entry in the offset table. Rows of 12 bytes take 14, so
        // a Jet 3 page holds (2048 - 10) / 14, that is 145 of them.
        const std::size_t needed = row.size() + 2;
        if (pages.empty() || used + needed > layout.pageSize || pages.back().size() == kMostRowsOnAPage) {
            pages.emplace_back();
            used = layout.dataPageHeader;
        }
        pages.back().push_back(row);
        used += needed;
    }
    // Without rows there are no pages, and the table then has a definition but no data page.
    return pages;
}

// Record pointers to rows on the page that holds the page maps, not page numbers.
struct PageMapRows {
    std::uint32_t usedPages;
    std::uint32_t freePages;
};

Bytes TableDefinitionPage(const JetLayout& layout, const TableDefinition& table, std::size_t rowCount, PageMapRows maps)
{
    Bytes page(layout.pageSize, 0);
    page[0] = 0x02;
    page[1] = 0x01;
    const bool jet4 = layout.version == JetVersion::Jet4;
    // Collected apart from the page because its length is known only at the end. The order of the
    // appends is the format itself: a field left out or added shifts everything behind it.
    Bytes body;         // from offset 8 on
    Append32(body, 0);  // its own length, filled in below
    if (jet4)
        Append32(body, 0);
    Append32(body, static_cast<std::uint32_t>(rowCount));
    Append32(body, 0);  // no autonumber column
    if (jet4) {
        Append32(body, 0);
        Append32(body, 0);
        Append32(body, 0);
        Append32(body, 0);
    }
    Append8(body, table.kind);
    Append16(body, static_cast<std::uint32_t>(table.columns.size()));
    Append16(body, static_cast<std::uint32_t>(table.varCount));
    Append16(body, static_cast<std::uint32_t>(table.columns.size()));
    Append32(body, 0);  // no indexes
    Append32(body, 0);
    Append32(body, maps.usedPages);
    Append32(body, maps.freePages);
    // Each column takes 25 bytes in Jet 4 and 18 in Jet 3. All the definitions come first and the
    // names follow in a second loop, in the same order, which is what ties a name to its column.
    for (const PlacedColumn& column : table.columns) {
        const bool text = column.definition.type == kTypeText;
        const std::uint8_t flags = column.definition.fixed ? kColumnFixed | kColumnNullable : kColumnNullable;
        Append8(body, column.definition.type);
        if (jet4)
            Append32(body, 0);
        Append16(body, column.number);
        Append16(body, column.varIndex);
        Append16(body, column.number);
        if (jet4) {
            Append16(body, text ? kGeneralSortOrder : 0);
            Append16(body, 0);
            Append8(body, flags);
            Append8(body, 0);  // stored uncompressed
            Append32(body, 0);
        } else {
            Append16(body, text ? kGeneralSortOrder : 0);
            Append16(body, text ? kCodePage1252Id : 0);
            Append16(body, 0);
            Append8(body, flags);
        }
        Append16(body, column.fixedOffset);
        Append16(body, column.definition.length);
    }
    for (const PlacedColumn& column : table.columns) {
        const Bytes name = StoreAscii(layout, column.definition.name);
        // The length counts bytes, not characters: "Color" is 5 in Jet 3 and 10 in Jet 4.
        AppendWidth(body, layout.fieldWidth, name.size());
        body.insert(body.end(), name.begin(), name.end());
    }
    Append16(body, 0xFFFF);  // no long-value columns with page maps of their own
    // The length covers the body with this field itself, but not the 8 bytes of page header before
    // it.
    Put32(body, 0, static_cast<std::uint32_t>(body.size()));
    std::copy(body.begin(), body.end(), page.begin() + 8);
    const std::size_t freeSpace = layout.pageSize - 8 - body.size();
    if (jet4) {
        Put16(page, 2, static_cast<std::uint32_t>(freeSpace - 8));
    } else {
        page[2] = 'V';
        page[3] = 'C';
    }
    return page;
}

// A page map of type 0: the map's own start page, then one bit per page.
Bytes PageMap(const JetLayout& layout, std::size_t pageCount, const std::vector<std::uint32_t>& pages)
{
    // The bitmap has at least the version's usual length and grows once the file has more pages
    // than that covers: 1024 in Jet 3, 512 in Jet 4.
    const std::size_t bitmapBytes = std::max(layout.pageMapBytes, (pageCount + 7) / 8);
    Bytes row;
    Append8(row, 0);
    Append32(row, 0);
    row.resize(5 + bitmapBytes, 0);
    for (const std::uint32_t page : pages) {
        // The five bytes before the bitmap are the type and the start page. Page 9 sets bit 1 of
        // row[6], since 9 / 8 is 1 with 1 left over.
        row[5 + page / 8] |= static_cast<std::uint8_t>(1u << (page % 8));
    }
    return row;
}

// The RC4 stream cipher: the key shuffles the state, which then yields one byte to XOR with each
// data byte. Every call starts from a fresh state, so applying it again with the same key restores
// the data. The key must not be empty, because its size is used as a divisor.
Bytes Rc4(const Bytes& key, const Bytes& data)
{
    std::array<std::uint8_t, 256> state{};
    std::iota(state.begin(), state.end(), std::uint8_t{0});
    std::size_t j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        j = (j + state[i] + key[i % key.size()]) % 256;
        std::swap(state[i], state[j]);
    }
    Bytes out(data.size());
    std::size_t a = 0;
    std::size_t b = 0;
    for (std::size_t n = 0; n < data.size(); ++n) {
        a = (a + 1) % 256;
        b = (b + state[a]) % 256;
        std::swap(state[a], state[b]);
        out[n] = data[n] ^ state[(state[a] + state[b]) % 256];
    }
    return out;
}

Bytes DatabaseDefinitionPage(const JetLayout& layout)
{
    constexpr std::size_t kEncryptedStart = 0x18;
    constexpr std::string_view kSignature = "Standard Jet DB";
    Bytes page(layout.pageSize, 0);
    page[1] = 0x01;
    // The 15 characters fill bytes 4 to 18; byte 19 stays zero, and the version byte follows at
    // 0x14.
    std::copy(kSignature.begin(), kSignature.end(), page.begin() + 4);
    page[0x14] = layout.versionByte;
    Bytes plain(layout.encryptedLength, 0);
    // Turns an offset in the page into an index in the encrypted part, so the offsets below can be
    // written as page offsets: 0x3A becomes 0x22.
    const auto at = [](std::size_t offset) { return offset - kEncryptedStart; };
    if (layout.version == JetVersion::Jet3) {
        Put16(plain, at(0x3A), kGeneralSortOrder);
    } else {
        Put32(plain, at(0x6E), kGeneralSortOrder);
    }
    Put16(plain, at(0x3C), kCodePage1252);
    Put32(plain, at(0x3E), 0);  // database key 0: the pages themselves are not encrypted
    // Encrypted only after every field is set, since nothing written to plain later would reach
    // the page.
    const Bytes stored = Rc4({0xC7, 0xDA, 0x39, 0x6B}, plain);
    std::copy(stored.begin(), stored.end(), page.begin() + kEncryptedStart);
    return page;
}

// Id holds the page of the table's definition, which leads a reader from the name to the table.
// The two dates and LvProp are null.
Record SystemObjectRecord(const JetLayout& layout, std::uint32_t tablePage, std::string_view name, std::uint32_t flags)
{
    return {Little32(tablePage), Little32(0),  StoreAscii(layout, name), Little16(kObjectTypeTable),
            std::nullopt,        std::nullopt, Little32(flags),          std::nullopt};
}

}  // namespace

// A tblColors record in Jet 3 takes 9 bytes besides the name: column count, four for the ID, end
// offset, start offset, variable count and null mask. With at most 255 bytes a record, 246 remain
// for the name.
std::size_t LongestColorName(JetVersion version) { return version == JetVersion::Jet3 ? 246 : kTextFieldCharacters; }

// The names are copied byte for byte, so they have to be in the stored form of the version
// already, two bytes a character in Jet 4, and no longer than LongestColorName allows.
std::vector<std::uint8_t> WriteJetCatalogue(JetVersion version, const std::vector<StoredText>& colorNames)
{
    const JetLayout& layout = LayoutOf(version);
    if (colorNames.size() > kMostColorRecords)
        throw std::length_error("more names than a catalogue holds");

    const TableDefinition systemTable = SystemObjectsTable(layout);
    const TableDefinition colorsTable = ColorsTable(layout);

    std::vector<Bytes> colorRows;
    colorRows.reserve(colorNames.size());
    for (std::size_t i = 0; i < colorNames.size(); ++i) {
        // IDs start at 1 and follow the order of the names.
        colorRows.push_back(
            EncodeRecord(layout, colorsTable, {Little32(static_cast<std::uint32_t>(i + 1)), colorNames[i]}));
    }
    const auto colorPages = PackRows(layout, colorRows);
    const std::vector<Bytes> systemRows = {
        EncodeRecord(layout, systemTable,
                     SystemObjectRecord(layout, kSystemTablePage, systemTable.name, kSystemObjectFlags)),
        EncodeRecord(layout, systemTable, SystemObjectRecord(layout, kColorTablePage, colorsTable.name, 0)),
    };

    // Needed before any page is built, because the maps on page 1 cover the whole file. With no
    // names it is 5, just the fixed pages.
    const std::size_t pageCount = kFirstColorDataPage + colorPages.size();
    std::vector<std::uint32_t> everyPage(pageCount);
    std::iota(everyPage.begin(), everyPage.end(), 0u);
    std::vector<std::uint32_t> colorDataPages(colorPages.size());
    std::iota(colorDataPages.begin(), colorDataPages.end(), kFirstColorDataPage);

    // Row 0 maps every page of the file; then each table's own pages and its
    // pages with free space. No page is offered for new rows.
    const std::vector<Bytes> mapRows = {
        PageMap(layout, pageCount, everyPage), PageMap(layout, pageCount, {kSystemDataPage}),
        PageMap(layout, pageCount, {}),        PageMap(layout, pageCount, colorDataPages),
        PageMap(layout, pageCount, {}),
    };
    const std::size_t mapBytes =
        std::accumulate(mapRows.begin(), mapRows.end(), std::size_t{0},
                        [](std::size_t sum, const Bytes& row) { return sum + row.size() + 2; });
    // All five maps share one page and each costs its row plus a two-byte offset. Jet 3 has room
    // for bitmaps of 400 bytes, or 3200 pages; Jet 4 for 809 bytes, or 6472 pages.
    if (layout.dataPageHeader + mapBytes > layout.pageSize) {
        throw std::length_error("too many data pages for the page maps");
    }

    std::vector<Bytes> pages;
    pages.push_back(DatabaseDefinitionPage(layout));
    pages.push_back(DataPage(layout, 0, mapRows));
    // The row numbers 1 and 2 here, and 3 and 4 for tblColors below, are positions in mapRows;
    // reordering that list would give a table the wrong map.
    pages.push_back(TableDefinitionPage(layout, systemTable, systemRows.size(),
                                        {RecordPointer(kPageMapsPage, 1), RecordPointer(kPageMapsPage, 2)}));
    pages.push_back(DataPage(layout, kSystemTablePage, systemRows));
    pages.push_back(TableDefinitionPage(layout, colorsTable, colorRows.size(),
                                        {RecordPointer(kPageMapsPage, 3), RecordPointer(kPageMapsPage, 4)}));
    for (const auto& rows : colorPages)
        pages.push_back(DataPage(layout, kColorTablePage, rows));

    // Every page is exactly pageSize bytes long, so page n starts at n * pageSize and the page
    // numbers used above hold in the file.
    Bytes file;
    file.reserve(pages.size() * layout.pageSize);
    for (const Bytes& page : pages)
        file.insert(file.end(), page.begin(), page.end());
    return file;
}

}  // namespace scatterwright
