// Fuzzes the lister past the system catalogue: the first pages of a good
// Jet 4 catalogue (its header, page maps and MSysObjects) stay as they are,
// and the input replaces everything from the definition of tblColors on.
// Damage to the system pages makes libmdb crash early and often (see
// fuzz_catalogue_lister); this harness reaches the reading of the colour
// table's definition and rows instead.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/colors/CatalogueLister.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "tools/colors/JetCatalogueWriter.h"
#include "tools/fuzz/MemoryFile.h"

namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kKeptPages = 4;

const std::vector<std::uint8_t>& KeptPages()
{
    static const std::vector<std::uint8_t> kept = [] {
        std::vector<scatterwright::StoredText> names;
        for (int i = 0; i < 400; ++i)
            names.push_back({'C', 0, static_cast<std::uint8_t>('a' + i % 26), 0});
        auto file = scatterwright::WriteJetCatalogue(scatterwright::JetVersion::Jet4, names);
        file.resize(kKeptPages * kPage);
        return file;
    }();
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes = KeptPages();
    bytes.insert(bytes.end(), data, data + size);
    bytes.resize((bytes.size() + kPage - 1) / kPage * kPage, 0);
    const MemoryFile file(bytes.data(), bytes.size());
    const auto listing = scatterwright::ListCatalogueFile(file.Path());
    const auto parsed = scatterwright::catalogue_listing::Parse(listing.text);
    if (!parsed || parsed->failure.has_value() != (listing.exitCode == 1))
        __builtin_trap();
    return 0;
}
