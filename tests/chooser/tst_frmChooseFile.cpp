// The file chooser as a user meets it: its lists, the pattern, the path boxes,
// OK and Cancel, the recovery from drive errors and its life between openings.
// Drives are folders of a temporary directory supplied through DriveSeam.

#include "gui/chooser/ChooseFile.h"
#include "gui/chooser/Drives.h"
#include "gui/chooser/FileList.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/PathText.h"
#include "gui/chooser/SystemBeep.h"
#include "gui/chooser/frmChooseFile.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NamedControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// Works the real chooser with simulated clicks and keys on a small folder tree that init builds
// anew for each test and data row. Drives, message boxes and beeps go through seams, which supply
// the drives and their errors, answer the messages and count the beeps. Some tests show the
// chooser without blocking and act on it directly; the others run ChooseFile, which blocks, and
// act from a callback while it is modal. Answers to messages are queued before the action that
// raises them. ChosenFile, the working directory and a hidden chooser outlive a single call, so
// init and cleanup reset them.
enum class Leave { OK, Cancel, WindowMenu };

QLineEdit* Box(QWidget* dialog, const char* name) { return control<QLineEdit>(*dialog, name); }
QListWidget* Files(QWidget* dialog) { return control<QListWidget>(*dialog, "Files"); }
QTreeWidget* Directory(QWidget* dialog) { return control<QTreeWidget>(*dialog, "Directory"); }
QComboBox* Drives(QWidget* dialog) { return control<QComboBox>(*dialog, "Drives"); }

// An entry's text is only its folder name; the full path is kept as user data of the first column.
// There must be a current entry, since it is used unchecked.
QString DirectoryPath(QWidget* dialog) { return Directory(dialog)->currentItem()->data(0, Qt::UserRole).toString(); }

QStringList Names(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// Empty when nothing is selected, which lets callers compare it with the first name of an empty
// list.
QString Highlighted(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

// A failed check in here leaves this helper, not the test that called it. The same goes for the
// other helpers that use QVERIFY.
void DoubleClick(QAbstractItemView* view, const QModelIndex& index)
{
    QVERIFY(index.isValid());
    // Scroll first: an entry outside the visible part has a rectangle outside the viewport, and
    // the clicks would miss it.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // A single click goes ahead of the double click, as with a real mouse. Both are sent to the
    // viewport because visualRect gives viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

enum class Opening { DoubleClick, Keyboard };

// Opens an entry by the name shown in the tree, whether it is a folder above the current one or a
// subdirectory below it.
void OpenDirectory(QWidget* dialog, const QString& name, Opening opening = Opening::DoubleClick)
{
    QTreeWidget* tree = Directory(dialog);
    // The search has to be recursive because each folder on the path is nested in the one above.
    // Exactly one entry may bear the name, so the folders of a test need names that differ within
    // the tree.
    const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY2(found.size() == 1, qPrintable(name));
    if (opening == Opening::DoubleClick) {
        DoubleClick(tree, tree->indexFromItem(found.front()));
        return;
    }
    tree->setFocus();
    // Return acts on the current entry, so it is set first.
    tree->setCurrentItem(found.front());
    QTest::keyClick(tree, Qt::Key_Return);
}

void DoubleClickFile(QWidget* dialog, const QString& name)
{
    QListWidget* files = Files(dialog);
    const QList<QListWidgetItem*> found = files->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    DoubleClick(files, files->indexFromItem(found.front()));
}

// Empties and fills the box by key presses rather than setText, so the chooser filters as it does
// for a user. It therefore passes through each partial pattern on the way.
void TypePattern(QWidget* dialog, const QString& pattern)
{
    QLineEdit* box = Box(dialog, "SelectPattern");
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, pattern);
}

// Runs ChooseFile; once the chooser is shown modally, does what the user does
// inside it and puts it away as asked, even when a check inside failed.
QString ChooseWith(const QString& fieldName, const std::function<void(frmChooseFile*)>& inside, Leave leave)
{
    // Must be set up before ChooseFile is called, because that call does not return until the
    // chooser is put away. Capturing by reference works since this function is still waiting in it
    // when the callback runs.
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* modal) {
        auto* chooser = qobject_cast<frmChooseFile*>(modal);
        // Ends the whole program, as merely returning would leave an unknown modal window open and
        // the test waiting for it.
        if (!chooser)
            qFatal("the file chooser is not the modal window");
        inside(chooser);
        // The callback may have put the chooser away itself, for instance by pressing Return on
        // OK. Then the leave argument goes unused.
        if (!chooser->isVisible())
            return;
        switch (leave) {
        case Leave::OK: control<QPushButton>(*chooser, "cmdOK")->click(); break;
        case Leave::Cancel: control<QPushButton>(*chooser, "cmdCancel")->click(); break;
        // Closes the window itself instead of pressing a button, which the chooser treats
        // differently: it is destroyed and not just hidden.
        case Leave::WindowMenu: chooser->close(); break;
        }
    });
    return ChooseFile(fieldName);
}

}  // namespace

// Each test starts from the same tree, with A/scenes as the working directory and no file
// confirmed. A holds the scenes, B is a second drive with the label SPARE, and C has no folder
// behind it.
class tst_frmChooseFile final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensOnTheWorkingDirectory();
    void openingADirectoryListsItsFiles_data();
    void openingADirectoryListsItsFiles();
    void patternFiltersWithoutRegardToCase_data();
    void patternFiltersWithoutRegardToCase();
    void typingRefiltersAtEveryKeystroke();
    void chooseFileSetsThePatternForTheField_data();
    void chooseFileSetsThePatternForTheField();
    void doubleClickPutsTheFullPathInTheBox_data();
    void doubleClickPutsTheFullPathInTheBox();
    void okConfirmsTheBoxExactly();
    void okAfterADirectoryChangeKeepsTheShownPath();
    void cancelReturnsThePathConfirmedBefore();
    void enterAndEscapeDoNotPutItAway();
    void drivesKeepTheirOwnDirectories();
    void driveErrorIsReportedAndCancelGoesBack_data();
    void driveErrorIsReportedAndCancelGoesBack();
    void okRetriesWhileTheDriveStillFails();
    void okAfterTheMediumIsInsertedAppliesTheDrive();
    void mainWindowsDriveIsUsedUntilAChangeSucceeds();
    void cancelWithNowhereToGoBackEndsTheChange();
    void popupOffersTheDrivesMountedNow();
    void closingThroughTheWindowMenuDestroysIt();
    void everyOpeningReadsTheDirectoryAgain();
    void namesThatAreNotUtf8AreListedAndChosenExactly();
    void deepPathsStayReadable_data();
    void deepPathsStayReadable();

private:
    QString at(const QString& relative) const { return m_root.filePath(relative); }
    Drive drive(const char* name, const char* label = "") const { return {at(name), label}; }
    // Drive texts are compared whole, so the label has to be given for B: without it the text
    // would lack the part in brackets.
    QString driveText(const char* name, const char* label = "") const { return DriveText(drive(name, label)); }
    frmChooseFile* shownChooser();
    void pickDrive(frmChooseFile* chooser, const char* name);

    // Removed and replaced after each test, so files made by one test cannot turn up in the lists
    // of the next.
    QTemporaryDir m_root;
    QString m_startDirectory;
    // Becomes null by itself when the chooser is destroyed, so cleanup can delete it without
    // checking.
    QPointer<frmChooseFile> m_chooser;
};

void tst_frmChooseFile::init()
{
    QVERIFY(m_root.isValid());
    QDir root(m_root.path());
    for (const char* directory : {"A/scenes/objects", "A/scenes/empty", "B"})
        QVERIFY(root.mkpath(directory));
    // The files stay empty because only their names matter. Two have capitals in the extension, to
    // show that patterns disregard case, and notes.txt matches neither *.pov nor *.inc.
    for (const char* file : {"A/scenes/SCATWRT.POV", "A/scenes/other.pov", "A/scenes/table.inc", "A/scenes/notes.txt",
                             "A/scenes/objects/chair.inc", "A/scenes/objects/lamp.INC", "B/boat.pov"}) {
        QFile touch(root.filePath(file));
        QVERIFY(touch.open(QIODevice::WriteOnly));
    }
    // C is a drive whose mount point has gone.
    DriveSeam::activate({drive("A"), drive("B", "SPARE"), drive("C")});
    MsgBoxSeam::activate();
    SystemBeepSeam::activate();
    m_startDirectory = QDir::currentPath();
    // A new chooser takes its first drive and directory from the working directory, so this has to
    // come before one is loaded.
    QVERIFY(QDir::setCurrent(at("A/scenes")));
    // A global that Cancel returns unchanged; a path left from an earlier test would show up as
    // its result.
    ChosenFile.clear();
}

void tst_frmChooseFile::cleanup()
{
    delete m_chooser.data();
    // ChooseFile may leave behind a hidden chooser that m_chooser does not know. LoadChooseFile
    // hands that one over, or builds one just to be deleted. This comes before the seams are
    // switched off, so that a chooser built here still sees the test drives.
    delete LoadChooseFile();
    // Leave the temporary tree before it is removed.
    QDir::setCurrent(m_startDirectory);
    SystemBeepSeam::deactivate();
    MsgBoxSeam::deactivate();
    DriveSeam::deactivate();
    QVERIFY(m_root.remove());
    // init fills m_root again for the next test or row and needs an existing directory for that.
    m_root = QTemporaryDir();
}

// Shows the chooser without running it modally, so the test goes on in a straight line. It is kept
// in m_chooser for cleanup to delete.
frmChooseFile* tst_frmChooseFile::shownChooser()
{
    m_chooser = LoadChooseFile();
    m_chooser->show();
    // QVERIFY cannot be used here, as it returns no value from a function that has to return one.
    if (!QTest::qWaitForWindowExposed(m_chooser))
        qFatal("the chooser was never shown");
    return m_chooser;
}

void tst_frmChooseFile::pickDrive(frmChooseFile* chooser, const char* name)
{
    QComboBox* drives = Drives(chooser);
    // Matching the start of the text finds a drive by its mount point whatever its label: B is
    // listed with [SPARE] after its path.
    const int index = drives->findText(at(name), Qt::MatchStartsWith);
    QVERIFY2(index >= 0, name);
    // Sets off the same change as a pick by the user. Any error messages are raised and answered
    // before this call returns, so their answers must already be queued.
    drives->setCurrentIndex(index);
}

void tst_frmChooseFile::opensOnTheWorkingDirectory()
{
    frmChooseFile* chooser = shownChooser();

    QCOMPARE(chooser->windowTitle(), QStringLiteral("File Selection"));
    QCOMPARE(chooser->size(), QSize(423, 338));
    // Equal limits mean that the window cannot be resized.
    QCOMPARE(chooser->minimumSize(), chooser->maximumSize());
    QVERIFY(!(chooser->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(chooser->windowFlags() & Qt::WindowSystemMenuHint);
    QCOMPARE(chooser->currentDrive(), driveText("A"));
    QCOMPARE(DirectoryPath(chooser), at("A/scenes"));
    // Sorted without regard to case: by character code the capitals of SCATWRT.POV would put it
    // first.
    QCOMPARE(Names(Files(chooser)), QStringList({"other.pov", "SCATWRT.POV"}));
    QCOMPARE(Highlighted(Files(chooser)), QString());
    QCOMPARE(Box(chooser, "SelectPattern")->text(), QStringLiteral("*.pov"));
    QCOMPARE(Box(chooser, "SelectedFile")->text(), QString());
    QCOMPARE(Box(chooser, "SelectedPath")->text(), QString());

    // Without an active window there is no application focus widget, and the key presses below
    // would have no target.
    QVERIFY(QTest::qWaitForWindowActive(chooser));
    QCOMPARE(QApplication::focusWidget(), Drives(chooser));
    QStringList tabbed;
    // Eight steps for eight controls: the last Tab has to come back to Drives, where the focus
    // began.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        tabbed << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(tabbed, QStringList({"Directory", "Files", "SelectedFile", "cmdOK", "SelectPattern", "cmdCancel",
                                  "SelectedPath", "Drives"}));
}

void tst_frmChooseFile::openingADirectoryListsItsFiles_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("byKeyboard");

    const QStringList objects{"chair.inc", "lamp.INC"};
    QTest::newRow("subdirectory") << "objects"
                                  << "*.inc"
                                  << "A/scenes/objects" << objects << false;
    QTest::newRow("no match") << "empty"
                              << "*.pov"
                              << "A/scenes/empty" << QStringList{} << false;
    // Opens a folder further up the shown path. A itself holds the folder scenes but no files, so
    // the list becomes empty.
    QTest::newRow("one up the path") << "A"
                                     << "*.pov"
                                     << "A" << QStringList{} << false;
    QTest::newRow("Enter opens") << "objects"
                                 << "*.inc"
                                 << "A/scenes/objects" << objects << true;
}

void tst_frmChooseFile::openingADirectoryListsItsFiles()
{
    QFETCH(QString, entry);
    QFETCH(QString, pattern);
    QFETCH(QString, path);
    QFETCH(QStringList, files);
    QFETCH(bool, byKeyboard);

    frmChooseFile* chooser = shownChooser();
    TypePattern(chooser, pattern);
    // A marker that shows whether changing the directory touches this box; only double-clicking a
    // file or typing should change it.
    Box(chooser, "SelectedFile")->setText(QStringLiteral("chosen earlier"));
    OpenDirectory(chooser, entry, byKeyboard ? Opening::Keyboard : Opening::DoubleClick);

    QCOMPARE(DirectoryPath(chooser), at(path));
    QCOMPARE(Box(chooser, "SelectedPath")->text(), at(path));
    QCOMPARE(Names(Files(chooser)), files);
    // The first file is highlighted after a change. With no files, value(0) gives an empty string,
    // just as Highlighted does.
    QCOMPARE(Highlighted(Files(chooser)), files.value(0));
    // Asks the window rather than the application, so the answer does not depend on the window
    // being active.
    QCOMPARE(chooser->focusWidget(), Files(chooser));
    QCOMPARE(Box(chooser, "SelectedFile")->text(), QStringLiteral("chosen earlier"));
}

void tst_frmChooseFile::patternFiltersWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("default scene name in capitals") << "*.pov" << QStringList{"other.pov", "SCATWRT.POV"};
    QTest::newRow("two patterns") << "*.POV;*.inc" << QStringList{"other.pov", "SCATWRT.POV", "table.inc"};
    // Splits into one pattern with spaces around it and parts that are blank. The spaces are
    // trimmed and blank parts match nothing; if they matched everything, all four files would be
    // listed.
    QTest::newRow("spaces and empty parts") << " *.txt ; ;" << QStringList{"notes.txt"};
    QTest::newRow("name prefix") << "scat*" << QStringList{"SCATWRT.POV"};
    // Five question marks fit the five letters of notes. The names other and table are as long but
    // fail on the extension.
    QTest::newRow("single character") << "?????.TXT" << QStringList{"notes.txt"};
    QTest::newRow("nothing matches") << "*.bak" << QStringList{};
}

void tst_frmChooseFile::patternFiltersWithoutRegardToCase()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, files);

    frmChooseFile* chooser = shownChooser();
    TypePattern(chooser, pattern);

    QCOMPARE(Names(Files(chooser)), files);
}

void tst_frmChooseFile::typingRefiltersAtEveryKeystroke()
{
    frmChooseFile* chooser = shownChooser();
    QLineEdit* box = Box(chooser, "SelectPattern");
    // Removes the initial *.pov, so the keys below make up the whole pattern.
    box->clear();

    QList<QStringList> seen;
    for (const QChar key : QStringLiteral("*.inc")) {
        // One list is recorded per key: * gives all four files, the next three steps match
        // nothing, and the full *.inc leaves table.inc.
        QTest::keyClick(box, key.toLatin1());
        seen << Names(Files(chooser));
    }

    // "*." asks for names that end with a dot.
    const QStringList all{"notes.txt", "other.pov", "SCATWRT.POV", "table.inc"};
    QCOMPARE(seen, QList<QStringList>({all, {}, {}, {}, {"table.inc"}}));
}

void tst_frmChooseFile::chooseFileSetsThePatternForTheField_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("scene file") << "SelectedFile"
                                << "*.pov" << QStringList{"other.pov", "SCATWRT.POV"};
    QTest::newRow("include file") << "IncludeFileName"
                                  << "*.inc" << QStringList{"table.inc"};
    // Any field name but SelectedFile gets the include pattern.
    QTest::newRow("any other field") << "ObjectName"
                                     << "*.inc" << QStringList{"table.inc"};
}

void tst_frmChooseFile::chooseFileSetsThePatternForTheField()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, pattern);
    QFETCH(QStringList, files);

    m_chooser = LoadChooseFile();
    // Leaves a different pattern in the chooser that ChooseFile will reuse, so the opening has to
    // replace it and not merely keep a default.
    TypePattern(m_chooser, QStringLiteral("*.txt"));

    QString shownPattern;
    QStringList shownFiles;
    ChooseWith(
        fieldName,
        [&](frmChooseFile* chooser) {
            // Copied out and compared after the call: a check that fails inside the callback would
            // end only the callback.
            shownPattern = Box(chooser, "SelectPattern")->text();
            shownFiles = Names(Files(chooser));
        },
        Leave::Cancel);

    QCOMPARE(shownPattern, pattern);
    QCOMPARE(shownFiles, files);
}

void tst_frmChooseFile::doubleClickPutsTheFullPathInTheBox_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("path");

    // The root already ends in a slash, so joining must not add a second one.
    QTest::newRow("root") << "/"
                          << "/SCATWRT.POV";
    QTest::newRow("below the root") << "/home/alice"
                                    << "/home/alice/SCATWRT.POV";
}

void tst_frmChooseFile::doubleClickPutsTheFullPathInTheBox()
{
    QFETCH(QString, directory);
    QFETCH(QString, path);
    // The joining is tested on its own because the files of the temporary tree can never lie
    // directly in the root.
    QCOMPARE(JoinDirectoryAndName(directory, QStringLiteral("SCATWRT.POV")), path);

    frmChooseFile* chooser = shownChooser();
    QListWidget* files = Files(chooser);
    // A single click on the first file, other.pov, selects it but must leave the box empty.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    QCOMPARE(Box(chooser, "SelectedFile")->text(), QString());

    DoubleClickFile(chooser, QStringLiteral("SCATWRT.POV"));
    QCOMPARE(Box(chooser, "SelectedFile")->text(), at("A/scenes/SCATWRT.POV"));
    QVERIFY(chooser->isVisible());
}

void tst_frmChooseFile::okConfirmsTheBoxExactly()
{
    // Set to something else, so that the empty result can only come from OK taking over the empty
    // box.
    ChosenFile = QStringLiteral("from an earlier opening");
    const QString emptied = ChooseWith(
        "SelectedFile", [](frmChooseFile* chooser) { Box(chooser, "SelectedFile")->clear(); }, Leave::OK);
    QCOMPARE(emptied, QString());
    QCOMPARE(ChosenFile, QString());

    // Runs in the same chooser, whose box was emptied above, so the typed text stands alone. No
    // such file exists: OK takes the text as it is, without looking for the file.
    const QString typed = ChooseWith(
        "SelectedFile", [](frmChooseFile* chooser) { QTest::keyClicks(Box(chooser, "SelectedFile"), "no such.pov"); },
        Leave::OK);
    QCOMPARE(typed, QStringLiteral("no such.pov"));
}

void tst_frmChooseFile::okAfterADirectoryChangeKeepsTheShownPath()
{
    const QString scene = at("A/scenes/SCATWRT.POV");
    QCOMPARE(ChooseWith(
                 "SelectedFile", [](frmChooseFile* chooser) { DoubleClickFile(chooser, "SCATWRT.POV"); }, Leave::OK),
             scene);

    QString highlighted;
    const QString returned = ChooseWith(
        "IncludeFileName",
        [&](frmChooseFile* chooser) {
            QCOMPARE(Box(chooser, "SelectedFile")->text(), scene);
            QCOMPARE(DirectoryPath(chooser), at("A/scenes"));
            // Highlights chair.inc in the new list without putting it in the box, so OK still
            // returns the scene confirmed in the first opening.
            OpenDirectory(chooser, "objects");
            highlighted = Highlighted(Files(chooser));
        },
        Leave::OK);

    QCOMPARE(highlighted, QStringLiteral("chair.inc"));
    QCOMPARE(returned, scene);
}

void tst_frmChooseFile::cancelReturnsThePathConfirmedBefore()
{
    // The box holds table.inc, but nothing has been confirmed yet, so Cancel returns the empty
    // text that init left.
    QCOMPARE(ChooseWith(
                 "IncludeFileName", [](frmChooseFile* chooser) { DoubleClickFile(chooser, "table.inc"); },
                 Leave::Cancel),
             QString());

    const QString scene = ChooseWith(
        "SelectedFile", [](frmChooseFile* chooser) { DoubleClickFile(chooser, "other.pov"); }, Leave::OK);
    QCOMPARE(scene, at("A/scenes/other.pov"));

    // Keeps hold of the chooser so that the checks below can tell whether Cancel hid it or
    // destroyed it.
    QPointer<frmChooseFile> chooser = LoadChooseFile();
    const QString cancelled = ChooseWith(
        "IncludeFileName",
        [](frmChooseFile* shown) {
            OpenDirectory(shown, "objects");
            DoubleClickFile(shown, "lamp.INC");
        },
        Leave::Cancel);
    // The double-clicked lamp.INC stays in the box alone; neither the result nor ChosenFile takes
    // it over.
    QCOMPARE(cancelled, scene);
    QCOMPARE(ChosenFile, scene);

    // Only hidden: the next opening finds everything as it was left.
    QCOMPARE(LoadChooseFile(), chooser.data());
    QVERIFY(!chooser->isVisible());
    QCOMPARE(Box(chooser, "SelectedFile")->text(), at("A/scenes/objects/lamp.INC"));
    QCOMPARE(Box(chooser, "SelectedPath")->text(), at("A/scenes/objects"));
    QCOMPARE(Highlighted(Files(chooser)), QStringLiteral("lamp.INC"));
    QString highlightedOnReopening;
    ChooseWith(
        "IncludeFileName", [&](frmChooseFile* shown) { highlightedOnReopening = Highlighted(Files(shown)); },
        Leave::Cancel);
    QCOMPARE(highlightedOnReopening, QStringLiteral("lamp.INC"));
}

void tst_frmChooseFile::enterAndEscapeDoNotPutItAway()
{
    bool stayedOpen = false;
    const QString returned = ChooseWith(
        "SelectedFile",
        [&](frmChooseFile* chooser) {
            QLineEdit* box = Box(chooser, "SelectedFile");
            QTest::keyClicks(box, "typed.pov");
            // Neither key may act as a button while the focus is in a text box: Return does not
            // stand for OK, nor Escape for Cancel.
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Escape);
            stayedOpen = chooser->isVisible();
            auto* ok = control<QPushButton>(*chooser, "cmdOK");
            // With the focus on the button, Return does press it. The chooser is then already
            // hidden when the callback ends, so Leave::Cancel is not carried out.
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
        },
        Leave::Cancel);

    QVERIFY(stayedOpen);
    // Proves that OK was pressed: Cancel would have returned the empty text from init.
    QCOMPARE(returned, QStringLiteral("typed.pov"));
}

void tst_frmChooseFile::drivesKeepTheirOwnDirectories()
{
    frmChooseFile* chooser = shownChooser();
    OpenDirectory(chooser, "objects");

    // B has not been visited yet, so it opens at its mount point.
    pickDrive(chooser, "B");
    QCOMPARE(chooser->currentDrive(), driveText("B", "SPARE"));
    QCOMPARE(DirectoryPath(chooser), at("B"));
    QCOMPARE(Box(chooser, "SelectedPath")->text(), at("B"));
    QCOMPARE(Highlighted(Files(chooser)), QStringLiteral("boat.pov"));
    QCOMPARE(chooser->focusWidget(), Files(chooser));

    pickDrive(chooser, "A");
    // A is shown where it was left, not at its mount point or at the working directory.
    QCOMPARE(DirectoryPath(chooser), at("A/scenes/objects"));

    // Walking the directory list onto the other drive shows that drive.
    OpenDirectory(chooser, QDir(m_root.path()).dirName());
    // B appears in the tree only once the folder that holds both drives is open, hence the step
    // before. No drive is picked here; the drive list has to follow the directory.
    OpenDirectory(chooser, "B");
    QCOMPARE(chooser->currentDrive(), driveText("B", "SPARE"));
    QVERIFY(MsgBoxSeam::shown().empty());
}

void tst_frmChooseFile::driveErrorIsReportedAndCancelGoesBack_data()
{
    QTest::addColumn<QString>("driveName");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<QString>("message");

    // Only the errors for a missing medium and a missing device carry this hint. The two spaces at
    // its start separate it from the number.
    const QString diskette = QStringLiteral("  Put a Diskette in the Drive & try again.");
    QTest::newRow("no medium") << "B" << ENOMEDIUM << "Error # 71" + diskette;
    QTest::newRow("no device") << "B" << ENODEV << "Error # 68" + diskette;
    // Zero injects no failure: the error comes from the folder C, which does not exist.
    QTest::newRow("mount point gone") << "C" << 0 << "Error # 76";
    QTest::newRow("permission") << "B" << EACCES << "Error # 70";
    QTest::newRow("input/output") << "B" << EIO << "Error # 57";
    // Stands for system errors without a number of their own, which share one message.
    QTest::newRow("any other") << "B" << ELOOP << "Error # 75";
}

void tst_frmChooseFile::driveErrorIsReportedAndCancelGoesBack()
{
    QFETCH(QString, driveName);
    QFETCH(int, systemError);
    QFETCH(QString, message);

    frmChooseFile* chooser = shownChooser();
    TypePattern(chooser, "*.inc");
    // Moves away from the starting directory, so going back can be told from starting over.
    OpenDirectory(chooser, "objects");
    DriveSeam::failDrive(at(driveName), systemError);
    MsgBoxSeam::queueAnswer(AnswerCancel);

    pickDrive(chooser, qPrintable(driveName));

    QCOMPARE(MsgBoxSeam::shown().size(), size_t(1));
    QCOMPARE(MsgBoxSeam::shown().front().text, message);
    QCOMPARE(MsgBoxSeam::shown().front().style, 17);
    QCOMPARE(MsgBoxSeam::shown().front().title, QStringLiteral("Error"));
    // Two beeps go with each message; the retry test below counts six for three.
    QCOMPARE(SystemBeepSeam::count(), 2);
    QCOMPARE(chooser->currentDrive(), driveText("A"));
    // Going back restores the directory last shown on A along with the drive, and the file list is
    // filled again from it.
    QCOMPARE(DirectoryPath(chooser), at("A/scenes/objects"));
    QCOMPARE(Box(chooser, "SelectedPath")->text(), at("A/scenes/objects"));
    QCOMPARE(Names(Files(chooser)), QStringList({"chair.inc", "lamp.INC"}));
    QCOMPARE(Highlighted(Files(chooser)), QStringLiteral("chair.inc"));
}

void tst_frmChooseFile::okRetriesWhileTheDriveStillFails()
{
    frmChooseFile* chooser = shownChooser();
    DriveSeam::failDrive(at("B"), ENOMEDIUM);
    // Each OK tries the drive again and fails again, and the third answer gives up, which makes
    // three messages in all.
    for (const int answer : {AnswerOK, AnswerOK, AnswerCancel})
        MsgBoxSeam::queueAnswer(answer);

    pickDrive(chooser, "B");

    QCOMPARE(MsgBoxSeam::shown().size(), size_t(3));
    for (const ShownMessage& shown : MsgBoxSeam::shown())
        QCOMPARE(shown.text, QStringLiteral("Error # 71  Put a Diskette in the Drive & try again."));
    QCOMPARE(SystemBeepSeam::count(), 6);
    QCOMPARE(chooser->currentDrive(), driveText("A"));
    QCOMPARE(DirectoryPath(chooser), at("A/scenes"));
}

void tst_frmChooseFile::okAfterTheMediumIsInsertedAppliesTheDrive()
{
    const QString spare = at("B");
    // Replaces the seam from init with one that calls this function at each beep. The second beep
    // belongs to the first message, so the drive is mended before the OK is acted on and the retry
    // succeeds. The path is captured by value because the seam keeps the function until cleanup,
    // after this test has returned.
    SystemBeepSeam::activate([spare] {
        if (SystemBeepSeam::count() == 2)
            DriveSeam::failDrive(spare, 0);
    });
    frmChooseFile* chooser = shownChooser();
    DriveSeam::failDrive(spare, ENOMEDIUM);

    pickDrive(chooser, "B");  // answered with the default button, OK

    QCOMPARE(MsgBoxSeam::shown().size(), size_t(1));
    QCOMPARE(chooser->currentDrive(), driveText("B", "SPARE"));
    QCOMPARE(DirectoryPath(chooser), spare);
    QCOMPARE(Names(Files(chooser)), QStringList({"boat.pov"}));

    // B is now the drive a later error goes back to.
    MsgBoxSeam::queueAnswer(AnswerCancel);
    pickDrive(chooser, "C");
    // The count runs on from the first message, so this is one more for C.
    QCOMPARE(MsgBoxSeam::shown().size(), size_t(2));
    QCOMPARE(chooser->currentDrive(), driveText("B", "SPARE"));
    QCOMPARE(DirectoryPath(chooser), spare);
}

void tst_frmChooseFile::mainWindowsDriveIsUsedUntilAChangeSucceeds()
{
    frmChooseFile* chooser = shownChooser();
    // No drive change has succeeded yet, so this is where Cancel leads: to B, although A is the
    // drive on show.
    chooser->setLastGoodDrive(driveText("B", "SPARE"));
    MsgBoxSeam::queueAnswer(AnswerCancel);
    pickDrive(chooser, "C");
    QCOMPARE(chooser->currentDrive(), driveText("B", "SPARE"));
    QCOMPARE(DirectoryPath(chooser), at("B"));

    // Going back to B counted as a successful change. From then on the chooser's own record is
    // used, and naming A here has no effect on where the next Cancel leads.
    chooser->setLastGoodDrive(driveText("A"));
    MsgBoxSeam::queueAnswer(AnswerCancel);
    pickDrive(chooser, "C");
    QCOMPARE(chooser->currentDrive(), driveText("B", "SPARE"));
    QCOMPARE(MsgBoxSeam::shown().size(), size_t(2));
}

void tst_frmChooseFile::cancelWithNowhereToGoBackEndsTheChange()
{
    frmChooseFile* chooser = shownChooser();
    // Set only once the chooser is shown, since it has to open on A first.
    DriveSeam::failDrive(at("A"), EIO);
    DriveSeam::failDrive(at("B"), ENOMEDIUM);
    // The first answer gives up on B, which sends the chooser back to A. A fails too, with Error #
    // 57, and the second answer gives up on that. The change must end there instead of trying A
    // for ever.
    MsgBoxSeam::queueAnswer(AnswerCancel);
    MsgBoxSeam::queueAnswer(AnswerCancel);

    pickDrive(chooser, "B");

    QCOMPARE(MsgBoxSeam::shown().size(), size_t(2));
    QCOMPARE(MsgBoxSeam::shown().back().text, QStringLiteral("Error # 57"));
    // The drive and directory shown before the change stay, even though A can no longer be read.
    QCOMPARE(chooser->currentDrive(), driveText("A"));
    QCOMPARE(DirectoryPath(chooser), at("A/scenes"));
}

void tst_frmChooseFile::popupOffersTheDrivesMountedNow()
{
    frmChooseFile* chooser = shownChooser();
    QVERIFY(QDir(m_root.path()).mkpath("D"));
    // Replaces the whole drive list while the chooser is open: D is new and A, the drive on show,
    // is missing.
    DriveSeam::activate({drive("B", "SPARE"), drive("D", "NEW")});

    QComboBox* drives = Drives(chooser);
    // Opening the popup is what makes the chooser read the drives again. The count is then B and D
    // from the new list plus A.
    drives->showPopup();
    drives->hidePopup();

    // A vanished drive stays while it is shown.
    QCOMPARE(drives->count(), 3);
    QVERIFY(drives->findText(driveText("D", "NEW")) >= 0);
    QCOMPARE(chooser->currentDrive(), driveText("A"));
    QCOMPARE(DirectoryPath(chooser), at("A/scenes"));
}

void tst_frmChooseFile::closingThroughTheWindowMenuDestroysIt()
{
    QPointer<frmChooseFile> first = LoadChooseFile();
    // Moved to the corner, so a new chooser that took over this position would fail the check for
    // the centre.
    first->move(0, 0);
    ChosenFile = QStringLiteral("confirmed before");

    const QString returned = ChooseWith(
        "IncludeFileName",
        [](frmChooseFile* chooser) {
            OpenDirectory(chooser, "objects");
            DoubleClickFile(chooser, "chair.inc");
        },
        Leave::WindowMenu);
    // Closing the window counts as Cancel: the double-clicked chair.inc is dropped.
    QCOMPARE(returned, QStringLiteral("confirmed before"));

    m_chooser = LoadChooseFile();
    // The old chooser is gone, so the values below come from a fresh one: an empty box, the
    // starting directory, and *.pov instead of the *.inc set by the last opening.
    QVERIFY(first.isNull());
    QCOMPARE(Box(m_chooser, "SelectedFile")->text(), QString());
    QCOMPARE(Box(m_chooser, "SelectPattern")->text(), QStringLiteral("*.pov"));
    QCOMPARE(DirectoryPath(m_chooser), at("A/scenes"));
    // Compares the whole window with its frame. Centres are rounded to whole pixels, which the
    // small tolerance below allows for.
    const QPoint offCentre = m_chooser->frameGeometry().center() - m_chooser->screen()->geometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, "the new chooser is not centred");
}

void tst_frmChooseFile::everyOpeningReadsTheDirectoryAgain()
{
    ChooseWith(
        "SelectedFile",
        [](frmChooseFile* chooser) {
            // Going down and up again ends in the starting directory but fills the SelectedPath
            // box, which is empty until a directory has been opened.
            OpenDirectory(chooser, "objects");
            OpenDirectory(chooser, "scenes");
            // Highlights other.pov at row 0. The file made below sorts ahead of it, so the
            // highlight has to follow the name to row 1 and not stay on the row.
            Files(chooser)->setCurrentRow(0);
            QCOMPARE(Names(Files(chooser)), QStringList({"other.pov", "SCATWRT.POV"}));
        },
        Leave::Cancel);
    // Made while the chooser was hidden, as a Create run makes its scene file.
    QFile made(at("A/scenes/new.pov"));
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();
    QVERIFY(QDir(at("A/scenes")).mkdir(QStringLiteral("fresh")));

    QStringList files;
    QString highlighted;
    QString directory;
    QStringList directories;
    ChooseWith(
        "SelectedFile",
        [&](frmChooseFile* chooser) {
            files = Names(Files(chooser));
            highlighted = Highlighted(Files(chooser));
            directory = Box(chooser, "SelectedPath")->text();
            // Walks the whole tree, as the subdirectories are nested below the current folder.
            for (QTreeWidgetItemIterator entry(Directory(chooser)); *entry; ++entry)
                directories << (*entry)->text(0);
        },
        Leave::Cancel);
    QCOMPARE(files, QStringList({"new.pov", "other.pov", "SCATWRT.POV"}));
    QCOMPARE(highlighted, QStringLiteral("other.pov"));
    QCOMPARE(directory, at("A/scenes"));
    QVERIFY2(directories.contains(QStringLiteral("fresh")), qPrintable(directories.join(QLatin1Char(' '))));
    QVERIFY(directories.contains(QStringLiteral("objects")));
}

void tst_frmChooseFile::namesThatAreNotUtf8AreListedAndChosenExactly()
{
    const std::string scenes = at("A/scenes").toStdString();
    // The bytes e4 and f6 are not valid UTF-8 where they stand. The first name is written as two
    // literals because the letter d after \xe4 would otherwise be read as another hexadecimal
    // digit.
    for (const std::string& name : {scenes
                                        + "/b\xe4"
                                          "d.pov",
                                    scenes + "/f\xf6lder/inner.pov"}) {
        // create_directories returns false for a folder that is already there, as A/scenes is, so
        // existence counts as well.
        QVERIFY(std::filesystem::create_directories(std::filesystem::path(name).parent_path())
                || std::filesystem::exists(std::filesystem::path(name).parent_path()));
        std::ofstream(name, std::ios::binary) << "";
    }
    // Qt's own removal of the temporary folder would miss names that are not UTF-8.
    const auto remove = qScopeGuard([&] {
        // Runs on each way out of the test, a failed check included, and so before cleanup removes
        // the rest of the tree.
        std::filesystem::remove_all(scenes + "/f\xf6lder");
        std::filesystem::remove(scenes
                                + "/b\xe4"
                                  "d.pov");
    });

    QStringList files;
    QStringList directories;
    QStringList inner;
    const QString chosen = ChooseWith(
        "SelectedFile",
        [&](frmChooseFile* chooser) {
            files = Names(Files(chooser));
            for (QTreeWidgetItemIterator entry(Directory(chooser)); *entry; ++entry)
                directories << (*entry)->text(0);
            // The tree shows a replacement character for the byte it cannot decode. Opening the
            // entry must still reach the real folder, which that displayed name alone could not
            // identify.
            OpenDirectory(chooser, QStringLiteral("f\uFFFDlder"));
            inner = Names(Files(chooser));
            OpenDirectory(chooser, QStringLiteral("scenes"));
            DoubleClickFile(chooser, QStringLiteral("b\uFFFDd.pov"));
        },
        Leave::OK);
    QCOMPARE(files, QStringList({QStringLiteral("b\uFFFDd.pov"), "other.pov", "SCATWRT.POV"}));
    QVERIFY2(directories.contains(QStringLiteral("f\uFFFDlder")), qPrintable(directories.join(QLatin1Char(' '))));
    QCOMPARE(inner, QStringList{QStringLiteral("inner.pov")});
    // The chosen text has to lead back to the exact bytes on disk; a path with the replacement
    // character in it would name a different file.
    QCOMPARE(TextToPath(chosen), scenes
                                     + "/b\xe4"
                                       "d.pov");
}

void tst_frmChooseFile::deepPathsStayReadable_data()
{
    QTest::addColumn<int>("levels");
    QTest::newRow("9 levels") << 9;
    QTest::newRow("60 levels") << 60;
}

void tst_frmChooseFile::deepPathsStayReadable()
{
    QFETCH(int, levels);
    QString deep = at("A");
    // Each level adds 27 characters, so 9 levels add 243 and 60 levels add 1620. The numbers are
    // padded to two digits, from folder-00 on, which keeps every name the same length and unique.
    for (int level = 0; level < levels; ++level)
        deep += QStringLiteral("/folder-%1-with-a-long-name").arg(level, 2, 10, QLatin1Char('0'));
    QVERIFY(QDir().mkpath(deep + QStringLiteral("/below")));
    QVERIFY(QDir::setCurrent(deep));
    frmChooseFile* chooser = shownChooser();
    QTreeWidget* tree = Directory(chooser);
    QCOMPARE(DirectoryPath(chooser), deep);

    // The current directory's entry, highlighted, and the subdirectory below
    // it, each show their name inside the list.
    const QImage shown = tree->viewport()->grab().toImage();
    // The current entry is drawn on the highlight colour and the one below it on the plain base
    // colour, so each needs its own ground to compare with.
    const QColor highlight = tree->palette().color(QPalette::Highlight);
    QTreeWidgetItem* current = tree->currentItem();
    QTreeWidgetItem* below = current->child(0);
    QVERIFY(below);
    QCOMPARE(below->text(0), QStringLiteral("below"));
    for (QTreeWidgetItem* entry : {current, below}) {
        const QRect row = tree->visualItemRect(entry);
        // Each level indents its entry further. At least 60 pixels must remain between the start
        // of the row and the right edge, or the name would have no room.
        QVERIFY2(row.left() + 60 <= tree->viewport()->width(),
                 qPrintable(QStringLiteral("%1 starts at %2").arg(entry->text(0)).arg(row.left())));
        int textPixels = 0;
        const QColor ground = entry == current ? highlight : tree->palette().color(QPalette::Base);
        // Counts pixels whose grey differs clearly from the ground. The first 20 pixels of the row
        // are passed over, so nothing drawn there is taken for text. A row scrolled partly out to
        // the left has a negative start: -35 would give -15, which is raised to 0 to stay inside
        // the picture.
        for (int x = qMax(0, row.left() + 20); x < qMin(shown.width(), row.right()); ++x)
            for (int y = row.top() + 2; y < row.bottom() - 1; ++y)
                textPixels += qAbs(qGray(shown.pixel(x, y)) - qGray(ground.rgb())) > 60 ? 1 : 0;
        // More than 15 such pixels are asked for, so a few stray ones do not pass for a name.
        QVERIFY2(textPixels > 15, qPrintable(QStringLiteral("%1: %2 text pixels").arg(entry->text(0)).arg(textPixels)));
    }
}

// Widgets need a full QApplication, so this test has to run on a platform that can show windows.
QTEST_MAIN(tst_frmChooseFile)
#include "tst_frmChooseFile.moc"
