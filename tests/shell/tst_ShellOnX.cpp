// The About and Instructions windows as a real X server with a window manager
// shows them, saved as screenshots, and the installed program run through its
// launcher from the splash screen to its end. Starts its own Xvfb and openbox;
// every test skips when they are not installed.

#include "gui/shell/frmAbout.h"
#include "gui/shell/frmInstructions.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NamedControl.h"
#include "tests/support/TemporaryWorkingDir.h"
#include "tests/support/TestXServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>

#include <sys/prctl.h>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// Runs a short X client to its end and gives its standard output.
QString RunClient(const QString& program, const QStringList& arguments)
{
    QProcess client;
    client.start(program, arguments);
    client.waitForFinished(10000);
    return QString::fromLocal8Bit(client.readAllStandardOutput()).trimmed();
}

// X clients started here end with the test, also when it crashes.
void EndsWithThisProcess(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

QString Xdotool(const QStringList& arguments) { return RunClient(QStringLiteral("xdotool"), arguments); }

// The ids of the visible windows of a process, of those with a matching caption when one is given.
QStringList VisibleWindows(qint64 pid, const QString& captionPattern = {})
{
    QStringList arguments{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--pid"), QString::number(pid)};
    if (!captionPattern.isEmpty())
        arguments << QStringLiteral("--name") << captionPattern;
    return Xdotool(arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

quint32 XWindow(const QWidget* window) { return static_cast<quint32>(window->winId()); }

void SaveArtefact(const QImage& image, const QString& name)
{
    QVERIFY(QDir().mkpath(QStringLiteral(SCATTERWRIGHT_ARTEFACTS_DIR)));
    const QString path = QStringLiteral(SCATTERWRIGHT_ARTEFACTS_DIR "/") + name;
    QVERIFY2(image.save(path), qPrintable(path));
    qInfo("Screenshot: %s", qPrintable(path));
}

void CopyFile(const QString& from, const QString& to)
{
    QVERIFY2(QFile::copy(from, to), qPrintable(from + QStringLiteral(" -> ") + to));
}

QString SourceFile(const QString& relativePath)
{
    return qEnvironmentVariable("SCATTERWRIGHT_SOURCE_DIR") + QLatin1Char('/') + relativePath;
}

}  // namespace

class tst_ShellOnX final : public QObject {
    Q_OBJECT

public:
    explicit tst_ShellOnX(const TestXServer& server) : m_server(server) {}

private slots:
    void init();
    void aboutWindowHasOnlyItsThinBorder();
    void instructionsWindowHasAnOrdinaryFrame();
    void installedProgramStartsWithTheAboutWindowAndEndsWithTheMainWindow();

private:
    // The window's frame as the X server has it, and what the screen shows there.
    QRect frameOnScreen(const QWidget* window) const { return m_server.display()->frameGeometry(XWindow(window)); }
    QImage onScreen(const QWidget* window) const { return m_server.display()->screenshot(frameOnScreen(window)); }
    // The frame extents the window manager announces for a window it has taken: left, right, top, bottom.
    QList<quint32> frameExtents(const QWidget* window) const
    {
        return m_server.display()->property(XWindow(window), "_NET_FRAME_EXTENTS");
    }

    const TestXServer& m_server;
};

void tst_ShellOnX::init()
{
    if (!m_server.missingProgram().isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(m_server.missingProgram())));
    if (!m_server.problem().isEmpty())
        QFAIL(qPrintable(m_server.problem()));
}

void tst_ShellOnX::aboutWindowHasOnlyItsThinBorder()
{
    const QImage picture(QStringLiteral(":/scatterwright/about.bmp"));
    QImage shown;
    QRect frame;
    QList<quint32> extents;
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* about) {
        auto putAway = qScopeGuard([about] { PressOK(about); });
        QVERIFY(QTest::qWaitForWindowExposed(about, 20000));
        // Qt's own frameGeometry() is not asked: it can keep the size the window
        // manager's frame had for a moment while it was being made, 1 x 1.
        QTRY_COMPARE(frameExtents(about).size(), 4);
        // The screen shows the window once its picture is drawn at the client's corner.
        QTRY_COMPARE(onScreen(about).pixelColor(384, 287).rgb(), picture.pixelColor(383, 286).rgb());
        shown = onScreen(about);
        frame = frameOnScreen(about);
        extents = frameExtents(about);
    });
    ShowAbout();

    QVERIFY(!shown.isNull());
    SaveArtefact(shown, QStringLiteral("about.png"));
    QCOMPARE(extents, QList<quint32>({0, 0, 0, 0}));  // no title bar and no frame from the window manager
    QCOMPARE(frame.size(), QSize(386, 289));
    for (const QPoint edge : {QPoint(0, 0), QPoint(385, 0), QPoint(0, 288), QPoint(200, 288)})
        QCOMPARE(shown.pixelColor(edge).rgb(), qRgb(0, 0, 0));
}

void tst_ShellOnX::instructionsWindowHasAnOrdinaryFrame()
{
    const TemporaryWorkingDir folder;
    QVERIFY(folder.entered());
    CopyFile(SourceFile(QStringLiteral("data/scatwrt.dat")), QStringLiteral("scatwrt.dat"));

    ShowInstructions();
    QWidget* window = topLevelNamed(QStringLiteral("frmInstructions"));
    QVERIFY(window);
    auto close = qScopeGuard([window] { window->close(); });
    QVERIFY(QTest::qWaitForWindowActive(window, 20000));
    QTRY_VERIFY(frameExtents(window).value(2) > 10);  // the title bar
    const QList<quint32> extents = frameExtents(window);
    const QPoint clientInFrame(int(extents.at(0)), int(extents.at(2)));
    QTRY_COMPARE(onScreen(window).pixelColor(clientInFrame + QPoint(2, 2)).rgb(),
                 window->palette().color(QPalette::Base).rgb());

    SaveArtefact(onScreen(window), QStringLiteral("instructions.png"));
    QCOMPARE(window->size(), QSize(449, 402));
}

void tst_ShellOnX::installedProgramStartsWithTheAboutWindowAndEndsWithTheMainWindow()
{
    // The installed layout: the launcher and the program in bin, the data files in share.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString bin = root.filePath(QStringLiteral("prefix/bin"));
    const QString data = root.filePath(QStringLiteral("prefix/share/scatterwright"));
    const QString home = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(data) && QDir().mkpath(home));
    CopyFile(QStringLiteral(SCATTERWRIGHT_LAUNCHER), bin + QStringLiteral("/scatterwright-start"));
    QVERIFY(QFile::link(QStringLiteral(SCATTERWRIGHT_PROGRAM), bin + QStringLiteral("/scatterwright")));
    CopyFile(SourceFile(QStringLiteral("data/Basic.dat")), data + QStringLiteral("/Basic.dat"));
    CopyFile(SourceFile(QStringLiteral("data/scatwrt.dat")), data + QStringLiteral("/scatwrt.dat"));
    QProcess catalogue;
    catalogue.start(QStringLiteral(SCATTERWRIGHT_COLORS_TOOL),
                    {QStringLiteral("write"), SourceFile(QStringLiteral("data/ColorNames.txt")),
                     data + QStringLiteral("/Colors.mdb")});
    QVERIFY(catalogue.waitForFinished(30000));
    QVERIFY2(catalogue.exitCode() == 0, catalogue.readAllStandardError().constData());

    // A working folder from an earlier run, with instructions the user has edited.
    const QString folder = home + QStringLiteral("/Scatterwright");
    QVERIFY(QDir().mkpath(folder));
    const QByteArray usersInstructions("My own notes\r\n");
    {
        QFile edited(folder + QStringLiteral("/scatwrt.dat"));
        QVERIFY(edited.open(QIODevice::WriteOnly));
        QCOMPARE(edited.write(usersInstructions), usersInstructions.size());
    }

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    program.setProcessEnvironment(environment);
    EndsWithThisProcess(program);
    program.start(bin + QStringLiteral("/scatterwright-start"), {});
    QVERIFY(program.waitForStarted());
    auto stop = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });
    const qint64 pid = program.processId();

    // A window list taken while windows come and go can miss some; so each wait
    // is for a list of the expected shape, and that very list is used.
    QStringList windows;
    const auto waitForWindows = [&](const std::function<bool(const QStringList&)>& expected,
                                    const QString& captionPattern = {}) {
        return QTest::qWaitFor([&] { return expected(windows = VisibleWindows(pid, captionPattern)); }, 20000);
    };

    // First the About window alone: the only window of the program, and of the About window's size.
    QVERIFY(waitForWindows([](const QStringList& shown) { return shown.size() == 1; }));
    const QString about = windows.front();
    QVERIFY(Xdotool({QStringLiteral("getwindowgeometry"), about}).contains(QLatin1String("386x289")));
    for (const char* name : {"Basic.dat", "Colors.mdb"})
        QCOMPARE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).size(),
                 QFileInfo(data + QLatin1Char('/') + QLatin1String(name)).size());
    QFile kept(folder + QStringLiteral("/scatwrt.dat"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), usersInstructions);

    // OK: the About window goes and the main window comes.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), about});
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY2(waitForWindows([&](const QStringList& shown) { return shown.size() == 1 && shown.front() != about; }),
             qPrintable(windows.join(QLatin1Char(' '))));
    const QString mainWindow = windows.front();
    QCOMPARE(Xdotool({QStringLiteral("getwindowname"), mainWindow}), QStringLiteral("Scatterwright"));

    // Help > Instructions opens a window that stays open beside the main window.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+h"), QStringLiteral("i")});
    QVERIFY(
        waitForWindows([](const QStringList& shown) { return shown.size() == 1; }, QStringLiteral("^Instructions$")));

    // Closing the main window through the window manager ends the process.
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), mainWindow});
    Xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
    QVERIFY2(program.waitForFinished(20000), "the program still runs after its main window was closed");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

int main(int argc, char* argv[])
{
    const TestXServer server({QStringLiteral("xdotool")});
    QApplication app(argc, argv);
    tst_ShellOnX test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ShellOnX.moc"
