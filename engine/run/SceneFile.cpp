#include "engine/run/SceneFile.h"

#include "engine/system/DurableFile.h"
#include "engine/system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scatterwright {

namespace {

constexpr int kAppend = O_WRONLY | O_APPEND;

// How file systems without hard links refuse one.
bool NoLinksHere(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK; }
// As many links in a row as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;

// The target of the link at path, as a path from the current directory; empty
// when path is no link (any more).
std::string LinkTarget(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target)
        return {};
    std::string resolved(target, static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    if (resolved.front() != '/' && slash != std::string::npos)
        resolved = path.substr(0, slash + 1) + resolved;
    return resolved;
}

}  // namespace

bool SceneFile::open(const std::string& path, bool createNew, bool onlyNew, bool replace)
{
    struct stat named {};
    if (createNew && replace && ::stat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
        m_replaces = true;
        return openUnnamed(path);
    }
    if (!openOrCreate(path, createNew))
        return false;
    if (onlyNew && m_placeAt.empty()) {
        m_file.reset();
        m_nameTaken = true;
        m_error = "the file already exists";
        return false;
    }
    if (!m_placeAt.empty())
        return true;  // no one else can reach a file without a name
    if (!lock()) {
        m_file.reset();
        return false;
    }
    // Measured under the lock: no run that finishes meanwhile can have text
    // beyond this length that an undo would cut away.
    struct stat now {};
    if (::fstat(m_file->descriptor(), &now) != 0) {
        m_error = std::strerror(errno);
        m_file.reset();
        return false;
    }
    m_lengthBefore = now.st_size;
    m_end = m_lengthBefore;
    m_runTextFrom = m_lengthBefore;
    return true;
}

// Whether this run created the file is decided by the open itself: an
// exclusive create first, then an open of what is there. A name that exists
// but cannot be opened plainly is a link whose target is missing; the target
// is created in its place, and it is the target an undo removes. A new file
// of a Create run is made under no name; the name it gets at the end is the
// one the links lead to.
bool SceneFile::openOrCreate(const std::string& path, bool createNew)
{
    std::string name = path;
    for (int pass = 0; pass <= kMaxLinks; ++pass) {
        struct stat named {};
        if (createNew && ::lstat(name.c_str(), &named) != 0 && errno == ENOENT)
            return openUnnamed(name);
        if (!createNew) {
            PlainFile created = PlainFile::Open(name, kAppend | O_CREAT | O_EXCL);
            if (created.isOpen()) {
                m_file.emplace(std::move(created));
                m_created = true;
                m_createdPath = name;
                return true;
            }
            if (created.openError() != EEXIST) {
                m_error = created.reason();
                return false;
            }
        }
        PlainFile existing = PlainFile::Open(name, kAppend);
        if (existing.isOpen()) {
            m_file.emplace(std::move(existing));
            return true;
        }
        if (existing.openError() != ENOENT) {
            m_error = existing.reason();
            return false;
        }
        // Either a dangling link, or a file removed between the two opens, in
        // which case the next pass tries again under the same name.
        if (std::string target = LinkTarget(name); !target.empty())
            name = std::move(target);
    }
    m_error = std::strerror(ELOOP);
    return false;
}

// In the folder the file goes to, so that putting it in place moves no data.
// Where the file system has no unnamed files, a hidden name stands in.
bool SceneFile::openUnnamed(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folder = FolderOf(path);
    PlainFile unnamed = PlainFile::Open(folder, O_TMPFILE | O_WRONLY);
    if (!unnamed.isOpen() && (unnamed.openError() == EOPNOTSUPP || unnamed.openError() == EISDIR)) {
        const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
        for (int attempt = 0; attempt < 100 && !unnamed.isOpen(); ++attempt) {
            m_hiddenName = folder + "/." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            unnamed = PlainFile::Open(m_hiddenName, kAppend | O_CREAT | O_EXCL);
        }
    }
    if (!unnamed.isOpen()) {
        m_hiddenName.clear();
        m_error = unnamed.reason();
        return false;
    }
    m_file.emplace(std::move(unnamed));
    m_placeAt = path;
    return true;
}

bool SceneFile::lock()
{
    if (::flock(m_file->descriptor(), LOCK_EX | LOCK_NB) == 0)
        return true;
    m_error = errno == EWOULDBLOCK ? "it is being written by another run" : std::strerror(errno);
    return false;
}

void SceneFile::flush() { writeOut(m_used); }

// Writing up to a multiple of the chunk in the file makes every write but the
// first and the last cover whole pages: a write that ends inside a page makes
// the next one take that page again, which costs the kernel about two thirds
// more for the same bytes.
void SceneFile::flushWholeChunks() { writeOut(m_used - static_cast<std::size_t>((m_end + m_used) % kChunk)); }

void SceneFile::writeOut(std::size_t n)
{
    if (!failed()) {
        if (const int error = WriteAll(m_file->descriptor(), std::string_view(m_buffer.data(), n))) {
            m_error = std::strerror(error);
            m_end += static_cast<off_t>(n);
        } else {
            noteWhereTheTextLanded(n);
            startWriteBack(n);
        }
    }
    std::memmove(m_buffer.data(), m_buffer.data() + n, m_used - n);
    m_used -= n;
}

// Appended text lands at the file's end as it is at that moment, which is
// not where this run left it when another program cut the file short
// meanwhile; the undo must then cut where the run's text begins now.
void SceneFile::noteWhereTheTextLanded(std::size_t n)
{
    const off_t end = ::lseek(m_file->descriptor(), 0, SEEK_CUR);
    if (end < 0) {
        m_end += static_cast<off_t>(n);
        return;
    }
    m_end = end;
    m_runTextFrom = std::min(m_runTextFrom, std::max<off_t>(0, end - static_cast<off_t>(n)));
}

// The disk gets each chunk while the next is made, so that the sync in
// close() waits for the last chunk only. A failure here shows in that sync.
void SceneFile::startWriteBack(std::size_t n)
{
    ::sync_file_range(m_file->descriptor(), m_end, static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
}

char* SceneFile::room(std::size_t n)
{
    // A little beyond the flushing point is enough for every block short of
    // one with a very long texture.
    if (m_used + n > m_buffer.size())
        m_buffer.resize(std::max(m_used + n, kChunk + kChunk / 16));
    return m_buffer.data() + m_used;
}

void SceneFile::commit(const char* end)
{
    const auto used = static_cast<std::size_t>(end - m_buffer.data());
    if (used < m_used || used > m_buffer.size())
        std::abort();  // text written beyond the room it asked for has already overwritten memory
    m_used = used;
    if (m_used >= kChunk)
        flushWholeChunks();
}

bool SceneFile::close()
{
    flush();
    if (failed() || !syncAndPlace() || !closeKeepingTheLock())
        return false;
    m_file.reset();
    return true;
}

// Only text the disk holds may stand as the run's: a write the system kept
// in memory can still fail (a full quota, a lost server), and so can the
// flush that a network file system makes when the file is closed.
bool SceneFile::syncAndPlace()
{
    if (::fdatasync(m_file->descriptor()) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    if (m_placeAt.empty())
        return true;
    if (m_replaces ? !replaceInPlace() : !placeWithoutReplacing())
        return false;
    m_placed = true;
    if (!m_hiddenName.empty() && ::unlink(m_hiddenName.c_str()) == 0)
        m_hiddenName.clear();
    return syncFolder();
}

// A link, unlike a rename, never replaces a file that has the name already.
// File systems without links (FAT, exFAT, many SMB mounts) take a rename that
// refuses to replace; where that is refused as well, a lock that every run
// takes for the name, and a file made under it with O_EXCL, keep an existing
// file from being replaced.
bool SceneFile::placeWithoutReplacing()
{
    const std::string unnamed =
        m_hiddenName.empty() ? "/proc/self/fd/" + std::to_string(m_file->descriptor()) : m_hiddenName;
    if (::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, m_placeAt.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    int error = errno;
    if (!m_hiddenName.empty() && NoLinksHere(error)) {
        if (::renameat2(AT_FDCWD, m_hiddenName.c_str(), AT_FDCWD, m_placeAt.c_str(), RENAME_NOREPLACE) == 0) {
            m_hiddenName.clear();
            return true;
        }
        error = errno;
        if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP)
            error = renameUnderTheNamesLock();
        if (error == 0)
            return true;
    }
    m_nameTaken = error == EEXIST;
    m_error = m_nameTaken ? "another file of that name appeared while the run wrote it" : std::strerror(error);
    return false;
}

// The lock is a file beside the scene (".name.lock") that every run creating
// the name takes in turn; the name is made with O_EXCL under it, and only that
// new, empty file is then replaced by the run's. The lock file goes while it
// is held, and a run that finds it gone after waiting takes the new one.
int SceneFile::renameUnderTheNamesLock()
{
    const auto slash = m_placeAt.rfind('/');
    const std::string lockName = (slash == std::string::npos ? std::string() : m_placeAt.substr(0, slash + 1)) + "."
                                 + m_placeAt.substr(slash == std::string::npos ? 0 : slash + 1) + ".lock";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const OwnedFd lock(::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!lock.IsOpen())
            return errno;
        if (::flock(lock.Get(), LOCK_EX) != 0)
            return errno;
        struct stat held {};
        struct stat named {};
        if (::fstat(lock.Get(), &held) != 0 || ::stat(lockName.c_str(), &named) != 0 || held.st_ino != named.st_ino
            || held.st_dev != named.st_dev)
            continue;  // removed by the run that held it before
        int error = 0;
        const OwnedFd claimed(::open(m_placeAt.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!claimed.IsOpen())
            error = errno;
        else if (::rename(m_hiddenName.c_str(), m_placeAt.c_str()) != 0) {
            error = errno;
            ::unlink(m_placeAt.c_str());
        } else {
            m_hiddenName.clear();
        }
        ::unlink(lockName.c_str());
        return error;
    }
    return EAGAIN;
}

// The new name is on the disk only once the folder that holds it is.
bool SceneFile::syncFolder()
{
    if (const int error = SyncFolder(FolderOf(m_placeAt))) {
        m_error = std::strerror(error);
        return false;
    }
    return true;
}

// A rename replaces the old file in one step; an unnamed file is given a
// hidden name beside it first, since only a name can be renamed.
bool SceneFile::replaceInPlace()
{
    if (m_hiddenName.empty()) {
        const auto slash = m_placeAt.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : m_placeAt.substr(0, slash);
        const std::string base = m_placeAt.substr(slash == std::string::npos ? 0 : slash + 1);
        const std::string unnamed = "/proc/self/fd/" + std::to_string(m_file->descriptor());
        for (int attempt = 0; attempt < 100 && m_hiddenName.empty(); ++attempt) {
            const std::string hidden =
                folder + "/." + base + "." + std::to_string(::getpid()) + "-replace-" + std::to_string(attempt);
            if (::linkat(AT_FDCWD, unnamed.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0)
                m_hiddenName = hidden;
            else if (errno != EEXIST)
                break;
        }
        if (m_hiddenName.empty()) {
            m_error = std::strerror(errno);
            return false;
        }
    }
    if (::rename(m_hiddenName.c_str(), m_placeAt.c_str()) != 0) {
        m_error = std::strerror(errno);
        return false;
    }
    m_hiddenName.clear();
    return true;
}

bool SceneFile::closeKeepingTheLock()
{
    m_lockKeeper = OwnedFd(::fcntl(m_file->descriptor(), F_DUPFD_CLOEXEC, 0));
    if (!m_lockKeeper.IsOpen()) {
        m_error = std::strerror(errno);
        return false;
    }
    if (!m_file->close()) {
        m_error = m_file->reason();
        return false;
    }
    m_lockKeeper.Reset();
    return true;
}

// The undo acts on the file this run opened, whatever its name leads to now,
// and runs while the lock still keeps other runs out.
bool SceneFile::rollBack()
{
    m_used = 0;
    if (!m_file || (!m_file->isOpen() && !m_lockKeeper.IsOpen()))
        return false;
    bool restored = true;
    // The old file a replacement took the place of is gone: the run's whole
    // text, on the disk already, stays even when the close fails.
    if (m_placed)
        restored = !m_replaces && removePlacedFile();
    else if (m_placeAt.empty())
        restored = m_created ? removeCreatedFile() : cutBackTheRunsText();
    if (!m_hiddenName.empty())
        ::unlink(m_hiddenName.c_str());
    m_file.reset();
    m_lockKeeper.Reset();
    return restored;
}

// The file is cut where the run's text begins, and never lengthened: a file
// another program cut shorter than it was before the run keeps what that
// program left, and is reported as not put back.
bool SceneFile::cutBackTheRunsText()
{
    struct stat now {};
    if (::fstat(descriptor(), &now) != 0)
        return false;
    const off_t cut = std::min({m_lengthBefore, m_runTextFrom, now.st_size});
    return ::ftruncate(descriptor(), cut) == 0 && cut == m_lengthBefore;
}

// A file put in place whose close failed goes again while its name still
// leads to it.
bool SceneFile::removePlacedFile()
{
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor(), &opened) != 0 || ::lstat(m_placeAt.c_str(), &named) != 0 || named.st_dev != opened.st_dev
        || named.st_ino != opened.st_ino)
        return false;
    return ::unlink(m_placeAt.c_str()) == 0;
}

// Emptied first, so that the run's text is gone even when the name no longer
// leads to this file; removed only while the name still does.
bool SceneFile::removeCreatedFile()
{
    if (::ftruncate(descriptor(), 0) != 0)
        return false;
    struct stat named {};
    const struct stat& opened = m_file->status();
    if (::lstat(m_createdPath.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        return false;
    return ::unlink(m_createdPath.c_str()) == 0;
}

}  // namespace scatterwright
