#include "gui/chooser/Drives.h"

#include "gui/shell/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include <dirent.h>

namespace scatterwright {

namespace {

struct Seam {
    bool active = false;
    std::vector<Drive> table;
    QHash<QString, int> failures;
};

Seam& seam()
{
    static Seam s;
    return s;
}

const QString kLabelOpen = QStringLiteral(" [");

bool IsInside(const QString& path, const QString& directory)
{
    if (directory == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == directory || path.startsWith(directory + QLatin1Char('/'));
}

bool IsPseudoFileSystem(const QByteArray& type)
{
    static constexpr std::array<std::string_view, 24> kPseudoTypes =
        {"proc",    "sysfs",   "cgroup",      "cgroup2",    "devtmpfs", "devpts",     "tmpfs",     "ramfs",
         "mqueue",  "debugfs", "tracefs",     "securityfs", "pstore",   "bpf",        "hugetlbfs", "configfs",
         "fusectl", "autofs",  "binfmt_misc", "efivarfs",   "nsfs",     "rpc_pipefs", "squashfs",  "overlay"};
    return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), std::string_view(type.constData(), size_t(type.size())))
           != kPseudoTypes.end();
}

bool IsNetworkFileSystem(const QByteArray& type)
{
    static constexpr std::array<std::string_view, 10> kNetworkTypes = {"nfs", "nfs4",       "cifs",  "smb3", "smbfs",
                                                                       "9p",  "fuse.sshfs", "davfs", "afs",  "ceph"};
    return std::find(kNetworkTypes.begin(), kNetworkTypes.end(),
                     std::string_view(type.constData(), size_t(type.size())))
           != kNetworkTypes.end();
}

// Where removable media and hand-made mounts appear.
bool IsMediaMount(const QString& mountPoint)
{
    return IsInside(mountPoint, QStringLiteral("/media")) || IsInside(mountPoint, QStringLiteral("/run/media"))
           || IsInside(mountPoint, QStringLiteral("/mnt"));
}

bool IsSystemMount(const QString& mountPoint)
{
    static const std::array<QString, 9> kSystemFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                                          QStringLiteral("/dev"),  QStringLiteral("/run"),
                                                          QStringLiteral("/boot"), QStringLiteral("/snap"),
                                                          QStringLiteral("/var"),  QStringLiteral("/usr"),
                                                          QStringLiteral("/efi")};
    return std::any_of(kSystemFolders.begin(), kSystemFolders.end(),
                       [&](const QString& directory) { return IsInside(mountPoint, directory); });
}

std::vector<MountEntry> MountEntries()
{
    std::vector<MountEntry> entries;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        entries.push_back({volume.rootPath(), volume.fileSystemType(), volume.device()});
    return entries;
}

QString LabelOf(const QString& mountPoint) { return QStorageInfo(mountPoint).name(); }

int ReadDirectoryError(const QString& directory)
{
    DIR* stream = opendir(TextToPath(directory).c_str());
    if (!stream)
        return errno;
    // A missing medium or a failing device often shows only when entries are read.
    errno = 0;
    while (readdir(stream)) {
    }
    const int error = errno;
    closedir(stream);
    return error;
}

}  // namespace

QString DriveText(const Drive& drive)
{
    if (drive.label.isEmpty())
        return drive.mountPoint;
    return drive.mountPoint + kLabelOpen + drive.label + QLatin1Char(']');
}

QString MountPointOf(const QString& driveText)
{
    if (!driveText.endsWith(QLatin1Char(']')))
        return driveText;
    const qsizetype open = driveText.lastIndexOf(kLabelOpen);
    return open < 0 ? driveText : driveText.left(open);
}

bool IsUserDrive(const MountEntry& entry, const QString& homeMountPoint, const QString& workingMountPoint)
{
    const QString& mountPoint = entry.mountPoint;
    if (mountPoint == QLatin1String("/") || mountPoint == homeMountPoint || mountPoint == workingMountPoint)
        return true;
    if (IsPseudoFileSystem(entry.fileSystemType))
        return false;
    if (IsNetworkFileSystem(entry.fileSystemType))
        return !IsSystemMount(mountPoint);
    if (IsMediaMount(mountPoint))
        return true;
    return entry.device.startsWith("/dev/") && !IsSystemMount(mountPoint);
}

std::vector<Drive> MountedDrives()
{
    if (seam().active)
        return seam().table;

    const QString home = QStorageInfo(QDir::homePath()).rootPath();
    const QString working = QStorageInfo(QDir::currentPath()).rootPath();
    std::vector<Drive> drives{{QStringLiteral("/"), LabelOf(QStringLiteral("/"))}};
    for (const MountEntry& entry : MountEntries()) {
        const bool known = std::any_of(drives.begin(), drives.end(),
                                       [&](const Drive& drive) { return drive.mountPoint == entry.mountPoint; });
        // Files mounted over files (a container's /etc/hosts) are no drives.
        if (known || !QFileInfo(entry.mountPoint).isDir() || !IsUserDrive(entry, home, working))
            continue;
        drives.push_back({entry.mountPoint, LabelOf(entry.mountPoint)});
    }
    std::sort(drives.begin() + 1, drives.end(),
              [](const Drive& a, const Drive& b) { return a.mountPoint < b.mountPoint; });
    return drives;
}

int DriveHolding(const std::vector<Drive>& drives, const QString& path)
{
    int holder = -1;
    for (int i = 0; i < int(drives.size()); ++i) {
        const QString& mountPoint = drives[size_t(i)].mountPoint;
        if (IsInside(path, mountPoint) && (holder < 0 || mountPoint.size() > drives[size_t(holder)].mountPoint.size()))
            holder = i;
    }
    return holder;
}

int DriveAccessError(const Drive& drive, const QString& directory)
{
    if (seam().active) {
        const int failure = seam().failures.value(drive.mountPoint);
        if (failure != 0)
            return failure;
    }
    return ReadDirectoryError(directory);
}

namespace DriveSeam {

void activate(std::vector<Drive> table)
{
    seam() = Seam{};
    seam().active = true;
    seam().table = std::move(table);
}

void failDrive(const QString& mountPoint, int systemError) { seam().failures.insert(mountPoint, systemError); }

void deactivate() { seam() = Seam{}; }

}  // namespace DriveSeam

}  // namespace scatterwright
