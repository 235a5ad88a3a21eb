// Scatter > Preview in the main window: the form checked as Replicate checks
// it, and the preview's seed handed on to the Replicate that follows it.

#include "preview/PreviewSession.h"
#include "preview/frmPreview.h"
#include "tests/mainwindow/MainWindowTesting.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using namespace scatterwright;
using namespace scatterwright::testing;

class tst_PreviewCommand final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<TemporaryWorkingDir>();
        m_window = shownMainWindow();
    }
    void cleanup()
    {
        m_window.reset();
        m_folder.reset();
        MsgBoxSeam::deactivate();
    }

    void formIsCheckedAsReplicateChecksIt_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("copies not a number") << "Replications" << "many";
        QTest::newRow("copies beyond 16 bits") << "Replications" << "40000";
        QTest::newRow("no scene file") << "SelectedFile" << "";
        QTest::newRow("upper bound beyond 16 bits") << "AreaX2" << "99999";
        QTest::newRow("lower size beyond 16 bits") << "MinObjectSize" << "-99999";
    }
    void formIsCheckedAsReplicateChecksIt()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        const SeamedMessages messages;
        QTest::mouseClick(control(*m_window, "optCreate"), Qt::LeftButton);
        typeInto(control<QLineEdit>(*m_window, "ObjectName"), QStringLiteral("Tree"));
        typeInto(control<QLineEdit>(*m_window, "Replications"), QStringLiteral("3"));
        typeInto(control<QLineEdit>(*m_window, qPrintable(box)), text);

        QTest::mouseClick(control(*m_window, "cmdReplicate"), Qt::LeftButton);
        m_window->findChild<QAction*>(QStringLiteral("Preview"))->trigger();

        QCOMPARE(MsgBoxSeam::shown().size(), std::size_t{2});
        const ShownMessage& replicate = MsgBoxSeam::shown().front();
        const ShownMessage& preview = MsgBoxSeam::shown().back();
        QCOMPARE(preview.text, replicate.text);
        QCOMPARE(preview.style, replicate.style);
        QCOMPARE(preview.title, QStringLiteral("Preview"));
        QVERIFY(!m_window->findChild<frmPreview*>()->isVisible());
        QVERIFY(!m_window->findChild<PreviewSession*>()->rendering());
        QVERIFY(QDir(m_folder->path()).isEmpty());
    }

private:
    std::unique_ptr<TemporaryWorkingDir> m_folder;
    std::unique_ptr<frmMain> m_window;
};

QTEST_MAIN(tst_PreviewCommand)
#include "tst_PreviewCommand.moc"
