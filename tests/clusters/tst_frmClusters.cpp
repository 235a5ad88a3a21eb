// The clusters window as a user meets it: the values in use shown, good
// values taken, a bad one refused with a message naming its field and the
// window kept open with that field in focus, and Cancel keeping the old values.

#include "gui/clusters/frmClusters.h"
#include "gui/shell/MessageBox.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NamedControl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

QLineEdit* Box(QWidget* dialog, const char* name) { return control<QLineEdit>(*dialog, name); }

// The next control that Tab moves to, past the labels in the focus chain.
QWidget* NextTabStop(QWidget* from)
{
    QWidget* next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

}  // namespace

class tst_frmClusters final : public QObject {
    Q_OBJECT

private slots:
    void init() { MsgBoxSeam::activate(); }
    void cleanup() { MsgBoxSeam::deactivate(); }

    void showsTheValuesInUseAndTakesNewOnes()
    {
        frmClusters dialog(nullptr);
        ClusterOptions options{6, 2.5, 0.75};
        WhenDialogShown(dialog, [&] {
            QCOMPARE(Box(&dialog, "ClusterCount")->text(), QStringLiteral("6"));
            QCOMPARE(Box(&dialog, "ClusterRadius")->text(), QStringLiteral("2.5"));
            QCOMPARE(Box(&dialog, "ClusterFalloff")->text(), QStringLiteral("0.75"));
            Box(&dialog, "ClusterFalloff")->setText(QStringLiteral(" 0.3 "));
            PressOK(&dialog);
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(options, (ClusterOptions{6, 2.5, 0.3}));
        // Emptied, the falloff is none, and shows empty.
        WhenDialogShown(dialog, [&] {
            Box(&dialog, "ClusterFalloff")->clear();
            PressOK(&dialog);
        });
        QVERIFY(dialog.edit(options));
        QCOMPARE(options, (ClusterOptions{6, 2.5, 0}));
        WhenDialogShown(dialog, [&] { QVERIFY(Box(&dialog, "ClusterFalloff")->text().isEmpty()); });
        QVERIFY(!dialog.edit(options));
    }

    void refusesABadValueNamingItsField_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("falloff");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("message");
        QTest::newRow("no whole number") << "2.5" << "1" << "" << "ClusterCount"
                                         << "Clusters must be a whole number of clusters from 1 to 32767: \"2.5\".";
        QTest::newRow("no radius") << "4" << "0" << "" << "ClusterRadius"
                                   << "Radius must be a distance in scene units above 0 and at most 1000000: \"0\".";
        QTest::newRow("a falloff beyond 1")
            << "4" << "1" << "1.5" << "ClusterFalloff"
            << "Falloff must be a number from 0 (the copies keep their sizes) to 1: \"1.5\".";
        QTest::newRow("a falloff without clusters")
            << "" << "" << "0.5" << "ClusterFalloff"
            << "Falloff shrinks copies towards the edge of their clusters, so it needs a number of clusters and "
               "their radius: \"0.5\".";
    }

    void refusesABadValueNamingItsField()
    {
        QFETCH(QString, count);
        QFETCH(QString, radius);
        QFETCH(QString, falloff);
        QFETCH(QString, focused);
        QFETCH(QString, message);
        frmClusters dialog(nullptr);
        ClusterOptions options{3, 1, 0.5};
        bool stayedOpen = false;
        WhenDialogShown(dialog, [&] {
            Box(&dialog, "ClusterCount")->setText(count);
            Box(&dialog, "ClusterRadius")->setText(radius);
            Box(&dialog, "ClusterFalloff")->setText(falloff);
            PressOK(&dialog);
            stayedOpen = dialog.isVisible();
            QCOMPARE(dialog.focusWidget()->objectName(), focused);
        });
        QVERIFY(!dialog.edit(options));
        QVERIFY(stayedOpen);
        QCOMPARE(options, (ClusterOptions{3, 1, 0.5}));
        QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
        QCOMPARE(MsgBoxSeam::shown()[0].text, message);
        QCOMPARE(MsgBoxSeam::shown()[0].title, QStringLiteral("Clusters"));
    }

    void accessKeysAndTabOrder()
    {
        frmClusters dialog(nullptr);
        const struct {
            const char* label;
            const char* caption;
            const char* buddy;
        } labels[] = {{"LabelClusterCount", "&Clusters", "ClusterCount"},
                      {"LabelClusterRadius", "&Radius", "ClusterRadius"},
                      {"LabelClusterFalloff", "&Falloff", "ClusterFalloff"}};
        for (const auto& l : labels) {
            QCOMPARE(control<QLabel>(dialog, l.label)->text(), QString::fromLatin1(l.caption));
            QCOMPARE(control<QLabel>(dialog, l.label)->buddy(), Box(&dialog, l.buddy));
        }
        QCOMPARE(NextTabStop(Box(&dialog, "ClusterRadius")), Box(&dialog, "ClusterFalloff"));
        QCOMPARE(NextTabStop(Box(&dialog, "ClusterFalloff")),
                 static_cast<QWidget*>(control<QPushButton>(dialog, "cmdOK")));
    }
};

QTEST_MAIN(tst_frmClusters)
#include "tst_frmClusters.moc"
