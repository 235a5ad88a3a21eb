#pragma once
// Reading the colour catalogue Colors.mdb into ColorTable.

#include <functional>
#include <optional>
#include <string>

namespace scatterwright {

using ColorNameSink = std::function<void(const std::string& colorName)>;

// Reads table tblColors of the catalogue at databasePath into ColorTable and
// ColorCount, and hands each Color name, in table order, to addToList. The
// file is read by the listing tool at listerPath in a child process, so that a
// damaged file cannot take the program down. Returns the reason in the user's
// words when the catalogue cannot be read; the table is then left empty.
std::optional<std::string> LoadColorCatalogue(const std::string& listerPath, const ColorNameSink& addToList,
                                              const std::string& databasePath = "Colors.mdb");

}  // namespace scatterwright
