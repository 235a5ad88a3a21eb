// Fuzzes the program's parser of the lister's output: any bytes as the
// child's standard output. A listing it accepts must come out the same when
// written again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/catalogue/ColorCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace listing = scatterwright::catalogue_listing;
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    const auto parsed = listing::Parse(output);
    if (!parsed)
        return 0;
    std::string again = listing::HeaderLine();
    for (const auto& row : parsed->rows)
        again += listing::RowLine(row.ID, row.Color);
    again += parsed->failure ? listing::ErrorLine(*parsed->failure) : listing::EndLine(parsed->rows.size());
    const auto reparsed = listing::Parse(again);
    if (!reparsed || reparsed->rows.size() != parsed->rows.size())
        __builtin_trap();
    for (std::size_t i = 0; i < parsed->rows.size(); ++i) {
        if (reparsed->rows[i].ID != parsed->rows[i].ID || reparsed->rows[i].Color != parsed->rows[i].Color) {
            __builtin_trap();
        }
    }
    return 0;
}
