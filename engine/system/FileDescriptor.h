#pragma once
// File descriptors: one that closes itself, and moving whole byte strings
// through descriptors that may be interrupted or take them in pieces.

#include <string>
#include <string_view>
#include <utility>

namespace scatterwright {

// A file descriptor closed when it goes out of scope.
class OwnedFd final {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : m_fd(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd(OwnedFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~OwnedFd() { Reset(); }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Reset();
    // Gives up ownership, for a caller that closes the descriptor itself and
    // wants close()'s result.
    [[nodiscard]] int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// Appends everything fd gives until its end to text. Returns the errno of the
// failure that stopped it, or 0.
[[nodiscard]] int ReadAll(int fd, std::string& text);

// Writes every byte, retrying after signals and short writes. Returns the
// errno of the failure that stopped it, or 0. It calls nothing but write(),
// so a forked child may use it before exec.
[[nodiscard]] int WriteAll(int fd, std::string_view bytes);

}  // namespace scatterwright
