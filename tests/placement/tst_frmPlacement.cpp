// The placement window as a user meets it: the values in use shown, good
// values taken, bad ones refused with a message naming the field and the
// window kept open, Cancel keeping the old values, New and Measure.

#include "gui/placement/frmPlacement.h"
#include "engine/system/ChildProcess.h"
#include "gui/shell/FileDialogs.h"
#include "gui/shell/MessageBox.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NamedControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>

using namespace scatterwright;
using namespace scatterwright::testing;

// The cases give the options they are about, in order; the options added
// after them keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

QLineEdit* Box(QWidget* dialog, const char* name) { return control<QLineEdit>(*dialog, name); }
QCheckBox* Check(QWidget* dialog, const char* name) { return control<QCheckBox>(*dialog, name); }
// click() runs the button's handlers before it returns, so a step may check the result on its next
// line, unless the result comes from a measurement. A disabled button ignores the click.
void Press(QWidget* dialog, const char* name) { control<QPushButton>(*dialog, name)->click(); }

// Filled in by the measuring work and read by the test after edit() has returned.
struct Answer {
    TurnAxes askedFor;
    int calls = 0;
};

// The middle part of the status line: for Y alone the dialog is expected to show "Measured for "
// followed by this text and a full stop.
std::string Subject(const TurnAxes& turn)
{
    return std::string("\"Ring\" in \"ring.inc\", ")
           + (turn.yAlone() ? "turned about Y alone" : "turned about any axis");
}

}  // namespace

class tst_frmPlacement final : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and before each data row. The checks that exactly one message was
    // shown rely on every row starting with an empty record.
    void init() { MsgBoxSeam::activate(); }
    void cleanup() { MsgBoxSeam::deactivate(); }

    void opensOnTheValuesInUse()
    {
        frmPlacement dialog(nullptr);
        PlacementOptions options{42u, {false, true, false}, 7.5, true, "maps/light.png"};
        const PlacementOptions before = options;
        WhenDialogShown(dialog, [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Placement"));
            QCOMPARE(Box(&dialog, "Seed")->text(), QStringLiteral("42"));
            QVERIFY(!Check(&dialog, "TurnX")->isChecked());
            QVERIFY(Check(&dialog, "TurnY")->isChecked());
            QVERIFY(!Check(&dialog, "TurnZ")->isChecked());
            QCOMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("7.5"));
            QVERIFY(Check(&dialog, "StandOnFloor")->isChecked());
            QCOMPARE(Box(&dialog, "DensityMap")->text(), QStringLiteral("maps/light.png"));
            QCOMPARE(dialog.focusWidget(), Box(&dialog, "Seed"));
            // The captions show whole.
            for (QCheckBox* check : dialog.findChildren<QCheckBox*>())
                QVERIFY2(check->sizeHint().width() <= check->width(), qPrintable(check->objectName()));
            for (QLabel* label : dialog.findChildren<QLabel*>())
                QVERIFY2(label->wordWrap() || label->sizeHint().width() <= label->width(), qPrintable(label->text()));
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(options, before);
    }

    void takesGoodValues()
    {
        frmPlacement dialog(nullptr);
        PlacementOptions options;
        WhenDialogShown(dialog, [&] {
            QCOMPARE(Box(&dialog, "Seed")->text(), QString());
            QCOMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("0"));
            Box(&dialog, "Seed")->setText(QStringLiteral(" 4294967295 "));
            Check(&dialog, "TurnX")->setChecked(false);
            Check(&dialog, "TurnZ")->setChecked(false);
            Box(&dialog, "KeepApart")->setText(QStringLiteral("3.25"));
            Check(&dialog, "StandOnFloor")->setChecked(true);
            Box(&dialog, "DensityMap")->setText(QStringLiteral("dunes.png"));
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(options, (PlacementOptions{4294967295u, {false, true, false}, 3.25, true, "dunes.png"}));
        QVERIFY(MsgBoxSeam::shown().empty());
    }

    // Browse asks for a picture in the working folder, from the name in the
    // box; a name chosen goes in the box, a cancelled question leaves it.
    void browseFillsInTheDensityMapChosen()
    {
        frmPlacement dialog(nullptr);
        PlacementOptions options;
        options.densityMap = "maps/light.png";
        FileDialogSeam::activate();
        const QString chosen = QDir::current().absoluteFilePath(QStringLiteral("dunes.png"));
        FileDialogSeam::setNextFileName(chosen);
        WhenDialogShown(dialog, [&] {
            Press(&dialog, "cmdChooseDensityMap");
            QCOMPARE(Box(&dialog, "DensityMap")->text(), chosen);
            Press(&dialog, "cmdChooseDensityMap");  // nothing queued: answered as cancelled
            QCOMPARE(Box(&dialog, "DensityMap")->text(), chosen);
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        const std::vector<FileQuestion> asked = FileDialogSeam::asked();
        FileDialogSeam::deactivate();
        QCOMPARE(options.densityMap, chosen.toStdString());
        QCOMPARE(asked.size(), std::size_t{2});
        QCOMPARE(asked[0].title, QStringLiteral("Density map"));
        QVERIFY(!asked[0].saving);
        QCOMPARE(asked[0].start, QDir::current().absoluteFilePath(QStringLiteral("maps/light.png")));
        QCOMPARE(asked[1].start, chosen);
    }

    void refusesBadValuesNamingTheField_data()
    {
        // The columns are fetched by name in the test. Each row breaks one rule and keeps the
        // other fields good, so the message and the focus can come from that one fault only.
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("turnX");
        QTest::addColumn<QString>("apart");
        QTest::addColumn<bool>("floor");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // One more than the largest seed. The message quotes the text as typed, so the number must
        // not be wrapped or cut down on the way.
        QTest::newRow("seed out of range") << "4294967296" << false << "0" << false
                                           << "Seed must be a whole number from 0 to 4294967295, or empty for a new "
                                              "scatter every run: \"4294967296\"."
                                           << "Seed";
        QTest::newRow("seed not a number") << "abc" << false << "0" << false
                                           << "Seed must be a whole number from 0 to 4294967295, or empty for a new "
                                              "scatter every run: \"abc\"."
                                           << "Seed";
        QTest::newRow("negative distance") << "" << false << "-1" << false << "Keep apart cannot be negative: \"-1\"."
                                           << "KeepApart";
        QTest::newRow("distance not a number")
            << "" << false << "far" << false << "Keep apart must be a distance in scene units, 0 for none: \"far\"."
            << "KeepApart";
        // The test checks Y itself, so turnX makes this X and Y together: a valid set of axes that
        // fails only because the floor is checked too.
        QTest::newRow("floor with X") << "" << true << "0" << true
                                      << "Stand on the floor keeps copies upright, so it needs Turn about Y alone: "
                                         "uncheck X and Z, or uncheck Stand on the floor."
                                      << "StandOnFloor";
    }

    void refusesBadValuesNamingTheField()
    {
        QFETCH(QString, seed);
        QFETCH(bool, turnX);
        QFETCH(QString, apart);
        QFETCH(bool, floor);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        frmPlacement dialog(nullptr);
        PlacementOptions options{9u, {true, false, true}, 2, false};
        const PlacementOptions before = options;
        bool stayedOpen = false;
        WhenDialogShown(dialog, [&] {
            Box(&dialog, "Seed")->setText(seed);
            Check(&dialog, "TurnX")->setChecked(turnX);
            Check(&dialog, "TurnY")->setChecked(true);
            Check(&dialog, "TurnZ")->setChecked(false);
            Box(&dialog, "KeepApart")->setText(apart);
            Check(&dialog, "StandOnFloor")->setChecked(floor);
            Press(&dialog, "cmdOK");
            stayedOpen = dialog.isVisible();
            QCOMPARE(dialog.focusWidget()->objectName(), focused);
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options));
        QVERIFY(stayedOpen);
        QCOMPARE(options, before);
        QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
        QCOMPARE(MsgBoxSeam::shown()[0].text, message);
        QCOMPARE(MsgBoxSeam::shown()[0].title, QStringLiteral("Placement"));
        QCOMPARE(MsgBoxSeam::shown()[0].style, 16);
    }

    void refusesNoAxis()
    {
        frmPlacement dialog(nullptr);
        PlacementOptions options;
        WhenDialogShown(dialog, [&] {
            for (const char* axis : {"TurnX", "TurnY", "TurnZ"})
                Check(&dialog, axis)->setChecked(false);
            Press(&dialog, "cmdOK");
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.focusWidget(), Check(&dialog, "TurnX"));
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options));
        QCOMPARE(MsgBoxSeam::shown().at(0).text,
                 QStringLiteral("Turn about needs at least one axis: check X, Y or Z."));
    }

    void cancelKeepsTheOldValuesAndShowsThemNextTime()
    {
        frmPlacement dialog(nullptr);
        PlacementOptions options{5u, {}, 1.5, false};
        WhenDialogShown(dialog, [&] {
            Box(&dialog, "Seed")->setText(QStringLiteral("77"));
            Box(&dialog, "KeepApart")->setText(QStringLiteral("9"));
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options));
        QCOMPARE(options, (PlacementOptions{5u, {}, 1.5, false}));
        WhenDialogShown(dialog, [&] {
            QCOMPARE(Box(&dialog, "Seed")->text(), QStringLiteral("5"));
            QCOMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("1.5"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QVERIFY(!dialog.edit(options));
    }

    void newFillsInASeedThatIsTaken()
    {
        frmPlacement dialog(nullptr);
        PlacementOptions options;
        QString first;
        WhenDialogShown(dialog, [&] {
            Press(&dialog, "cmdNewSeed");
            first = Box(&dialog, "Seed")->text();
            Press(&dialog, "cmdNewSeed");
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QVERIFY(!first.isEmpty());
        QVERIFY(options.seed.has_value());
        QCOMPARE(SeedText(options.seed), Box(&dialog, "Seed")->text().toStdString());
    }

    void measureFillsInTheDistanceForTheAxesChecked()
    {
        Answer answer;
        frmPlacement dialog([&answer](const TurnAxes& turn, UpAxis) {
            return DistanceMeasurement{Subject(turn), [&answer, turn](const CancelToken&) {
                                           answer.askedFor = turn;
                                           ++answer.calls;
                                           return std::variant<double, MeasureFailure>(3.5355339059327378);
                                       }};
        });
        PlacementOptions options;
        WhenDialogShown(dialog, [&] {
            Check(&dialog, "TurnX")->setChecked(false);
            Check(&dialog, "TurnZ")->setChecked(false);
            Press(&dialog, "cmdMeasure");
            QTRY_COMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("3.5355339059327378"));
            QCOMPARE(Box(&dialog, "KeepApart")->cursorPosition(), 0);
            QCOMPARE(control<QLabel>(dialog, "MeasureStatus")->text(),
                     QStringLiteral("Measured for \"Ring\" in \"ring.inc\", turned about Y alone."));
            QVERIFY(!QApplication::overrideCursor());
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(answer.calls, 1);
        QCOMPARE(answer.askedFor, (TurnAxes{false, true, false}));
        QCOMPARE(options.apart, 3.5355339059327378);
    }

    void measureFailureIsShownAndTheDistanceKept()
    {
        frmPlacement dialog([](const TurnAxes& turn, UpAxis) {
            return DistanceMeasurement{Subject(turn), [](const CancelToken&) {
                                           return std::variant<double, MeasureFailure>(
                                               MeasureFailure{MeasureFault::NotDeclared,
                                                              "The object \"Ring\" is not declared."});
                                       }};
        });
        PlacementOptions options{std::nullopt, {}, 4, false};
        WhenDialogShown(dialog, [&] {
            Press(&dialog, "cmdMeasure");
            QTRY_COMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
            QCOMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("4"));
            QVERIFY(!QApplication::overrideCursor());
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(MsgBoxSeam::shown()[0].text, QStringLiteral("The object \"Ring\" is not declared."));
        QCOMPARE(MsgBoxSeam::shown()[0].title, QStringLiteral("Measure"));
    }

    // The measurement runs a child that would take 30 s; Escape ends it at
    // once and leaves the dialog open, working and with the old distance.
    void escapeEndsTheMeasuringChildAndKeepsTheDialog()
    {
        std::atomic<bool> childEnded{false};
        QElapsedTimer sinceEscape;
        std::atomic<qint64> endedAfter{-1};
        frmPlacement dialog([&](const TurnAxes& turn, UpAxis) {
            return DistanceMeasurement{Subject(turn), [&](const CancelToken& cancel) {
                                           ChildCommand sleeper;
                                           sleeper.argv = {"sleep", "30"};
                                           sleeper.limits.wallClock = std::chrono::seconds(60);
                                           sleeper.cancel = &cancel;
                                           const ChildOutcome outcome = RunChildProcess(sleeper);
                                           endedAfter = sinceEscape.isValid() ? sinceEscape.elapsed() : -1;
                                           childEnded = outcome.ending == ChildEnding::Cancelled;
                                           return std::variant<double, MeasureFailure>(1.0);
                                       }};
        });
        PlacementOptions options{std::nullopt, {}, 4, false};
        WhenDialogShown(dialog, [&] {
            Press(&dialog, "cmdMeasure");
            QVERIFY(dialog.measuring());
            QVERIFY(control<QLabel>(dialog, "MeasureStatus")->text().startsWith(QStringLiteral("Measuring \"Ring\"")));
            QVERIFY(!control<QPushButton>(dialog, "cmdMeasure")->isEnabled());
            QTest::qWait(300);
            sinceEscape.start();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            QVERIFY(!dialog.measuring());
            QTRY_VERIFY_WITH_TIMEOUT(childEnded, 2000);
            QVERIFY2(endedAfter >= 0 && endedAfter < 500, qPrintable(QString::number(endedAfter)));
            QCOMPARE(control<QLabel>(dialog, "MeasureStatus")->text(), QStringLiteral("Measuring was cancelled."));
            QTest::qWait(50);
            QCOMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("4"));
            QVERIFY(control<QPushButton>(dialog, "cmdMeasure")->isEnabled());
            Box(&dialog, "KeepApart")->setText(QStringLiteral("6"));
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(options.apart, 6.0);
    }

    // A measured distance is for the axes it was measured with: changing them
    // measures again, and a distance typed over it is left alone.
    void measuresAgainWhenTheAxesChange()
    {
        std::atomic<int> calls{0};
        frmPlacement dialog([&](const TurnAxes& turn, UpAxis) {
            return DistanceMeasurement{Subject(turn), [&calls, turn](const CancelToken&) {
                                           ++calls;
                                           return std::variant<double, MeasureFailure>(turn.yAlone() ? 2.0 : 3.0);
                                       }};
        });
        PlacementOptions options;
        options.turn = {false, true, false};
        WhenDialogShown(dialog, [&] {
            Press(&dialog, "cmdMeasure");
            QTRY_COMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("2"));
            Check(&dialog, "TurnX")->setChecked(true);
            QTRY_COMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("3"));
            QCOMPARE(control<QLabel>(dialog, "MeasureStatus")->text(),
                     QStringLiteral("Measured for \"Ring\" in \"ring.inc\", turned about any axis."));
            Box(&dialog, "KeepApart")->setText(QStringLiteral("5"));
            Check(&dialog, "TurnX")->setChecked(false);
            QTest::qWait(100);
            QCOMPARE(Box(&dialog, "KeepApart")->text(), QStringLiteral("5"));
            QVERIFY(control<QLabel>(dialog, "MeasureStatus")->text().isEmpty());
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(calls.load(), 2);
        QCOMPARE(options.apart, 5.0);
    }

    void standsOnAnObjectWithItsLimits()
    {
        frmPlacement dialog(nullptr);
        PlacementOptions options;
        options.onFloor = true;
        options.turn = {false, true, false};
        WhenDialogShown(dialog, [&] {
            for (const char* field : {"StandOn", "Align", "MaxSlope", "HeightFrom", "HeightTo"})
                QVERIFY2(!Box(&dialog, field)->isEnabled(), field);
            QTest::mouseClick(Check(&dialog, "StandOnObject"), Qt::LeftButton);
            QVERIFY(!Check(&dialog, "StandOnFloor")->isChecked());
            QCOMPARE(dialog.focusWidget(), Box(&dialog, "StandOn"));
            for (const char* field : {"StandOn", "Align", "MaxSlope", "HeightFrom", "HeightTo"})
                QVERIFY2(Box(&dialog, field)->isEnabled(), field);
            Box(&dialog, "StandOn")->setText(QStringLiteral(" Land "));
            Box(&dialog, "Align")->setText(QStringLiteral("0.5"));
            Box(&dialog, "MaxSlope")->setText(QStringLiteral("20"));
            Box(&dialog, "HeightFrom")->setText(QStringLiteral("0"));
            Box(&dialog, "HeightTo")->setText(QStringLiteral("8"));
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        PlacementOptions expected;
        expected.turn = {false, true, false};
        expected.on = "Land";
        expected.align = 0.5;
        expected.maxSlope = 20;
        expected.heights = HeightRange{0, 8};
        QCOMPARE(options, expected);
        QCOMPARE(PlacementComment(options),
                 std::string("// Placement: turn=y on=Land align=0.5 max-slope=20 heights=0,8"));

        // Opened again on those values; the floor takes the place of the object.
        WhenDialogShown(dialog, [&] {
            QVERIFY(Check(&dialog, "StandOnObject")->isChecked());
            QCOMPARE(Box(&dialog, "HeightTo")->text(), QStringLiteral("8"));
            QTest::mouseClick(Check(&dialog, "StandOnFloor"), Qt::LeftButton);
            QVERIFY(!Check(&dialog, "StandOnObject")->isChecked());
            QVERIFY(!Box(&dialog, "Align")->isEnabled());
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QVERIFY(options.onFloor);
        QVERIFY(!options.standsOnObject());
        QCOMPARE(options.align, 0.0);
        QVERIFY(!options.heights.has_value());
    }

    void refusesBadObjectFieldsNamingTheField_data()
    {
        // Each row names one box and the bad text for it. The name serves to find the box and
        // again to check where the focus went.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("no object") << "StandOn"
                                   << ""
                                   << "Stand on needs the name of an object declared in the scene, a letter or "
                                      "underscore, then only letters, digits or underscores: \"\".";
        QTest::newRow("align beyond 1") << "Align"
                                        << "2"
                                        << "Align to the surface must be a number from 0 (upright) to 1 (along the "
                                           "surface's normal): \"2\".";
        QTest::newRow("negative slope") << "MaxSlope"
                                        << "-5"
                                        << "Steepest slope must be an angle from 0 to 90 degrees: \"-5\".";
        // The other height is a good 1, so the focus must go to this box and the message must
        // quote its text.
        QTest::newRow("one height only") << "HeightTo"
                                         << "high"
                                         << "Heights must be two numbers, from and to, or both empty for any height: "
                                            "\"high\".";
    }

    void refusesBadObjectFieldsNamingTheField()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        frmPlacement dialog(nullptr);
        PlacementOptions options;
        options.turn = {false, true, false};
        const PlacementOptions before = options;
        WhenDialogShown(dialog, [&] {
            QTest::mouseClick(Check(&dialog, "StandOnObject"), Qt::LeftButton);
            Box(&dialog, "StandOn")->setText(QStringLiteral("Land"));
            Box(&dialog, "HeightFrom")->setText(QStringLiteral("1"));
            Box(&dialog, "HeightTo")->setText(QStringLiteral("9"));
            Box(&dialog, qPrintable(field))->setText(text);
            Press(&dialog, "cmdOK");
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.focusWidget()->objectName(), field);
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options));
        QCOMPARE(options, before);
        QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
        QCOMPARE(MsgBoxSeam::shown()[0].text, message);
    }

    // Position decimals and Write as many as fit, read and shown again.
    void takesPositionDecimalsAndAsManyAsFit()
    {
        frmPlacement dialog(nullptr);
        PlacementOptions options;
        WhenDialogShown(dialog, [&] {
            QCOMPARE(Box(&dialog, "PositionDecimals")->text(), QStringLiteral("0"));
            QVERIFY(!Check(&dialog, "AsManyAsFit")->isChecked());
            Box(&dialog, "PositionDecimals")->setText(QStringLiteral("9"));
            Press(&dialog, "cmdOK");
            QCOMPARE(dialog.focusWidget(), Box(&dialog, "PositionDecimals"));
            Box(&dialog, "PositionDecimals")->setText(QStringLiteral("2"));
            Check(&dialog, "AsManyAsFit")->setChecked(true);
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(options.positionDecimals, 2);
        QVERIFY(options.asManyAsFit);
        QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
        QCOMPARE(MsgBoxSeam::shown()[0].text,
                 QStringLiteral("Position decimals must be a whole number from 0 (whole positions) to 4: \"9\"."));
        WhenDialogShown(dialog, [&] {
            QCOMPARE(Box(&dialog, "PositionDecimals")->text(), QStringLiteral("2"));
            QVERIFY(Check(&dialog, "AsManyAsFit")->isChecked());
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options));
        QCOMPARE(Check(&dialog, "AsManyAsFit")->text(), QStringLiteral("&Write as many as fit"));
        QCOMPARE(control<QLabel>(dialog, "LabelPositionDecimals")->buddy(), Box(&dialog, "PositionDecimals"));
    }

    // Up axis: Y to start with, Z chosen and kept, and the distance measured
    // again about the axis chosen.
    void takesTheUpAxis()
    {
        std::vector<UpAxis> asked;
        frmPlacement dialog([&asked](const TurnAxes&, UpAxis up) {
            asked.push_back(up);
            return DistanceMeasurement{std::string("\"Ring\" about ") + up.letter(),
                                       [](const CancelToken&) -> std::variant<double, MeasureFailure> { return 4.0; }};
        });
        PlacementOptions options;
        WhenDialogShown(dialog, [&] {
            auto* up = control<QComboBox>(dialog, "UpAxis");
            QCOMPARE(up->currentText(), QStringLiteral("Y"));
            QCOMPARE(up->count(), 2);
            Press(&dialog, "cmdMeasure");
            QTRY_COMPARE_WITH_TIMEOUT(Box(&dialog, "KeepApart")->text(), QStringLiteral("4"), 10000);
            up->setCurrentIndex(1);
            QTRY_VERIFY_WITH_TIMEOUT(!asked.empty() && asked.back() == UpAxis::Z(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(control<QPushButton>(dialog, "cmdOK")->isEnabled(), 10000);
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(options.up, UpAxis::Z());
        QVERIFY(asked.front() == UpAxis::Y());
        WhenDialogShown(dialog, [&] {
            QCOMPARE(control<QComboBox>(dialog, "UpAxis")->currentText(), QStringLiteral("Z"));
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options));
        QCOMPARE(control<QLabel>(dialog, "LabelUpAxis")->text(), QStringLiteral("Up ax&is"));
        QCOMPARE(control<QLabel>(dialog, "LabelUpAxis")->buddy(), control<QComboBox>(dialog, "UpAxis"));
    }

    void accessKeysAndNames()
    {
        frmPlacement dialog(nullptr);
        // An ampersand marks the access key, so "&New" answers to Alt+N. OK and Cancel are
        // expected without one.
        const struct {
            const char* name;
            const char* caption;
        } captions[] = {{"cmdNewSeed", "&New"}, {"cmdMeasure", "&Measure"}, {"cmdOK", "OK"}, {"cmdCancel", "Cancel"}};
        for (const auto& c : captions)
            QCOMPARE(control<QPushButton>(dialog, c.name)->text(), QString::fromLatin1(c.caption));
        QCOMPARE(Check(&dialog, "StandOnFloor")->text(), QStringLiteral("Stand on the &floor"));
        QCOMPARE(Check(&dialog, "StandOnObject")->text(), QStringLiteral("Stand on an &object"));
        // The default button is the one that Enter presses.
        QVERIFY(control<QPushButton>(dialog, "cmdOK")->isDefault());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_frmPlacement)
#include "tst_frmPlacement.moc"
