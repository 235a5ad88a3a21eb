#pragma once
// Whole files as bytes, for tests that lay out a fixture and read back what a
// run wrote.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scatterwright {

// Every byte of the file; empty when it cannot be read, which the test's
// comparison then shows.
inline std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace scatterwright
