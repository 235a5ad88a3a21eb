// The Replicate command: the controls' contents at the moment it is pressed
// become scene text, with the progress display up while it is written.

#include "tests/mainwindow/MainWindowTestCase.h"
#include "tests/support/ReplicateEnd.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

#include <clocale>
#include <ctime>
#include <signal.h>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// Fills the main window's boxes, presses Replicate and checks the scene file, the messages and the
// progress display that result. The helpers c(), type() and placement() act on the window, and
// scene() reads back what a run wrote into the test's folder. While a SeamedMessages object lives,
// messages are recorded in MsgBoxSeam instead of waiting for an answer. A plain run is over when
// the press returns; one that stands copies on the floor or on an object goes on in the
// background, so those tests wait for its message. They put a script named povray first on PATH to
// watch the process.
const QString kFinished = QStringLiteral("Finished Replicating.\n\rNow render your scene!");
// The morning or afternoon designator of the locale the program runs in
// ("AM" in most, "am" in en_GB), as the run reads it.
QString Designator(int hour)
{
    // Only the hour matters to %p, so the other fields may stay zero.
    std::tm time{};
    time.tm_hour = hour;
    char text[16];
    // strftime gives 0 when the result is empty, as it is in locales without a designator; AM or
    // PM then stands in, so hour 1 gives AM and hour 13 gives PM.
    return std::strftime(text, sizeof text, "%p", &time) > 0 ? QString::fromLocal8Bit(text)
                                                             : QString::fromLatin1(hour < 12 ? "AM" : "PM");
}

// Builds a pattern and not a text, since the minute of the run is unknown. Both designators are
// allowed because a test may run before or after noon. They are read from the locale in force at
// the call, so a test that changes the locale has to call this afterwards.
QString CreationComment()
{
    return QStringLiteral(R"(// The following was created by Scatterwright on \d\d-\d\d-\d{4} @ \d\d:\d\d )")
           + QStringLiteral("(%1|%2)\\r\\n")
                 .arg(QRegularExpression::escape(Designator(1)), QRegularExpression::escape(Designator(13)));
}

// Records what the progress label shows each time it is painted, and whether it was ever shown.
class PaintRecorder final : public QObject {
public:
    // Watches the label through an event filter, which sees an event before the label does. It has
    // to be in place before Replicate is pressed, or the first number is missed.
    explicit PaintRecorder(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList painted;
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The text is taken at the moment of painting; reading the label after the run would give
        // only the last number.
        if (watched == m_label && event->type() == QEvent::Paint)
            painted << m_label->text();
        // Counted apart from the paints: an error test asks for 0 here, which also rules out a
        // display that was shown and hidden again before it could paint.
        if (watched == m_label && event->type() == QEvent::Show)
            ++shows;
        // Returning false passes the event on, so the label still paints and shows as it does
        // without the recorder.
        return false;
    }

private:
    QLabel* m_label;
};

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    // Needs no widget pointer afterwards: the filter is installed on this one widget, so each
    // paint event that arrives is its own.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Turns file text into a pattern that matches it literally; the braces and dots of scene text
// would otherwise act as pattern signs.
QString escaped(const QByteArray& text) { return QRegularExpression::escape(QString::fromUtf8(text)); }

}  // namespace

class tst_Replicate final : public MainWindowTestCase {
    Q_OBJECT

private slots:
    void createModeWithIncludeFile();
    void appendModeOntoExistingFile();
    void progressDisplayDuringTheRun();
    void copyNumberPaintedAtTheDisplaysPace();
    void creationCommentInTheLocalesDesignator_data();
    void creationCommentInTheLocalesDesignator();
    void errorWritesNothing_data();
    void errorWritesNothing();
    void textThatBreaksTheBlockWritesNothing_data();
    void textThatBreaksTheBlockWritesNothing();
    void missingBasicSceneIsRefusedByReplicateAndPreview();
    void pastedObjectNameLosesItsLineBreak();
    void placementLastsForEveryLaterRun();
    void varietyLastsForEveryLaterRun();
    void floorRunMeasuresOffTheWindowsThreadOnce();
    void closingTheWindowWhileMeasuringEndsPovray();
    void standOnObjectTracesOffTheWindowsThreadUntilCancelled();
    void densityMapPlanningOffTheWindowsThreadEndsAtCancel();

private:
    template <typename Control = QWidget>
    Control* c(const char* name) const
    {
        return control<Control>(*m_window, name);
    }
    void type(const char* box, const QString& text) { typeInto(c<QLineEdit>(box), text); }
    // Pressed, and the run planned off the window's thread and written.
    void pressReplicate()
    {
        startReplicate();
        QVERIFY2(WaitForReplicateEnd(), "the Replicate did not end");
    }
    void startReplicate() { QTest::mouseClick(c("cmdReplicate"), Qt::LeftButton); }
    // Opens Scatter > Placement and runs `fill` on the window once it is up.
    void placement(std::function<void(QWidget*)> fill)
    {
        WhenModalShown(std::move(fill));
        m_window->findChild<QAction*>(QStringLiteral("Placement"))->trigger();
    }
    QString scene(const char* name) const
    {
        return QString::fromUtf8(readFile(m_folder->filePath(QString::fromLatin1(name))));
    }
};

void tst_Replicate::createModeWithIncludeFile()
{
    const SeamedMessages messages;
    // Ends without a line break on purpose: the expected text below has one between this and the
    // include line, which the run has to add.
    const QByteArray basic = "#include \"colors.inc\"\r\ncamera { location <0, 2, -10> }";
    writeFile(m_folder->filePath(QStringLiteral("Basic.dat")), basic);

    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    type("SelectedFile", QStringLiteral("forest.pov"));
    type("IncludeFileName", QStringLiteral("trees.inc"));
    type("ObjectName", QStringLiteral("Tree"));
    type("Replications", QStringLiteral("2"));
    // Random colours are on when the window opens, so this click turns them off and the colour
    // typed next is used. The clicks on rotation and sizes below do the same for those, which is
    // why the expected block has no rotate or scale line.
    QTest::mouseClick(c("RandomObjectColors"), Qt::LeftButton);
    auto* colour = c<QComboBox>("ObjectColor");
    // Selected first, so that the typed name replaces the colour already in the box.
    colour->lineEdit()->selectAll();
    QTest::keyClicks(colour, QStringLiteral("ForestGreen"));
    c("Texture")->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(c("Texture"), QStringLiteral("finish { phong 1 }"));
    // The Return key puts a line break into the texture, which has to reach the scene as CR LF
    // like the run's own lines.
    QTest::keyClick(c("Texture"), Qt::Key_Return);
    QTest::keyClicks(c("Texture"), QStringLiteral("normal { bumps 0.4 }"));
    QTest::mouseClick(c("RandomObjectRotation"), Qt::LeftButton);
    QTest::mouseClick(c("RandomObjectSizes"), Qt::LeftButton);
    // With both corners at 3 a random position can only be 3, 3, 3, so the whole block can be
    // compared exactly.
    for (const char* box : {"AreaX1", "AreaY1", "AreaZ1", "AreaX2", "AreaY2", "AreaZ2"})
        type(box, QStringLiteral("3"));
    pressReplicate();

    QString block;
    for (int copy = 1; copy <= 2; ++copy) {
        block += QStringLiteral("// Tree #%1\r\nobject { Tree\r\n  texture { \r\n  pigment { ForestGreen }\r\n"
                                "finish { phong 1 }\r\nnormal { bumps 0.4 }\r\n          }\r\n \r\n"
                                "  translate < 3, 3, 3 >\r\n       }\r\n \r\n")
                     .arg(copy);
    }
    // Anchored at both ends: the basic scene, the include line, the creation comment, two copies
    // and the footer have to be all there is in the file.
    const QRegularExpression expected(
        QLatin1Char('^') + escaped(basic) + QStringLiteral("\r\n")
        + QRegularExpression::escape(QStringLiteral("#include \"trees.inc\"\r\n \r\n")) + CreationComment()
        + QStringLiteral(" \r\n") + QRegularExpression::escape(block)
        + QRegularExpression::escape(QStringLiteral(" \r\n//  End of Replication\r\n \r\n")) + QLatin1Char('$'));
    QVERIFY2(expected.match(scene("forest.pov")).hasMatch(), qPrintable(scene("forest.pov")));

    QCOMPARE(SeamedMessages::titles(), QStringList{QStringLiteral("Status")});
    QCOMPARE(MsgBoxSeam::shown().back().text, kFinished);
    QCOMPARE(MsgBoxSeam::shown().back().style, 0);
    // The display belongs to the run; once its message is answered, none of its three parts may
    // stay on the window.
    QVERIFY(!c("ObjectNo")->isVisible());
    QVERIFY(!c("ObjectNoLabel")->isVisible());
    QVERIFY(!c("ObjectNoCir")->isVisible());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_Replicate::appendModeOntoExistingFile()
{
    const SeamedMessages messages;
    // Ends with a line break, unlike the basic scene of the Create test, and the pattern below
    // allows nothing between it and the creation comment.
    const QByteArray existing = "// my scene\r\nsphere { <0, 0, 0>, 1 }\r\n";
    writeFile(m_folder->filePath(QStringLiteral("mine.pov")), existing);

    type("SelectedFile", QStringLiteral("mine.pov"));
    type("ObjectName", QStringLiteral("Rock"));
    // The blanks around the number have to be ignored: three copies are expected.
    type("Replications", QStringLiteral(" 3 "));
    // Random sizes are still on here; equal bounds make each scale 2 and so leave the pattern one
    // number less to guess.
    type("MinObjectSize", QStringLiteral("2"));
    type("MaxObjectSize", QStringLiteral("2"));
    pressReplicate();

    // Colour, turns and position are random in this run, so the pattern fixes only their form and
    // order: the turns about X, Y and Z, then the scale, then the translation. That order matters
    // in POV-Ray, where a turn after the translation would swing the copy around the origin.
    const QString block = QStringLiteral(
        R"(// Rock #\d\r\nobject { Rock\r\n  texture { \r\n  pigment { \w+ }\r\n          }\r\n \r\n)"
        R"(  rotate < \d+, 0, 0 >\r\n  rotate < 0, \d+, 0 >\r\n  rotate < 0, 0, \d+ >\r\n  scale < 2, 2, 2 >\r\n)"
        R"(  translate < \d+, \d+, \d+ >\r\n       }\r\n \r\n)");
    const QRegularExpression expected(
        QLatin1Char('^') + escaped(existing) + CreationComment() + QStringLiteral(" \r\n") + block + block + block
        + QRegularExpression::escape(QStringLiteral(" \r\n//  End of Replication\r\n \r\n")) + QLatin1Char('$'));
    QVERIFY2(expected.match(scene("mine.pov")).hasMatch(), qPrintable(scene("mine.pov")));
    // The pattern accepts any digit as the copy's number; this makes sure that the count reached
    // 3.
    QVERIFY2(scene("mine.pov").contains(QLatin1String("// Rock #3\r\n")), qPrintable(scene("mine.pov")));
    // Append mode never reads, nor leaves behind, the basic scene text.
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("Basic.dat"))));
    QCOMPARE(MsgBoxSeam::shown().back().text, kFinished);
}

void tst_Replicate::progressDisplayDuringTheRun()
{
    // This test has no SeamedMessages, so the real message box opens and its handler can look at
    // the window while the box is up.
    type("SelectedFile", QStringLiteral("progress.pov"));
    type("ObjectName", QStringLiteral("Tree"));
    type("Replications", QStringLiteral("3"));
    PaintRecorder number(c<QLabel>("ObjectNo"));
    PaintRecorder caption(c<QLabel>("ObjectNoLabel"));

    // What the window shows while the real completion message is up.
    QString boxTitle;
    // This and the hourglass below start at the values the checks reject, so a handler that never
    // runs makes the test fail.
    bool displayShown = false;
    QString numberShown;
    QStringList paintedDuringRun;
    bool hourglass = true;
    WhenModalShown([&](QWidget* modal) {
        boxTitle = modal->windowTitle();
        displayShown = c("ObjectNo")->isVisible() && c("ObjectNoLabel")->isVisible() && c("ObjectNoCir")->isVisible();
        numberShown = c<QLabel>("ObjectNo")->text();
        // A copy taken inside the handler, before later painting can add to the recorder's list.
        paintedDuringRun = number.painted;
        hourglass = QApplication::overrideCursor() != nullptr;
        // Closes the message box; without it the press below would not return.
        QTest::keyClick(modal, Qt::Key_Enter);
    });
    pressReplicate();

    QCOMPARE(boxTitle, QStringLiteral("Status"));
    QVERIFY(displayShown);
    QCOMPARE(numberShown, QStringLiteral("3"));
    QVERIFY(!hourglass);
    // The first and the last number were painted during the run, since the
    // run gives the event loop no chance to paint.
    QCOMPARE(paintedDuringRun.value(0), QStringLiteral("1"));
    // value() gives an empty string for an index outside the list, so a run that painted nothing
    // fails this comparison instead of reading out of range.
    QCOMPARE(paintedDuringRun.value(paintedDuringRun.size() - 1), QStringLiteral("3"));
    QVERIFY(!caption.painted.isEmpty());
    QVERIFY(!c("ObjectNo")->isVisible());
}

void tst_Replicate::copyNumberPaintedAtTheDisplaysPace()
{
    const SeamedMessages messages;
    type("SelectedFile", QStringLiteral("paced.pov"));
    type("ObjectName", QStringLiteral("Tree"));
    // The most copies the box accepts, to make the run last over many frames.
    type("Replications", QStringLiteral("32767"));
    PaintRecorder number(c<QLabel>("ObjectNo"));
    QElapsedTimer clock;
    clock.start();
    pressReplicate();
    // Read straight after the press, so it covers the run alone. A run of 480 ms, for example, may
    // paint at most 3 + 480 / 16 = 33 numbers.
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(SeamedMessages::titles(), QStringList{QStringLiteral("Status")});
    QCOMPARE(number.painted.value(0), QStringLiteral("1"));
    QCOMPARE(number.painted.value(number.painted.size() - 1), QStringLiteral("32767"));
    // One number a frame of 16 ms at the most, beside the first and the last.
    QVERIFY2(number.painted.size() <= 3 + elapsed / 16,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(number.painted.size()).arg(elapsed)));
    // Each painted number has to be greater than the one before, so no number is painted twice and
    // none comes late.
    for (qsizetype i = 1; i < number.painted.size(); ++i)
        QVERIFY(number.painted.at(i).toInt() > number.painted.at(i - 1).toInt());
}

void tst_Replicate::creationCommentInTheLocalesDesignator_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("C") << QByteArray("C.UTF-8");
    // Writes its designator in small letters.
    QTest::newRow("en_GB") << QByteArray("en_GB.UTF-8");
}

void tst_Replicate::creationCommentInTheLocalesDesignator()
{
    QFETCH(QByteArray, locale);
    // Copied into a QByteArray, because a later setlocale call may overwrite the string it
    // returned.
    const QByteArray previous = std::setlocale(LC_TIME, nullptr);
    // A null result means that the system lacks this locale; the setting is then unchanged and
    // there is nothing to restore.
    if (!std::setlocale(LC_TIME, locale.constData()))
        QSKIP(qPrintable(QStringLiteral("the locale %1 is not installed").arg(QString::fromLatin1(locale))));
    // A guard and not a last line, since a failing check returns early and would leave the locale
    // changed for the tests after it.
    const auto restore = qScopeGuard([&] { std::setlocale(LC_TIME, previous.constData()); });
    const SeamedMessages messages;
    type("SelectedFile", QStringLiteral("dated.pov"));
    type("ObjectName", QStringLiteral("Tree"));
    type("Replications", QStringLiteral("1"));
    pressReplicate();

    // Built after the locale was set, so in the en_GB row it expects that locale's designator. The
    // window appends unless told otherwise, and a scene file that did not exist begins with this
    // comment.
    const QRegularExpression comment(QLatin1Char('^') + CreationComment());
    QVERIFY2(comment.match(scene("dated.pov")).hasMatch(), qPrintable(scene("dated.pov")));
}

void tst_Replicate::errorWritesNothing_data()
{
    // Each row spoils one box of an otherwise valid form: the mode, the box's object name, the
    // text put into it, and the words by which the message has to name the place.
    QTest::addColumn<bool>("createMode");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("copies not a number") << true << "Replications"
                                         << "many"
                                         << "# of Replications";
    // 40000 is a whole number but above 32767, the largest 16-bit value.
    QTest::newRow("copies beyond 16 bits") << true << "Replications"
                                           << "40000"
                                           << "# of Replications";
    // Any message contains the empty text, so for this row and the other empty ones the named box
    // alone decides.
    QTest::newRow("no scene file") << true << "SelectedFile"
                                   << ""
                                   << "Filename to Create";
    QTest::newRow("upper bound beyond 16 bits") << true << "AreaX2"
                                                << "99999"
                                                << "X";
    // A quote would end the string of the #include line early.
    QTest::newRow("include name with quotes") << true << "IncludeFileName"
                                              << "my \"best\" rings.inc"
                                              << "#Include Filename";
    QTest::newRow("object name with a blank") << true << "ObjectName"
                                              << "Tree Top"
                                              << "Object to Replicate";
    QTest::newRow("empty object name, Create mode") << true << "ObjectName"
                                                    << ""
                                                    << "Object to Replicate";
    // Checked in Append mode too, since the two modes go different ways before the copies are
    // written.
    QTest::newRow("empty object name, Append mode") << false << "ObjectName"
                                                    << ""
                                                    << "Object to Replicate";
    // A well-formed identifier that POV-Ray keeps for itself, so it cannot name a declared object.
    QTest::newRow("object name that is a POV-Ray word") << false << "ObjectName"
                                                        << "sphere"
                                                        << "Object to Replicate";
    // In the scene the backslash would stand before the closing quote and take away its meaning as
    // the end of the string.
    QTest::newRow("include name ending in a backslash") << true << "IncludeFileName"
                                                        << "ring.inc\\"
                                                        << "#Include Filename";
    // Append mode, so that the run reaches the scene file without reading the basic scene.
    QTest::newRow("scene file in a missing folder") << false << "SelectedFile"
                                                    << "no-such-folder/scene.pov"
                                                    << "no-such-folder/scene.pov";
}

void tst_Replicate::errorWritesNothing()
{
    QFETCH(bool, createMode);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, named);
    const SeamedMessages messages;
    if (createMode)
        QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    type("SelectedFile", QStringLiteral("scene.pov"));
    type("ObjectName", QStringLiteral("Tree"));
    type("Replications", QStringLiteral("3"));
    // Typed last, over the valid values above, so that exactly one box is wrong.
    typeInto(control<QLineEdit>(*m_window, qPrintable(box)), text);
    PaintRecorder number(c<QLabel>("ObjectNo"));
    pressReplicate();

    QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
    const ShownMessage& shown = MsgBoxSeam::shown().front();
    QCOMPARE(shown.style, 16);
    QCOMPARE(shown.title, QStringLiteral("Replicate"));
    // The message has to show both the rejected text and the place it came from. The folder has no
    // Basic.dat, so in the Create rows this also shows that the box is refused before the missing
    // basic scene is.
    QVERIFY2(shown.text.contains(text) && shown.text.contains(named), qPrintable(shown.text));
    QCOMPARE(number.shows, 0);
    // Stricter than looking for scene.pov: an empty or partly written file under any name would
    // fail it as well.
    QVERIFY(QDir(m_folder->path()).isEmpty());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_Replicate::textThatBreaksTheBlockWritesNothing_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("texture");
    QTest::addColumn<QString>("message");
    // The colour is written inside "pigment { }". This one closes the pigment and opens another
    // brace, so the braces still balance in the scene; counting them would not find it, and a
    // brace in a colour has to be refused as such.
    QTest::newRow("colour closing its pigment") << "Red } sphere { 0, 1"
                                                << ""
                                                << "\"Color\": \"Red } sphere { 0, 1\" holds the brace \"}\"";
    QTest::newRow("empty colour") << ""
                                  << ""
                                  << "\"Color\" is empty";
    // Here the texture's first brace already closes something it did not open: the texture block
    // around it. The message repeats the whole text, inner quotes included.
    QTest::newRow("texture closing the copy") << "Red"
                                              << "} } #fopen F \"pwned.txt\" write"
                                              << "\"Additional Texture Modifiers\": \"} } #fopen F \"pwned.txt\" "
                                                 "write\" closes a brace it did not open";
    // Its braces balance, but an open comment would swallow the lines written after it, closing
    // braces included.
    QTest::newRow("texture with a comment left open") << "Red"
                                                      << "finish { phong 1 } /* shiny"
                                                      << "starts a comment it does not end";
}

void tst_Replicate::textThatBreaksTheBlockWritesNothing()
{
    QFETCH(QString, colour);
    QFETCH(QString, texture);
    QFETCH(QString, message);
    const SeamedMessages messages;
    type("SelectedFile", QStringLiteral("scene.pov"));
    type("ObjectName", QStringLiteral("Ring"));
    type("Replications", QStringLiteral("3"));
    // Turns random colours off, so that the colour of the row is really used.
    QTest::mouseClick(c("RandomObjectColors"), Qt::LeftButton);
    c<QComboBox>("ObjectColor")->setEditText(colour);
    c<QPlainTextEdit>("Texture")->setPlainText(texture);
    pressReplicate();

    QCOMPARE(SeamedMessages::titles(), QStringList{QStringLiteral("Replicate")});
    QVERIFY2(MsgBoxSeam::shown().front().text.contains(message), qPrintable(MsgBoxSeam::shown().front().text));
    QVERIFY(QDir(m_folder->path()).isEmpty());
}

// Neither writes a scene without camera and lights, nor an empty Basic.dat.
void tst_Replicate::missingBasicSceneIsRefusedByReplicateAndPreview()
{
    const SeamedMessages messages;
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    type("SelectedFile", QStringLiteral("scene.pov"));
    type("ObjectName", QStringLiteral("Ring"));
    type("Replications", QStringLiteral("3"));
    // Only names were typed, but the message gives the full path, which tells the user where the
    // file was looked for.
    const QString expected = QStringLiteral("The basic scene file \"%1\" was not found.")
                                 .arg(m_folder->filePath(QStringLiteral("Basic.dat")));
    pressReplicate();
    m_window->findChild<QAction*>(QStringLiteral("Preview"))->trigger();

    // The preview writes its scene on its worker and says so when it is back.
    QTRY_COMPARE_WITH_TIMEOUT(SeamedMessages::titles(),
                              (QStringList{QStringLiteral("Replicate"), QStringLiteral("Preview")}), 20000);
    // Replicate refuses at once and the preview later, so the order of the messages is fixed; both
    // have to use the same words.
    QCOMPARE(MsgBoxSeam::shown().at(0).text, expected);
    QCOMPARE(MsgBoxSeam::shown().at(1).text, expected);
    QVERIFY(QDir(m_folder->path()).isEmpty());
}

// A name pasted with the line break after it wrote a bare LF into the CR LF
// scene, which POV-Ray then could not parse.
void tst_Replicate::pastedObjectNameLosesItsLineBreak()
{
    const SeamedMessages messages;
    type("SelectedFile", QStringLiteral("pasted.pov"));
    type("Replications", QStringLiteral("2"));
    // Goes through the clipboard because a Return key typed into a line edit does not put a line
    // break there, while a paste does.
    QGuiApplication::clipboard()->setText(QStringLiteral("Tree\n"));
    auto* name = c<QLineEdit>("ObjectName");
    typeInto(name, QString());
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    // The box itself keeps the line break, so it is the run that has to drop it.
    QCOMPARE(name->text(), QStringLiteral("Tree\n"));
    pressReplicate();

    const QString text = scene("pasted.pov");
    QCOMPARE(text.count(QStringLiteral("object { Tree\r\n")), 2);
    // Equal counts mean that each LF has its CR before it. One bare LF, such as the pasted one,
    // would make the first count larger.
    QCOMPARE(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
}

void tst_Replicate::varietyLastsForEveryLaterRun()
{
    const SeamedMessages messages;
    placement([](QWidget* window) {
        // The turns about X and Z are on at first; clicking them off leaves the turn about Y,
        // which the placement line gives as "turn=y".
        QTest::mouseClick(control(*window, "TurnX"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "TurnZ"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "cmdOK"), Qt::LeftButton);
    });
    // Variety opens a modal window of its own, so its handler is set up here, before the action
    // below is triggered.
    WhenModalShown([](QWidget* window) {
        // Equal bounds fix the stretch at 1.5, so the scale line can be matched as plain text.
        typeInto(control<QLineEdit>(*window, "StretchMin"), QStringLiteral("1.5"));
        typeInto(control<QLineEdit>(*window, "StretchMax"), QStringLiteral("1.5"));
        typeInto(control<QLineEdit>(*window, "Lean"), QStringLiteral("5"));
        QTest::mouseClick(control(*window, "cmdOK"), Qt::LeftButton);
    });
    m_window->findChild<QAction*>(QStringLiteral("Variety"))->trigger();
    type("ObjectName", QStringLiteral("Rock"));
    type("Replications", QStringLiteral("4"));
    QTest::mouseClick(c("RandomObjectSizes"), Qt::LeftButton);
    // The second run follows without opening either window again, so its placement line shows that
    // the settings were kept and not used up by the first.
    for (const char* name : {"first.pov", "second.pov"}) {
        type("SelectedFile", QString::fromLatin1(name));
        pressReplicate();
        const QString text = scene(name);
        QVERIFY2(text.contains(QLatin1String("// Placement: turn=y stretch=1.5,1.5 lean=5\r\n")), qPrintable(text));
        // Without random sizes the stretch alone scales the height, before the turn.
        QCOMPARE(text.count(QStringLiteral("  scale < 1, 1.5, 1 >\r\n  rotate < 0, ")), 4);
        // The lean comes as a turn about X followed by one about Y, just before the translation.
        // With the scale and turn checked above, a copy has five steps: scale, turn about Y, lean
        // about X, its direction about Y, and position.
        QCOMPARE(text.count(QRegularExpression(
                     QStringLiteral("  rotate < [0-9.]+, 0, 0 >\r\n  rotate < 0, [0-9.]+, 0 >\r\n  translate"))),
                 4);
    }
}

void tst_Replicate::placementLastsForEveryLaterRun()
{
    const SeamedMessages messages;
    placement([](QWidget* window) {
        // With a seed the run draws the same random numbers each time, which makes the two scenes
        // below comparable.
        typeInto(control<QLineEdit>(*window, "Seed"), QStringLiteral("42"));
        QTest::mouseClick(control(*window, "TurnX"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "TurnZ"), Qt::LeftButton);
        typeInto(control<QLineEdit>(*window, "KeepApart"), QStringLiteral("2"));
        QTest::mouseClick(control(*window, "cmdOK"), Qt::LeftButton);
    });
    type("ObjectName", QStringLiteral("Rock"));
    type("Replications", QStringLiteral("6"));
    type("SelectedFile", QStringLiteral("first.pov"));
    pressReplicate();
    type("SelectedFile", QStringLiteral("second.pov"));
    pressReplicate();

    // Cuts the text after the line of the creation comment, whose time may differ between two
    // runs. The inner search finds that line, the outer one its CR LF, and the 2 steps over those
    // two characters.
    const auto blocks = [this](const char* name) {
        const QString text = scene(name);
        return text.mid(text.indexOf(QLatin1String("\r\n"), text.indexOf(QLatin1String("// The following"))) + 2);
    };
    QVERIFY2(blocks("first.pov").startsWith(QLatin1String("// Placement: seed=42 turn=y apart=2\r\n \r\n")),
             qPrintable(scene("first.pov")));
    QCOMPARE(blocks("second.pov"), blocks("first.pov"));
    QCOMPARE(blocks("first.pov").count(QLatin1String("  rotate < 0, ")), 6);
    // Six turns about Y and six turns in all leave none about X or Z.
    QCOMPARE(blocks("first.pov").count(QLatin1String("  rotate")), 6);

    QString seedShown;
    // Opened a second time to see that the seed is still in its box, and to ask for a distance
    // that the area cannot give.
    placement([&seedShown](QWidget* window) {
        seedShown = control<QLineEdit>(*window, "Seed")->text();
        typeInto(control<QLineEdit>(*window, "KeepApart"), QStringLiteral("1000"));
        QTest::mouseClick(control(*window, "cmdOK"), Qt::LeftButton);
    });
    QCOMPARE(seedShown, QStringLiteral("42"));
    type("SelectedFile", QStringLiteral("crowded.pov"));
    pressReplicate();
    // Crowding is an error and not a shorter scene: the message tells how many copies fitted, and
    // the file is not created at all.
    QCOMPARE(MsgBoxSeam::shown().back().title, QStringLiteral("Replicate"));
    QVERIFY2(MsgBoxSeam::shown().back().text.startsWith(QLatin1String("Only 1 of the 6 copies fit")),
             qPrintable(MsgBoxSeam::shown().back().text));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("crowded.pov"))));
    QVERIFY(!QApplication::overrideCursor());
}

// POV-Ray, found on PATH, is a script that notes its start, waits a second so
// that a blocked window would show, and then is the real POV-Ray.
void tst_Replicate::floorRunMeasuresOffTheWindowsThreadOnce()
{
    const SeamedMessages messages;
    writeFile(m_folder->filePath(QStringLiteral("ring.inc")), "#declare Ring = torus { 1, 0.25 }\n");
    writeFile(m_folder->filePath(QStringLiteral("Basic.dat")), "#version 3.7;\r\n");
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("tools")));
    const QString povray = m_folder->filePath(QStringLiteral("tools/povray"));
    writeFile(povray, "#!/bin/sh\necho started >> '" + m_folder->filePath(QStringLiteral("starts.txt")).toUtf8()
                          + "'\nsleep 1\nexec /usr/bin/povray \"$@\"\n");
    QFile(povray).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", m_folder->filePath(QStringLiteral("tools")).toUtf8() + ":" + path);
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
    const auto starts = [this] { return readFile(m_folder->filePath(QStringLiteral("starts.txt"))).count('\n'); };

    placement([](QWidget* window) {
        QTest::mouseClick(control(*window, "TurnX"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "TurnZ"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "StandOnFloor"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "cmdOK"), Qt::LeftButton);
    });
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    type("IncludeFileName", QStringLiteral("ring.inc"));
    type("ObjectName", QStringLiteral("Ring"));
    type("Replications", QStringLiteral("3"));
    c<QCheckBox>("RandomObjectSizes")->setChecked(false);
    const auto replicateInto = [this](const char* name, bool measures) {
        type("SelectedFile", QString::fromLatin1(name));
        bool loopRan = false;
        QTimer::singleShot(100, [&loopRan] { loopRan = true; });
        const std::size_t before = MsgBoxSeam::shown().size();
        startReplicate();
        // The press has returned while POV-Ray measures: the window's loop runs and nothing is written yet.
        const QString file = m_folder->filePath(QString::fromLatin1(name));
        QVERIFY(!QFile::exists(file));
        QVERIFY(QApplication::overrideCursor());
        QTRY_VERIFY(loopRan);
        // POV-Ray takes a second to start: the window ran its loop while it measured.
        if (measures)
            QVERIFY(!QFile::exists(file));
        QTRY_VERIFY_WITH_TIMEOUT(MsgBoxSeam::shown().size() > before, 30000);
        QCOMPARE(MsgBoxSeam::shown().back().text, kFinished);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(scene(name).count(QLatin1String("  translate < ")), 3);
        QCOMPARE(scene(name).count(QRegularExpression(QStringLiteral("  translate < -?\\d+, 0\\.25, -?\\d+ >"))), 3);
    };
    replicateInto("first.pov", true);
    QCOMPARE(starts(), 1);
    // The same object in the same files: measured once.
    replicateInto("second.pov", false);
    QCOMPARE(starts(), 1);
    // An edited include file is measured again.
    writeFile(m_folder->filePath(QStringLiteral("ring.inc")), "#declare Ring = torus { 1, 0.25 } // edited\n");
    replicateInto("third.pov", true);
    QCOMPARE(starts(), 2);
    // Scatter > No Cache measures afresh, as --no-cache does.
    auto* noCache = m_window->findChild<QAction*>(QStringLiteral("NoCache"));
    QVERIFY(noCache && noCache->isCheckable() && !noCache->isChecked());
    noCache->setChecked(true);
    replicateInto("fourth.pov", true);
    QCOMPARE(starts(), 3);
}

// A POV-Ray that would take half a minute: the window that goes meanwhile,
// as it does at Exit, ends it within the time a user would wait.
void tst_Replicate::closingTheWindowWhileMeasuringEndsPovray()
{
    const SeamedMessages messages;
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("tools")));
    const QString povray = m_folder->filePath(QStringLiteral("tools/povray"));
    const QString pidFile = m_folder->filePath(QStringLiteral("povray.pid"));
    writeFile(povray, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 30\n");
    QFile(povray).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", m_folder->filePath(QStringLiteral("tools")).toUtf8() + ":" + path);
    const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });

    placement([](QWidget* window) {
        QTest::mouseClick(control(*window, "TurnX"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "TurnZ"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "StandOnFloor"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "cmdOK"), Qt::LeftButton);
    });
    // A Create run without its basic scene text is refused before anything is measured.
    writeFile(m_folder->filePath(QStringLiteral("Basic.dat")), "// basic scene\r\n");
    QTest::mouseClick(c("optCreate"), Qt::LeftButton);
    type("ObjectName", QStringLiteral("Ring"));
    type("Replications", QStringLiteral("3"));
    startReplicate();
    QTRY_VERIFY2(!readFile(pidFile).trimmed().isEmpty(),
                 qPrintable(MsgBoxSeam::shown().empty() ? QString() : MsgBoxSeam::shown().back().text));
    const pid_t pid = readFile(pidFile).trimmed().toInt();
    QCOMPARE(::kill(pid, 0), 0);
    QElapsedTimer closing;
    closing.start();
    m_window.reset();
    QVERIFY2(closing.elapsed() < 3000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(::kill(pid, 0) != 0);
    QVERIFY(MsgBoxSeam::shown().empty());
}

// Copies on an object that POV-Ray takes half a minute to build: the press
// returns, the window's loop turns and it repaints while POV-Ray works;
// Cancel ends POV-Ray at once, writes nothing and leaves no folder behind; a
// Replicate after it, with the object quick to build, writes its copies.
void tst_Replicate::standOnObjectTracesOffTheWindowsThreadUntilCancelled()
{
    const SeamedMessages messages;
    const QByteArray quickLand = "#declare Ring = torus { 1, 0.25 }\n"
                                 "#declare Land = box { <-10, -1, -10>, <110, 2, 110> }\n";
    const QByteArray slowLand = "#declare Ring = torus { 1, 0.25 }\n"
                                "#declare Land = union {\n"
                                "  #declare Step = 0;\n"
                                "  #while (Step < 1e8) #declare Step = Step + 1; #end\n"
                                "  box { <-10, -1, -10>, <110, 2, 110> }\n"
                                "}\n";
    writeFile(m_folder->filePath(QStringLiteral("land.inc")), slowLand);
    const QByteArray sceneText = "#version 3.7;\r\n#include \"land.inc\"\r\n";
    const QString sceneFile = m_folder->filePath(QStringLiteral("hill.pov"));
    writeFile(sceneFile, sceneText);
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("tools")));
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("tmp")));
    const QString povray = m_folder->filePath(QStringLiteral("tools/povray"));
    const QString pidFile = m_folder->filePath(QStringLiteral("povray.pid"));
    writeFile(povray, "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec /usr/bin/povray \"$@\"\n");
    QFile(povray).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("PATH", m_folder->filePath(QStringLiteral("tools")).toUtf8() + ":" + path);
    qputenv("TMPDIR", m_folder->filePath(QStringLiteral("tmp")).toUtf8());
    const auto restore = qScopeGuard([&path, &tmpdir] {
        qputenv("PATH", path);
        qputenv("TMPDIR", tmpdir);
    });

    placement([](QWidget* window) {
        QTest::mouseClick(control(*window, "TurnX"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "TurnZ"), Qt::LeftButton);
        QTest::mouseClick(control(*window, "StandOnObject"), Qt::LeftButton);
        typeInto(control<QLineEdit>(*window, "StandOn"), QStringLiteral("Land"));
        QTest::mouseClick(control(*window, "cmdOK"), Qt::LeftButton);
    });
    QTest::mouseClick(c("optAppend"), Qt::LeftButton);
    type("SelectedFile", sceneFile);
    type("ObjectName", QStringLiteral("Ring"));
    type("Replications", QStringLiteral("3"));
    c<QCheckBox>("RandomObjectSizes")->setChecked(false);

    int turns = 0;
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, &ticking, [&turns] { ++turns; });
    ticking.start(20);
    QWidget* client = m_window->centralWidget();
    PaintCounter painting(client);
    startReplicate();
    QVERIFY(QApplication::overrideCursor());
    QTRY_VERIFY_WITH_TIMEOUT(!readFile(pidFile).trimmed().isEmpty(), 10000);
    const pid_t pid = readFile(pidFile).trimmed().toInt();
    auto* placing = m_window->findChild<QWidget*>(QStringLiteral("frmReplicating"));
    QVERIFY(placing);
    QTRY_VERIFY(placing->isVisible());
    const int turnsBefore = turns;
    const int paintsBefore = painting.paints;
    client->update();
    QTest::qWait(500);
    QVERIFY2(turns - turnsBefore >= 10, qPrintable(QString::number(turns - turnsBefore)));
    QVERIFY(painting.paints > paintsBefore);
    // POV-Ray is still building the object: nothing has been written.
    QCOMPARE(::kill(pid, 0), 0);
    QCOMPARE(readFile(sceneFile), sceneText);

    QElapsedTimer cancelling;
    cancelling.start();
    QTest::mouseClick(control(*placing, "cmdCancel"), Qt::LeftButton);
    QVERIFY2(cancelling.elapsed() < 3000, qPrintable(QString::number(cancelling.elapsed())));
    QVERIFY(::kill(pid, 0) != 0);
    QVERIFY(!placing->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QTest::qWait(100);
    QCOMPARE(readFile(sceneFile), sceneText);
    QVERIFY(MsgBoxSeam::shown().empty());
    QCOMPARE(QDir(m_folder->filePath(QStringLiteral("tmp"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());

    writeFile(m_folder->filePath(QStringLiteral("land.inc")), quickLand);
    pressReplicate();
    QTRY_VERIFY_WITH_TIMEOUT(!MsgBoxSeam::shown().empty(), 30000);
    QCOMPARE(MsgBoxSeam::shown().back().text, kFinished);
    QCOMPARE(scene("hill.pov").count(QRegularExpression(QStringLiteral("  translate < -?\\d+, 2\\.25, -?\\d+ >"))), 3);
}

// 32767 copies on a density map black but for three pixels take seconds of
// draws (about 3300 a copy) and no POV-Ray: the window's loop turns and it
// repaints meanwhile, and Cancel ends the planning at once (the press returns
// once the planning thread has ended) and writes nothing. Three pixels in ten
// thousand, so that no copy runs out of its 100 000 draws: one would in
// e^-30 of its tries.
void tst_Replicate::densityMapPlanningOffTheWindowsThreadEndsAtCancel()
{
    const SeamedMessages messages;
    QImage map(100, 100, QImage::Format_Grayscale8);
    map.fill(Qt::black);
    for (int x = 50; x < 53; ++x)
        map.setPixelColor(x, 50, Qt::white);
    const QString mapFile = m_folder->filePath(QStringLiteral("black.png"));
    QVERIFY(map.save(mapFile));
    placement([&mapFile](QWidget* window) {
        typeInto(control<QLineEdit>(*window, "DensityMap"), mapFile);
        QTest::mouseClick(control(*window, "cmdOK"), Qt::LeftButton);
    });
    type("SelectedFile", QStringLiteral("dense.pov"));
    type("ObjectName", QStringLiteral("Tree"));
    type("Replications", QStringLiteral("32767"));

    int turns = 0;
    QTimer ticking;
    connect(&ticking, &QTimer::timeout, &ticking, [&turns] { ++turns; });
    ticking.start(20);
    QWidget* client = m_window->centralWidget();
    PaintCounter painting(client);
    startReplicate();
    auto* placing = m_window->findChild<QWidget*>(QStringLiteral("frmReplicating"));
    QVERIFY(placing);
    QTRY_VERIFY(placing->isVisible());
    const int turnsBefore = turns;
    const int paintsBefore = painting.paints;
    client->update();
    QTest::qWait(500);
    QVERIFY2(turns - turnsBefore >= 10, qPrintable(QString::number(turns - turnsBefore)));
    QVERIFY(painting.paints > paintsBefore);
    // Still drawing places: nothing has been written.
    QVERIFY2(QApplication::overrideCursor(),
             qPrintable(MsgBoxSeam::shown().empty() ? QStringLiteral("the run ended") : MsgBoxSeam::shown().back().text));
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("dense.pov"))));

    QElapsedTimer cancelling;
    cancelling.start();
    QTest::mouseClick(control(*placing, "cmdCancel"), Qt::LeftButton);
    QVERIFY2(cancelling.elapsed() < 500, qPrintable(QString::number(cancelling.elapsed())));
    QVERIFY(!placing->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QTest::qWait(100);
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("dense.pov"))));
    QVERIFY(MsgBoxSeam::shown().empty());
}

QTEST_MAIN(tst_Replicate)
#include "tst_Replicate.moc"
