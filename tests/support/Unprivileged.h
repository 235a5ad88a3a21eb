#pragma once
// Checks of file permissions, which root passes by, run in a child process
// that is not root: as nobody when the tests run as root (as CI runs them),
// as the tests' own user otherwise.

#include <functional>
#include <string>

#include <sys/types.h>

namespace unprivileged {

struct Account {
    uid_t uid;
    gid_t gid;
};

// Whom Run() runs its check as.
Account RunsAs();

// Gives the file or folder to that account, so that its owner's permission
// bits are the ones that apply to the check; false when that fails.
bool GiveAway(const std::string& path);

struct Outcome {
    bool ran = false;    // the child became the account, ran the check and ended normally
    std::string report;  // what the check returned, or why it did not run
};

// Runs `check` in a forked child as RunsAs() and hands back what it
// returned. The child shares nothing with the test afterwards: it reports
// only through the returned text.
Outcome Run(const std::function<std::string()>& check);

}  // namespace unprivileged
