#pragma once
// Checks of file permissions, which root passes by, run in a child process
// that is not root: as nobody when the tests run as root (as CI runs them),
// as the tests' own user otherwise.

#include <functional>
#include <string>

#include <sys/types.h>

namespace scatterwright::testing {

struct Account {
    uid_t uid;
    gid_t gid;
};

// Whom RunUnprivileged runs its check as.
Account UnprivilegedAccount();

// Gives the file or folder to that account, so that its owner's permission
// bits are the ones that apply to the check; false when that fails.
bool GiveToUnprivilegedAccount(const std::string& path);

struct UnprivilegedRun {
    bool ran = false;     // the child became the account, ran the check and ended normally
    std::string report;   // what the check returned, or why it did not run
};

// Runs `check` in a forked child as UnprivilegedAccount() and hands back what it
// returned. The child shares nothing with the test afterwards: it reports
// only through the returned text.
UnprivilegedRun RunUnprivileged(const std::function<std::string()>& check);

}  // namespace scatterwright::testing
