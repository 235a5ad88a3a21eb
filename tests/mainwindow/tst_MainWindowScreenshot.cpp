// The main window on a real X server with a window manager, saved as an
// artefact for a person to look at, with a few checks of what it shows.

#include "tests/support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtTest>

#include <optional>

using namespace scatterwright;

class tst_MainWindowScreenshot final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowAsShown();

private:
    std::optional<VirtualDisplay> m_display;
};

void tst_MainWindowScreenshot::initTestCase()
{
    if (const QString missing = VirtualDisplay::MissingProgram(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(missing)));
    m_display.emplace();
    QVERIFY2(m_display->problem().isEmpty(), qPrintable(m_display->problem()));
}

void tst_MainWindowScreenshot::cleanupTestCase() { m_display.reset(); }

void tst_MainWindowScreenshot::windowAsShown()
{
    const QString artefacts = QStringLiteral(SCATTERWRIGHT_ARTEFACT_DIR);
    QVERIFY(QDir().mkpath(artefacts));
    const QString picture = artefacts + QStringLiteral("/main-window.png");
    QFile::remove(picture);

    QProcess window;
    QProcessEnvironment environment = m_display->environment();
    // In sanitizer builds: the X11 platform's D-Bus connection is never freed, by design of libdbus.
    environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    window.setProcessEnvironment(environment);
    window.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mainwindow_test_helper"),
                 {QStringLiteral("screenshot"), picture});
    QVERIFY(window.waitForStarted());
    const bool ended = window.waitForFinished(60000);
    if (!ended)
        window.kill();
    const QString output = QString::fromLocal8Bit(window.readAllStandardOutput());
    QVERIFY2(ended && window.exitCode() == 0,
             qPrintable(output + QString::fromLocal8Bit(window.readAllStandardError())));

    const QStringList client = output.section(QLatin1String("client "), 1).section(QLatin1Char('\n'), 0, 0).split(
        QLatin1Char(' '));
    QCOMPARE(client.size(), 2);
    const QPoint origin(client.at(0).toInt(), client.at(1).toInt());
    const QImage shot(picture);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.width() >= 434 && shot.height() >= 345 + origin.y());

    auto at = [&](int x, int y) { return shot.pixelColor(origin + QPoint(x, y)); };
    const QColor cyan(0, 255, 255);
    // Background between the columns and inside the rounded groups.
    QCOMPARE(at(220, 20), cyan);
    QCOMPARE(at(300, 250), cyan);
    QCOMPARE(at(420, 330), cyan);
    // White text boxes in the left column and the area limits.
    QCOMPARE(at(100, 80), QColor(Qt::white));
    QCOMPARE(at(275, 32), QColor(Qt::white));
    // The Replicate button at the bottom right is not cyan; the hidden progress display does not show.
    QVERIFY(at(327, 325) != cyan);
    QCOMPARE(at(180, 165), cyan);
}

QTEST_GUILESS_MAIN(tst_MainWindowScreenshot)
#include "tst_MainWindowScreenshot.moc"
