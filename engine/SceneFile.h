#pragma once
// A scene file opened for appending, written in large chunks, that can be put
// back exactly as it was found when a run fails part-way.

#include <cstdio>
#include <string>
#include <string_view>

namespace scatterwright {

class SceneFile final {
public:
    SceneFile() = default;
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;
    ~SceneFile();

    // Opens path for appending, creating it when missing. On failure returns
    // false and error() holds the system's reason.
    bool open(const std::string& path);

    // Scene text lines end with CR LF.
    void writeLine(std::string_view text)
    {
        m_buffer.append(text);
        m_buffer.append("\r\n");
        flushIfFull();
    }
    // Where WriteObjectBlock assembles a block; call flushIfFull() after it.
    std::string& buffer() { return m_buffer; }
    void flushIfFull()
    {
        if (m_buffer.size() >= kChunk)
            flush();
    }

    // Writes what is buffered and closes the file; false on any write error so far.
    bool close();
    // Truncates the file back to its length before open(), or removes it when
    // open() created it; false when the file could not be put back.
    bool rollBack();

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    void flush();

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_buffer;
    std::string m_error;
    long long m_lengthBefore = 0;
    bool m_created = false;
};

}  // namespace scatterwright
