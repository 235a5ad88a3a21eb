// The program's end puts away the modal windows open at that moment, one
// inside the other's loop too, as if cancelled; no message box opens after it.
// The end cannot be taken back, so this program holds this one case alone.

#include "gui/shell/MessageBox.h"
#include "gui/shell/ProgramEnd.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

using namespace scatterwright;

namespace {

// Cancelling first stops work of its own and keeps the window open, as the
// Placement window does while it measures.
class StopsWorkOnCancel final : public QDialog {
public:
    void reject() override { ++m_cancels; }
    int cancels() const { return m_cancels; }

private:
    int m_cancels = 0;
};

}  // namespace

class tst_ProgramEndModals final : public QObject {
    Q_OBJECT

private slots:
    void openModalWindowsArePutAwayAndNoBoxOpens();
};

void tst_ProgramEndModals::openModalWindowsArePutAwayAndNoBoxOpens()
{
    QDialog outer;
    StopsWorkOnCancel inner;
    QWidget* innermostAtTheEnd = nullptr;
    int innerResult = -1;
    int okCancelAnswer = -1;
    int yesNoAnswer = -1;
    QStringList openedAfterTheEnd;
    // Any window left open, or opened after the end, is noted and closed, so
    // that a fault fails the test rather than hangs it.
    QTimer watchdog;
    connect(&watchdog, &QTimer::timeout, this, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            openedAfterTheEnd << modal->metaObject()->className();
            modal->hide();
        }
    });
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(0, &inner, [&] {
            innermostAtTheEnd = QApplication::activeModalWidget();
            BeginProgramEnd();
            watchdog.start(2000);
        });
        innerResult = inner.exec();
        okCancelAnswer = MsgBox(QStringLiteral("Overwrite?"), MsgBoxStyle::OkCancel, QStringLiteral("Warning!"));
        yesNoAnswer = MsgBox(QStringLiteral("Delete?"), MsgBoxStyle::YesNo, QStringLiteral("Delete"));
    });
    const int outerResult = outer.exec();

    QCOMPARE(innermostAtTheEnd, &inner);
    QVERIFY(ProgramEnding());
    QCOMPARE(inner.cancels(), 1);
    QCOMPARE(innerResult, int(QDialog::Rejected));
    QCOMPARE(outerResult, int(QDialog::Rejected));
    QVERIFY(!inner.isVisible() && !outer.isVisible());
    QCOMPARE(okCancelAnswer, int(AnswerCancel));
    QCOMPARE(yesNoAnswer, int(AnswerNo));
    QVERIFY2(openedAfterTheEnd.isEmpty(), qPrintable(openedAfterTheEnd.join(QLatin1Char(' '))));
}

QTEST_MAIN(tst_ProgramEndModals)
#include "tst_ProgramEndModals.moc"
