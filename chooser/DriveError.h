#pragma once
// The numbers the drive-error message shows, and the message itself.

#include <QString>

namespace scatterwright {

// The program numbers drive failures as its runtime always has: 57 device
// I/O error, 68 device unavailable, 70 permission denied, 71 disk not ready,
// 75 path/file access error (every other failure), 76 path not found.
int DriveErrorNumber(int systemError);

// "Error # 71  Put a Diskette in the Drive & try again." for the two numbers
// a missing medium gives, "Error # 76" for the others.
QString DriveErrorMessage(int errorNumber);

}  // namespace scatterwright
