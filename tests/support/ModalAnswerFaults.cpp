// Faults that WhenModalShown must turn into failures rather than hangs; run by
// ctest, which expects each of these functions but the last to fail, and each
// in good time.

#include "tests/support/ModalAnswer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QtTest>

using namespace scatterwright::testing;

class ModalAnswerFaults final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The answer's check fails before it closes the dialog: exec() still returns.
    void failedCheckInTheAnswer()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("AskedDialog"));
        WhenModalShown(FirstLook::AtOnce, [](QWidget* modal) {
            QCOMPARE(modal->objectName(), QStringLiteral("SomeOtherDialog"));
            static_cast<QDialog*>(modal)->accept();
        });
        dialog.exec();
    }

    // The modal never comes while the test waits for what it would do.
    void expectedModalNeverComes()
    {
        bool answered = false;
        WhenModalShown([&answered](QWidget*) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 120000);
    }

    // A second modal shows, for which nothing was arranged.
    void unexpectedModal()
    {
        QDialog dialog;
        WhenModalShown(FirstLook::AtOnce, [](QWidget* modal) {
            QMessageBox surprise(QMessageBox::Warning, QStringLiteral("Surprise"), QStringLiteral("Unasked"),
                                 QMessageBox::Ok, modal);
            surprise.setObjectName(QStringLiteral("SurpriseBox"));
            surprise.exec();
            static_cast<QDialog*>(modal)->accept();
        });
        dialog.exec();
    }

    // Nested modals each answered in the order arranged, the same dialog twice.
    void answeredInOrder()
    {
        QDialog dialog;
        QStringList seen;
        for (int round = 0; round < 2; ++round) {
            WhenModalShown(FirstLook::AtOnce, [&seen](QWidget* modal) {
                seen << QStringLiteral("outer");
                QMessageBox inner(QMessageBox::Question, QStringLiteral("Inner"), QStringLiteral("?"),
                                  QMessageBox::Yes | QMessageBox::No, modal);
                WhenModalShown([&seen](QWidget* box) {
                    seen << box->windowTitle();
                    static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
                });
                QCOMPARE(inner.exec(), int(QMessageBox::Yes));
                static_cast<QDialog*>(modal)->accept();
            });
            QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        }
        QCOMPARE(seen, (QStringList{"outer", "Inner", "outer", "Inner"}));
    }
};

QTEST_MAIN(ModalAnswerFaults)
#include "ModalAnswerFaults.moc"
