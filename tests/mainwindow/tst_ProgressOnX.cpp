// The progress display as a real X server shows it while a run writes. The
// run holds the GUI thread, so what is on screen then is read from another
// thread over a connection of its own. The scene file is a pipe whose reader
// is the test: a full pipe holds the run in the middle of its copies for as
// long as the screen is read. Starts its own Xvfb and openbox, and skips
// without them.

#include "tests/mainwindow/MainWindowTesting.h"
#include "tests/support/VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// Reads the scene pipe the way a slow disk takes a file: each time the run
// has filled the pipe and waits, the screen is read before the pipe is drained.
class SlowReader final {
    Q_DISABLE_COPY_MOVE(SlowReader)

public:
    SlowReader(const VirtualDisplay& display, const QString& pipePath, const QRect& area)
        : m_display(display), m_area(area)
    {
        // Non-blocking, so that opening does not wait for the run to open its end.
        m_fd = ::open(QFile::encodeName(pipePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0)
            m_capacity = ::fcntl(m_fd, F_SETPIPE_SZ, 4096);
        m_thread = std::thread([this] { read(); });
    }
    ~SlowReader()
    {
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool opened() const { return m_fd >= 0 && m_capacity > 0; }
    // Each shot, taken while the run was held in the middle of its copies.
    const std::vector<QImage>& shots() const { return m_shots; }
    qint64 bytesRead() const { return m_bytes; }
    bool timedOut() const { return m_timedOut; }

private:
    static constexpr std::size_t kShots = 5;

    int waiting() const
    {
        int count = 0;
        return ::ioctl(m_fd, FIONREAD, &count) == 0 ? count : -1;
    }

    void read()
    {
        const QDeadlineTimer deadline(60000);
        bool writerSeen = false;
        char chunk[4096];
        while (m_fd >= 0 && !deadline.hasExpired()) {
            if (m_shots.size() < kShots && waiting() >= m_capacity)
                m_shots.push_back(m_display.screenshot(m_area));
            const ssize_t count = ::read(m_fd, chunk, sizeof chunk);
            if (count > 0) {
                writerSeen = true;
                m_bytes += count;
            } else if (count == 0 && writerSeen) {
                return;  // the run closed the file
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        m_timedOut = true;
    }

    const VirtualDisplay& m_display;
    QRect m_area;
    int m_fd = -1;
    int m_capacity = -1;
    std::vector<QImage> m_shots;
    qint64 m_bytes = 0;
    bool m_timedOut = false;
    std::thread m_thread;
};

}  // namespace

class tst_ProgressOnX final : public QObject {
    Q_OBJECT

public:
    tst_ProgressOnX(const VirtualDisplay* display, QString problem) : m_display(display), m_problem(std::move(problem))
    {
    }

private slots:
    void init();
    void captionAndDiscAreOnScreenWhileTheRunWrites();

private:
    const VirtualDisplay* m_display;
    QString m_problem;
};

void tst_ProgressOnX::init()
{
    if (!m_display)
        QSKIP(qPrintable(m_problem));
    if (!m_problem.isEmpty())
        QFAIL(qPrintable(m_problem));
}

void tst_ProgressOnX::captionAndDiscAreOnScreenWhileTheRunWrites()
{
    const TemporaryWorkingDir folder;
    const QString pipePath = folder.filePath(QStringLiteral("scene.pov"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    const SeamedMessages messages;
    const auto window = shownMainWindow();
    QTRY_VERIFY(window->frameGeometry() != window->geometry());
    typeInto(control<QLineEdit>(*window, "SelectedFile"), pipePath);
    typeInto(control<QLineEdit>(*window, "ObjectName"), QStringLiteral("Ring"));
    typeInto(control<QLineEdit>(*window, "Replications"), QStringLiteral("3000"));

    // The label "Creating Object #" with the disc below it, in screen pixels.
    const QWidget* caption = control(*window, "ObjectNoLabel");
    const QWidget* disc = control(*window, "ObjectNoCir");
    const QRect label(caption->mapToGlobal(QPoint(0, 0)), caption->size());
    const QRect oval(disc->mapToGlobal(QPoint(0, 0)), disc->size());
    const QRect area = label.united(oval);
    const QPoint origin = area.topLeft();

    std::optional<SlowReader> reader;
    reader.emplace(*m_display, pipePath, area);
    QVERIFY(reader->opened());
    auto* replicate = control<QPushButton>(*window, "cmdReplicate");
    replicate->setFocus(Qt::MouseFocusReason);
    replicate->click();
    const std::vector<QImage> shots = reader->shots();
    const qint64 bytes = reader->bytesRead();
    const bool timedOut = reader->timedOut();
    reader.reset();

    QVERIFY(!timedOut);
    QVERIFY(bytes > 3000 * 100);
    QCOMPARE(SeamedMessages::titles(), QStringList{QStringLiteral("Status")});
    QVERIFY(shots.size() >= 2);
    for (const QImage& shot : shots) {
        QVERIFY(!shot.isNull());
        const auto at = [&](const QPoint& global) { return shot.pixel(global - origin); };
        // The disc's left, right and bottom, outside the copy number.
        const QPoint centre = oval.center();
        for (const QPoint side : {QPoint(oval.left() + 4, centre.y()), QPoint(oval.right() - 4, centre.y()),
                                  QPoint(centre.x(), oval.bottom() - 2)})
            QCOMPARE(at(side), kYellow);
        // The caption: its yellow ground inside the border, and dark text on it.
        QCOMPARE(at(label.topLeft() + QPoint(2, 2)), kYellow);
        int textPixels = 0;
        for (int y = label.top() + 2; y < label.bottom() - 1; ++y)
            for (int x = label.left() + 2; x < label.right() - 1; ++x)
                textPixels += qGray(at(QPoint(x, y))) < 96 ? 1 : 0;
        QVERIFY2(textPixels > 40, qPrintable(QString::number(textPixels)));
        QCOMPARE(at(label.topLeft()), kBlack);  // the border
    }
}

// The test is a client of its own X server, which is up before the application is made.
int main(int argc, char* argv[])
{
    std::optional<VirtualDisplay> server;
    QString problem = VirtualDisplay::MissingProgram();
    if (!problem.isEmpty()) {
        problem += QStringLiteral(" is not installed");
    } else {
        server.emplace();
        problem = server->problem();
    }
    const bool onServer = server && problem.isEmpty();
    qputenv("QT_QPA_PLATFORM", onServer ? "xcb" : "offscreen");
    if (onServer)
        qputenv("DISPLAY", server->display().toLatin1());
    int result = 0;
    {
        QApplication app(argc, argv);
        tst_ProgressOnX test(server ? &*server : nullptr, problem);
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_ProgressOnX.moc"
