#pragma once
// Turning the names read from an input file into the stored text of a
// catalogue, with a message naming the file and line for every name that a
// catalogue of the chosen version cannot hold.

#include <string>
#include <vector>

#include "tools/colors/ColorNameSources.h"
#include "tools/colors/JetCatalogueWriter.h"

namespace scatterwright {

std::vector<StoredText> StoreColorNames(const std::vector<SourceName>& names, JetVersion version,
                                        const std::string& inputPath);

}  // namespace scatterwright
