// A batch run and a window run of the same values write the same text: the
// main window is filled in and Replicate pressed, then the program is run from
// its command line, without a display, with the options that name those values.

#include "tests/cmdline/CommandLineTesting.h"
#include "tests/mainwindow/MainWindowTesting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// The values of one run, as texts typed into the window's boxes.
struct RunValues {
    bool create = true;
    QString include;
    QString object = QStringLiteral("Ring");
    QString copies;
    QString texture;  // typed line by line, with Return between the lines
    QString color;    // empty: random colours
    QString minSize = QStringLiteral("1");
    QString maxSize = QStringLiteral("5");
    bool randomSizes = true;
    bool rotation = true;
    QStringList area{QStringLiteral("0"),   QStringLiteral("0"),  QStringLiteral("0"),
                     QStringLiteral("100"), QStringLiteral("25"), QStringLiteral("100")};
    // The placement window's values; an empty turn keeps all three axes.
    QString seed;
    QString turn;
    QString apart;  // "auto": Measure in the window
    bool onFloor = false;
    bool upZ = false;  // the scene's up axis z in place of y
    // Append mode: the folder the scenes lie in, below the working folder,
    // with a ring.inc of their own beside them that they include.
    QString sceneFolder;
    QByteArray recorded;  // what the placement comment must hold

    QString scene(const QString& name) const { return sceneFolder.isEmpty() ? name : sceneFolder + '/' + name; }

    bool placed() const { return !seed.isEmpty() || !turn.isEmpty() || !apart.isEmpty() || onFloor || upZ; }
};

// The command line that names the same values.
QStringList Options(const RunValues& values, const QString& scene)
{
    QStringList options{values.create ? QStringLiteral("--create") : QStringLiteral("--append"),
                        scene,
                        QStringLiteral("--object"),
                        values.object,
                        QStringLiteral("--copies"),
                        values.copies};
    if (!values.include.isEmpty())
        options << QStringLiteral("--include") << values.include;
    if (!values.texture.isEmpty())
        options << QStringLiteral("--texture") << values.texture;
    if (!values.color.isEmpty())
        options << QStringLiteral("--color") << values.color;
    options << QStringLiteral("--sizes") << values.minSize + QLatin1Char(',') + values.maxSize;
    if (!values.randomSizes)
        options << QStringLiteral("--no-random-sizes");
    if (!values.rotation)
        options << QStringLiteral("--no-rotation");
    options << QStringLiteral("--area") << values.area.join(QLatin1Char(','));
    if (!values.seed.isEmpty())
        options << QStringLiteral("--seed") << values.seed;
    if (!values.turn.isEmpty())
        options << QStringLiteral("--turn") << values.turn;
    if (!values.apart.isEmpty())
        options << QStringLiteral("--apart") << values.apart;
    if (values.onFloor)
        options << QStringLiteral("--on-floor");
    if (values.upZ)
        options << QStringLiteral("--up") << QStringLiteral("z");
    return options;
}

// The scene text with its creation comment, which tells the minute of the run, taken out.
QString WithoutCreationTime(const QByteArray& scene)
{
    static const QRegularExpression comment(QStringLiteral(
        "// The following was created by Scatterwright on \\d\\d-\\d\\d-\\d{4} @ \\d\\d:\\d\\d \\S+\r\n"));
    QString text = QString::fromUtf8(scene);
    const qsizetype found = text.count(comment);
    text.replace(comment, QStringLiteral("<creation comment>\r\n"));
    return found == 1 ? text : QStringLiteral("%1 creation comments in:\n").arg(found) + text;
}

const QByteArray kExistingScene = "// the user's scene\r\nsphere { <0, 0, 0>, 1 }\r\n";

}  // namespace

Q_DECLARE_METATYPE(RunValues)

class tst_BatchMatchesWindow final : public QObject {
    Q_OBJECT

private slots:
    void sameText_data();
    void sameText();

private:
    void fillIn(frmMain& window, const RunValues& values, const QString& scene);
    void choosePlacement(frmMain& window, const RunValues& values);
};

void tst_BatchMatchesWindow::fillIn(frmMain& window, const RunValues& values, const QString& scene)
{
    const auto type = [&window](const char* box, const QString& text) {
        typeInto(control<QLineEdit>(window, box), text);
    };
    const auto setChecked = [&window](const char* box, bool checked) {
        auto* checkBox = control<QCheckBox>(window, box);
        if (checkBox->isChecked() != checked)
            QTest::mouseClick(checkBox, Qt::LeftButton);
    };
    QTest::mouseClick(control(window, values.create ? "optCreate" : "optAppend"), Qt::LeftButton);
    type("SelectedFile", scene);
    if (values.create)
        type("IncludeFileName", values.include);
    type("ObjectName", values.object);
    type("Replications", values.copies);
    setChecked("RandomObjectColors", values.color.isEmpty());
    if (!values.color.isEmpty()) {
        auto* colour = control<QComboBox>(window, "ObjectColor");
        colour->lineEdit()->selectAll();
        QTest::keyClicks(colour, values.color);
    }
    auto* texture = control<QPlainTextEdit>(window, "Texture");
    texture->setFocus(Qt::MouseFocusReason);
    const QStringList lines = values.texture.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(texture, Qt::Key_Return);
        QTest::keyClicks(texture, lines[i]);
    }
    setChecked("RandomObjectRotation", values.rotation);
    setChecked("RandomObjectSizes", values.randomSizes);
    if (values.randomSizes) {
        type("MinObjectSize", values.minSize);
        type("MaxObjectSize", values.maxSize);
    }
    const char* const boxes[] = {"AreaX1", "AreaY1", "AreaZ1", "AreaX2", "AreaY2", "AreaZ2"};
    for (int i = 0; i < 6; ++i)
        type(boxes[i], values.area[i]);
}

// Scatter > Placement, the values typed in (Measure pressed for "auto"), then OK.
void tst_BatchMatchesWindow::choosePlacement(frmMain& window, const RunValues& values)
{
    bool accepted = false;
    WhenModalShown([&values, &accepted](QWidget* dialog) {
        typeInto(control<QLineEdit>(*dialog, "Seed"), values.seed);
        const QString turn = values.turn.isEmpty() ? QStringLiteral("xyz") : values.turn;
        // Chosen first, so that Measure measures about the axis chosen.
        control<QComboBox>(*dialog, "UpAxis")->setCurrentIndex(values.upZ ? 1 : 0);
        for (const char* axis : {"TurnX", "TurnY", "TurnZ"}) {
            auto* box = control<QCheckBox>(*dialog, axis);
            box->setChecked(turn.contains(QChar::fromLatin1(axis[4]).toLower()));
        }
        if (values.apart == QLatin1String("auto")) {
            QTest::mouseClick(control(*dialog, "cmdMeasure"), Qt::LeftButton);
            // POV-Ray measures while the dialog waits, usable.
            QTRY_VERIFY_WITH_TIMEOUT(control(*dialog, "cmdMeasure")->isEnabled(), 30000);
        } else
            typeInto(control<QLineEdit>(*dialog, "KeepApart"),
                     values.apart.isEmpty() ? QStringLiteral("0") : values.apart);
        control<QCheckBox>(*dialog, "StandOnFloor")->setChecked(values.onFloor);
        QTest::mouseClick(control(*dialog, "cmdOK"), Qt::LeftButton);
        accepted = !dialog->isVisible();
    });
    control<QAction>(window, "Placement")->trigger();
    QVERIFY(accepted);
}

void tst_BatchMatchesWindow::sameText_data()
{
    QTest::addColumn<RunValues>("values");

    // Without a seed only limits that leave one value to draw make two runs
    // comparable. The command line takes whole numbers only, which the window
    // reads alike, blanks and signs included.
    RunValues fixedCreate;
    fixedCreate.include = QStringLiteral("ring.inc");
    fixedCreate.copies = QStringLiteral(" 3 ");
    fixedCreate.texture = QStringLiteral("finish { phong 1 }\nnormal { bumps 0.4 }");
    fixedCreate.color = QStringLiteral("Gold");
    fixedCreate.rotation = false;
    fixedCreate.minSize = QStringLiteral("+2");
    fixedCreate.maxSize = QStringLiteral("2");
    fixedCreate.area = {QStringLiteral("7"), QStringLiteral("-3 "), QStringLiteral("10"),
                        QStringLiteral("7"), QStringLiteral("-3"),  QStringLiteral("010")};
    QTest::newRow("create, fixed values") << fixedCreate;

    RunValues fixedAppend;
    fixedAppend.create = false;
    fixedAppend.copies = QStringLiteral("2");
    fixedAppend.color = QStringLiteral("Red");
    fixedAppend.randomSizes = false;
    fixedAppend.rotation = false;
    fixedAppend.minSize = QStringLiteral("3");
    fixedAppend.area = {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"),
                        QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5")};
    QTest::newRow("append, fixed values") << fixedAppend;

    // A seed makes every random value comparable.
    RunValues seeded;
    seeded.include = QStringLiteral("ring.inc");
    seeded.copies = QStringLiteral("25");
    seeded.texture = QStringLiteral("finish { phong 1 }");
    seeded.minSize = QStringLiteral("1");
    seeded.maxSize = QStringLiteral("4");
    seeded.area = {QStringLiteral("-50"), QStringLiteral("0"),  QStringLiteral("-20"),
                   QStringLiteral("50"),  QStringLiteral("10"), QStringLiteral("80")};
    seeded.seed = QStringLiteral("42");
    QTest::newRow("create, seeded, every value random") << seeded;

    RunValues apartUpright;
    apartUpright.create = false;
    apartUpright.copies = QStringLiteral("40");
    apartUpright.area = {QStringLiteral("0"),   QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("150"), QStringLiteral("0"), QStringLiteral("150")};
    apartUpright.seed = QStringLiteral("4294967295");
    apartUpright.turn = QStringLiteral("y");
    apartUpright.apart = QStringLiteral("2.5");
    QTest::newRow("append, seeded, kept apart, upright") << apartUpright;

    // POV-Ray measures the ring both times: the window's Measure and the
    // batch run's --apart auto, and the floor rule in both runs.
    RunValues measured;
    measured.include = QStringLiteral("ring.inc");
    measured.copies = QStringLiteral("30");
    measured.seed = QStringLiteral("7");
    measured.turn = QStringLiteral("y");
    measured.apart = QStringLiteral("auto");
    measured.onFloor = true;
    QTest::newRow("create, seeded, measured apart, on the floor") << measured;

    // The same in a scene with z up: the ring is measured turned to it, the
    // floor is the box's lowest z, and the copies turn about z.
    RunValues measuredZUp = measured;
    measuredZUp.turn = QStringLiteral("z");
    measuredZUp.area = {QStringLiteral("0"),   QStringLiteral("0"),   QStringLiteral("-4"),
                        QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("30")};
    measuredZUp.upZ = true;
    measuredZUp.recorded = " floor=on up=z\r\n";
    QTest::newRow("create, seeded, measured apart, on the floor of a scene with z up") << measuredZUp;

    // Append mode measures the scene, whose include lies beside it, not the
    // working folder's ring.inc: upright copies of this ring keep 2 * |(3.5, 3.5)| apart.
    RunValues besideTheScene;
    besideTheScene.create = false;
    besideTheScene.copies = QStringLiteral("12");
    besideTheScene.randomSizes = false;
    besideTheScene.seed = QStringLiteral("19");
    besideTheScene.turn = QStringLiteral("y");
    besideTheScene.apart = QStringLiteral("auto");
    besideTheScene.sceneFolder = QStringLiteral("garden");
    besideTheScene.recorded = "// Placement: seed=19 turn=y apart=9.9\r\n";
    QTest::newRow("append, measured apart, the include beside a scene in a subfolder") << besideTheScene;
}

void tst_BatchMatchesWindow::sameText()
{
    QFETCH(RunValues, values);
    const TemporaryWorkingDir folder;
    QVERIFY(CopyDataFiles(folder.path()));
    QVERIFY(QFile::copy(QStringLiteral(SCATTERWRIGHT_SOURCE_ROOT "/tests/e2e/ring.inc"),
                        folder.filePath(QStringLiteral("ring.inc"))));
    if (!values.create) {
        QByteArray existing = kExistingScene;
        if (!values.sceneFolder.isEmpty()) {
            QVERIFY(QDir(folder.path()).mkpath(values.sceneFolder));
            writeFile(folder.filePath(values.scene(QStringLiteral("ring.inc"))),
                      "#declare Ring = torus { 3, 0.5 }\r\n");
            existing += "#include \"ring.inc\"\r\n";
        }
        writeFile(folder.filePath(values.scene(QStringLiteral("window.pov"))), existing);
        writeFile(folder.filePath(values.scene(QStringLiteral("batch.pov"))), existing);
    }

    {
        const SeamedMessages messages;
        const auto window = shownMainWindow();
        QVERIFY(window->Form_Load());
        fillIn(*window, values, values.scene(QStringLiteral("window.pov")));
        if (values.placed())
            choosePlacement(*window, values);
        QTest::mouseClick(control(*window, "cmdReplicate"), Qt::LeftButton);
        // A run that stands copies on the floor measures first, off the window's thread.
        QTRY_VERIFY_WITH_TIMEOUT(!SeamedMessages::titles().isEmpty(), 30000);
        QVERIFY2(SeamedMessages::titles() == QStringList{QStringLiteral("Status")},
                 qPrintable(MsgBoxSeam::shown().empty() ? QStringLiteral("no message")
                                                        : MsgBoxSeam::shown().back().text));
    }
    const Finished batch = RunWithoutDisplay(QStringLiteral(SCATTERWRIGHT_PROGRAM),
                                             Options(values, values.scene(QStringLiteral("batch.pov"))), folder.path());
    QCOMPARE(batch.err, QByteArray());
    QCOMPARE(batch.status, 0);

    const QByteArray windowScene = readFile(folder.filePath(values.scene(QStringLiteral("window.pov"))));
    QVERIFY(windowScene.contains("//  End of Replication"));
    QCOMPARE(windowScene.contains("// Placement: "), values.placed());
    QVERIFY2(windowScene.contains(values.recorded), windowScene.constData());
    QCOMPARE(WithoutCreationTime(readFile(folder.filePath(values.scene(QStringLiteral("batch.pov"))))),
             WithoutCreationTime(windowScene));
}

QTEST_MAIN(tst_BatchMatchesWindow)
#include "tst_BatchMatchesWindow.moc"
