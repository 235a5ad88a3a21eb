// The variety window as a user meets it: the values in use shown with the
// main window's object heading the list, good values taken, bad ones refused
// naming the field with the window kept open, Cancel keeping the old values,
// rows added and removed, and the palette's count following the typing.

#include "gui/variety/frmVariety.h"
#include "gui/shell/MessageBox.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NamedControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// Patterns are matched against the names, without regard to case: "*green" is expected to find
// both ForestGreen and Green.
const ColorTable kColors = {{"1", "Red"}, {"2", "ForestGreen"}, {"3", "OliveDrab"}, {"4", "Tan"}, {"5", "Green"}};

QLineEdit* Box(QWidget* dialog, const char* name) { return control<QLineEdit>(*dialog, name); }
QTableWidget* Objects(QWidget* dialog) { return control<QTableWidget>(*dialog, "Objects"); }
void Press(QWidget* dialog, const char* name) { control<QPushButton>(*dialog, name)->click(); }
// The row must exist and its cell must hold an item, as item() gives null for an empty cell.
QString Cell(QWidget* dialog, int row, int column) { return Objects(dialog)->item(row, column)->text(); }
// Writes through the item and not through an editor, so the item's flags do not hold it back; the
// same need for an existing item applies as in Cell().
void SetCell(QWidget* dialog, int row, int column, const QString& text)
{
    Objects(dialog)->item(row, column)->setText(text);
}

// Three objects give the list three rows, and the patterns match three of the five kColors:
// "*Green*" takes ForestGreen and Green, "Olive*" takes OliveDrab.
VarietyOptions Varied()
{
    VarietyOptions options;
    options.sizeDecimals = 2;
    options.stretch = StretchRange{0.8, 1.5};
    options.lean = 10;
    options.mix = {{"Tree", 5}, {"Bush", 3}, {"Rock", 2}};
    options.colors = {"*Green*", "Olive*"};
    return options;
}

}  // namespace

class tst_frmVariety final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and, for the tests with data,
    // around each row, so the message seam is active whenever a dialog opens.
    void init() { MsgBoxSeam::activate(); }
    void cleanup() { MsgBoxSeam::deactivate(); }

    void opensOnTheValuesInUseWithTheMainObjectFirst()
    {
        frmVariety dialog(kColors);
        VarietyOptions options = Varied();
        WhenDialogShown(dialog, [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Variety"));
            QCOMPARE(control<QSpinBox>(dialog, "SizeDecimals")->value(), 2);
            QCOMPARE(Box(&dialog, "StretchMin")->text(), QStringLiteral("0.8"));
            QCOMPARE(Box(&dialog, "StretchMax")->text(), QStringLiteral("1.5"));
            QCOMPARE(Box(&dialog, "Lean")->text(), QStringLiteral("10"));
            QCOMPARE(Objects(&dialog)->rowCount(), 3);
            // The main window names the first object now, whatever the list held.
            QCOMPARE(Cell(&dialog, 0, 0), QStringLiteral("Pine"));
            QVERIFY(!(Objects(&dialog)->item(0, 0)->flags() & Qt::ItemIsEditable));
            QCOMPARE(Cell(&dialog, 0, 1), QStringLiteral("5"));
            QCOMPARE(Cell(&dialog, 2, 0), QStringLiteral("Rock"));
            QCOMPARE(Box(&dialog, "Palette")->text(), QStringLiteral("*Green*, Olive*"));
            QCOMPARE(control<QLabel>(dialog, "PaletteCount")->text(), QStringLiteral("3 of 5 colours match"));
            QCOMPARE(dialog.focusWidget(), control<QSpinBox>(dialog, "SizeDecimals"));
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options, QStringLiteral(" Pine ")));
        VarietyOptions expected = Varied();
        expected.mix.front().object = "Pine";
        QCOMPARE(options, expected);
        QVERIFY(MsgBoxSeam::shown().empty());
    }

    void takesGoodValuesAndRowsAddedAndRemoved()
    {
        frmVariety dialog(kColors);
        VarietyOptions options;
        WhenDialogShown(dialog, [&] {
            QCOMPARE(Objects(&dialog)->rowCount(), 1);
            QCOMPARE(Box(&dialog, "StretchMin")->text(), QString());
            QCOMPARE(control<QLabel>(dialog, "PaletteCount")->text(), QStringLiteral("all 5 colours"));
            control<QSpinBox>(dialog, "SizeDecimals")->setValue(1);
            Box(&dialog, "StretchMin")->setText(QStringLiteral("0.9"));
            Box(&dialog, "StretchMax")->setText(QStringLiteral("1.25"));
            Box(&dialog, "Lean")->setText(QStringLiteral("7.5"));
            SetCell(&dialog, 0, 1, QStringLiteral("4"));
            Press(&dialog, "cmdAddObject");
            SetCell(&dialog, 1, 0, QStringLiteral("Bush"));
            Press(&dialog, "cmdAddObject");
            SetCell(&dialog, 2, 0, QStringLiteral("Stone"));
            Press(&dialog, "cmdAddObject");
            SetCell(&dialog, 3, 0, QStringLiteral("Rock"));
            SetCell(&dialog, 3, 1, QStringLiteral("0.5"));
            // Remove takes the current row, and never the main object.
            Objects(&dialog)->setCurrentCell(2, 0);
            Press(&dialog, "cmdRemoveObject");
            Objects(&dialog)->setCurrentCell(0, 0);
            Press(&dialog, "cmdRemoveObject");
            Box(&dialog, "Palette")->setText(QStringLiteral("*green, Zzz*"));
            QCOMPARE(control<QLabel>(dialog, "PaletteCount")->text(),
                     QStringLiteral("2 of 5 colours match;\n\"Zzz*\" matches none"));
            QVERIFY(MsgBoxSeam::shown().empty());
            // A long pattern is shortened in its middle, and the count shows whole, within the window.
            Box(&dialog, "Palette")->setText(QStringLiteral("*green, Zebra_Striped_Marble_Of_Carrara_Gold_Leaf*"));
            const QLabel* count = control<QLabel>(dialog, "PaletteCount");
            QVERIFY2(count->text().startsWith(QStringLiteral("2 of 5 colours match;\n\"Zebra"))
                         && count->text().endsWith(QStringLiteral("Leaf*\" matches none")),
                     qPrintable(count->text()));
            const QSize shown = count->fontMetrics().size(0, count->text());
            QVERIFY2(shown.width() <= count->width() && shown.height() <= count->height(),
                     qPrintable(QStringLiteral("%1 x %2 px of text on a %3 x %4 px label")
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(count->width())
                                    .arg(count->height())));
            QVERIFY(count->geometry().right() < dialog.width());
            QVERIFY(count->geometry().bottom() < Box(&dialog, "Textures")->geometry().top());
            Box(&dialog, "Palette")->setText(QStringLiteral("*green"));
            QCOMPARE(control<QLabel>(dialog, "PaletteCount")->text(), QStringLiteral("2 of 5 colours match"));
            // Five rows, nearly all in sight.
            Press(&dialog, "cmdAddObject");
            Press(&dialog, "cmdAddObject");
            QVERIFY2(Objects(&dialog)->viewport()->height() >= 4 * Objects(&dialog)->rowHeight(0),
                     qPrintable(QStringLiteral("%1 px for rows of %2 px")
                                    .arg(Objects(&dialog)->viewport()->height())
                                    .arg(Objects(&dialog)->rowHeight(0))));
            Objects(&dialog)->setCurrentCell(4, 0);
            Press(&dialog, "cmdRemoveObject");
            Objects(&dialog)->setCurrentCell(3, 0);
            Press(&dialog, "cmdRemoveObject");
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options, QStringLiteral("Tree")));
        QCOMPARE(options.sizeDecimals, 1);
        QCOMPARE(options.stretch, (std::optional<StretchRange>{{0.9, 1.25}}));
        QCOMPARE(options.lean, 7.5);
        QCOMPARE(options.mix, (std::vector<MixEntry>{{"Tree", 4}, {"Bush", 1}, {"Rock", 0.5}}));
        QCOMPARE(options.colors, std::vector<std::string>{"*green"});
    }

    // The textures beside the palette, and the object's own texture, which excludes them.
    void takesTexturesOrTheObjectsOwn()
    {
        frmVariety dialog(kColors);
        VarietyOptions options;
        WhenDialogShown(dialog, [&] {
            QVERIFY(!control<QCheckBox>(dialog, "KeepTexture")->isChecked());
            Box(&dialog, "Textures")->setText(QStringLiteral("T_Stone*:2, T_Gold_3C"));
            control<QCheckBox>(dialog, "KeepTexture")->setChecked(true);
            Press(&dialog, "cmdOK");
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.focusWidget(), control<QCheckBox>(dialog, "KeepTexture"));
            control<QCheckBox>(dialog, "KeepTexture")->setChecked(false);
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options, QStringLiteral("Rock")));
        QCOMPARE(options.textures, (std::vector<MixEntry>{{"T_Stone*", 2}, {"T_Gold_3C", 1}}));
        QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
        QCOMPARE(MsgBoxSeam::shown()[0].text,
                 QStringLiteral("\"Keep the object's texture\" and \"Textures\" exclude each other."));
        // The window opens on the values in use.
        WhenDialogShown(dialog, [&] {
            QCOMPARE(Box(&dialog, "Textures")->text(), QStringLiteral("T_Stone*:2, T_Gold_3C"));
            Box(&dialog, "Textures")->clear();
            control<QCheckBox>(dialog, "KeepTexture")->setChecked(true);
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options, QStringLiteral("Rock")));
        QVERIFY(options.keepTexture);
        QVERIFY(options.textures.empty());
    }

    void theMainObjectAloneIsNoMix()
    {
        frmVariety dialog(kColors);
        VarietyOptions options = Varied();
        WhenDialogShown(dialog, [&] {
            for (int i = 0; i < 2; ++i) {
                Objects(&dialog)->setCurrentCell(1, 0);
                Press(&dialog, "cmdRemoveObject");
            }
            Press(&dialog, "cmdOK");
        });
        QVERIFY(dialog.edit(options, QStringLiteral("Tree")));
        QVERIFY(options.mix.empty());
    }

    // Each row spoils one box of an otherwise good Varied(). Clearing StretchMax, for example,
    // leaves 0.8 in StretchMin, half a stretch. In the palette row "*Green*" still matches, so the
    // message must name Purple alone.
    void refusesBadValuesNamingTheField_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("stretch without its upper factor")
            << "StretchMax" << "" << "\"Stretch height to\" is empty: a stretch needs both factors, or neither for none."
            << "StretchMax";
        QTest::newRow("stretch of 0") << "StretchMin" << "0" << "\"Stretch height from\": \"0\" must be above 0."
                                      << "StretchMin";
        QTest::newRow("lean beyond 90") << "Lean" << "100"
                                        << "\"Lean up to\": \"100\" is not an angle from 0 to 90 degrees."
                                        << "Lean";
        QTest::newRow("palette matching nothing")
            << "Palette" << "*Green*, Purple" << "\"Palette\": \"Purple\" matches no colour of the catalogue."
            << "Palette";
    }

    void refusesBadValuesNamingTheField()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        frmVariety dialog(kColors);
        VarietyOptions options = Varied();
        const VarietyOptions before = options;
        bool stayedOpen = false;
        WhenDialogShown(dialog, [&] {
            Box(&dialog, box.toLatin1().constData())->setText(text);
            Press(&dialog, "cmdOK");
            stayedOpen = dialog.isVisible();
            QCOMPARE(dialog.focusWidget()->objectName(), focused);
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options, QStringLiteral("Tree")));
        QVERIFY(stayedOpen);
        QCOMPARE(options, before);
        QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
        QCOMPARE(MsgBoxSeam::shown()[0].text, message);
        QCOMPARE(MsgBoxSeam::shown()[0].title, QStringLiteral("Variety"));
    }

    // The column says which cell of row 1, the Bush row, is spoiled: 0 is the object's name, 1 its
    // weight. Renaming Bush to Tree makes it clash with the main object in row 0.
    void refusesAnObjectNamedTwiceOrAWeightOfZero_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("named twice") << 0 << "Tree"
                                     << "\"Objects\" (Object): \"Tree\" stands in the list twice: give each object "
                                        "one weight.";
        QTest::newRow("weight of 0") << 1 << "0" << "\"Objects\" (Weight): \"0\" must be above 0.";
    }

    void refusesAnObjectNamedTwiceOrAWeightOfZero()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, message);
        frmVariety dialog(kColors);
        VarietyOptions options = Varied();
        WhenDialogShown(dialog, [&] {
            SetCell(&dialog, 1, column, text);
            Press(&dialog, "cmdOK");
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.focusWidget(), Objects(&dialog));
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options, QStringLiteral("Tree")));
        QCOMPARE(MsgBoxSeam::shown().at(0).text, message);
    }

    void cancelKeepsTheOldValues()
    {
        frmVariety dialog(kColors);
        VarietyOptions options = Varied();
        WhenDialogShown(dialog, [&] {
            Box(&dialog, "Lean")->setText(QStringLiteral("45"));
            Press(&dialog, "cmdAddObject");
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QVERIFY(!dialog.edit(options, QStringLiteral("Tree")));
        QCOMPARE(options, Varied());
        WhenDialogShown(dialog, [&] {
            QCOMPARE(Box(&dialog, "Lean")->text(), QStringLiteral("10"));
            QCOMPARE(Objects(&dialog)->rowCount(), 3);
            Press(&dialog, "cmdCancel");
        });
        QVERIFY(!dialog.edit(options, QStringLiteral("Tree")));
    }

    void accessKeysAndNames()
    {
        frmVariety dialog(kColors);
        const struct {
            const char* name;
            const char* caption;
        } labels[] = {{"LabelSizeDecimals", "Size &decimals"},
                      {"LabelStretch", "Stretch &height"},
                      {"LabelLean", "&Lean up to"},
                      {"LabelObjects", "O&bjects"},
                      {"LabelPalette", "&Palette"},
                      {"LabelTextures", "&Textures"}};
        for (const auto& l : labels)
            QCOMPARE(control<QLabel>(dialog, l.name)->text(), QString::fromLatin1(l.caption));
        QCOMPARE(control<QLabel>(dialog, "LabelLean")->buddy(), Box(&dialog, "Lean"));
        QCOMPARE(control<QLabel>(dialog, "LabelTextures")->buddy(), Box(&dialog, "Textures"));
        QCOMPARE(control<QCheckBox>(dialog, "KeepTexture")->text(), QStringLiteral("&Keep the object's own texture"));
        QCOMPARE(control<QPushButton>(dialog, "cmdAddObject")->text(), QStringLiteral("&Add"));
        QCOMPARE(control<QPushButton>(dialog, "cmdRemoveObject")->text(), QStringLiteral("&Remove"));
        QVERIFY(control<QPushButton>(dialog, "cmdOK")->isDefault());
    }
};

// Makes the QApplication that widgets need and runs the private slots. The moc file is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_frmVariety)
#include "tst_frmVariety.moc"
