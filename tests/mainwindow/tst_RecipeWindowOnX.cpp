// Scatter, Open Recipe and Save Recipe on an Xvfb of the test's own, the file
// named through the file dialogs' seam: a recipe opened fills the main and
// Placement windows so that Replicate writes what `scatterwright --recipe`
// writes, and saving it again writes what `--save-recipe` writes.

#include "tests/mainwindow/MainWindowTesting.h"
#include "tests/support/ReplicateEnd.h"
#include "tests/support/TestXServer.h"
#include "gui/shell/FileDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <functional>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

const QByteArray kRecipe = R"(format = 1
[scene]
mode = "create"
file = "scene.pov"
include = "ring.inc"
object = "Ring"
copies = 60
[look]
texture = """finish { phong 1 }
normal { bumps 0.3 }"""
color = "Red"
sizes = [0.5, 2]
[variety]
size_decimals = 1
[area]
from = [-20, 0, -20]
to = [20, 4, 20]
[placement]
seed = 42
turn = "y"
keep_apart = 1.5
density_map = "map.png"
)";

// The copies of a scene, without the creation comment that tells the minute of the run.
QString Blocks(const QByteArray& scene)
{
    QString text = QString::fromUtf8(scene);
    // The match stops before the carriage return, so the line's ending and everything after it
    // still take part in the comparison.
    text.replace(QRegularExpression(QStringLiteral("created by Scatterwright on [^\r]*")), QString());
    return text;
}

// Serves as the failure text of checks on messages: a message that was not expected is then
// printed instead of only counted.
QString ShownTexts()
{
    QStringList texts;
    for (const ShownMessage& message : MsgBoxSeam::shown())
        texts << message.text;
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

class tst_RecipeWindowOnX final : public QObject {
    Q_OBJECT

public:
    // Keeps a reference, so the server has to outlive the test object; main() declares it first
    // for that.
    explicit tst_RecipeWindowOnX(const TestXServer& server) : m_server(server) {}

private slots:
    void init();
    void cleanup();
    void openedRecipeRunsAsTheCommandLineRunsIt();
    void recipeStandingOnAnObjectRunsAndSavesAsTheCommandLine();
    void recipeThatCannotBeReadChangesNothing();
    void measuredDistanceShowsAtOnceRunsAndSavesAsAuto();
    void cancelledMeasuringLeavesTheWindowAsItWas();

private:
    // Triggers the menu item and answers its file dialog with path.
    void chooseThrough(const char* item, const QString& path);
    QByteArray runProgram(const QStringList& arguments);
    QString file(const char* name) const { return m_folder->filePath(QString::fromLatin1(name)); }
    // Opens auto.toml, whose keep_apart is "auto", and hands the Placement window
    // to look as it measures; the window is put away if look leaves it open.
    void openMeasuring(const std::function<void(QDialog*)>& look);

    const TestXServer& m_server;
    std::unique_ptr<TemporaryWorkingDir> m_folder;
    std::unique_ptr<frmMain> m_window;
};

void tst_RecipeWindowOnX::init()
{
    if (!m_server.missingProgram().isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(m_server.missingProgram())));
    if (!m_server.problem().isEmpty())
        QFAIL(qPrintable(m_server.problem()));
    m_folder = std::make_unique<TemporaryWorkingDir>();
    writeFile(file("Basic.dat"), "#version 3.7;\r\n#include \"colors.inc\"\r\n");
    writeFile(file("r.toml"), kRecipe);
    // The command line's run needs the include file beside the scene.
    writeFile(file("ring.inc"), "#declare Ring = torus { 1, 0.25 }\r\n");
    // A map of four grey pixels, 40, 100, 160 and 220 from left to right, for the recipe's
    // density_map.
    QImage ramp(4, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 4; ++x)
        ramp.setPixel(x, 0, qRgb(60 * x + 40, 60 * x + 40, 60 * x + 40));
    QVERIFY(ramp.save(file("map.png"), "PNG"));
    m_window = shownMainWindow();
    MsgBoxSeam::activate();
}

void tst_RecipeWindowOnX::cleanup()
{
    m_window.reset();
    m_folder.reset();
    MsgBoxSeam::deactivate();
    FileDialogSeam::deactivate();
}

void tst_RecipeWindowOnX::chooseThrough(const char* item, const QString& path)
{
    FileDialogSeam::activate();
    FileDialogSeam::setNextFileName(path);
    control<QAction>(*m_window, item)->trigger();
    const std::vector<FileQuestion> asked = FileDialogSeam::asked();
    FileDialogSeam::deactivate();
    QCOMPARE(asked.size(), std::size_t{1});
    const bool saving = qstrcmp(item, "SaveRecipe") == 0;
    QCOMPARE(asked.front().title, saving ? QStringLiteral("Save Recipe") : QStringLiteral("Open Recipe"));
    QCOMPARE(asked.front().saving, saving);
    QCOMPARE(QFileInfo(asked.front().start).canonicalFilePath(), QFileInfo(m_folder->path()).canonicalFilePath());
}

// Returns what the program wrote to its error output. An empty result therefore says three things
// at once: it ended within a minute, its exit code was 0, and it complained of nothing. A failed
// run starts with "failed: ", so it differs from empty even when the program printed nothing.
QByteArray tst_RecipeWindowOnX::runProgram(const QStringList& arguments)
{
    QProcess program;
    program.setWorkingDirectory(m_folder->path());
    program.start(QStringLiteral(SCATTERWRIGHT_PROGRAM), arguments);
    if (!program.waitForFinished(60000) || program.exitCode() != 0)
        return "failed: " + program.readAllStandardError();
    return program.readAllStandardError();
}

void tst_RecipeWindowOnX::openedRecipeRunsAsTheCommandLineRunsIt()
{
    chooseThrough("OpenRecipe", file("r.toml"));
    QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(ShownTexts()));
    QCOMPARE(control<QLineEdit>(*m_window, "SelectedFile")->text(), file("scene.pov"));
    QCOMPARE(control<QLineEdit>(*m_window, "Replications")->text(), QStringLiteral("60"));
    QVERIFY(!control<QCheckBox>(*m_window, "RandomObjectColors")->isChecked());
    QCOMPARE(control<QComboBox>(*m_window, "ObjectColor")->currentText(), QStringLiteral("Red"));
    QCOMPARE(control<QLineEdit>(*m_window, "MinObjectSize")->text(), QStringLiteral("0.5"));
    QCOMPARE(control<QLineEdit>(*m_window, "AreaY2")->text(), QStringLiteral("4"));

    control<QPushButton>(*m_window, "cmdReplicate")->click();
    QVERIFY(WaitForReplicateEnd());
    QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
    QCOMPARE(MsgBoxSeam::shown().front().title, QStringLiteral("Status"));
    const QString windowBlocks = Blocks(readFile(file("scene.pov")));
    QCOMPARE(windowBlocks.count(QStringLiteral("object { Ring")), 60);
    QVERIFY2(windowBlocks.contains(QStringLiteral("// Placement: seed=42 turn=y apart=1.5 density=\"")),
             qPrintable(windowBlocks.left(300)));
    QVERIFY(QFile::rename(file("scene.pov"), file("window.pov")));

    // Named as the window was given it, so that the density map's name in the placement line is the same.
    QCOMPARE(runProgram({QStringLiteral("--recipe"), file("r.toml")}), QByteArray());
    QCOMPARE(Blocks(readFile(file("scene.pov"))), windowBlocks);

    chooseThrough("SaveRecipe", file("saved.toml"));
    // A dry run checks what a run would, and a new scene must not exist yet.
    QVERIFY(QFile::remove(file("scene.pov")));
    QCOMPARE(runProgram({QStringLiteral("--recipe"), QStringLiteral("r.toml"), QStringLiteral("--save-recipe"),
                         QStringLiteral("cli.toml"), QStringLiteral("--dry-run")}),
             QByteArray());
    const QByteArray saved = readFile(file("saved.toml"));
    QVERIFY2(saved.contains("density_map = 'map.png'"), saved.constData());
    QCOMPARE(saved, readFile(file("cli.toml")));
}

// Standing on an object traces through POV-Ray, off the window's thread: the run ends with its message later.
void tst_RecipeWindowOnX::recipeStandingOnAnObjectRunsAndSavesAsTheCommandLine()
{
    // The hill's top is at y = -80 + 100 = 20. Its surface is at height 19 about 14 units from the
    // axis and at height 12 about 39 units from it, so the recipe's heights lie well inside the
    // area from -50 to 50.
    writeFile(file("ground.inc"),
              "#declare Ring = torus { 1, 0.25 }\r\n#declare Hill = sphere { <0, -80, 0>, 100 }\r\n");
    writeFile(file("on.toml"), R"(format = 1
[scene]
mode = "create"
file = "hill.pov"
include = "ground.inc"
object = "Ring"
copies = 20
[look]
color = "Red"
[area]
from = [-50, 0, -50]
to = [50, 0, 50]
[placement]
seed = 8
turn = "y"
on = "Hill"
align = 0.75
max_slope = 35
heights = [12, 19]
)");
    chooseThrough("OpenRecipe", file("on.toml"));
    QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(ShownTexts()));
    control<QPushButton>(*m_window, "cmdReplicate")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!MsgBoxSeam::shown().empty(), 60000);
    // Checked with the message texts as failure output, since a run that ends in an error also
    // ends the wait above.
    QVERIFY2(MsgBoxSeam::shown().front().title == QStringLiteral("Status"), qPrintable(ShownTexts()));
    const QString windowBlocks = Blocks(readFile(file("hill.pov")));
    QCOMPARE(windowBlocks.count(QStringLiteral("object { Ring")), 20);
    QVERIFY2(windowBlocks.contains(
                 QStringLiteral("// Placement: seed=8 turn=y on=Hill align=0.75 max-slope=35 heights=12,19\r\n")),
             qPrintable(windowBlocks.left(300)));
    QVERIFY(QFile::rename(file("hill.pov"), file("window.pov")));
    QCOMPARE(runProgram({QStringLiteral("--recipe"), file("on.toml")}), QByteArray());
    QCOMPARE(Blocks(readFile(file("hill.pov"))), windowBlocks);

    chooseThrough("SaveRecipe", file("saved.toml"));
    // The dry run below again needs the scene to be absent, though it was written only a moment
    // ago for the comparison.
    QVERIFY(QFile::remove(file("hill.pov")));
    QCOMPARE(runProgram({QStringLiteral("--recipe"), QStringLiteral("on.toml"), QStringLiteral("--save-recipe"),
                         QStringLiteral("cli.toml"), QStringLiteral("--dry-run")}),
             QByteArray());
    const QByteArray saved = readFile(file("saved.toml"));
    QVERIFY2(saved.contains("\non = 'Hill'\nalign = 0.75\nmax_slope = 35\nheights = [ 12, 19 ]\n"), saved.constData());
    QCOMPARE(saved, readFile(file("cli.toml")));
}

void tst_RecipeWindowOnX::recipeThatCannotBeReadChangesNothing()
{
    writeFile(file("bad.toml"), "[scene]\nobject = \"Ring\"\ncopies = 70000\n");
    auto* copies = control<QLineEdit>(*m_window, "Replications");
    copies->setText(QStringLiteral("12"));
    chooseThrough("OpenRecipe", file("bad.toml"));
    QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
    QCOMPARE(MsgBoxSeam::shown().front().title, QStringLiteral("Open Recipe"));
    QCOMPARE(MsgBoxSeam::shown().front().text,
             file("bad.toml")
                 + QStringLiteral(":3: scene.copies: \"70000\" is not a whole number from 1 to 32767."));
    QCOMPARE(copies->text(), QStringLiteral("12"));
}

void tst_RecipeWindowOnX::openMeasuring(const std::function<void(QDialog*)>& look)
{
    QByteArray recipe = kRecipe;
    recipe.replace("keep_apart = 1.5", "keep_apart = 'auto'");
    recipe.replace("copies = 60", "copies = 30");
    writeFile(file("auto.toml"), recipe);
    bool looked = false;
    WhenModalShown([&](QWidget* modal) {
        auto* placement = qobject_cast<QDialog*>(modal);
        QVERIFY2(placement && placement->objectName() == QStringLiteral("frmPlacement"), qPrintable(modal->objectName()));
        looked = true;
        look(placement);
    });
    chooseThrough("OpenRecipe", file("auto.toml"));
    QVERIFY(looked);
}

// keep_apart = "auto": the recipe's values show while POV-Ray measures in the
// Placement window, which takes the distance by itself; a Replicate writes
// what the command line writes, and Save Recipe keeps "auto".
void tst_RecipeWindowOnX::measuredDistanceShowsAtOnceRunsAndSavesAsAuto()
{
    control<QLineEdit>(*m_window, "Replications")->setText(QStringLiteral("12"));
    openMeasuring([this](QDialog* placement) {
        QCOMPARE(control<QLineEdit>(*m_window, "Replications")->text(), QStringLiteral("30"));
        QCOMPARE(control<QLineEdit>(*m_window, "ObjectName")->text(), QStringLiteral("Ring"));
        QVERIFY2(placement->findChild<QLabel*>(QStringLiteral("MeasureStatus"))->text().startsWith(
                     QStringLiteral("Measuring \"Ring\"")),
                 qPrintable(placement->findChild<QLabel*>(QStringLiteral("MeasureStatus"))->text()));
        QVERIFY(!placement->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled());
        // It takes the measured distance by itself.
        QVERIFY(QTest::qWaitFor([placement] { return !placement->isVisible(); }, 60000));
    });
    QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(ShownTexts()));
    QVERIFY(!QApplication::activeModalWidget());

    control<QPushButton>(*m_window, "cmdReplicate")->click();
    QVERIFY(WaitForReplicateEnd());
    QVERIFY2(MsgBoxSeam::shown().size() == 1 && MsgBoxSeam::shown().front().title == QStringLiteral("Status"),
             qPrintable(ShownTexts()));
    const QString windowBlocks = Blocks(readFile(file("scene.pov")));
    QCOMPARE(windowBlocks.count(QStringLiteral("object { Ring")), 30);
    QVERIFY(QFile::rename(file("scene.pov"), file("window.pov")));
    QCOMPARE(runProgram({QStringLiteral("--recipe"), file("auto.toml")}), QByteArray());
    QCOMPARE(Blocks(readFile(file("scene.pov"))), windowBlocks);

    chooseThrough("SaveRecipe", file("saved.toml"));
    QVERIFY(QFile::remove(file("scene.pov")));
    QCOMPARE(runProgram({QStringLiteral("--recipe"), QStringLiteral("auto.toml"), QStringLiteral("--save-recipe"),
                         QStringLiteral("cli.toml"), QStringLiteral("--dry-run")}),
             QByteArray());
    const QByteArray saved = readFile(file("saved.toml"));
    QVERIFY2(saved.contains("\nkeep_apart = 'auto'\n"), saved.constData());
    QCOMPARE(saved, readFile(file("cli.toml")));
}

// Escape ends the measuring, and again closes the Placement window: the
// recipe is not opened, and the main window holds what it held.
void tst_RecipeWindowOnX::cancelledMeasuringLeavesTheWindowAsItWas()
{
    control<QLineEdit>(*m_window, "SelectedFile")->setText(file("mine.pov"));
    control<QLineEdit>(*m_window, "Replications")->setText(QStringLiteral("12"));
    control<QLineEdit>(*m_window, "ObjectName")->setText(QStringLiteral("Cone"));
    openMeasuring([](QDialog* placement) {
        QTest::keyClick(placement, Qt::Key_Escape);
        QCOMPARE(placement->findChild<QLabel*>(QStringLiteral("MeasureStatus"))->text(),
                 QStringLiteral("Measuring was cancelled."));
        QVERIFY(placement->isVisible());
        QTest::keyClick(placement, Qt::Key_Escape);
    });
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(control<QLineEdit>(*m_window, "Replications")->text(), QStringLiteral("12"));
    QCOMPARE(control<QLineEdit>(*m_window, "ObjectName")->text(), QStringLiteral("Cone"));
    chooseThrough("SaveRecipe", file("saved.toml"));
    QVERIFY2(MsgBoxSeam::shown().empty(), qPrintable(ShownTexts()));
    const QByteArray saved = readFile(file("saved.toml"));
    QVERIFY2(saved.contains("object = 'Cone'") && !saved.contains("keep_apart"), saved.constData());
}

int main(int argc, char* argv[])
{
    // Comes before the QApplication, which connects to its display while it is constructed, and is
    // destroyed after it, since locals go in reverse order. QTEST_MAIN would not do here: it
    // builds the test object without arguments.
    const TestXServer server;
    QApplication app(argc, argv);
    tst_RecipeWindowOnX test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RecipeWindowOnX.moc"
