// The check of the scene file name when the focus leaves its box in Create
// mode, and the FileExists test it relies on.

#include "gui/mainwindow/FileExists.h"
#include "tests/mainwindow/MainWindowTesting.h"
#include "tests/support/ReplicateEnd.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// kStatusTitle heads both the notice of a deleted file and the message that ends a run, so a
// successful overwrite followed by Replicate shows it twice.
const QString kWarningTitle = QStringLiteral("Warning!");
const QString kConfirmTitle = QStringLiteral("File Will Be DELETED!");
const QString kStatusTitle = QStringLiteral("Status");

// The ways of moving the focus out of the file name box. The data table carries them as int, and
// everyWayOfLeavingChecks() casts them back.
enum class Leave { Tab, BackTab, Click, ClickReplicate, Mnemonic };

}  // namespace

// Each test function gets its own window, folder and message seam. The usual course is to enter
// Create mode with a name, queue the answers, move the focus, run the pending checks, and then
// compare the boxes shown, the file and the focus.
class tst_OutputFileCheck final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileExists_data();
    void fileExists();
    void answers_data();
    void answers();
    void everyWayOfLeavingChecks_data();
    void everyWayOfLeavingChecks();
    void overwriteThenReplicateWritesANewFile();
    void refusedNameIsCheckedAgain();
    void realBoxesGiveTheFocusBack();
    void appendModeNeverChecks();
    void clickOnAnOptionChecksTheModeAsLeft_data();
    void clickOnAnOptionChecksTheModeAsLeft();
    void anotherWindowTakingTheFocusDoesNotCheck();
    void failedDeletionIsReported();

private:
    // Finds a control of the main window by its object name. Name the class only where its own
    // methods are needed; the plain QWidget form also suits comparisons with the focus widget.
    template <typename Control = QWidget>
    Control* c(const char* name) const
    {
        return control<Control>(*m_window, name);
    }
    // Create mode with the focus in the file name box holding `name`.
    void enterCreateModeWith(const QString& name);
    // Leaving the box only queues the check, so a test has to deliver the posted events before it
    // looks at messages, files or focus. Without this call, a test that expects no box would pass
    // without having proved anything.
    static void finishPendingChecks() { QCoreApplication::sendPostedEvents(); }

    std::unique_ptr<SeamedMessages> m_messages;
    std::unique_ptr<TemporaryWorkingDir> m_folder;
    std::unique_ptr<frmMain> m_window;
};

void tst_OutputFileCheck::init()
{
    // The seam comes first, so that a message raised while the window loads is answered without a
    // real box. The folder precedes the window, which then works in it from the start.
    m_messages = std::make_unique<SeamedMessages>();
    m_folder = std::make_unique<TemporaryWorkingDir>();
    m_window = shownMainWindowWithColours();
}

void tst_OutputFileCheck::cleanup()
{
    // Runs against the order of init(): the window goes while its folder and the seam still exist.
    // realBoxesGiveTheFocusBack() has already dropped the seam, in which case the last reset does
    // nothing.
    m_window.reset();
    m_folder.reset();
    m_messages.reset();
}

void tst_OutputFileCheck::enterCreateModeWith(const QString& name)
{
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    auto* box = c<QLineEdit>("SelectedFile");
    // Choosing Create is itself expected to put the focus in the file name box; the keys below are
    // sent to that box.
    QCOMPARE(QApplication::focusWidget(), box);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, name);
    // Neither the change of mode nor the typing may raise a box. This also means that the messages
    // a test reads afterwards start at index 0 with its own check.
    finishPendingChecks();
    QVERIFY(MsgBoxSeam::shown().empty());
}

void tst_OutputFileCheck::fileExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing file, bare name") << "scene.pov" << true;
    // `<dir>` stands for the working folder, which does not exist yet when the rows are built;
    // fileExists() puts in the real path.
    QTest::newRow("existing file, full path") << "<dir>/scene.pov" << true;
    QTest::newRow("empty file") << "empty.pov" << true;
    QTest::newRow("missing file") << "missing.pov" << false;
    QTest::newRow("empty name") << "" << false;
    // Something of this name does exist, but only files count. The rows below likewise demand that
    // the name is taken literally: no wildcard matching, no trimming, no folding of case, and no
    // reading of a leading `:/` as a Qt resource path.
    QTest::newRow("directory") << "folder" << false;
    QTest::newRow("wildcards") << "*.pov" << false;
    QTest::newRow("blank before the name") << " scene.pov" << false;
    QTest::newRow("other case") << "SCENE.POV" << false;
    QTest::newRow("resource-like name") << ":/scene.pov" << false;
    QTest::newRow("file as a folder") << "scene.pov/inner" << false;
}

void tst_OutputFileCheck::fileExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    writeFile(m_folder->filePath(QStringLiteral("scene.pov")), "// scene\r\n");
    writeFile(m_folder->filePath(QStringLiteral("empty.pov")), "");
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("folder")));
    name.replace(QLatin1String("<dir>"), m_folder->path());
    QCOMPARE(FileExists(name), exists);
}

void tst_OutputFileCheck::answers_data()
{
    // A row may queue fewer answers than there are boxes; the rest get their default button. With
    // only OK queued, the warning is accepted and the confirmation falls back to No, so the file
    // stays.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("fileKept");
    QTest::addColumn<bool>("focusBack");
    QTest::newRow("OK then Yes deletes") << QList<int>{AnswerOK, AnswerYes}
                                         << QStringList{kWarningTitle, kConfirmTitle, kStatusTitle} << false << false;
    QTest::newRow("OK then No keeps") << QList<int>{AnswerOK, AnswerNo} << QStringList{kWarningTitle, kConfirmTitle}
                                      << true << true;
    QTest::newRow("Cancel keeps") << QList<int>{AnswerCancel} << QStringList{kWarningTitle} << true << true;
    // Enter presses the default buttons: Cancel at the warning.
    QTest::newRow("default answers keep") << QList<int>{} << QStringList{kWarningTitle} << true << true;
    QTest::newRow("OK then default keeps") << QList<int>{AnswerOK} << QStringList{kWarningTitle, kConfirmTitle}
                                           << true << true;
}

void tst_OutputFileCheck::answers()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, titles);
    QFETCH(bool, fileKept);
    QFETCH(bool, focusBack);

    const QByteArray oldScene = "// old scene\r\n";
    writeFile(m_folder->filePath(QStringLiteral("old.pov")), oldScene);
    // A second file with the same content shows that the deletion touches nothing but the file
    // named in the box.
    writeFile(m_folder->filePath(QStringLiteral("neighbour.pov")), oldScene);
    enterCreateModeWith(QStringLiteral("old.pov"));
    // Queued before the focus moves, since the boxes ask for their answers while the check is
    // running.
    for (int answer : answers)
        MsgBoxSeam::queueAnswer(answer);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    finishPendingChecks();

    QCOMPARE(SeamedMessages::titles(), titles);
    const auto& shown = MsgBoxSeam::shown();
    QCOMPARE(shown.at(0).text,
             QStringLiteral("The file to create: 'old.pov' already Exists!\n\rSelect OK to Overwrite, or Cancel to Rename."));
    // Style 273 makes Cancel the default and 292 below makes No the default, so pressing Enter
    // without reading never deletes a file. tst_MessageBoxStyles shows the real boxes for both
    // values.
    QCOMPARE(shown.at(0).style, 273);
    // The comparison of titles has already fixed the number of boxes, so these conditions only
    // skip the boxes that the row does not expect.
    if (shown.size() > 1) {
        QCOMPARE(shown.at(1).text, QStringLiteral("Are you sure you want to DELETE 'old.pov' ?"));
        QCOMPARE(shown.at(1).style, 292);
    }
    if (shown.size() > 2) {
        QCOMPARE(shown.at(2).text, QStringLiteral("File 'old.pov' Deleted."));
        QCOMPARE(shown.at(2).style, 64);
    }
    QCOMPARE(QFile::exists(m_folder->filePath(QStringLiteral("old.pov"))), fileKept);
    if (fileKept)
        QCOMPARE(readFile(m_folder->filePath(QStringLiteral("old.pov"))), oldScene);
    QCOMPARE(readFile(m_folder->filePath(QStringLiteral("neighbour.pov"))), oldScene);
    // After a deletion the focus goes on to where Tab was heading, which is IncludeFileName in
    // Create mode. After a refusal it returns to the file name box so that the user can choose
    // another name.
    QCOMPARE(QApplication::focusWidget(), focusBack ? c("SelectedFile") : c("IncludeFileName"));
    QCOMPARE(c<QLineEdit>("SelectedFile")->text(), QStringLiteral("old.pov"));
}

void tst_OutputFileCheck::everyWayOfLeavingChecks_data()
{
    QTest::addColumn<int>("leave");
    QTest::newRow("Tab") << int(Leave::Tab);
    QTest::newRow("Shift+Tab") << int(Leave::BackTab);
    QTest::newRow("click in another box") << int(Leave::Click);
    QTest::newRow("Alt+R") << int(Leave::Mnemonic);
    // Press and release arrive together, before the check queued by the press has run.
    QTest::newRow("click on Replicate") << int(Leave::ClickReplicate);
}

void tst_OutputFileCheck::everyWayOfLeavingChecks()
{
    QFETCH(int, leave);
    writeFile(m_folder->filePath(QStringLiteral("old.pov")), "// old\r\n");
    enterCreateModeWith(QStringLiteral("old.pov"));
    QSignalSpy replicatePressed(c<QPushButton>("cmdReplicate"), &QPushButton::clicked);
    // One answer is enough, as one box is expected. A check started twice by the same move would
    // show up as a second warning title below.
    MsgBoxSeam::queueAnswer(AnswerCancel);

    switch (Leave(leave)) {
    case Leave::Tab: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); break;
    case Leave::BackTab: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab); break;
    case Leave::Click: QTest::mouseClick(c("ObjectName"), Qt::LeftButton); break;
    // Sent to the window and not to the focused box, unlike the Tab keys; the shortcut has to move
    // the focus by itself.
    case Leave::Mnemonic: QTest::keyClick(m_window.get(), Qt::Key_R, Qt::AltModifier); break;
    case Leave::ClickReplicate: QTest::mouseClick(c("cmdReplicate"), Qt::LeftButton); break;
    }
    finishPendingChecks();

    QCOMPARE(SeamedMessages::titles(), QStringList{kWarningTitle});
    QCOMPARE(QApplication::focusWidget(), c("SelectedFile"));
    // Refusing the overwrite on the way to Replicate also keeps the run from starting.
    QVERIFY(!c<QPushButton>("cmdReplicate")->isDown());
    // Only the mouse click completes before the queued check runs, so clicked is emitted once
    // there and not at all for the other ways, Alt+R included. Even then no run follows: the
    // single warning title and the unchanged file show it.
    QCOMPARE(replicatePressed.count(), Leave(leave) == Leave::ClickReplicate ? 1 : 0);
    QCOMPARE(readFile(m_folder->filePath(QStringLiteral("old.pov"))), QByteArray("// old\r\n"));
}

void tst_OutputFileCheck::overwriteThenReplicateWritesANewFile()
{
    writeFile(m_folder->filePath(QStringLiteral("Basic.dat")), "// basic scene");
    writeFile(m_folder->filePath(QStringLiteral("old.pov")), "// old scene\r\n");
    typeInto(c<QLineEdit>("ObjectName"), QStringLiteral("Tree"));
    typeInto(c<QLineEdit>("Replications"), QStringLiteral("1"));
    enterCreateModeWith(QStringLiteral("old.pov"));
    MsgBoxSeam::queueAnswer(AnswerOK);
    MsgBoxSeam::queueAnswer(AnswerYes);
    QTest::mouseClick(c("cmdReplicate"), Qt::LeftButton);
    finishPendingChecks();
    QVERIFY(WaitForReplicateEnd());

    QCOMPARE(SeamedMessages::titles(), (QStringList{kWarningTitle, kConfirmTitle, kStatusTitle, kStatusTitle}));
    QCOMPARE(MsgBoxSeam::shown().back().text, QStringLiteral("Finished Replicating.\n\rNow render your scene!"));
    const QByteArray scene = readFile(m_folder->filePath(QStringLiteral("old.pov")));
    QVERIFY2(scene.startsWith("// basic scene\r\n// The following was created by Scatterwright on "), scene.constData());
    QVERIFY(!scene.contains("// old scene"));
}

void tst_OutputFileCheck::refusedNameIsCheckedAgain()
{
    writeFile(m_folder->filePath(QStringLiteral("old.pov")), "// old\r\n");
    enterCreateModeWith(QStringLiteral("old.pov"));
    MsgBoxSeam::queueAnswer(AnswerCancel);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    finishPendingChecks();
    // Moving the focus back from inside the check did not start it again.
    QCOMPARE(SeamedMessages::titles(), QStringList{kWarningTitle});

    // The name has not been edited since the refusal, yet leaving the box must ask again. The seam
    // keeps adding to its list, so one earlier title and two new ones make three.
    MsgBoxSeam::queueAnswer(AnswerOK);
    MsgBoxSeam::queueAnswer(AnswerNo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    finishPendingChecks();
    QCOMPARE(SeamedMessages::titles(), (QStringList{kWarningTitle, kWarningTitle, kConfirmTitle}));
    QCOMPARE(QApplication::focusWidget(), c("SelectedFile"));
}

void tst_OutputFileCheck::realBoxesGiveTheFocusBack()
{
    writeFile(m_folder->filePath(QStringLiteral("old.pov")), "// old\r\n");
    enterCreateModeWith(QStringLiteral("old.pov"));
    // Ends the seam that init() set up, so that MsgBox opens real windows from here on. Those take
    // the focus from the main window and give it back, which the seam cannot imitate.
    m_messages.reset();

    // Presses Enter, the default button, in every box that comes up.
    QStringList answered;
    // Arms itself again after each box, so a second check would be answered too and leave a second
    // title in `answered` instead of blocking the test.
    std::function<void(QWidget*)> pressEnter = [&](QWidget* box) {
        answered << box->windowTitle();
        QTest::keyClick(box, Qt::Key_Enter);
        WhenModalShown(pressEnter);
    };
    WhenModalShown(pressEnter);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE(answered, QStringList{kWarningTitle});
    // The focus went back to the file name box, and getting it back from the box started no second check.
    QTRY_COMPARE(m_window->focusWidget(), c("SelectedFile"));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), c("SelectedFile"));
    finishPendingChecks();
    QCOMPARE(answered, QStringList{kWarningTitle});
    QVERIFY(FileExists(m_folder->filePath(QStringLiteral("old.pov"))));
}

// A fresh window is in Append mode, so no option is clicked first. The file exists, and the same
// Tab would raise the warning in Create mode. Here Tab leads to ObjectName, not to
// IncludeFileName.
void tst_OutputFileCheck::appendModeNeverChecks()
{
    writeFile(m_folder->filePath(QStringLiteral("old.pov")), "// old\r\n");
    typeInto(c<QLineEdit>("SelectedFile"), QStringLiteral("old.pov"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    finishPendingChecks();
    QVERIFY(MsgBoxSeam::shown().empty());
    QCOMPARE(QApplication::focusWidget(), c("ObjectName"));
}

void tst_OutputFileCheck::clickOnAnOptionChecksTheModeAsLeft_data()
{
    QTest::addColumn<bool>("leftInCreateMode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("shown");
    // Create mode puts SCATWRT.POV into the box only once the box is left.
    QTest::newRow("Append mode, click on Create") << false << QStringLiteral("SCATWRT.POV") << QStringList();
    QTest::newRow("Create mode, click on Append") << true << QStringLiteral("old.pov") << QStringList{kWarningTitle};
    // Append mode empties the box of SCATWRT.POV; the check is of the name as it was.
    QTest::newRow("Create mode with SCATWRT.POV, click on Append")
        << true << QStringLiteral("SCATWRT.POV") << QStringList{kWarningTitle};
}

void tst_OutputFileCheck::clickOnAnOptionChecksTheModeAsLeft()
{
    QFETCH(bool, leftInCreateMode);
    QFETCH(QString, name);
    QFETCH(QStringList, shown);
    writeFile(m_folder->filePath(name), "// old\r\n");
    if (leftInCreateMode)
        enterCreateModeWith(name);
    else
        typeInto(c<QLineEdit>("SelectedFile"), name);
    // Stays unused in the row that expects no box. In the others it refuses the overwrite, so the
    // file must keep its content.
    MsgBoxSeam::queueAnswer(AnswerCancel);

    // The click both leaves the box and changes the mode. For old.pov left in Create mode, the
    // warning must still name 'old.pov', although Append is the checked option by the end.
    QTest::mouseClick(c(leftInCreateMode ? "optAppend" : "optCreate"), Qt::LeftButton);
    finishPendingChecks();

    QCOMPARE(SeamedMessages::titles(), shown);
    if (!shown.isEmpty())
        QVERIFY(MsgBoxSeam::shown().front().text.contains(QLatin1Char('\'') + name + QLatin1Char('\'')));
    // Refusing the overwrite does not undo the choice of mode: the clicked option stays checked.
    QCOMPARE(c<QRadioButton>(leftInCreateMode ? "optAppend" : "optCreate")->isChecked(), true);
    QCOMPARE(readFile(m_folder->filePath(name)), QByteArray("// old\r\n"));
}

void tst_OutputFileCheck::anotherWindowTakingTheFocusDoesNotCheck()
{
    writeFile(m_folder->filePath(QStringLiteral("old.pov")), "// old\r\n");
    enterCreateModeWith(QStringLiteral("old.pov"));

    QWidget otherWindow;
    auto* otherBox = new QLineEdit(&otherWindow);
    otherWindow.show();
    otherWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
    otherBox->setFocus(Qt::OtherFocusReason);
    QCOMPARE(QApplication::focusWidget(), otherBox);
    // Gives a wrongly queued check the chance to run before the messages are found empty.
    finishPendingChecks();
    QVERIFY(MsgBoxSeam::shown().empty());

    // Back in the main window the focus returns to the box; leaving it now checks.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), c("SelectedFile"));
    finishPendingChecks();
    QVERIFY(MsgBoxSeam::shown().empty());
    // Leaving the box inside the window must still ask. This shows that the silence so far came
    // from the change of window and not from a check that had been switched off.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    finishPendingChecks();
    QCOMPARE(SeamedMessages::titles(), QStringList{kWarningTitle});
}

void tst_OutputFileCheck::failedDeletionIsReported()
{
    // A file that even the superuser cannot delete.
    const QString undeletable = QStringLiteral("/proc/version");
    // The test depends on this: for a name that does not exist there would be no warning, and the
    // deletion would never be tried.
    QVERIFY(FileExists(undeletable));
    enterCreateModeWith(undeletable);
    MsgBoxSeam::queueAnswer(AnswerOK);
    MsgBoxSeam::queueAnswer(AnswerYes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    finishPendingChecks();

    const auto& shown = MsgBoxSeam::shown();
    QCOMPARE(shown.size(), std::size_t{3});
    // Style 16 is the stop icon with a lone OK, where a successful deletion shows 64, the
    // information icon. The title must differ from that of the success notice as well.
    QCOMPARE(shown.at(2).style, 16);
    QVERIFY2(shown.at(2).text.contains(QLatin1String("'/proc/version'")), qPrintable(shown.at(2).text));
    // The system may refuse with either wording, depending on the rights the test runs with, so
    // both are accepted as the reason.
    const bool givesReason = shown.at(2).text.contains(QLatin1String("not permitted"))
                             || shown.at(2).text.contains(QLatin1String("Permission denied"));
    QVERIFY2(givesReason, qPrintable(shown.at(2).text));
    QVERIFY(shown.at(2).title != kStatusTitle);
    QVERIFY(FileExists(undeletable));
    // A failed deletion is treated like a refusal: the name is still taken, so the focus returns
    // to its box.
    QCOMPARE(QApplication::focusWidget(), c("SelectedFile"));
}

QTEST_MAIN(tst_OutputFileCheck)
#include "tst_OutputFileCheck.moc"
