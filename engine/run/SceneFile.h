#pragma once
// A scene file opened for appending, written in large chunks, that can be put
// back exactly as it was found when a run fails part-way. A file a Create run
// makes is written under no name and appears whole at the end, so that not
// even a killed run leaves part of a scene behind.

#include "engine/system/PlainFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace scatterwright {

class SceneFile final {
public:
    SceneFile() = default;
    SceneFile(const SceneFile&) = delete;
    SceneFile& operator=(const SceneFile&) = delete;

    // Opens path for appending, creating it when missing, and takes an
    // exclusive lock on it, so that no other run writes to it at the same time.
    // Refuses anything but a regular file and a file another run has locked. On
    // failure returns false and error() holds the reason. With createNew, a
    // file that is missing is written in its folder under no name and put in
    // place by close(), which refuses to replace one that appeared meanwhile;
    // with onlyNew too, a file that is there already is refused the same way.
    // With replace instead, a file that is there is replaced whole by the new
    // one, in one rename once the new one is on the disk: until then, and
    // after a failed run, the old file stays as it was.
    bool open(const std::string& path, bool createNew = false, bool onlyNew = false, bool replace = false);

    // Text as it is, such as the basic scene text copied in chunks.
    void write(std::string_view text)
    {
        char* at = room(text.size());
        text.copy(at, text.size());
        commit(at + text.size());
    }
    // Scene text lines end with CR LF.
    void writeLine(std::string_view text)
    {
        write(text);
        write("\r\n");
    }
    // Space for at most n more bytes after what is buffered, where a writer
    // such as WriteObjectBlock puts its text directly; commit() takes it up to
    // end, which must lie within the n bytes.
    char* room(std::size_t n);
    void commit(const char* end);

    // Writes what is buffered, has the system put it on the disk, puts a new
    // file in place and closes the file, which ends the lock; false on any
    // error, a failing close() included. The file then stays open and locked
    // for rollBack().
    bool close();
    // Truncates the file back to its length when the lock was taken, or removes
    // it when open() created it, then closes it; false when the file could not
    // be put back, as when another program cut it shorter meanwhile.
    bool rollBack();

    // A new file's name was taken by another file while the run wrote it.
    bool nameTaken() const { return m_nameTaken; }

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    void flush();
    void flushWholeChunks();
    // Writes the first n bytes buffered and keeps the rest.
    void writeOut(std::size_t n);
    void noteWhereTheTextLanded(std::size_t n);
    void startWriteBack(std::size_t n);
    bool openOrCreate(const std::string& path, bool createNew);
    bool openUnnamed(const std::string& path);
    bool lock();
    bool syncAndPlace();
    bool placeWithoutReplacing();
    int renameUnderTheNamesLock();  // 0, or the error
    bool syncFolder();
    bool replaceInPlace();
    bool closeKeepingTheLock();
    bool cutBackTheRunsText();
    bool removeCreatedFile();
    bool removePlacedFile();
    int descriptor() const { return m_lockKeeper.IsOpen() ? m_lockKeeper.Get() : m_file->descriptor(); }

    std::optional<PlainFile> m_file;
    // A second descriptor of the file while close() runs: the lock, and the
    // way to put the file back, outlast a close that fails.
    OwnedFd m_lockKeeper;
    // Where a file written under no name goes once it is whole.
    std::string m_placeAt;
    // The stand-in name where the file system makes no unnamed files.
    std::string m_hiddenName;
    bool m_placed = false;
    // The new file goes in place of one of its name, which is then gone.
    bool m_replaces = false;
    bool m_nameTaken = false;
    // The name the file was created under, after following dangling links.
    std::string m_createdPath;
    // Sized ahead, so that room() costs no filling; text lies in its first m_used bytes.
    std::string m_buffer;
    std::size_t m_used = 0;
    std::string m_error;
    off_t m_lengthBefore = 0;
    // Where the next write lands: the file's length as this run has made it.
    off_t m_end = 0;
    // Where the run's text begins in the file: m_lengthBefore, or less once
    // another program has cut the file shorter than that while the run wrote.
    off_t m_runTextFrom = 0;
    bool m_created = false;
};

}  // namespace scatterwright
