#pragma once
// The numbers the drive-error message shows, and the message itself.

#include <QString>

namespace scatterwright {

// The program numbers drive failures as its runtime always has: 57 device
// I/O error, 68 device unavailable, 70 permission denied, 71 disk not ready,
// 75 path/file access error (every other failure), 76 path not found.
int DriveErrorNumber(int systemError);

// "Error # " and the failure's own number, e.g. "Error # 76"; for the two
// numbers a missing medium gives, 68 and 71, followed by "  Put a Diskette in
// the Drive & try again."
QString DriveErrorMessage(int errorNumber);

}  // namespace scatterwright
