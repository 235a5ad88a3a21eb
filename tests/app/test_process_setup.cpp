// The set-up the program gives its own process before anything else: past a
// file size limit a write fails with an error instead of SIGXFSZ ending it.
#include "app/ProcessSetUp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ChildEnd {
    bool killedBySignal = false;
    int signal = 0;
    int exitStatus = -1;  // the errno of the write past the limit, 0 when it succeeded
};

enum class SetUp { None, Program };

// A child process starts from the default disposition of SIGXFSZ, gets the
// program's set-up or none, and writes past a file size limit of 16 bytes.
ChildEnd WriteBeyondSizeLimit(SetUp setUp, const std::string& path)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        if (setUp == SetUp::Program)
            scatterwright::SetUpProcess();
        const rlimit limit{16, 16};
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(255);
        const char bytes[64] = {};
        // The first write stops short at the limit; the second cannot write a byte.
        if (::write(fd, bytes, sizeof bytes) != 16)
            _exit(254);
        _exit(::write(fd, bytes, sizeof bytes) < 0 ? errno : 0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    ChildEnd end;
    end.killedBySignal = WIFSIGNALED(status);
    end.signal = end.killedBySignal ? WTERMSIG(status) : 0;
    end.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return end;
}

class ProcessSetUp : public testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(m_file); }
    const std::string m_file = (std::filesystem::temp_directory_path()
                                / ("process-setup-" + std::to_string(getpid()) + "-"
                                   + testing::UnitTest::GetInstance()->current_test_info()->name()))
                                   .string();
};

TEST_F(ProcessSetUp, AWritePastTheFileSizeLimitFailsWithAnError)
{
    const ChildEnd end = WriteBeyondSizeLimit(SetUp::Program, m_file);
    EXPECT_FALSE(end.killedBySignal) << "ended by signal " << end.signal;
    EXPECT_EQ(end.exitStatus, EFBIG);
    EXPECT_EQ(std::filesystem::file_size(m_file), 16u);
}

TEST_F(ProcessSetUp, WithoutItTheSignalEndsTheProcess)
{
    const ChildEnd end = WriteBeyondSizeLimit(SetUp::None, m_file);
    EXPECT_TRUE(end.killedBySignal);
    EXPECT_EQ(end.signal, SIGXFSZ);
}

}  // namespace
