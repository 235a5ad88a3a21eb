// What the main window does in answer to the user: the two modes, the
// check-box rules, the file-picking commands, the information windows, the
// colour catalogue at load time and the drawing while minimised.

#include "gui/chooser/ChooseFile.h"
#include "gui/chooser/frmChooseFile.h"
#include "tests/mainwindow/MainWindowTesting.h"
#include "tests/support/ReplicateEnd.h"
#include "gui/mainwindow/MinimisedDrawing.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "engine/run/modCommon.h"
#include "tests/support/ScriptedSource.h"
#include "gui/preview/frmPreview.h"
#include "gui/shell/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QListWidget>
#include <QScopeGuard>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// The text is compared with QCOMPARE, so the line feed followed by the carriage return has to
// match in exactly this order.
const QString kModeMessage = QStringLiteral("You must select the 'Append' option\n\rto load an Append File.");

// Takes a snapshot of the enabled state of the named widgets below the window, keyed by object
// name, so that two snapshots can be compared in one step. Unnamed widgets are left out because
// they would all share the empty key and overwrite one another.
QMap<QString, bool> enabledStates(const QWidget& window)
{
    QMap<QString, bool> states;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty())
            states.insert(widget->objectName(), widget->isEnabled());
    }
    return states;
}

// Answers the file chooser, once it is up, with the given path and OK.
void answerChooser(const QString& path, QString* patternShown)
{
    // The reaction is set up before the command that opens the chooser, because that command
    // returns only once the chooser is closed. The path is captured by value, as callers pass
    // temporaries that are gone by then, while patternShown must point at a string that outlives
    // the chooser.
    WhenModalShown([path, patternShown](QWidget* chooser) {
        *patternShown = control<QLineEdit>(*chooser, "SelectPattern")->text();
        control<QLineEdit>(*chooser, "SelectedFile")->setText(path);
        QTest::mouseClick(control(*chooser, "cmdOK"), Qt::LeftButton);
    });
}

// Reads the icon at the spot where a dot is centred. A window without a usable icon gives an
// invalid colour, which callers must tell apart from a real pixel with isValid().
QColor iconPixel(const QWidget& window)
{
    const QImage image = window.windowIcon().pixmap(64, 64).toImage();
    if (image.isNull())
        return {};
    return image.pixelColor(MinimisedDrawing::dotCentre().toPoint());
}

}  // namespace

class tst_frmMainBehaviour final : public QObject {
    Q_OBJECT

private slots:
    void init() { m_window = shownMainWindow(); }
    // Runs after a failed check too, where the macro has left the test function early, so the next
    // case meets neither the old window nor an active message seam.
    void cleanup()
    {
        m_window.reset();
        MsgBoxSeam::deactivate();
    }

    void createModeSwitchesControls();
    void appendModeClearsOnlyTheDefaultName_data();
    void appendModeClearsOnlyTheDefaultName();
    void checkBoxesEnableTheirControls();
    void sceneFileCommandsInCreateModeShowInfo();
    void sceneFileCommandsInAppendModeOpenTheChooser();
    void includeFileCommandsOpenTheChooser();
    void fileDialogsOpenInTheScenesFolder_data();
    void fileDialogsOpenInTheScenesFolder();
    void aboutIsModalInstructionsAreNot();
    void catalogueFailureStopsTheLoad();
    void catalogueFillsTheColourList();
    void workingFolderNamedInLatin1();
    void minimisedWindowDrawsIntoItsIcon();
    void dotColoursNeverIncludeWhite();

private:
    // The default type is enough for clicks and for enabled or visible checks; name the real class
    // where text, check state or rows are read. The pointer is good only until cleanup() destroys
    // the window.
    template <typename Control = QWidget>
    Control* c(const char* name) const
    {
        return control<Control>(*m_window, name);
    }
    // The result is null for an unknown name and callers use it unchecked, so the names passed
    // here must stay equal to the object names of the actions.
    QAction* menuItem(const char* name) const { return m_window->findChild<QAction*>(QString::fromLatin1(name)); }

    std::unique_ptr<frmMain> m_window;
};

void tst_frmMainBehaviour::createModeSwitchesControls()
{
    const SeamedMessages messages;
    // A name of the user's own is put in first, to show that entering Create replaces it:
    // "picked.pov" becomes "SCATWRT.POV" below.
    typeInto(c<QLineEdit>("SelectedFile"), QStringLiteral("picked.pov"));
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);

    QVERIFY(c<QRadioButton>("optCreate")->isChecked());
    QVERIFY(!c<QRadioButton>("optAppend")->isChecked());
    QVERIFY(c("CreateLabel")->isVisible());
    QVERIFY(!c("AppendToLabel")->isVisible());
    QVERIFY(c("IncludeFileName")->isEnabled());
    QVERIFY(c("IncludeFileNameLabel")->isEnabled());
    QVERIFY(menuItem("OpenInclude")->isEnabled());
    // The command stays enabled in Create mode although it opens no chooser there; it answers with
    // a message instead.
    QVERIFY(menuItem("OpenAppend")->isEnabled());
    QCOMPARE(c<QLineEdit>("SelectedFile")->text(), QStringLiteral("SCATWRT.POV"));
    // The click itself gives the focus to the option button, so finding it in the file name box
    // shows that the mode switch moved it on.
    QCOMPARE(QApplication::focusWidget(), c("SelectedFile"));

    typeInto(c<QLineEdit>("IncludeFileName"), QStringLiteral("trees.inc"));
    QTest::mouseClick(c("optAppend"), Qt::LeftButton);
    QVERIFY(!c("CreateLabel")->isVisible());
    QVERIFY(c("AppendToLabel")->isVisible());
    QVERIFY(!c("IncludeFileName")->isEnabled());
    QVERIFY(!c("IncludeFileNameLabel")->isEnabled());
    QVERIFY(!menuItem("OpenInclude")->isEnabled());
    QVERIFY(c("SelectedFile")->isEnabled());
    // Switching keeps the include file for the next time Create is chosen.
    QCOMPARE(c<QLineEdit>("IncludeFileName")->text(), QStringLiteral("trees.inc"));
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    QCOMPARE(c<QLineEdit>("IncludeFileName")->text(), QStringLiteral("trees.inc"));
    QVERIFY(MsgBoxSeam::shown().empty());
}

// The clearing rests on an exact match with the default name. The same letters in lower case, or
// the same name behind a folder, count as the user's own choice and stay.
void tst_frmMainBehaviour::appendModeClearsOnlyTheDefaultName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("afterAppend");
    QTest::newRow("default name") << "SCATWRT.POV"
                                  << "";
    QTest::newRow("small letters") << "scatwrt.pov"
                                   << "scatwrt.pov";
    QTest::newRow("with a folder") << "./SCATWRT.POV"
                                   << "./SCATWRT.POV";
    QTest::newRow("another name") << "forest.pov"
                                  << "forest.pov";
}

void tst_frmMainBehaviour::appendModeClearsOnlyTheDefaultName()
{
    QFETCH(QString, name);
    QFETCH(QString, afterAppend);
    const SeamedMessages messages;
    const TemporaryWorkingDir folder;
    // Create has to be chosen before the name is typed, because choosing it writes the default
    // name into the box and would overwrite the row's value.
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    typeInto(c<QLineEdit>("SelectedFile"), name);
    QTest::mouseClick(c("optAppend"), Qt::LeftButton);
    QCOMPARE(c<QLineEdit>("SelectedFile")->text(), afterAppend);
    // Append mode does not move the focus.
    QCOMPARE(QApplication::focusWidget(), c("optAppend"));
}

// The check boxes start checked and work in opposite directions: unchecking the colour box enables
// its controls, since a fixed colour is then needed, while unchecking the size box disables the
// size limits.
void tst_frmMainBehaviour::checkBoxesEnableTheirControls()
{
    QTest::mouseClick(c("RandomObjectColors"), Qt::LeftButton);
    QVERIFY(c("LabelObjectColor")->isEnabled());
    QVERIFY(c("ObjectColor")->isEnabled());
    QCOMPARE(c<QComboBox>("ObjectColor")->currentText(), QStringLiteral("Red"));
    QTest::mouseClick(c("RandomObjectColors"), Qt::LeftButton);
    QVERIFY(!c("LabelObjectColor")->isEnabled());
    QVERIFY(!c("ObjectColor")->isEnabled());

    // Typed before the limits are disabled, so the later check shows that switching them off and
    // on again keeps the value.
    typeInto(c<QLineEdit>("MinObjectSize"), QStringLiteral("2"));
    QTest::mouseClick(c("RandomObjectSizes"), Qt::LeftButton);
    for (const char* name : {"LabelMinObjectSize", "LabelMaxObjectSize", "MinObjectSize", "MaxObjectSize"})
        QVERIFY2(!c(name)->isEnabled(), name);
    // The way back uses the space bar, so the rule is shown to hold for the keyboard as well as
    // the mouse.
    QTest::keyClick(c("RandomObjectSizes"), Qt::Key_Space);
    for (const char* name : {"LabelMinObjectSize", "LabelMaxObjectSize", "MinObjectSize", "MaxObjectSize"})
        QVERIFY2(c(name)->isEnabled(), name);
    QCOMPARE(c<QLineEdit>("MinObjectSize")->text(), QStringLiteral("2"));

    // No other control depends on the rotation box. Comparing whole snapshots catches a change in
    // a named widget that a list of expected names would miss.
    const auto before = enabledStates(*m_window);
    QTest::mouseClick(c("RandomObjectRotation"), Qt::LeftButton);
    QVERIFY(!c<QCheckBox>("RandomObjectRotation")->isChecked());
    QCOMPARE(enabledStates(*m_window), before);
}

void tst_frmMainBehaviour::sceneFileCommandsInCreateModeShowInfo()
{
    const SeamedMessages messages;
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    // Typed after Create is chosen, as that choice fills in the default name. The text must
    // survive both commands.
    typeInto(c<QLineEdit>("SelectedFile"), QStringLiteral("kept.pov"));

    QTest::mouseDClick(c("SelectedFile"), Qt::LeftButton);
    menuItem("OpenAppend")->trigger();

    QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{2});
    for (const ShownMessage& message : MsgBoxSeam::shown()) {
        QCOMPARE(message.text, kModeMessage);
        QCOMPARE(message.style, 64);
        QCOMPARE(message.title, QStringLiteral("Info"));
    }
    QCOMPARE(c<QLineEdit>("SelectedFile")->text(), QStringLiteral("kept.pov"));
    // Together with the unchanged name this shows that the message came in place of the chooser
    // and not ahead of it.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_frmMainBehaviour::sceneFileCommandsInAppendModeOpenTheChooser()
{
    const TemporaryWorkingDir folder;
    QString pattern;
    // The window starts in Append mode, so no option needs a click first. The file is never
    // created; the path typed in the chooser is expected back unchanged all the same.
    answerChooser(folder.filePath(QStringLiteral("old.pov")), &pattern);
    QTest::mouseDClick(c("SelectedFile"), Qt::LeftButton);
    QCOMPARE(pattern, QStringLiteral("*.pov"));
    QCOMPARE(c<QLineEdit>("SelectedFile")->text(), folder.filePath(QStringLiteral("old.pov")));

    answerChooser(folder.filePath(QStringLiteral("other.pov")), &pattern);
    menuItem("OpenAppend")->trigger();
    QCOMPARE(pattern, QStringLiteral("*.pov"));
    QCOMPARE(c<QLineEdit>("SelectedFile")->text(), folder.filePath(QStringLiteral("other.pov")));
}

void tst_frmMainBehaviour::includeFileCommandsOpenTheChooser()
{
    const SeamedMessages messages;
    const TemporaryWorkingDir folder;
    // The include file box and its menu item are disabled until Create is chosen, and a disabled
    // action ignores trigger().
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    MsgBoxSeam::deactivate();

    QString pattern;
    answerChooser(QStringLiteral("/objects/trees.inc"), &pattern);
    QTest::mouseDClick(c("IncludeFileName"), Qt::LeftButton);
    QCOMPARE(pattern, QStringLiteral("*.inc"));
    QCOMPARE(c<QLineEdit>("IncludeFileName")->text(), QStringLiteral("/objects/trees.inc"));

    answerChooser(QStringLiteral("/objects/rocks.inc"), &pattern);
    menuItem("OpenInclude")->trigger();
    QCOMPARE(pattern, QStringLiteral("*.inc"));
    QCOMPARE(c<QLineEdit>("IncludeFileName")->text(), QStringLiteral("/objects/rocks.inc"));
}

void tst_frmMainBehaviour::fileDialogsOpenInTheScenesFolder_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("appendMode");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("folder");
    struct Scene {
        const char* label;
        bool appendMode;
        QString scene;   // <elsewhere> and <work> stand for the test's folders
        QString folder;  // where the dialog is to open
    };
    const Scene scenes[] = {
        {"in another folder", true, QStringLiteral("<elsewhere>/farm.pov"), QStringLiteral("<elsewhere>")},
        {"named from the working folder", false, QStringLiteral("scenes/farm.pov"), QStringLiteral("<work>/scenes")},
        {"in a folder that is not there", true, QStringLiteral("<elsewhere>/gone/farm.pov"), QStringLiteral("<work>")},
        {"named bare", false, QStringLiteral("farm.pov"), QStringLiteral("<work>")},
    };
    for (const char* dialog : {"OpenRecipe", "SaveRecipe", "DensityMap", "SavePicture"}) {
        for (const Scene& scene : scenes)
            QTest::addRow("%s, scene %s", dialog, scene.label)
                << QString::fromLatin1(dialog) << scene.appendMode << scene.scene << scene.folder;
    }
}

// Every file dialog of the program opens where the scene named in the main
// window is, as long as that folder is there, and asks again each time: the
// Placement and preview windows follow a scene named after they were made.
void tst_frmMainBehaviour::fileDialogsOpenInTheScenesFolder()
{
    QFETCH(QString, dialog);
    QFETCH(bool, appendMode);
    QFETCH(QString, scene);
    QFETCH(QString, folder);
    const SeamedMessages messages;
    const TemporaryWorkingDir work;
    const QTemporaryDir elsewhere;
    QVERIFY(work.entered() && elsewhere.isValid());
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("scenes")));
    const auto placed = [&](QString text) {
        return text.replace(QStringLiteral("<elsewhere>"), elsewhere.path()).replace(QStringLiteral("<work>"), work.path());
    };
    QTest::mouseClick(c(appendMode ? "optAppend" : "optCreate"), Qt::LeftButton);
    // A form Save Recipe takes.
    c<QLineEdit>("ObjectName")->setText(QStringLiteral("Rock"));
    c<QLineEdit>("Replications")->setText(QStringLiteral("5"));
    // Asked once before the scene is named, so that the windows that ask exist already.
    const auto ask = [&] {
        FileDialogSeam::activate();
        if (dialog == QLatin1String("DensityMap")) {
            WhenModalShown(FirstLook::AfterAMoment, [](QWidget* placement) {
                control<QPushButton>(*placement, "cmdChooseDensityMap")->click();
            });
            menuItem("Placement")->trigger();
        } else if (dialog == QLatin1String("SavePicture")) {
            auto* preview = m_window->findChild<frmPreview*>();
            QVERIFY(preview);
            QImage picture(4, 3, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            preview->showPicture(picture);
            control<QPushButton>(*preview, "cmdSavePicture")->click();
        } else {
            menuItem(qPrintable(dialog))->trigger();
        }
    };
    c<QLineEdit>("SelectedFile")->setText(QStringLiteral("first.pov"));
    ask();
    FileDialogSeam::deactivate();
    c<QLineEdit>("SelectedFile")->setText(placed(scene));
    ask();
    const std::vector<FileQuestion> asked = FileDialogSeam::asked();
    FileDialogSeam::deactivate();
    QStringList shown;
    for (const ShownMessage& message : MsgBoxSeam::shown())
        shown << message.text;
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
    QCOMPARE(asked.size(), std::size_t{1});
    QFileInfo start(asked.front().start);
    if (dialog == QLatin1String("SavePicture")) {
        QCOMPARE(start.fileName(), QStringLiteral("preview.png"));
        start = QFileInfo(start.absolutePath());
    }
    QVERIFY2(start.isAbsolute(), qPrintable(start.filePath()));
    QCOMPARE(start.canonicalFilePath(), QFileInfo(placed(folder)).canonicalFilePath());
}

void tst_frmMainBehaviour::aboutIsModalInstructionsAreNot()
{
    const TemporaryWorkingDir folder;
    writeFile(folder.filePath(QStringLiteral("scatwrt.dat")), "How to use the program.\r\n");

    // Stays false if no modal window appears or if one of another name does, so a single check
    // after trigger() covers both cases. The flag is final by then, because trigger() returns only
    // when the modal window has closed.
    bool aboutWasModal = false;
    WhenModalShown([&aboutWasModal](QWidget* about) {
        aboutWasModal = about->objectName() == QLatin1String("frmAbout");
        QTest::mouseClick(control(*about, "cmdOK"), Qt::LeftButton);
    });
    menuItem("About")->trigger();
    QVERIFY(aboutWasModal);
    QVERIFY(!QApplication::activeModalWidget());

    menuItem("Info")->trigger();
    QWidget* instructions = topLevelNamed(QStringLiteral("frmInstructions"));
    QVERIFY(instructions);
    QVERIFY(instructions->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    // A window that is not modal must leave the main window usable while it is open.
    QVERIFY(m_window->isEnabled());
    // This is a top-level window of its own, so it is put away here and does not stay on the
    // screen for later tests.
    instructions->hide();
}

void tst_frmMainBehaviour::catalogueFailureStopsTheLoad()
{
    const SeamedMessages messages;
    const TemporaryWorkingDir emptyFolder;
    // Called directly so that its return value can be checked. The current folder is new and
    // empty, which makes the catalogue search fail.
    QVERIFY(!m_window->Form_Load());
    QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
    const ShownMessage& shown = MsgBoxSeam::shown().front();
    // Names the file and the folder it was looked for in.
    QVERIFY2(shown.text.contains(QDir::current().absoluteFilePath(QStringLiteral("Colors.mdb"))),
             qPrintable(shown.text));
    QCOMPARE(shown.style, 16);
    // A failed load must leave the list without rows, not partly filled.
    QCOMPARE(c<QComboBox>("ObjectColor")->count(), 0);
}

void tst_frmMainBehaviour::catalogueFillsTheColourList()
{
    const QString sourceDir = qEnvironmentVariable("SCATTERWRIGHT_SOURCE_DIR");
    const QString catalogue = sourceDir + QStringLiteral("/data/Colors.mdb");
    // A missing catalogue skips the test instead of failing it, so the other tests can still run
    // without the data.
    if (!QFile::exists(catalogue))
        QSKIP("no colour catalogue to load");
    const SeamedMessages messages;
    const TemporaryWorkingDir folder;
    QVERIFY(QFile::copy(catalogue, folder.filePath(QStringLiteral("Colors.mdb"))));

    QVERIFY(m_window->Form_Load());
    QVERIFY(MsgBoxSeam::shown().empty());
    auto* colours = c<QComboBox>("ObjectColor");
    // Without this check, an empty list set against an empty table would pass the row loop below
    // without comparing anything.
    QVERIFY(colours->count() > 0);
    // The same copy of the catalogue is loaded a second time, apart from the window, to get the
    // expected rows. The path in the first argument is built from the folder of the test program,
    // so that file must lie beside it.
    const LoadedCatalogue expected =
        LoadColorCatalogue((QCoreApplication::applicationDirPath() + QStringLiteral("/scatterwright-colors"))
                               .toStdString(),
                           folder.filePath(QStringLiteral("Colors.mdb")).toStdString());
    QVERIFY(!expected.error);
    // The counts are compared before the rows, because a mismatch ends the test here and keeps the
    // loop within the table.
    QCOMPARE(colours->count(), int(ColorCount(expected.table)));
    for (int row = 0; row < colours->count(); ++row)
        QCOMPARE(colours->itemText(row).toStdString(), expected.table.at(std::size_t(row)).Color);
    // The box keeps the text it starts with.
    QCOMPARE(colours->currentText(), QStringLiteral("Red"));
}

// A folder and a scene file whose names are Latin-1 bytes, not UTF-8: the
// catalogue is found, the chooser lists the file, and the run appends to it.
void tst_frmMainBehaviour::workingFolderNamedInLatin1()
{
    const QString sourceDir = qEnvironmentVariable("SCATTERWRIGHT_SOURCE_DIR");
    const std::string catalogue = (sourceDir + QStringLiteral("/data/Colors.mdb")).toStdString();
    const SeamedMessages messages;
    const TemporaryWorkingDir parent;
    const std::string folder = parent.path().toStdString() + "/caf\xe9";
    const std::string scene = folder + "/sc\xe8ne.pov";
    QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
    // Qt's own removal of the temporary folder would miss names that are not UTF-8.
    const auto removeFolder = qScopeGuard([&] { std::filesystem::remove_all(folder); });
    QVERIFY(std::filesystem::copy_file(catalogue, folder + "/Colors.mdb"));
    {
        std::ofstream existing(scene, std::ios::binary);
        existing << "// old\r\n";
    }
    QCOMPARE(::chdir(folder.c_str()), 0);
    // A chooser from an earlier test would open elsewhere; the program makes its own here.
    delete LoadChooseFile();

    QVERIFY(m_window->Form_Load());
    QStringList shown;
    for (const ShownMessage& message : MsgBoxSeam::shown())
        shown << message.text;
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));

    // Chosen in the chooser, which shows the name with a replacement character.
    QStringList listed;
    WhenModalShown([&](QWidget* chooser) {
        auto* files = chooser->findChild<QListWidget*>(QStringLiteral("Files"));
        for (int row = 0; row < files->count(); ++row)
            listed << files->item(row)->text();
        const QList<QListWidgetItem*> found = files->findItems(QStringLiteral("sc\uFFFDne.pov"), Qt::MatchExactly);
        if (!found.isEmpty()) {
            files->setCurrentItem(found.front());
            emit files->itemDoubleClicked(found.front());
        }
        chooser->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    menuItem("OpenAppend")->trigger();
    QCOMPARE(listed, QStringList{QStringLiteral("sc\uFFFDne.pov")});

    typeInto(c<QLineEdit>("ObjectName"), QStringLiteral("Ring"));
    typeInto(c<QLineEdit>("Replications"), QStringLiteral("1"));
    QTest::mouseClick(c("cmdReplicate"), Qt::LeftButton);
    QVERIFY(WaitForReplicateEnd());
    QCOMPARE(SeamedMessages::titles(), QStringList{QStringLiteral("Status")});
    std::ifstream written(scene, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    QVERIFY2(text.starts_with("// old\r\n") && text.find("//  End of Replication") != std::string::npos, text.c_str());
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    QCOMPARE(entries, std::size_t{2});  // the catalogue and the scene, no file of a mangled name

    // A bare name typed in the box lies in the same folder, and so does the basic scene text.
    {
        std::ofstream basic(folder + "/Basic.dat", std::ios::binary);
        basic << "// basic\r\n";
    }
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    typeInto(c<QLineEdit>("SelectedFile"), QStringLiteral("typed.pov"));
    QTest::mouseClick(c("cmdReplicate"), Qt::LeftButton);
    QVERIFY(WaitForReplicateEnd());
    QVERIFY(std::filesystem::exists(folder + "/typed.pov"));
}

void tst_frmMainBehaviour::minimisedWindowDrawsIntoItsIcon()
{
    const QColor background = m_window->centralWidget()->palette().color(QPalette::Window);
    bool sawDrawing = false;
    // Watches the icon from inside the animation's event processing and
    // restores the window once a dot has been drawn.
    QTimer watcher;
    watcher.setInterval(5);
    connect(&watcher, &QTimer::timeout, this, [&] {
        const QColor pixel = iconPixel(*m_window);
        // An invalid colour means no icon, an alpha below 255 an empty one, and the window colour
        // a cleared one; what is left is a dot. The watcher stops before the window is restored,
        // so it acts once.
        if (m_window->isMinimized() && pixel.isValid() && pixel.alpha() == 255 && pixel != background) {
            sawDrawing = true;
            watcher.stop();
            m_window->showNormal();
        }
    });
    // Started before the window is minimised, so the watcher is already running when the drawing
    // begins.
    watcher.start();
    m_window->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(sawDrawing, 20000);
    QTRY_VERIFY(!m_window->isMinimized());
    // Afterwards the window keeps an empty icon, not the drawing and not the program's icon.
    QCoreApplication::sendPostedEvents();
    // An invalid QColor reports an alpha of 255, so this passes only for a real, transparent icon
    // and not for a missing one.
    QTRY_COMPARE(iconPixel(*m_window).alpha(), 0);
}

void tst_frmMainBehaviour::dotColoursNeverIncludeWhite()
{
    // floor(15 r): the lowest r gives the first entry, the highest the 15th.
    ScriptedSource source({0.0, 0.5, 0x1.fffffffffffffp-1});
    // The draws give 15 × 0 = 0, 15 × 0.5 = 7.5 and, for the largest double below 1, just under
    // 15. Rounded down these are the entries 0, 7 and 14, so the last of the sixteen, index 15, is
    // out of reach.
    QCOMPARE(DotColour(source), kSixteenColorPalette.at(0));
    QCOMPARE(DotColour(source), kSixteenColorPalette.at(7));
    QCOMPARE(DotColour(source), kSixteenColorPalette.at(14));
    // Three values were scripted for three colours, so each colour may take one draw and no more.
    QCOMPARE(source.tooMany(), std::size_t{0});
}

QTEST_MAIN(tst_frmMainBehaviour)
#include "tst_frmMainBehaviour.moc"
