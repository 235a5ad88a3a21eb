/*
 * Gathers text in m_buffer, appends it to the file in chunks and keeps the first error it meets.
 * open() notes the file's length, or that it did not exist, before fopen can create it; rollBack()
 * relies on that note.
 */
#include "engine/SceneFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace scatterwright {

SceneFile::~SceneFile()
{
    // Text still in m_buffer is dropped here; a run that is to keep it must call close().
    if (m_file)
        std::fclose(m_file);
}

bool SceneFile::open(const std::string& path)
{
    m_path = path;
    struct stat before {};
    m_created = ::stat(path.c_str(), &before) != 0;
    m_lengthBefore = m_created ? 0 : static_cast<long long>(before.st_size);
    m_file = std::fopen(path.c_str(), "ab");
    if (!m_file) {
        m_error = std::strerror(errno);
        return false;
    }
    // Text is gathered in m_buffer and handed over in large chunks.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    return true;
}

void SceneFile::flush()
{
    if (!m_buffer.empty() && !failed() &&
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
        m_error = std::strerror(errno);
    // Cleared after a failure too, so the buffer does not grow while the caller goes on writing.
    m_buffer.clear();
}

bool SceneFile::close()
{
    flush();
    if (m_file && std::fclose(m_file) != 0 && !failed())
        m_error = std::strerror(errno);
    m_file = nullptr;
    return !failed();
}

bool SceneFile::rollBack()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_buffer.clear();
    if (m_created)
        return ::unlink(m_path.c_str()) == 0 || errno == ENOENT;
    return ::truncate(m_path.c_str(), m_lengthBefore) == 0;
}

}  // namespace scatterwright
