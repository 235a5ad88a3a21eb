// Which mounts the drive list offers, which drive holds a path, and how drive
// texts name their mount points.

#include "gui/chooser/Drives.h"

#include <QFileInfo>
#include <QTest>

using namespace scatterwright;

// Checks the drive functions with made-up mounts and then with this machine's own. In the first
// three tests a _data slot fills a table, and Qt Test runs the slot of the same name once for each
// row, which it reads back by column name. Those rows go straight into the functions, so their
// results do not depend on where the test runs. The last test has no table: it reads the real
// mounts and checks only what should hold on any of them.
class tst_Drives final : public QObject {
    Q_OBJECT

private slots:
    void offersOnlyMountsAUserPicks_data();
    void offersOnlyMountsAUserPicks();
    void holderIsTheClosestMountPoint_data();
    void holderIsTheClosestMountPoint();
    void driveTextNamesItsMountPoint_data();
    void driveTextNamesItsMountPoint();
    void thisMachineOffersTheRootFirst();
};

void tst_Drives::offersOnlyMountsAUserPicks_data()
{
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<bool>("offered");

    // clang-format off
    QTest::newRow("root disk") << "/" << QByteArray("ext4") << QByteArray("/dev/sda1") << true;
    QTest::newRow("container root") << "/" << QByteArray("overlay") << QByteArray("overlay") << true;
    QTest::newRow("home") << "/home" << QByteArray("ext4") << QByteArray("/dev/sda2") << true;
    // Same type and device as the shared memory and user runtime rows below, which are refused.
    // This one counts because its mount point is the working directory the test passes in.
    QTest::newRow("working directory on tmpfs") << "/work" << QByteArray("tmpfs") << QByteArray("tmpfs") << true;
    QTest::newRow("stick") << "/media/alice/STICK" << QByteArray("vfat") << QByteArray("/dev/sdb1") << true;
    QTest::newRow("card") << "/run/media/alice/CARD" << QByteArray("exfat") << QByteArray("/dev/mmcblk0p1") << true;
    QTest::newRow("windows share") << "/mnt/share" << QByteArray("cifs") << QByteArray("//server/share") << true;
    QTest::newRow("nfs") << "/srv/projects" << QByteArray("nfs4") << QByteArray("server:/export") << true;
    QTest::newRow("second disk") << "/data" << QByteArray("ext4") << QByteArray("/dev/sdc1") << true;
    QTest::newRow("proc") << "/proc" << QByteArray("proc") << QByteArray("proc") << false;
    QTest::newRow("cgroup") << "/sys/fs/cgroup" << QByteArray("cgroup2") << QByteArray("cgroup2") << false;
    QTest::newRow("shared memory") << "/dev/shm" << QByteArray("tmpfs") << QByteArray("tmpfs") << false;
    QTest::newRow("user runtime") << "/run/user/1000" << QByteArray("tmpfs") << QByteArray("tmpfs") << false;
    QTest::newRow("desktop fuse") << "/run/user/1000/gvfs" << QByteArray("fuse.gvfsd-fuse")
                                  << QByteArray("gvfsd-fuse") << false;
    // Shares its device with the root disk and its type with the stick, both offered, so the mount
    // point must decide.
    QTest::newRow("boot partition") << "/boot/efi" << QByteArray("vfat") << QByteArray("/dev/sda1") << false;
    QTest::newRow("snap") << "/snap/core/123" << QByteArray("squashfs") << QByteArray("/dev/loop0") << false;
    QTest::newRow("container layer") << "/var/lib/docker/overlay2/x/merged" << QByteArray("ext4")
                                     << QByteArray("/dev/sda1") << false;
    // clang-format on
}

void tst_Drives::offersOnlyMountsAUserPicks()
{
    QFETCH(QString, mountPoint);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, device);
    QFETCH(bool, offered);

    // The second argument stands for the home directory and the third for the working directory;
    // the home and tmpfs rows rely on these values.
    QCOMPARE(IsUserDrive({mountPoint, type, device}, QStringLiteral("/home"), QStringLiteral("/work")), offered);
}

void tst_Drives::holderIsTheClosestMountPoint_data()
{
    QTest::addColumn<QString>("path");
    // An index into the drives built in the test, not a mount point.
    QTest::addColumn<int>("holder");

    // clang-format off
    QTest::newRow("root") << "/" << 0;
    QTest::newRow("under home") << "/home/alice/scenes" << 1;
    QTest::newRow("home itself") << "/home" << 1;
    // Begins with the text /home but is not below it: a match has to end at a path separator, so
    // the root holds it.
    QTest::newRow("name sharing a prefix") << "/homework" << 0;
    // All three mount points lie above this path; the longest one wins, hence index 2.
    QTest::newRow("mount inside home") << "/home/alice/usb/scenes" << 2;
    // clang-format on
}

void tst_Drives::holderIsTheClosestMountPoint()
{
    QFETCH(QString, path);
    QFETCH(int, holder);

    const std::vector<Drive> drives{{"/", ""}, {"/home", ""}, {"/home/alice/usb", "USB"}};
    QCOMPARE(DriveHolding(drives, path), holder);
}

void tst_Drives::driveTextNamesItsMountPoint_data()
{
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("no label") << "/" << "" << "/";
    QTest::newRow("label") << "/media/alice/STICK" << "HOLIDAY" << "/media/alice/STICK [HOLIDAY]";
    // An opening bracket alone does not start a label, so the text has to come back whole.
    QTest::newRow("bracket in the path") << "/mnt/a [b" << "" << "/mnt/a [b";
    // clang-format on
}

void tst_Drives::driveTextNamesItsMountPoint()
{
    QFETCH(QString, mountPoint);
    QFETCH(QString, label);
    QFETCH(QString, text);

    QCOMPARE(DriveText({mountPoint, label}), text);
    QCOMPARE(MountPointOf(text), mountPoint);
}

void tst_Drives::thisMachineOffersTheRootFirst()
{
    const std::vector<Drive> drives = MountedDrives();
    QVERIFY(!drives.empty());
    QCOMPARE(drives.front().mountPoint, QStringLiteral("/"));
    for (const Drive& drive : drives) {
        // A loop, so that a failure names the mount point at fault.
        QVERIFY2(QFileInfo(drive.mountPoint).isDir(), qPrintable(drive.mountPoint));
        for (const char* pseudo : {"/proc", "/sys", "/dev"})
            QVERIFY2(!drive.mountPoint.startsWith(QLatin1String(pseudo)), qPrintable(drive.mountPoint));
    }
}

// Nothing here needs a window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_Drives)
#include "tst_Drives.moc"
