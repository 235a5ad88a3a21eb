// Previews rendered by the real POV-Ray: the picture, cancelling, restarting,
// every failure as a message, and the user's folder left as it was.

#include "gui/preview/PreviewSession.h"

#include "engine/placement/CopyPlan.h"
#include "gui/preview/frmPreview.h"
#include "gui/shell/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <map>

#include <cstdlib>

using namespace scatterwright;

namespace {

// Six lines, a number the parse error test counts on. The checkered floor under a light gives the
// picture many shades, which is how the tests tell a rendered scene from a blank one.
const QByteArray kBasicScene = "#version 3.7;\r\n"
                               "global_settings { assumed_gamma 1.0 }\r\n"
                               "#include \"colors.inc\"\r\n"
                               "camera { location < 0, 4, -12 > look_at < 0, 0, 0 > }\r\n"
                               "light_source { < 5, 10, -5 > color White }\r\n"
                               "plane { y, -1 pigment { checker color White color Gray50 } }\r\n";
// Focal blur with many samples keeps POV-Ray busy for seconds.
const QByteArray kSlowBasicScene = kBasicScene
                                   + "camera { location < 0, 4, -12 > look_at < 0, 0, 0 > focal_point 0 "
                                     "aperture 0.5 blur_samples 400 }\r\n";

// A run without a catalogue, with the program's own random source.
const SceneRun kRun = [](const ReplicationSettings& settings, const RunPaths& paths) {
    ClockReseededSource source;
    RunObserver quiet;
    return RunReplication(RunRequest(settings, {}, {}, paths).drawingFrom(source), quiet);
};

void write(const QString& path, const QByteArray& text)
{
    // A failing QVERIFY marks the test as failed but returns from this function alone; the caller
    // carries on. WriteOnly empties an existing file first, which lets a test swap the slow scene
    // for the quick one under the same name.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The same for a path given as bytes, which need not be UTF-8.
void WriteBytes(const std::string& path, const QByteArray& text)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // Binary mode and a plain byte path keep both content and name exactly as given.
    std::ofstream(path, std::ios::binary).write(text.constData(), text.size());
}

// Every file below the folder with its content.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> files;
    // Hidden entries and folders are listed too, so a stray dot file or an empty folder left by a
    // preview changes the snapshot.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A folder cannot be opened as a file and gets a marker instead of content. Comparing two
        // of these maps therefore finds entries added, removed or altered.
        files[path] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder>");
    }
    return files;
}

// Processes working in the folder, or in what was the folder before it was removed.
int processesIn(const QString& folder)
{
    int count = 0;
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : entries) {
        // Entries of /proc that are not processes, and processes whose link cannot be read, give
        // an empty target and are passed over. For a removed folder Linux appends " (deleted)" to
        // the target, so the prefix test below still finds processes that outlived it.
        const QString cwd = QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/cwd")).symLinkTarget();
        if (!cwd.isEmpty() && cwd.startsWith(folder))
            ++count;
    }
    return count;
}

int distinctColours(const QImage& picture)
{
    // Looks at every fourth pixel in both directions, which for 480 by 360 means 120 by 90, or
    // 10800 pixels. A blank picture gives 1.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            colours.insert(picture.pixel(x, y));
    return static_cast<int>(colours.size());
}

}  // namespace

class tst_PreviewSession final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_user = std::make_unique<QTemporaryDir>();
        m_temp = std::make_unique<QTemporaryDir>();
        // Every preview folder goes where the test can see it.
        qputenv("TMPDIR", m_temp->path().toLocal8Bit());
        // Create mode builds on Basic.dat, named through m_paths, and finds ring.inc beside it.
        write(m_user->filePath(QStringLiteral("Basic.dat")), kBasicScene);
        write(m_user->filePath(QStringLiteral("ring.inc")), "#declare Ring = torus { 1, 0.25 }\r\n");
        m_paths.basicScene = m_user->filePath(QStringLiteral("Basic.dat")).toStdString();
        // QtTest runs all tests on one object, so the settings are cleared first; otherwise the
        // Append mode of one test would carry over into the next.
        m_settings = {};
        m_settings.CreateMode = true;
        m_settings.SelectedFile = m_user->filePath(QStringLiteral("SCATWRT.POV")).toStdString();
        m_settings.IncludeFileName = "ring.inc";
        m_settings.ObjectName = "Ring";
        m_settings.Replications = 20;
        m_settings.RandomObjectColors = false;
        m_settings.ObjectColor = "Red";
        m_settings.AreaX1 = -5;
        m_settings.AreaX2 = 5;
        m_settings.AreaY1 = 0;
        m_settings.AreaY2 = 2;
        m_settings.AreaZ1 = -5;
        m_settings.AreaZ2 = 5;
        m_settings.MinObjectSize = 1;
        m_settings.MaxObjectSize = 1;
        // Made after TMPDIR is set, so the session sees this test's folder whenever it looks. It
        // has no parent, which leaves the unique_ptr as its one owner.
        m_session = std::make_unique<PreviewSession>(nullptr);
        MsgBoxSeam::activate();
    }
    void cleanup()
    {
        // The session goes first: it may still hold a render and its folder, and the check below
        // expects both to be gone once it is destroyed.
        m_session.reset();
        QVERIFY2(QDir(m_temp->path()).isEmpty(), "a preview folder was left behind");
        MsgBoxSeam::deactivate();
        qunsetenv("TMPDIR");
        // Removed after TMPDIR has been unset, so that the variable does not point at a folder
        // that no longer exists.
        m_temp.reset();
        m_user.reset();
    }

    void pictureAppearsAndTheUsersFolderStaysAsItWas()
    {
        const auto before = snapshot(m_user->path());
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, kRun, m_paths);
        QVERIFY(m_session->window()->isVisible());
        // start() comes back while the render is still under way; the picture arrives later,
        // through the event loop that wait() runs.
        QVERIFY(m_session->rendering());
        QVERIFY(ended.wait(30000));
        QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(shownMessage()));
        const QImage picture = m_session->window()->picture();
        QCOMPARE(picture.size(), QSize(480, 360));
        // The right size alone could be an empty image. More than ten sampled colours means that a
        // scene was drawn.
        QVERIFY(distinctColours(picture) > 10);
        QVERIFY(snapshot(m_user->path()) == before);
        // The render's folder is already gone when renderEnded has been seen, not just when the
        // session is destroyed.
        QVERIFY(QDir(m_temp->path()).isEmpty());
    }

    // The size and anti-aliasing chosen in the window are what POV-Ray renders, and what Save Picture keeps.
    void rendersAtTheSizeChosen()
    {
        // Index 1 is 800 by 600. Both choices are made before the first preview, so they start no
        // render of their own and are read by start().
        m_session->window()->findChild<QComboBox*>(QStringLiteral("PictureSize"))->setCurrentIndex(1);
        m_session->window()->findChild<QCheckBox*>(QStringLiteral("AntiAliasing"))->setChecked(true);
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, kRun, m_paths);
        QVERIFY(ended.wait(60000));
        QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(shownMessage()));
        QCOMPARE(m_session->window()->picture().size(), QSize(800, 600));
    }

    // Another size or anti-aliasing renders the preview shown again at once, from the settings it was started
    // with; before any preview nothing renders.
    void aNewSizeOrAntiAliasingRendersThePreviewShownAgain()
    {
        auto* size = m_session->window()->findChild<QComboBox*>(QStringLiteral("PictureSize"));
        auto* antiAliasing = m_session->window()->findChild<QCheckBox*>(QStringLiteral("AntiAliasing"));
        size->setCurrentIndex(2);
        QVERIFY(!m_session->rendering());
        size->setCurrentIndex(0);

        // A seeded run, as the main window's previews are, telling the copies it wrote.
        std::vector<QByteArray> copies;
        const SceneRun seeded = [&copies](const ReplicationSettings& settings, const RunPaths& paths) {
            PlacementOptions placement;
            placement.seed = 7;
            ClockReseededSource unused;
            RunObserver quiet;
            const auto failure = RunReplication(RunRequest(settings, placement, {}, paths).drawingFrom(unused), quiet);
            QFile scene(QString::fromStdString(settings.SelectedFile));
            const QByteArray text = scene.open(QIODevice::ReadOnly) ? scene.readAll() : QByteArray();
            QMetaObject::invokeMethod(qApp, [&copies, written = text.mid(text.indexOf("object {"))] {
                copies.push_back(written);
            });
            return failure;
        };
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, seeded, m_paths);
        QVERIFY(ended.wait(30000));
        QCOMPARE(m_session->window()->picture().size(), QSize(480, 360));
        const int plainColours = distinctColours(m_session->window()->picture().scaled(160, 120));
        m_session->window()->showSettingsChanged(true);

        size->setCurrentIndex(1);
        QVERIFY(m_session->rendering());
        QVERIFY(ended.wait(30000));
        QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(shownMessage()));
        QCOMPARE(m_session->window()->picture().size(), QSize(800, 600));
        QVERIFY(m_session->window()->settingsChanged());

        antiAliasing->setChecked(true);
        QVERIFY(m_session->rendering());
        QVERIFY(ended.wait(60000));
        QCOMPARE(m_session->window()->picture().size(), QSize(800, 600));
        // Smoothed edges blend the rings' red into the floor's greys.
        QVERIFY(distinctColours(m_session->window()->picture().scaled(160, 120)) > plainColours);
        QTRY_COMPARE(copies.size(), std::size_t{3});
        QCOMPARE(copies[0].count("object { Ring"), 20);
        QCOMPARE(copies[1], copies[0]);
        QCOMPARE(copies[2], copies[0]);
    }

    // Choosing the view from above renders the preview shown again, looking straight down: the area's
    // outline runs down the picture where its left edge lies, at x -5 of the 14.7 the picture spans.
    void fromAboveRendersThePreviewShownStraightDown()
    {
        // Blue rings, which no outline's orange is taken for.
        m_settings.ObjectColor = "Blue";
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, kRun, m_paths);
        QVERIFY(ended.wait(30000));
        const auto orange = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 60; };
        const int edge = static_cast<int>((-5 / (1.1 * 10 * 4 / 3) + 0.5) * 480);
        QVERIFY(!orange(m_session->window()->picture().pixel(edge, 180)));
        m_session->window()->findChild<QComboBox*>(QStringLiteral("Viewpoint"))->setCurrentIndex(1);
        QVERIFY(m_session->rendering());
        QVERIFY(ended.wait(30000));
        QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(shownMessage()));
        const QImage above = m_session->window()->picture();
        QCOMPARE(above.size(), QSize(480, 360));
        for (const int row : {60, 180, 300})
            QVERIFY2(orange(above.pixel(edge, row)) || orange(above.pixel(edge + 1, row)),
                     qPrintable(QStringLiteral("no outline at row %1").arg(row)));
    }

    // A size chosen while POV-Ray renders ends that render and starts the new one.
    void aNewSizeDuringARenderRestartsIt()
    {
        write(m_user->filePath(QStringLiteral("Basic.dat")), kSlowBasicScene);
        m_session->start(m_settings, kRun, m_paths);
        // Kept now, since the restart gives the session another folder and the old name could not
        // be asked for later.
        const QString first = QString::fromStdString(m_session->renderFolder());
        // Progress above zero shows that POV-Ray is truly rendering, so the restart below
        // interrupts a running process and not one still starting.
        QTRY_VERIFY_WITH_TIMEOUT(progressValue() > 0, 20000);

        // The second render reads the quick scene, so it ends well within the wait.
        write(m_user->filePath(QStringLiteral("Basic.dat")), kBasicScene);
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->window()->findChild<QComboBox*>(QStringLiteral("PictureSize"))->setCurrentIndex(1);
        QVERIFY(m_session->rendering());
        // Checked without turning the event loop: the old process and its folder are gone before
        // the change of size returns.
        QVERIFY(!QFileInfo::exists(first));
        QCOMPARE(processesIn(first), 0);
        QVERIFY(ended.wait(30000));
        // The spy was there before the restart, so a count of 1 means that the abandoned render
        // did not report an end of its own.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(m_session->window()->picture().size(), QSize(800, 600));
    }

    void appendModeRendersTheUsersSceneWithTheCopies()
    {
        const QString scene = m_user->filePath(QStringLiteral("mine.pov"));
        // The include and the green sphere belong to the user's scene. Append mode would normally
        // write the copies into this file, so the snapshot below shows that a preview writes them
        // elsewhere.
        write(scene, kBasicScene + "#include \"ring.inc\"\r\nsphere { 0, 1 pigment { Green } }\r\n");
        m_settings.CreateMode = false;
        m_settings.SelectedFile = scene.toStdString();
        const auto before = snapshot(m_user->path());
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, kRun, m_paths);
        QVERIFY(ended.wait(30000));
        QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(shownMessage()));
        QVERIFY(distinctColours(m_session->window()->picture()) > 10);
        QVERIFY(snapshot(m_user->path()) == before);
    }

    // POV-Ray finds the include beside the scene whatever bytes the folders' names hold.
    void rendersInAFolderOfAnyName_data()
    {
        // The folder is a byte column because the byte E8 followed by "nes" is not valid UTF-8 and
        // would not survive a QString. The escape ends by itself, as n is not a hexadecimal digit.
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<bool>("createMode");
        QTest::newRow("a blank, Create mode") << QByteArray("my scenes") << true;
        QTest::newRow("a blank, Append mode") << QByteArray("my scenes") << false;
        QTest::newRow("Latin-1, Create mode") << QByteArray("sc\xe8nes") << true;
        QTest::newRow("Latin-1, Append mode") << QByteArray("sc\xe8nes") << false;
    }
    void rendersInAFolderOfAnyName()
    {
        QFETCH(QByteArray, folder);
        QFETCH(bool, createMode);
        // Joined as bytes from start to end; converting the folder to QString and back could
        // change its name.
        const std::string scenes = QFile::encodeName(m_user->path()).toStdString() + "/" + folder.toStdString();
        QVERIFY(std::filesystem::create_directory(scenes));
        WriteBytes(scenes + "/ring.inc", "#declare Ring = torus { 1, 0.25 }\r\n");
        m_settings.CreateMode = createMode;
        // The include has to be found beside a different file in each mode: beside the basic scene
        // in Create mode, beside the user's own scene in Append mode.
        if (createMode) {
            WriteBytes(scenes + "/Basic.dat", kBasicScene);
            m_paths.basicScene = scenes + "/Basic.dat";
            m_settings.SelectedFile = scenes + "/SCATWRT.POV";
        } else {
            m_settings.SelectedFile = scenes + "/mine.pov";
            WriteBytes(m_settings.SelectedFile, kBasicScene + "#include \"ring.inc\"\r\n");
        }
        // The working folder's own ring.inc is not the one beside the scene.
        QFile::remove(m_user->filePath(QStringLiteral("ring.inc")));
        const auto before = snapshot(m_user->path());
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, kRun, m_paths);
        QVERIFY(ended.wait(30000));
        QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(shownMessage()));
        QVERIFY(distinctColours(m_session->window()->picture()) > 10);
        QVERIFY(snapshot(m_user->path()) == before);
    }

    void cancelEndsPovrayWithinASecond()
    {
        write(m_user->filePath(QStringLiteral("Basic.dat")), kSlowBasicScene);
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, kRun, m_paths);
        const QString folder = QString::fromStdString(m_session->renderFolder());
        QTRY_VERIFY_WITH_TIMEOUT(progressValue() > 0, 20000);
        // Proves that processesIn() can see this render at all. Without it the count of zero after
        // Cancel would mean nothing.
        QVERIFY(processesIn(folder) > 0);

        QElapsedTimer clock;
        // Started before the click, so time that Cancel spends inside its handler counts towards
        // the second as well.
        clock.start();
        QTest::mouseClick(m_session->window()->findChild<QWidget*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(processesIn(folder) == 0, 1000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // A cancelled render reports its end once, like a finished one, so whoever waits for
        // renderEnded is released.
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_session->rendering());
        QVERIFY(!QFileInfo::exists(folder));
        // Cancelling is the user's wish and not a failure: no half-finished picture is kept and no
        // message box appears.
        QVERIFY(m_session->window()->picture().isNull());
        QVERIFY(MsgBoxSeam::shown().empty());
    }

    void aSecondPreviewRestartsTheRender()
    {
        write(m_user->filePath(QStringLiteral("Basic.dat")), kSlowBasicScene);
        m_session->start(m_settings, kRun, m_paths);
        const QString first = QString::fromStdString(m_session->renderFolder());
        QTRY_VERIFY_WITH_TIMEOUT(progressValue() > 0, 20000);

        write(m_user->filePath(QStringLiteral("Basic.dat")), kBasicScene);
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, kRun, m_paths);
        QVERIFY(!QFileInfo::exists(first));
        QCOMPARE(processesIn(first), 0);
        // The bar had moved beyond zero for the first render and must start over for the second.
        QCOMPARE(progressValue(), 0);
        QVERIFY(ended.wait(30000));
        QCOMPARE(ended.count(), 1);
        QVERIFY(!m_session->window()->picture().isNull());
    }

    void parseErrorShowsPovraysLine()
    {
        const QString scene = m_user->filePath(QStringLiteral("broken.pov"));
        write(scene, kBasicScene + "#include \"ring.inc\"\r\nsphere { 0, 1 pigment { Green }\r\nbox { 0 1 }\r\n");
        m_settings.CreateMode = false;
        m_settings.SelectedFile = scene.toStdString();
        const auto failure = failureOfPreview();
        // The message gives the scene under the user's own file name, although what POV-Ray read
        // was not the file in the user's folder.
        QVERIFY2(failure.contains(QStringLiteral("File 'broken.pov' line 9: Parse Error:")), qPrintable(failure));
        QVERIFY(failure.startsWith(QStringLiteral("POV-Ray could not read the scene:\n\r")));
    }

    void failuresAreMessages_data()
    {
        // An empty tmpdir leaves TMPDIR as init() set it. The word "crash" is not a program but a
        // mark that the test replaces by a script.
        QTest::addColumn<QString>("povray");
        QTest::addColumn<QString>("tmpdir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no POV-Ray") << QStringLiteral("/nonexistent/povray") << QString()
                                    << QStringLiteral("POV-Ray is not installed: the program \"/nonexistent/povray\" "
                                                      "was not found.\n\rInstall the Debian package povray.");
        QTest::newRow("crash") << QStringLiteral("crash") << QString() << QStringLiteral("POV-Ray crashed: Aborted.");
        QTest::newRow("no folder") << QStringLiteral("povray") << QStringLiteral("/nonexistent-tmp")
                                   << QStringLiteral("The preview has no folder to render in.\n\rCannot make a "
                                                     "temporary folder in \"/nonexistent-tmp\": No such file or "
                                                     "directory.");
    }
    void failuresAreMessages()
    {
        QFETCH(QString, povray);
        QFETCH(QString, tmpdir);
        QFETCH(QString, expected);
        // Made before TMPDIR is changed below, while there is still a folder to make it in. It is
        // destroyed when the test returns, so cleanup() finds the temporary folder empty.
        QTemporaryDir tools;
        if (povray == QStringLiteral("crash")) {
            // A POV-Ray that aborts as soon as it starts.
            povray = tools.filePath(QStringLiteral("povray"));
            // The shell sends SIGABRT to itself, so the session sees a process ended by a signal,
            // as in a real crash, and not one with an exit code.
            write(povray, "#!/bin/sh\nkill -ABRT $$\n");
            // Execute permission alone is not enough for a script, as the shell must also read it.
            QFile::setPermissions(povray, QFile::ReadOwner | QFile::ExeOwner);
        }
        if (!tmpdir.isEmpty())
            qputenv("TMPDIR", tmpdir.toLocal8Bit());
        // Replaces the session from init() by one that starts the given program instead of the
        // default.
        m_session = std::make_unique<PreviewSession>(nullptr, povray.toStdString());
        const auto before = snapshot(m_user->path());
        QCOMPARE(failureOfPreview(), expected);
        QVERIFY(snapshot(m_user->path()) == before);
        // Points back to the existing folder, as the row for a missing folder had changed it.
        qputenv("TMPDIR", m_temp->path().toLocal8Bit());
    }

private:
    int progressValue() const
    {
        return m_session->window()->findChild<QProgressBar*>(QStringLiteral("RenderProgress"))->value();
    }
    QString shownMessage() const { return MsgBoxSeam::shown().empty() ? QString() : MsgBoxSeam::shown().back().text; }
    // Starts a preview that must fail and gives the message it showed.
    QString failureOfPreview()
    {
        // Returns a text in angle brackets when something other than the message is wrong. The
        // caller's comparison then fails and prints it, which a QVERIFY could not do from a
        // function that returns a value.
        QSignalSpy ended(m_session.get(), &PreviewSession::renderEnded);
        m_session->start(m_settings, kRun, m_paths);
        // Some failures end the preview before start() returns. The signal is then already
        // recorded, and wait() would look for a second one until its time ran out.
        if (ended.isEmpty() && !ended.wait(30000))
            return QStringLiteral("<no end>");
        if (MsgBoxSeam::shown().size() != 1)
            return QStringLiteral("<%1 messages>").arg(MsgBoxSeam::shown().size());
        const ShownMessage& message = MsgBoxSeam::shown().front();
        if (message.style != 16 || message.title != QStringLiteral("Preview"))
            return QStringLiteral("<wrong box>");
        if (!m_session->window()->picture().isNull())
            return QStringLiteral("<a picture>");
        // The reason stays in the window once the box is answered.
        const QString kept = m_session->window()->findChild<PictureView*>(QStringLiteral("Picture"))->message();
        // The box breaks its lines with "\n\r" and the window with "\n", so the copy is converted
        // before the two are compared. The message itself is returned unchanged.
        if (kept != QString(message.text).replace(QStringLiteral("\n\r"), QStringLiteral("\n")))
            return QStringLiteral("<the window shows \"%1\">").arg(kept);
        return message.text;
    }

    // Members are destroyed from the last to the first, so the session would go before the folders
    // it works in even if cleanup() had not released them.
    std::unique_ptr<QTemporaryDir> m_user;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<PreviewSession> m_session;
    RunPaths m_paths;
    ReplicationSettings m_settings;
};

QTEST_MAIN(tst_PreviewSession)
#include "tst_PreviewSession.moc"
