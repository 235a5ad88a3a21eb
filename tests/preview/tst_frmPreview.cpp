// The preview window on its own: its controls, the picture fitted to any
// size, the buttons that belong to a render, and the picture saved as PNG.

#include "gui/preview/frmPreview.h"
#include "gui/shell/FileDialogs.h"
#include "tests/support/NamedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

// A picture of two halves, so that a saved copy shows whether it is the same.
QImage twoColourPicture()
{
    // The upper 180 rows are yellow and the lower 180 blue, so a copy that was flipped or cut
    // would not compare equal. 480 by 360 is also the size the preview offers first.
    QImage picture(480, 360, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 480; ++x)
            picture.setPixel(x, y, qRgb(250, 200, 10));
    return picture;
}

}  // namespace

class tst_frmPreview final : public QObject {
    Q_OBJECT

private slots:
    void init() { m_window = std::make_unique<frmPreview>(); }
    void cleanup() { m_window.reset(); }

    void controlsAndCaptions()
    {
        QCOMPARE(m_window->objectName(), QStringLiteral("frmPreview"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Preview"));
        // Non-modal, so the settings in the main window can be changed while the preview stays
        // open.
        QCOMPARE(m_window->windowModality(), Qt::NonModal);
        QVERIFY(m_window->isWindow());
        QCOMPARE(control<QPushButton>(*m_window, "cmdSavePicture")->text(), QStringLiteral("&Save Picture…"));
        QCOMPARE(control<QPushButton>(*m_window, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        QCOMPARE(control<QPushButton>(*m_window, "cmdClose")->text(), QStringLiteral("Cl&ose"));
        QCOMPARE(control<QCheckBox>(*m_window, "AntiAliasing")->text(), QStringLiteral("&Anti-aliasing"));
        // The buddy takes the focus when the label's access key is pressed; the combo box has no
        // caption to carry a key itself.
        QCOMPARE(control<QLabel>(*m_window, "LabelPictureSize")->buddy(), control<QComboBox>(*m_window, "PictureSize"));
        // Every access key of the window is its own.
        QStringList keys;
        for (const QString& caption :
             {control<QPushButton>(*m_window, "cmdSavePicture")->text(),
              control<QPushButton>(*m_window, "cmdCancel")->text(), control<QPushButton>(*m_window, "cmdClose")->text(),
              control<QCheckBox>(*m_window, "AntiAliasing")->text(),
              control<QLabel>(*m_window, "LabelPictureSize")->text()}) {
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0, qPrintable(caption));
            // The key is the character after the ampersand, so "Cl&ose" gives o. Lower case makes
            // S and s count as the same key.
            keys << caption.mid(amp + 1, 1).toLower();
        }
        keys.removeDuplicates();
        // Five captions went in, so five entries after removing duplicates means that no two share
        // a key.
        QCOMPARE(keys.size(), 5);
        // Resizable: the window can grow and shrink.
        QVERIFY(m_window->minimumSize() != m_window->maximumSize());
    }

    void pictureFitsKeepingItsAspect_data()
    {
        QTest::addColumn<QSize>("windowSize");
        QTest::newRow("wide") << QSize(900, 400);
        QTest::newRow("tall") << QSize(300, 700);
        // An invalid size tells the test to leave the window at the size it chooses itself.
        QTest::newRow("default") << QSize();
        QTest::newRow("small") << QSize(150, 150);
    }
    void pictureFitsKeepingItsAspect()
    {
        QFETCH(QSize, windowSize);
        m_window->showPicture(twoColourPicture());
        if (windowSize.isValid())
            m_window->resize(windowSize);
        m_window->show();
        // The layout has to have given the view its final size before its rectangles are measured.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* view = control<PictureView>(*m_window, "Picture");
        const QRect shown = view->pictureRect();
        QVERIFY(view->rect().contains(shown));
        // One side fills the view (within the rounding of the other).
        QVERIFY(qAbs(shown.width() - view->width()) <= 1 || qAbs(shown.height() - view->height()) <= 1);
        // Compares the sides by cross-multiplying, which avoids fractions: 300 by 225 gives 108000
        // on both sides. The tolerance of 480 is one pixel of height.
        QVERIFY(qAbs(shown.width() * 360 - shown.height() * 480) <= 480);
        // Centred.
        QVERIFY(qAbs(shown.center().x() - view->rect().center().x()) <= 1);
        QVERIFY(qAbs(shown.center().y() - view->rect().center().y()) <= 1);
    }

    void defaultSizeShowsThePictureWhole()
    {
        m_window->showPicture(twoColourPicture());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // At its default size the window leaves the view room for the picture pixel by pixel,
        // without scaling.
        QCOMPARE(control<PictureView>(*m_window, "Picture")->pictureRect().size(), QSize(480, 360));
    }

    void buttonsFollowTheRender()
    {
        auto* save = control<QPushButton>(*m_window, "cmdSavePicture");
        auto* cancel = control<QPushButton>(*m_window, "cmdCancel");
        auto* progress = control<QProgressBar>(*m_window, "RenderProgress");
        m_window->show();
        QVERIFY(!save->isEnabled());
        QVERIFY(!cancel->isEnabled());

        m_window->showRendering();
        QVERIFY(cancel->isEnabled());
        QVERIFY(!save->isEnabled());
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->value(), 0);
        // Placing says so, with no share of a render that has not started.
        const auto* status = control<QLabel>(*m_window, "RenderStatus");
        QCOMPARE(status->text(), QStringLiteral("Placing the copies…"));
        QVERIFY(!progress->isTextVisible());
        m_window->showRenderStarted();
        QCOMPARE(status->text(), QStringLiteral("Rendering…"));
        QVERIFY(progress->isTextVisible());
        m_window->showProgress(0.5);
        QCOMPARE(progress->value(), (progress->maximum() - progress->minimum()) / 2);

        m_window->showPicture(twoColourPicture());
        QVERIFY(save->isEnabled());
        QVERIFY(!cancel->isEnabled());
        QVERIFY(!progress->isVisible());

        m_window->showRendering();
        QVERIFY(m_window->picture().isNull());
        m_window->showStopped(QStringLiteral("Cancelled."));
        QVERIFY(!save->isEnabled());
        QVERIFY(!cancel->isEnabled());
    }

    void namesTheSeed()
    {
        // The largest 32-bit seed; shown through a signed integer it would read -1.
        m_window->showSeed(4294967295u);
        QCOMPARE(control<QLabel>(*m_window, "Seed")->text(), QStringLiteral("Seed 4294967295"));
    }

    // The sizes offered, the first chosen at start and anti-aliasing off, as the preview always rendered.
    void offersPictureSizesAndAntiAliasing()
    {
        auto* sizes = control<QComboBox>(*m_window, "PictureSize");
        QStringList shown;
        for (int i = 0; i < sizes->count(); ++i)
            shown << sizes->itemText(i);
        QCOMPARE(shown,
                 (QStringList{QStringLiteral("480 × 360"), QStringLiteral("800 × 600"), QStringLiteral("1280 × 960")}));
        // Read through the window's own functions as well, since these values and not the captions
        // are what a render can be started with.
        QCOMPARE(m_window->pictureSize(), QSize(480, 360));
        QVERIFY(!m_window->antiAliasing());
        sizes->setCurrentIndex(2);
        control<QCheckBox>(*m_window, "AntiAliasing")->setChecked(true);
        QCOMPARE(m_window->pictureSize(), QSize(1280, 960));
        QVERIFY(m_window->antiAliasing());
        // A new render keeps the choice.
        m_window->showRendering();
        QCOMPARE(m_window->pictureSize(), QSize(1280, 960));
        QVERIFY(m_window->antiAliasing());
    }

    // Escape ends a render, and closes the window when none runs; Alt+O is Close's own key.
    void escapeCancelsThenCloses()
    {
        QSignalSpy cancels(m_window.get(), &frmPreview::cancelRequested);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->showRendering();
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        // Escape sends the request and leaves the window open. The window still counts as
        // rendering until showStopped() is called.
        QCOMPARE(cancels.count(), 1);
        QVERIFY(m_window->isVisible());
        m_window->showStopped(QStringLiteral("Cancelled."));
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
        // Still 1: closing an idle window must not ask for a cancel.
        QCOMPARE(cancels.count(), 1);

        m_window->show();
        m_window->activateWindow();
        // A key with Alt is a shortcut, which Qt passes to the active window only, so being
        // visible is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(!m_window->isVisible());
    }

    void refusalKeepsItsReasonInTheWindow()
    {
        m_window->showPicture(twoColourPicture());
        m_window->showRefused(QStringLiteral("POV-Ray cannot read the scene text."));
        QVERIFY(m_window->picture().isNull());
        QCOMPARE(control<PictureView>(*m_window, "Picture")->message(),
                 QStringLiteral("POV-Ray cannot read the scene text."));
        // The reason takes the place of the picture, while the status line just says that there is
        // none.
        QCOMPARE(control<QLabel>(*m_window, "RenderStatus")->text(), QStringLiteral("No picture."));
        m_window->showRendering();
        // A new render clears the reason, so that an old failure does not stand behind the next
        // progress bar.
        QCOMPARE(control<PictureView>(*m_window, "Picture")->message(), QString());
    }

    void picturesOfOtherSettingsAreMarked()
    {
        auto* changed = control<QLabel>(*m_window, "SettingsChanged");
        auto* seed = control<QLabel>(*m_window, "Seed");
        // The window has to be up, as isVisible() is false for a label in a hidden window whatever
        // its own state.
        m_window->show();
        m_window->showSeed(42);
        m_window->showPicture(twoColourPicture());
        QVERIFY(!changed->isVisible());
        m_window->showSettingsChanged(true);
        QVERIFY(changed->isVisible());
        QCOMPARE(changed->text(), QStringLiteral("The settings have changed since this picture."));
        QCOMPARE(seed->text(), QStringLiteral("Seed 42, no longer kept"));
        // The mark can be taken back: when the settings return to those of the picture, the seed's
        // text returns in full as well.
        m_window->showSettingsChanged(false);
        QVERIFY(!changed->isVisible());
        QCOMPARE(seed->text(), QStringLiteral("Seed 42"));
        m_window->showSettingsChanged(true);
        // A render begins from current settings, so the mark set just before is gone and the new
        // seed is named without the addition.
        m_window->showRendering();
        m_window->showSeed(7);
        QVERIFY(!changed->isVisible());
        QCOMPARE(seed->text(), QStringLiteral("Seed 7"));
    }

    void cancelAndCloseEndARenderOnly()
    {
        QSignalSpy cancels(m_window.get(), &frmPreview::cancelRequested);
        m_window->show();
        QTest::keyClick(m_window.get(), Qt::Key_C, Qt::AltModifier);  // Cancel is disabled: nothing renders
        control<QPushButton>(*m_window, "cmdClose")->click();
        QCOMPARE(cancels.count(), 0);
        QVERIFY(!m_window->isVisible());

        m_window->show();
        m_window->showRendering();
        control<QPushButton>(*m_window, "cmdCancel")->click();
        QCOMPARE(cancels.count(), 1);
        // No showStopped() came in between; starting over directly is allowed. Closing the window
        // during a render then asks for a cancel too, which makes the second one counted.
        m_window->showRendering();
        m_window->close();
        QCOMPARE(cancels.count(), 2);
    }

    void savePictureThatFailsSaysWhy()
    {
        // A folder that is a plain file cannot hold the picture, whoever runs the test.
        QTemporaryDir parent;
        QFile notAFolder(parent.filePath(QStringLiteral("plain")));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        const QString target = parent.filePath(QStringLiteral("plain/kept.png"));
        const auto failure = SavePictureAs(twoColourPicture(), target);
        // A value means failure and holds the message; an empty optional, as for the second folder
        // below, means that the picture was saved.
        QVERIFY(failure);
        const QStringList lines = failure->split(QStringLiteral("\n\r"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("The picture could not be saved as '%1'.").arg(target));
        // The second line is the reason. It has to be more than a bare full stop, so a missing
        // error text is noticed.
        QVERIFY2(lines[1].size() > 1 && lines[1].endsWith(QLatin1Char('.')), qPrintable(lines[1]));
        QTemporaryDir folder;
        QVERIFY(!SavePictureAs(twoColourPicture(), folder.filePath(QStringLiteral("kept.png"))));
    }

    void savePictureWritesAPng()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("kept"));
        m_window->showPicture(twoColourPicture());
        m_window->show();
        FileDialogSeam::activate();
        FileDialogSeam::setNextFileName(target);
        control<QPushButton>(*m_window, "cmdSavePicture")->click();
        const std::vector<FileQuestion> asked = FileDialogSeam::asked();
        FileDialogSeam::deactivate();
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked.front().title, QStringLiteral("Save Picture"));
        QVERIFY(asked.front().saving);
        QCOMPARE(asked.front().start, QDir::current().absoluteFilePath(QStringLiteral("preview.png")));
        const QImage saved(target + QStringLiteral(".png"), "PNG");
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), twoColourPicture());
    }

private:
    std::unique_ptr<frmPreview> m_window;
};

QTEST_MAIN(tst_frmPreview)
#include "tst_frmPreview.moc"
