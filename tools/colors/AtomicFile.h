#pragma once
// Writing a file so that it is either complete or not there at all.

#include <cstdint>
#include <string>
#include <vector>

namespace scatterwright {

// Writes bytes to a temporary file beside path and renames it over path.
// Throws ToolError naming path when the folder cannot take the file; the
// temporary file is removed then.
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The whole file; throws ToolError naming path when it cannot be read.
std::string ReadWholeFile(const std::string& path);

}  // namespace scatterwright
