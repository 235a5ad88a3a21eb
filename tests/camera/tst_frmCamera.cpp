// The camera window as a user meets it: the values in use shown, good values
// taken, a bad one refused with a message naming its field and the window kept
// open with that field in focus, Cancel keeping the old values, and the
// Placement window leaving the camera's values as they were.

#include "gui/camera/frmCamera.h"
#include "gui/placement/frmPlacement.h"
#include "gui/shell/MessageBox.h"
#include "tests/support/DialogSteps.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/NamedControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

QLineEdit* Box(QWidget* dialog, const char* name) { return control<QLineEdit>(*dialog, name); }
QCheckBox* Check(QWidget* dialog, const char* name) { return control<QCheckBox>(*dialog, name); }

ViewOptions Framing()
{
    ViewOptions options;
    options.frame = true;
    options.thin = ThinningRange{10, 80};
    return options;
}

}  // namespace

class tst_frmCamera final : public QObject {
    Q_OBJECT

private slots:
    void init() { MsgBoxSeam::activate(); }
    void cleanup() { MsgBoxSeam::deactivate(); }

    void showsTheValuesInUseAndTakesNewOnes()
    {
        frmCamera dialog(nullptr);
        ViewOptions options = Framing();
        WhenDialogShown(dialog, [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Camera"));
            QVERIFY(Check(&dialog, "Frame")->isChecked());
            QVERIFY(!Check(&dialog, "InView")->isChecked());
            QVERIFY(!Box(&dialog, "ViewMargin")->isEnabled());
            QCOMPARE(Box(&dialog, "ThinNear")->text(), QStringLiteral("10"));
            QCOMPARE(Box(&dialog, "ThinFar")->text(), QStringLiteral("80"));
            QCOMPARE(Box(&dialog, "Aspect")->text(), QStringLiteral("4:3"));
            Check(&dialog, "InView")->setChecked(true);
            QVERIFY(Box(&dialog, "ViewMargin")->isEnabled());
            Box(&dialog, "ViewMargin")->setText(QStringLiteral("0.2"));
            Box(&dialog, "Camera")->setText(QStringLiteral("1,2,3,4,5,6"));
            Box(&dialog, "Aspect")->setText(QStringLiteral("16:9"));
            control<QPushButton>(dialog, "cmdOK")->click();
        });
        QVERIFY(dialog.edit(options));
        QVERIFY(MsgBoxSeam::shown().empty());
        QCOMPARE(options.inViewMargin, std::optional<double>(0.2));
        QVERIFY(options.camera == (GivenCamera{{1, 2, 3}, {4, 5, 6}, std::nullopt}));
        QCOMPARE(options.aspect.width, 16.0);
        QVERIFY(options.frame);
    }

    void refusesABadValueNamingItsFieldAndCancelKeepsTheOldValues()
    {
        frmCamera dialog(nullptr);
        ViewOptions options = Framing();
        WhenDialogShown(dialog, [&] {
            Box(&dialog, "ThinFar")->setText(QStringLiteral("5"));
            control<QPushButton>(dialog, "cmdOK")->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{1});
            QCOMPARE(MsgBoxSeam::shown()[0].text,
                     QStringLiteral("Thin out must be two distances from the camera, the nearer first, or both "
                                    "empty for none: \"5\"."));
            QCOMPARE(QApplication::focusWidget(), Box(&dialog, "ThinFar"));
        });
        QVERIFY(!dialog.edit(options));
        QVERIFY(options == Framing());
    }

    // The Placement window's OK keeps what the Camera window set.
    void placementLeavesTheCamerasValues()
    {
        frmPlacement placement(nullptr);
        PlacementOptions options;
        options.view = Framing();
        WhenDialogShown(placement, [&] {
            control<QLineEdit>(placement, "Seed")->setText(QStringLiteral("9"));
            control<QPushButton>(placement, "cmdOK")->click();
        });
        QVERIFY(placement.edit(options));
        QCOMPARE(options.seed, std::optional<std::uint32_t>(9));
        QVERIFY(options.view == Framing());
    }
};

QTEST_MAIN(tst_frmCamera)
#include "tst_frmCamera.moc"
