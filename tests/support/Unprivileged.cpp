/*
 * Runs a check in a forked child that has given up root and brings its text back through a pipe.
 * RunsAs() picks the account, GiveAway() hands files to that same account beforehand, and Run()
 * forks, lets the child change over and call the check, then reads the report and the exit status.
 */
#include "tests/support/Unprivileged.h"

#include "engine/system/FileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

namespace {

// The numbers Debian gives nobody and nogroup, for a system without a passwd entry.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// In the child: gives up root for the account; empty on success, else why not.
std::string BecomeAccount(const Account& account)
{
    if (::geteuid() != 0)
        return {};
    // Groups go first: after setuid() the process no longer has the right to change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)
        return std::string("cannot give up root: ") + std::strerror(errno);
    // Being able to take root back counts as failure too, since the check would then prove
    // nothing.
    if (::geteuid() == 0 || ::setuid(0) == 0)
        return "still root after setuid";
    return {};
}

}  // namespace

Account RunsAs()
{
    if (::geteuid() != 0)
        return {::geteuid(), ::getegid()};
    if (const passwd* nobody = ::getpwnam("nobody"))
        return {nobody->pw_uid, nobody->pw_gid};
    return {kNobody, kNoGroup};
}

bool GiveAway(const std::string& path)
{
    const Account account = RunsAs();
    // Without root the account is the caller's own, so nothing is changed and the answer is true.
    return ::geteuid() != 0 || ::chown(path.c_str(), account.uid, account.gid) == 0;
}

Outcome Run(const std::function<std::string()>& check)
{
    const Account account = RunsAs();
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {false, std::string("no pipe: ") + std::strerror(errno)};
    // Output still buffered would otherwise be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return {false, std::string("cannot fork: ") + std::strerror(errno)};
    }
    if (child == 0) {
        ::close(report[0]);
        const std::string refused = BecomeAccount(account);
        (void)scatterwright::WriteAll(report[1], refused.empty() ? check() : refused);
        ::_exit(refused.empty() ? 0 : 1);
    }
    ::close(report[1]);
    // Read to the end before waiting: a child with a report larger than the pipe holds would block
    // in its write and never exit.
    Outcome run;
    (void)scatterwright::ReadAll(report[0], run.report);
    ::close(report[0]);
    int status = 0;
    // A signal can interrupt the wait; the child still has to be collected.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ran && run.report.empty())
        run.report = "the child ended before it reported";
    return run;
}

}  // namespace unprivileged
