#pragma once
// The drive list: a drop-down of the mounted drives. Each drive keeps its own
// current directory, as drives always have: at first the process's working
// directory for the drive holding it, the mount point for the others.

#include "gui/chooser/Drives.h"

#include <QComboBox>
#include <QHash>
#include <QString>

#include <vector>

namespace scatterwright {

class DriveList final : public QComboBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriveList)

public:
    explicit DriveList(QWidget* parent);

    // The shown drive as the list shows it; empty when there is none.
    QString currentDrive() const { return currentText(); }
    const Drive& shownDrive() const;
    QString currentDirectory() const;

    // Shows the drive named by the text (or by its mount point) as if the user
    // had picked it; false when it is not in the list or already shown.
    bool showDrive(const QString& driveText);

    // The drive holding the directory keeps it as its current directory and is
    // shown, without a drive change; true when another drive is now shown.
    bool followDirectory(const QString& directory);

    // Offers the drives mounted now, so that a medium put in while the program
    // runs can be picked.
    void showPopup() override;

private:
    void offer(std::vector<Drive> drives);
    int indexOfMountPoint(const QString& mountPoint) const;

    std::vector<Drive> m_drives;
    QHash<QString, QString> m_directories;
};

}  // namespace scatterwright
