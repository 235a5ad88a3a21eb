#pragma once
// A greyscale picture laid over the area box's x-z rectangle that says how
// likely a copy is to stand at each place: white always, black never.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace scatterwright {

class DensityMap final {
public:
    // The most pixels a picture may declare; a larger header is refused
    // before any of its rows is read.
    static constexpr std::uint64_t kMostPixels = 100'000'000;
    // The most cells the map keeps: a larger picture is read row by row into
    // square blocks of pixels, each cell holding its block's average grey.
    static constexpr std::uint64_t kMostCells = 4'194'304;

    // The PNG at path as its grey values, a colour picture as its luminance;
    // a sentence naming the file when it cannot be read or is black all over.
    static std::variant<DensityMap, std::string> Read(const std::string& path);

    // The chance, from 0 to 1, of keeping a copy at u across (0 at the
    // picture's left edge, 1 at its right) and v up (0 at its bottom, 1 at its top).
    double chanceAt(double u, double v) const;

    // Pixels per side of the square block each cell stands for: 1 up to kMostCells pixels.
    std::uint32_t blockSide() const { return m_block; }

private:
    DensityMap(std::uint32_t width, std::uint32_t height, std::uint32_t block, std::vector<std::uint8_t> grey)
        : m_width(width),
          m_height(height),
          m_block(block),
          m_columns((width + block - 1) / block),
          m_grey(std::move(grey))
    {}

    static std::variant<DensityMap, std::string> ReadInBlocks(const std::string& path, int descriptor,
                                                              std::uint32_t width, std::uint32_t height);

    std::uint32_t m_width;
    std::uint32_t m_height;
    std::uint32_t m_block;
    std::uint32_t m_columns;
    // Cell rows from the top, as the picture stores its rows.
    std::vector<std::uint8_t> m_grey;
};

}  // namespace scatterwright
