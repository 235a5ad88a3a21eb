#pragma once
// FNV-1a, 64 bits: quick, and enough to tell an edited file from the one an
// answer was kept for.

#include <cstdint>
#include <string_view>

namespace scatterwright {

class Fnv1a final {
public:
    void take(std::string_view bytes)
    {
        for (const unsigned char c : bytes) {
            m_hash ^= c;
            m_hash *= 0x100000001B3ULL;
        }
    }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ULL;
};

}  // namespace scatterwright
