#pragma once
// What the process sets up for itself before anything else, in every mode.

namespace scatterwright {

// Ignores SIGXFSZ: past a file size limit a write then fails with an error,
// which the replication run reports and undoes, instead of the signal ending
// the program. Child processes get the default disposition back (ChildProcess).
void SetUpProcess();

}  // namespace scatterwright
