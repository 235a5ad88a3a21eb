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
    // The PNG at path as its grey values, a colour picture as its luminance;
    // a sentence naming the file when it cannot be read or is black all over.
    static std::variant<DensityMap, std::string> Read(const std::string& path);

    // The chance, from 0 to 1, of keeping a copy at u across (0 at the
    // picture's left edge, 1 at its right) and v up (0 at its bottom, 1 at its top).
    double chanceAt(double u, double v) const;

private:
    DensityMap(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> grey)
        : m_width(width),
          m_height(height),
          m_grey(std::move(grey))
    {}

    std::uint32_t m_width;
    std::uint32_t m_height;
    // Row after row from the top, as the picture stores them.
    std::vector<std::uint8_t> m_grey;
};

}  // namespace scatterwright
