#pragma once
// The drives of the drive list: the mounted file systems a user picks from,
// each with its mount point and, where the medium has one, its label.

#include <QByteArray>
#include <QString>

#include <vector>

namespace scatterwright {

struct Drive {
    QString mountPoint;
    QString label;
};

// How the drive list shows a drive: "/media/stick [HOLIDAY]", or the bare
// mount point when the file system has no label.
QString DriveText(const Drive& drive);

// The mount point a drive text names.
QString MountPointOf(const QString& driveText);

struct MountEntry {
    QString mountPoint;
    QByteArray fileSystemType;
    QByteArray device;
};

// Whether a mounted file system belongs in the drive list: the root, the file
// systems holding the home and the working directory, removable and network
// mounts; never the kernel's pseudo file systems or the system's own mounts.
bool IsUserDrive(const MountEntry& entry, const QString& homeMountPoint, const QString& workingMountPoint);

// The drives to offer now, the root first.
std::vector<Drive> MountedDrives();

// The drive whose mount point holds the path most closely, or -1.
int DriveHolding(const std::vector<Drive>& drives, const QString& path);

// The system's error number (errno) for opening and reading the directory
// on that drive, or 0 when it can be read.
int DriveAccessError(const Drive& drive, const QString& directory);

// While active, MountedDrives returns the given table, and a drive made to fail
// reports the chosen system error whatever its directory holds.
namespace DriveSeam {
void activate(std::vector<Drive> table);
void failDrive(const QString& mountPoint, int systemError);  // 0 lets it work again
void deactivate();
}  // namespace DriveSeam

}  // namespace scatterwright
