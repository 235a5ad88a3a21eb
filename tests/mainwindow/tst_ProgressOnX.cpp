// The progress display as a real X server shows it while a run writes. The
// window runs in a process of its own; the test stops that process in the
// middle of its copies, reads the screen, and lets it go on. Starts its own
// Xvfb and openbox, and skips without them.

#include "tests/support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <csignal>
#include <sys/types.h>

using namespace scatterwright;

namespace {

const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);
constexpr int kCopies = 32767;
// The text a run ends with; a scene file without it belongs to a run still under way.
const QByteArray kFooter = "//  End of Replication";

QRect RectFrom(const QString& line)
{
    const QStringList numbers = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (numbers.size() != 4)
        return {};
    return {numbers.at(0).toInt(), numbers.at(1).toInt(), numbers.at(2).toInt(), numbers.at(3).toInt()};
}

// The state letter of a process in /proc: 'T' once a stop signal has taken effect.
char ProcessState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
}

// QProcess gives 0 as the id of a process that has ended, and kill(0, ...)
// would signal the whole process group, the test runner and its other tests.
void Signal(const QProcess& process, int signal)
{
    if (const qint64 pid = process.processId(); pid > 0)
        ::kill(static_cast<pid_t>(pid), signal);
}

bool Ended(const QString& scene)
{
    QFile file(scene);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(kFooter);
}

}  // namespace

class tst_ProgressOnX final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionAndDiscAreOnScreenWhileTheRunWrites();

private:
    // Stops the window's process once the scene file has grown past `size`,
    // with the run still under way; false when the run ended first.
    bool stopWhenWritten(QProcess& window, const QString& scene, qint64 size);
    // What is missing of the copy number's disc and the caption on the screen; empty when both are shown.
    QString progressDisplayProblem() const;
    bool displayShownAfter(QProcess& window, const QString& scene, qint64 size, const QString& when);

    std::optional<VirtualDisplay> m_display;
    QRect m_caption;
    QRect m_disc;
};

void tst_ProgressOnX::initTestCase()
{
    if (const QString missing = VirtualDisplay::MissingProgram(); !missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(missing)));
    m_display.emplace();
    QVERIFY2(m_display->problem().isEmpty(), qPrintable(m_display->problem()));
}

void tst_ProgressOnX::cleanupTestCase() { m_display.reset(); }

bool tst_ProgressOnX::stopWhenWritten(QProcess& window, const QString& scene, qint64 size)
{
    QDeadlineTimer deadline(60000);
    while (QFileInfo(scene).size() <= size) {
        if (deadline.hasExpired() || window.state() == QProcess::NotRunning)
            return false;
    }
    Signal(window, SIGSTOP);
    while (ProcessState(window.processId()) != 'T')
        if (deadline.hasExpired())
            return false;
    return !Ended(scene);
}

QString tst_ProgressOnX::progressDisplayProblem() const
{
    const QRect area = m_caption.united(m_disc);
    const QImage shot = m_display->screenshot(area);
    if (shot.isNull())
        return QStringLiteral("no screenshot");
    const auto at = [&](const QPoint& global) { return shot.pixel(global - area.topLeft()); };
    // The disc's left, right and bottom, outside the copy number.
    const QPoint centre = m_disc.center();
    for (const QPoint side : {QPoint(m_disc.left() + 4, centre.y()), QPoint(m_disc.right() - 4, centre.y()),
                              QPoint(centre.x(), m_disc.bottom() - 2)})
        if (at(side) != kYellow)
            return QStringLiteral("the disc is not yellow");
    // The caption: its border, its yellow ground, and dark text on it.
    if (at(m_caption.topLeft()) != kBlack || at(m_caption.topLeft() + QPoint(2, 2)) != kYellow)
        return QStringLiteral("the caption has no black border on yellow");
    int textPixels = 0;
    for (int y = m_caption.top() + 2; y < m_caption.bottom() - 1; ++y)
        for (int x = m_caption.left() + 2; x < m_caption.right() - 1; ++x)
            textPixels += qGray(at(QPoint(x, y))) < 96 ? 1 : 0;
    if (textPixels <= 40)
        return QStringLiteral("%1 text pixels in the caption").arg(textPixels);
    return {};
}

// The run writes on a thread of its own while the window's thread paints:
// stopped just as the file grew, the window may not have painted yet. It is
// let go on and stopped again a little further on, a few times, before the
// display counts as missing. False, with no failure, when the run ended first.
bool tst_ProgressOnX::displayShownAfter(QProcess& window, const QString& scene, qint64 size, const QString& when)
{
    QString problem;
    for (int look = 0; look < 8; ++look, size = QFileInfo(scene).size() + 64 * 1024) {
        if (!stopWhenWritten(window, scene, size))
            return false;
        problem = progressDisplayProblem();
        if (problem.isEmpty())
            return true;
        Signal(window, SIGCONT);
    }
    [&] { QFAIL(qPrintable(when + QStringLiteral(": ") + problem)); }();
    return false;
}

void tst_ProgressOnX::captionAndDiscAreOnScreenWhileTheRunWrites()
{
    const QTemporaryDir folder;
    // A stop can come too late for a run this short on a busy machine: another run then tries again.
    bool stoppedTwice = false;
    for (int attempt = 0; attempt < 5 && !stoppedTwice; ++attempt) {
        const QString scene = folder.filePath(QStringLiteral("scene%1.pov").arg(attempt));
        QProcess window;
        window.setProcessEnvironment(m_display->environment());
        window.start(QCoreApplication::applicationDirPath() + QStringLiteral("/mainwindow_test_helper"),
                     {QStringLiteral("replicate"), scene, QString::number(kCopies)});
        QVERIFY(window.waitForStarted());
        auto end = qScopeGuard([&] {
            Signal(window, SIGCONT);
            if (!window.waitForFinished(30000))
                window.kill();
        });
        QByteArray output;
        const auto placed = [&] {
            output += window.readAll();
            return output.contains("disc ") && output.endsWith('\n');
        };
        QTRY_VERIFY_WITH_TIMEOUT(placed(), 30000);
        const QString lines = QString::fromLatin1(output);
        m_caption = RectFrom(lines.section(QLatin1String("caption "), 1).section(QLatin1Char('\n'), 0, 0));
        m_disc = RectFrom(lines.section(QLatin1String("disc "), 1).section(QLatin1Char('\n'), 0, 0));
        QVERIFY(m_caption.isValid() && m_disc.isValid());

        window.write("go\n");
        QVERIFY(window.waitForBytesWritten());
        if (!displayShownAfter(window, scene, 0, QStringLiteral("at the first copies"))) {
            if (QTest::currentTestFailed())
                return;
            continue;
        }
        Signal(window, SIGCONT);
        // A whole run writes about 6.9 MB.
        if (!displayShownAfter(window, scene, 6'000'000, QStringLiteral("near the last copies"))) {
            if (QTest::currentTestFailed())
                return;
            continue;
        }
        Signal(window, SIGCONT);
        QVERIFY(window.waitForFinished(30000));
        QCOMPARE(window.exitCode(), 0);
        QVERIFY(Ended(scene));
        QVERIFY(window.readAll().contains("message Status"));
        stoppedTwice = true;
    }
    QVERIFY2(stoppedTwice, "no run could be stopped in the middle of its copies");
}

QTEST_GUILESS_MAIN(tst_ProgressOnX)
#include "tst_ProgressOnX.moc"
