#include "gui/chooser/DriveList.h"

#include "gui/shell/PathText.h"

#include <QDir>
#include <QSignalBlocker>

#include <algorithm>

namespace scatterwright {

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    offer(MountedDrives());
    const QString working = WorkingFolderText();
    const int holder = DriveHolding(m_drives, working);
    if (holder >= 0) {
        m_directories.insert(m_drives[size_t(holder)].mountPoint, working);
        setCurrentIndex(holder);
    }
}

const Drive& DriveList::shownDrive() const { return m_drives.at(size_t(currentIndex())); }

QString DriveList::currentDirectory() const
{
    const QString& mountPoint = shownDrive().mountPoint;
    return m_directories.value(mountPoint, mountPoint);
}

bool DriveList::showDrive(const QString& driveText)
{
    int index = findText(driveText);
    if (index < 0)
        index = indexOfMountPoint(MountPointOf(driveText));
    if (index < 0 || index == currentIndex())
        return false;
    setCurrentIndex(index);
    return true;
}

bool DriveList::followDirectory(const QString& directory)
{
    const int holder = DriveHolding(m_drives, directory);
    if (holder < 0)
        return false;
    m_directories.insert(m_drives[size_t(holder)].mountPoint, directory);
    if (holder == currentIndex())
        return false;
    const QSignalBlocker quiet(this);
    setCurrentIndex(holder);
    return true;
}

void DriveList::showPopup()
{
    std::vector<Drive> drives = MountedDrives();
    const Drive shown = currentIndex() >= 0 ? shownDrive() : Drive{};
    const bool stillMounted = std::any_of(drives.begin(), drives.end(),
                                          [&](const Drive& drive) { return drive.mountPoint == shown.mountPoint; });
    // A drive that went away stays while it is shown; applying it again reports the error.
    if (currentIndex() >= 0 && !stillMounted)
        drives.push_back(shown);
    {
        const QSignalBlocker quiet(this);
        offer(std::move(drives));
        setCurrentIndex(std::max(0, indexOfMountPoint(shown.mountPoint)));
    }
    QComboBox::showPopup();
}

void DriveList::offer(std::vector<Drive> drives)
{
    m_drives = std::move(drives);
    clear();
    for (const Drive& drive : m_drives)
        addItem(DriveText(drive));
}

int DriveList::indexOfMountPoint(const QString& mountPoint) const
{
    for (int i = 0; i < int(m_drives.size()); ++i) {
        if (m_drives[size_t(i)].mountPoint == mountPoint)
            return i;
    }
    return -1;
}

}  // namespace scatterwright
