// The real message box behind MsgBox, for every style value the windows use:
// its buttons, icon and default button, and two-line texts.

#include "tests/mainwindow/MainWindowTesting.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace scatterwright;
using namespace scatterwright::testing;

using Buttons = QList<QMessageBox::StandardButton>;

namespace {

// Filled while the box is up and read once MsgBox has returned, so the object must outlive that
// call. If no QMessageBox comes up, the initial values stay and the comparisons in styles() fail.
struct SeenBox {
    Buttons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString title;
    QStringList lines;
};

// Notes what the box offers, then presses `key` in it.
void noteAndPress(SeenBox* seen, Qt::Key key)
{
    // Must be arranged before MsgBox is called, because MsgBox returns only once its box has been
    // answered. Another kind of modal window is closed unread, so that it does not hold up the
    // test.
    WhenModalShown([seen, key](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close();
            return;
        }
        for (QAbstractButton* button : box->buttons())
            seen->buttons << box->standardButton(button);
        // Sorted because the order in which the box lists its buttons is not under test; styles()
        // sorts the expected list the same way.
        std::sort(seen->buttons.begin(), seen->buttons.end());
        seen->icon = box->icon();
        seen->defaultButton = box->standardButton(box->defaultButton());
        seen->title = box->windowTitle();
        seen->lines = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text().split(QLatin1Char('\n'));
        // Comes last because the key ends the box; everything of interest has been read by then.
        QTest::keyClick(box, key);
    });
}

}  // namespace

class tst_MessageBoxStyles final : public QObject {
    Q_OBJECT

private slots:
    void styles_data();
    void styles();
    void twoLineText();
};

void tst_MessageBoxStyles::styles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("defaultButton");
    // The numbers MsgBox returns for Enter and Escape: 1 for OK, 2 for Cancel and 7 for No.
    QTest::addColumn<int>("enterAnswer");
    QTest::addColumn<int>("escapeAnswer");
    const Buttons ok{QMessageBox::Ok};
    const Buttons okCancel{QMessageBox::Ok, QMessageBox::Cancel};
    const Buttons yesNo{QMessageBox::Yes, QMessageBox::No};
    QTest::newRow("0 OK, no icon") << 0 << ok << int(QMessageBox::NoIcon) << int(QMessageBox::Ok) << 1 << 1;
    QTest::newRow("17 OK Cancel, stop") << 17 << okCancel << int(QMessageBox::Critical) << int(QMessageBox::Ok) << 1
                                        << 2;
    QTest::newRow("64 OK, information") << 64 << ok << int(QMessageBox::Information) << int(QMessageBox::Ok) << 1
                                        << 1;
    // The style is a sum: 273 is 17 + 256, which keeps the buttons and icon of 17 but moves the
    // default to the second button. Enter therefore answers 2 here and 1 for style 17.
    QTest::newRow("273 OK Cancel, stop, Cancel default")
        << 273 << okCancel << int(QMessageBox::Critical) << int(QMessageBox::Cancel) << 2 << 2;
    QTest::newRow("292 Yes No, question, No default")
        << 292 << yesNo << int(QMessageBox::Question) << int(QMessageBox::No) << 7 << 7;
}

void tst_MessageBoxStyles::styles()
{
    QFETCH(int, style);
    QFETCH(Buttons, buttons);
    QFETCH(int, icon);
    QFETCH(int, defaultButton);
    QFETCH(int, enterAnswer);
    QFETCH(int, escapeAnswer);
    std::sort(buttons.begin(), buttons.end());

    SeenBox seen;
    noteAndPress(&seen, Qt::Key_Enter);
    QCOMPARE(MsgBox(QStringLiteral("Text"), style, QStringLiteral("Title")), enterAnswer);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(int(seen.defaultButton), defaultButton);
    QCOMPARE(seen.title, QStringLiteral("Title"));

    // Enter has ended the first box, so Escape needs a second one with the same style. With a lone
    // OK button Escape still answers 1.
    SeenBox escaped;
    noteAndPress(&escaped, Qt::Key_Escape);
    QCOMPARE(MsgBox(QStringLiteral("Text"), style, QStringLiteral("Title")), escapeAnswer);
}

void tst_MessageBoxStyles::twoLineText()
{
    SeenBox seen;
    noteAndPress(&seen, Qt::Key_Enter);
    MsgBox(QStringLiteral("Finished Replicating.\n\rNow render your scene!"), 0, QStringLiteral("Status"));
    // The text breaks its line with \n\r and noteAndPress splits at \n only, so this also requires
    // that no stray \r is left at the start of the second line.
    QCOMPARE(seen.lines, (QStringList{"Finished Replicating.", "Now render your scene!"}));
}

QTEST_MAIN(tst_MessageBoxStyles)
#include "tst_MessageBoxStyles.moc"
