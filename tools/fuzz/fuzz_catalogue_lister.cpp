// Fuzzes the listing mode of scatterwright-colors: any bytes as a catalogue.
// The program runs this code in a child process, so a crash inside libmdb is
// contained there; a crash in the lister itself, or a listing that the
// program's parser refuses, is a fault of ours.

#include <cstddef>
#include <cstdint>

#include "tools/colors/CatalogueLister.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "tools/fuzz/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemoryFile file(data, size);
    const auto listing = scatterwright::ListCatalogueFile(file.Path());
    const auto parsed = scatterwright::catalogue_listing::Parse(listing.text);
    if (!parsed || parsed->failure.has_value() != (listing.exitCode == 1))
        __builtin_trap();
    return 0;
}
