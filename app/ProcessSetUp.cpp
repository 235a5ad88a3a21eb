/*
 * Changes one process-wide signal disposition, which lasts until set again.
 */
#include "app/ProcessSetUp.h"

#include <csignal>

namespace scatterwright {

void SetUpProcess() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace scatterwright
