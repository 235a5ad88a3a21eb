// The main window on a real X server with a window manager, saved as an
// artefact for a person to look at, with a few checks of what it shows.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString kDisplay = QStringLiteral(":76");
const QString kDisplaySocket = QStringLiteral("/tmp/.X11-unix/X76");

bool windowManagerRunning()
{
    QProcess query;
    query.start(QStringLiteral("xprop"), {QStringLiteral("-display"), kDisplay, QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return query.waitForFinished(5000) && query.readAllStandardOutput().contains("window id");
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

}  // namespace

class tst_MainWindowScreenshot final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowAsShown();

private:
    QProcess m_server;
    QProcess m_windowManager;
};

void tst_MainWindowScreenshot::initTestCase()
{
    for (const char* tool : {"Xvfb", "openbox", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    }
    if (QFile::exists(kDisplaySocket))
        QSKIP("display :76 is taken");
    m_server.start(QStringLiteral("Xvfb"), {kDisplay, QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    QVERIFY(m_server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(kDisplaySocket) || m_server.state() == QProcess::NotRunning, 20000);
    QVERIFY2(m_server.state() == QProcess::Running, m_server.readAllStandardError().constData());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), kDisplay);
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(QStringLiteral("openbox"), {});
    QVERIFY(m_windowManager.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerRunning(), 20000);
}

void tst_MainWindowScreenshot::cleanupTestCase()
{
    stop(m_windowManager);
    stop(m_server);
}

void tst_MainWindowScreenshot::windowAsShown()
{
    const QString artefacts = QStringLiteral(SCATTERWRIGHT_ARTEFACT_DIR);
    QVERIFY(QDir().mkpath(artefacts));
    const QString picture = artefacts + QStringLiteral("/main-window.png");
    QFile::remove(picture);

    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), kDisplay);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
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
