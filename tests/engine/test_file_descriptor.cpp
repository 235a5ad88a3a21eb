// Reading and writing whole byte strings through descriptors that take them
// in pieces: a pipe holds far less than the text sent through it here.
#include "engine/system/FileDescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

using namespace scatterwright;

namespace {

// Pushes text through real pipes to check ReadAll, WriteAll and the ownership rules of OwnedFd.
// Each call reports 0 or an errno value, and a reader finishes only when the write end has been
// closed.
struct PipeEnds {
    OwnedFd read;
    OwnedFd write;
};

PipeEnds MakePipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    return {OwnedFd(fds[0]), OwnedFd(fds[1])};
}

std::string Pattern(std::size_t size)
{
    std::string text(size, '\0');
    // The values repeat every 251 bytes, out of step with power-of-two block sizes, so a lost or
    // swapped block shows.
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(i * 7 % 251);
    return text;
}

TEST(FileDescriptor, WholeTextGoesThroughAPipe)
{
    PipeEnds pipe = MakePipe();
    const std::string sent = Pattern(std::size_t{3} << 20);
    int writeError = -1;
    // Writing needs its own thread: a full pipe blocks the writer until somebody reads.
    std::thread writer([&] {
        writeError = WriteAll(pipe.write.Get(), sent);
        // Closing this end gives the reader its end of file; otherwise ReadAll would wait forever.
        pipe.write.Reset();
    });
    // Text already there must survive, since ReadAll appends.
    std::string received = "kept:";
    const int readError = ReadAll(pipe.read.Get(), received);
    writer.join();
    EXPECT_EQ(writeError, 0);
    EXPECT_EQ(readError, 0);
    EXPECT_EQ(received, "kept:" + sent);
}

TEST(FileDescriptor, FailuresGiveTheirErrorNumber)
{
    PipeEnds pipe = MakePipe();
    std::string text;
    EXPECT_EQ(ReadAll(pipe.write.Get(), text), EBADF);
    EXPECT_EQ(WriteAll(pipe.read.Get(), "x"), EBADF);
}

TEST(FileDescriptor, AnOwnedDescriptorIsClosedOnceAndMovedWithItsOwner)
{
    PipeEnds pipe = MakePipe();
    const int fd = pipe.read.Get();
    OwnedFd moved(std::move(pipe.read));
    EXPECT_FALSE(pipe.read.IsOpen());
    EXPECT_EQ(moved.Get(), fd);
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    moved.Reset();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
    EXPECT_FALSE(moved.IsOpen());
}

}  // namespace
