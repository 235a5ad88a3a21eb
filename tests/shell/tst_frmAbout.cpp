// The About window: its embossed title, its picture's place, and its single loading.

#include "tests/support/ModalAnswer.h"
#include "gui/shell/WindowGeometry.h"
#include "gui/shell/frmAbout.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <functional>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

QList<QWidget*> AboutWindows()
{
    QList<QWidget*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("frmAbout"))
            found.append(window);
    return found;
}

// Twice the centre's x, so that half pixels compare exactly.
int DoubleCentreX(const QWidget* widget) { return 2 * widget->x() + widget->width(); }

}  // namespace

class tst_frmAbout final : public QObject {
    Q_OBJECT

private slots:
    void titleIsEmbossedByOnePixel();
    void onlyTheTopLeftOfThePictureShows();
    void okIsTheOnlyWayToPutItAway();
    void loadedAndCentredOnceThenShownAtTheSamePlace();
};

void tst_frmAbout::titleIsEmbossedByOnePixel()
{
    frmAbout about;
    const auto* face = about.findChild<QLabel*>(QStringLiteral("Label2"));
    const auto* shadow = about.findChild<QLabel*>(QStringLiteral("Label6"));
    const auto* highlight = about.findChild<QLabel*>(QStringLiteral("Label5"));
    QVERIFY(face && shadow && highlight);

    // Each label centres its text, so the texts lie as far apart as the labels' centres.
    QCOMPARE(DoubleCentreX(shadow) - DoubleCentreX(face), 2);
    QCOMPARE(shadow->y() - face->y(), 1);
    QCOMPARE(DoubleCentreX(highlight) - DoubleCentreX(face), -2);
    QCOMPARE(highlight->y() - face->y(), 0);

    // The face lies in front of its shadow, which lies in front of the highlight.
    const QObjectList& order = face->parentWidget()->children();
    QVERIFY(order.indexOf(face) > order.indexOf(shadow));
    QVERIFY(order.indexOf(shadow) > order.indexOf(highlight));
}

void tst_frmAbout::onlyTheTopLeftOfThePictureShows()
{
    frmAbout about;
    QVERIFY(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(about.windowTitle().isEmpty());
    auto* client = about.findChild<QWidget*>(QStringLiteral("client"));
    QVERIFY(client);
    QCOMPARE(client->size(), QSize(384, 287));
    QCOMPARE(about.size(), QSize(386, 289));
    QCOMPARE(about.minimumSize(), about.maximumSize());

    // The bottom-right corner of the client area carries no control: the picture
    // shows there at its natural size, not scaled into the window.
    const QImage picture(QStringLiteral(":/scatterwright/about.bmp"));
    const QImage shown = client->grab().toImage();
    for (const QPoint corner : {QPoint(383, 286), QPoint(300, 286), QPoint(383, 200)})
        QCOMPARE(shown.pixelColor(corner), picture.pixelColor(corner));
}

void tst_frmAbout::okIsTheOnlyWayToPutItAway()
{
    frmAbout about;
    QList<QWidget*> focusable;
    for (QWidget* child : about.findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            focusable.append(child);
    QCOMPARE(focusable.size(), 1);
    QCOMPARE(focusable.front()->objectName(), QStringLiteral("cmdOK"));

    bool stayedAfterEscapeAndClose = false;
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        modal->close();
        stayedAfterEscapeAndClose = modal->isVisible();
        QTest::keyClick(modal, Qt::Key_Return);  // OK is the default button
    });
    about.exec();
    QVERIFY(stayedAfterEscapeAndClose);
    QVERIFY(about.isHidden());
}

void tst_frmAbout::loadedAndCentredOnceThenShownAtTheSamePlace()
{
    QVERIFY(AboutWindows().isEmpty());
    bool pressedBeforeReturn = false;
    QPoint firstPlace;
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* modal) {
        firstPlace = modal->pos();
        pressedBeforeReturn = true;
        PressOK(modal);
    });
    ShowAbout();
    QVERIFY(pressedBeforeReturn);
    QCOMPARE(AboutWindows().size(), 1);
    QWidget* about = AboutWindows().front();
    QVERIFY(about->isHidden());

    const QRect screen = about->screen()->geometry();
    QCOMPARE(firstPlace.x(), qRound((screen.width() - about->width()) / 2.0));
    QCOMPARE(firstPlace.y(), qRound((screen.height() - about->height()) / 2.0));

    // Centring it again would undo this move.
    about->move(firstPlace - QPoint(40, 30));
    QPoint secondPlace;
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* modal) {
        secondPlace = modal->pos();
        PressOK(modal);
    });
    ShowAbout();
    QCOMPARE(AboutWindows().size(), 1);
    QCOMPARE(AboutWindows().front(), about);
    QCOMPARE(secondPlace, firstPlace - QPoint(40, 30));
}

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
