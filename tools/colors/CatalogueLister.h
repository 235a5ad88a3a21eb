#pragma once
// The listing mode of the catalogue tool: reads table tblColors with libmdb
// and writes the listing that the program's LoadColorCatalogue reads (its
// format is described in ColorCatalogue.h). The program runs this in a child
// process, because libmdb is not safe against damaged files.

#include <string>

namespace scatterwright {

struct CatalogueListingText {
    std::string text;
    int exitCode;  // 0 for a complete listing, 1 when it ends in an error line
};

CatalogueListingText ListCatalogueFile(const std::string& path);

}  // namespace scatterwright
