// The start-up sequence with the real main window: what the user sees first,
// what a catalogue failure stops, and what ends the program.

#include "gui/shell/MessageBox.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NamedControl.h"
#include "tests/support/TemporaryWorkingDir.h"
#include "engine/system/ProgramPaths.h"
#include "app/Startup.h"
#include "engine/run/modCommon.h"
#include "gui/shell/frmInstructions.h"
#include "gui/mainwindow/frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// Records, in order, every window that is shown, by object name and caption.
class ShownWindows final : public QObject {
public:
    // A filter on the application object sees the events of every widget, so windows created later
    // by the code under test are recorded too. The QApplication must already exist here.
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(ShownWindows)

    QStringList names;
    QStringList captions;
    // Called from a zero timer, so after the show event has been dealt with, and may open or close
    // windows itself. The shown widget is the timer's context: if it is destroyed first, the call
    // is dropped.
    std::function<void(QWidget*)> onShow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Child widgets get show events of their own; isWindow() keeps them out, so one shown
        // window adds one entry to each list.
        if (event->type() == QEvent::Show && widget && widget->isWindow()) {
            names << widget->objectName();
            captions << widget->windowTitle();
            if (onShow)
                QTimer::singleShot(0, widget, [this, widget] { onShow(widget); });
        }
        // False passes the event on, so recording does not change what the window does.
        return false;
    }
};

}  // namespace

class tst_Startup final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void catalogueFailureEndsTheProgramBeforeTheAboutWindow();
    void colourNamesThatAreNotIdentifiersAreRefused_data();
    void colourNamesThatAreNotIdentifiersAreRefused();
    void aboutWindowFirstThenTheMainWindowAfterOK();
    void closingTheMainWindowEndsTheEventLoop();

private:
    void writeCatalogue(const QByteArray& names = "Red\nGreen\nBlue\n");

    std::unique_ptr<TemporaryWorkingDir> m_folder;
};

void tst_Startup::init()
{
    m_folder = std::make_unique<TemporaryWorkingDir>();
    QVERIFY(m_folder->entered());
}

void tst_Startup::cleanup()
{
    // QtTest calls cleanup() even when a failed check made the test function return early, so a
    // seam switched on there does not stay on for the next test. Tests that never activate it come
    // through here as well.
    MsgBoxSeam::deactivate();
    m_folder.reset();
}

// A small Colors.mdb in the working folder, written by the program's catalogue tool.
void tst_Startup::writeCatalogue(const QByteArray& nameLines)
{
    // The relative names work for both processes because the tool inherits this one's current
    // folder, entered in init(). Closing names.txt before the start hands its buffered bytes over
    // for the tool to read.
    QFile names(QStringLiteral("names.txt"));
    QVERIFY(names.open(QIODevice::WriteOnly));
    names.write(nameLines);
    names.close();
    QProcess tool;
    tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/scatterwright-colors"),
               {QStringLiteral("write"), QStringLiteral("names.txt"), QStringLiteral("Colors.mdb")});
    // This is false also when the tool could not be started, so the exit code below is read only
    // from a process that has finished.
    QVERIFY(tool.waitForFinished(30000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
}

void tst_Startup::catalogueFailureEndsTheProgramBeforeTheAboutWindow()
{
    MsgBoxSeam::activate();
    ShownWindows shown;
    QVERIFY(!QFile::exists(QStringLiteral("Colors.mdb")));

    QCOMPARE_NE(RunProgram(FindProgramPaths()), 0);
    QCOMPARE(MsgBoxSeam::shown().size(), size_t(1));
    QVERIFY2(MsgBoxSeam::shown().front().text.contains(QStringLiteral("Colors.mdb")),
             qPrintable(MsgBoxSeam::shown().front().text));
    // The list shows that no window ever appeared; the lookup after it shows that no About window
    // is loaded and merely hidden.
    QCOMPARE(shown.names, QStringList());
    QVERIFY(!topLevelNamed(QStringLiteral("frmAbout")));
}

// Each name goes into the scene as a pigment: a brace closes the texture and
// lets statements of its own follow, an escape character makes POV-Ray refuse
// the scene, a blank or a leading digit is a parse error.
void tst_Startup::colourNamesThatAreNotIdentifiersAreRefused_data()
{
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QString>("id");
    // The id is the name's place in the list, counted from 1: here "Red" is record 1 and the
    // refused name is record 2.
    QTest::newRow("closing brace") << QByteArray("Red\nBlue } sphere { 0, 1 }\n") << "2";
    QTest::newRow("escape character") << QByteArray("Gre\x1b[0men\nRed\n") << "1";
    QTest::newRow("tab") << QByteArray("Red\nGreen\nBlue\tRed\n") << "3";
    QTest::newRow("blank") << QByteArray("Light Blue\n") << "1";
    QTest::newRow("leading digit") << QByteArray("Red\n2Red\n") << "2";
    QTest::newRow("letter beyond ASCII") << QByteArray("Gr\xc3\xbcn\n") << "1";
}

void tst_Startup::colourNamesThatAreNotIdentifiersAreRefused()
{
    QFETCH(QByteArray, names);
    QFETCH(QString, id);
    writeCatalogue(names);
    MsgBoxSeam::activate();
    ShownWindows shown;

    QCOMPARE_NE(RunProgram(FindProgramPaths()), 0);
    QCOMPARE(MsgBoxSeam::shown().size(), size_t(1));
    const QString text = MsgBoxSeam::shown().front().text;
    QVERIFY2(text.contains(QDir::current().absoluteFilePath(QStringLiteral("Colors.mdb"))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("the field \"Color\" of the record with ID \"%1\" must be a letter or "
                                          "underscore, then only letters, digits or underscores.")
                               .arg(id)),
             qPrintable(text));
    QCOMPARE(shown.names, QStringList());
}

void tst_Startup::aboutWindowFirstThenTheMainWindowAfterOK()
{
    writeCatalogue();
    ShownWindows shown;
    frmMain mainWindow(FindProgramPaths());
    // Measured inside the answer, while the About window is still up, because the main window is
    // visible by the time StartUp() returns. The count of 3 comes from writeCatalogue()'s default
    // names.
    bool mainWindowLoadedAndHidden = false;
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("frmAbout"));
        const auto* colours = mainWindow.findChild<QComboBox*>(QStringLiteral("ObjectColor"));
        mainWindowLoadedAndHidden = mainWindow.isHidden() && colours && colours->count() == 3;
        PressOK(modal);
    });

    QVERIFY(StartUp(mainWindow));
    QVERIFY(mainWindowLoadedAndHidden);
    QVERIFY(mainWindow.isVisible());
    // The lookup has to find a window here: OK hides the About window but leaves it loaded.
    QVERIFY(topLevelNamed(QStringLiteral("frmAbout"))->isHidden());
    QCOMPARE(shown.names, QStringList({QStringLiteral("frmAbout"), QStringLiteral("frmMain")}));
    QVERIFY(!shown.captions.contains(QStringLiteral("Loader")));
}

void tst_Startup::closingTheMainWindowEndsTheEventLoop()
{
    writeCatalogue();
    ShownWindows shown;
    bool instructionsOpenAtClose = false;
    WhenModalShown(FirstLook::AtOnce, PressOK);
    // Each show triggers the next step: the main window opens the Instructions, and the
    // Instructions window closes the main window. RunProgram() blocks meanwhile, so the close has
    // to come from inside its event loop.
    shown.onShow = [&](QWidget* window) {
        if (window->objectName() == QLatin1String("frmMain")) {
            ShowInstructions();
        } else if (window->objectName() == QLatin1String("frmInstructions")) {
            instructionsOpenAtClose = window->isVisible();
            topLevelNamed(QStringLiteral("frmMain"))->close();
        }
    };

    // Returns only when the event loop has ended, with the About window and
    // the file chooser hidden and the Instructions window open.
    QCOMPARE(RunProgram(FindProgramPaths()), 0);
    // Without this, the loop could have ended simply because no other window was open.
    QVERIFY(instructionsOpenAtClose);
    QCOMPARE(shown.names, QStringList({QStringLiteral("frmAbout"), QStringLiteral("frmMain"),
                                       QStringLiteral("frmInstructions")}));
}

QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"
