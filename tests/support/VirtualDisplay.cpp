#include "tests/support/VirtualDisplay.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace scatterwright {

namespace {

constexpr int StartTimeoutMs = 20000;

// Both ends close with the object; the write end is passed on to Xvfb only.
class Pipe final {
    Q_DISABLE_COPY_MOVE(Pipe)

public:
    Pipe() { m_opened = pipe2(m_ends, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeWriteEnd();
        if (m_opened)
            close(m_ends[0]);
    }

    bool opened() const { return m_opened; }
    int readEnd() const { return m_ends[0]; }
    int writeEnd() const { return m_ends[1]; }
    // Once the child holds its copy, so that the pipe reads as ended when the child ends.
    void closeWriteEnd()
    {
        if (m_opened && m_ends[1] >= 0)
            close(m_ends[1]);
        m_ends[1] = -1;
    }

private:
    int m_ends[2] = {-1, -1};
    bool m_opened = false;
};

// The line Xvfb writes once it listens on a free display: its number. Empty
// when the server ends or says nothing in time.
QString ReadLine(int fd, QDeadlineTimer deadline)
{
    QByteArray line;
    while (!line.endsWith('\n')) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char chunk[16];
        const ssize_t count = read(fd, chunk, sizeof chunk);
        if (count <= 0)
            return {};
        line.append(chunk, static_cast<qsizetype>(count));
    }
    return QString::fromLatin1(line.trimmed());
}

// A test that crashes or is killed by ctest's timeout takes its X server along.
void EndWithParent() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

// Without an event loop a process's state is only brought up to date by waiting on it.
bool Ended(QProcess& process) { return process.state() == QProcess::NotRunning || process.waitForFinished(0); }

QString ErrorOutput(QProcess& process) { return QString::fromLocal8Bit(process.readAllStandardError()).trimmed(); }

// A small window of our own on the display. openbox puts every window it
// manages into a frame of its own, so the probe being moved into a frame shows
// the window manager at work. Announcing itself on the root window is not
// enough: openbox can still drop a window mapped in the moment after that.
class ProbeWindow final {
    Q_DISABLE_COPY_MOVE(ProbeWindow)

public:
    explicit ProbeWindow(const QString& display) : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_window = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 40, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    ~ProbeWindow() { xcb_disconnect(m_connection); }

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    // Shows the probe and waits for a frame around it; hides it again when
    // none comes, so that the next showing asks the window manager afresh.
    bool framedWithin(int milliseconds)
    {
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
        if (waitForFrame(QDeadlineTimer(milliseconds)))
            return true;
        xcb_unmap_window(m_connection, m_window);
        xcb_flush(m_connection);
        return false;
    }

private:
    bool waitForFrame(QDeadlineTimer deadline)
    {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool framed = (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY
                                    && reinterpret_cast<xcb_reparent_notify_event_t*>(event)->parent != m_root;
                std::free(event);
                if (framed)
                    return true;
            }
            if (!connected() || deadline.hasExpired())
                return false;
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(deadline.remainingTime()));
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_window = XCB_NONE;
};

}  // namespace

VirtualDisplay::VirtualDisplay() { m_problem = start(); }

VirtualDisplay::~VirtualDisplay()
{
    Stop(m_windowManager);
    Stop(m_server);
}

QString VirtualDisplay::MissingProgram()
{
    for (const QString& program : {QStringLiteral("Xvfb"), QStringLiteral("openbox")})
        if (QStandardPaths::findExecutable(program).isEmpty())
            return program;
    return {};
}

QProcessEnvironment VirtualDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

QImage VirtualDisplay::screenshot(const QRect& area) const
{
    xcb_connection_t* connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr);
    if (!reply)
        return {};
    const auto release = qScopeGuard([reply] { std::free(reply); });
    // The 24-bit screen of Xvfb keeps 32 bits a pixel, blue first.
    const qsizetype expected = qsizetype(area.width()) * area.height() * 4;
    if (reply->depth != 24 || xcb_get_image_data_length(reply) != expected)
        return {};
    return QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
        .copy();
}

namespace {

// A connection of its own for each question, so that any thread may ask.
class Connection final {
    Q_DISABLE_COPY_MOVE(Connection)

public:
    explicit Connection(const QString& display) : m_connection(xcb_connect(display.toLatin1().constData(), nullptr)) {}
    ~Connection() { xcb_disconnect(m_connection); }
    bool ok() const { return !xcb_connection_has_error(m_connection); }
    xcb_connection_t* get() const { return m_connection; }

    xcb_atom_t atom(const QByteArray& name) const
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()),
                                                  name.constData()),
                                  nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

private:
    xcb_connection_t* m_connection;
};

}  // namespace

QList<quint32> VirtualDisplay::property(quint32 window, const QByteArray& name) const
{
    const Connection connection(m_display);
    if (!connection.ok())
        return {};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, window, connection.atom(name),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
                               nullptr);
    if (!reply)
        return {};
    const auto release = qScopeGuard([reply] { std::free(reply); });
    if (reply->format != 32)
        return {};
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
    return QList<quint32>(values, values + xcb_get_property_value_length(reply) / 4);
}

QByteArray VirtualDisplay::atomName(quint32 atom) const
{
    const Connection connection(m_display);
    if (!connection.ok())
        return {};
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(connection.get(), xcb_get_atom_name(connection.get(), atom), nullptr);
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

QRect VirtualDisplay::frameGeometry(quint32 window) const
{
    const Connection connection(m_display);
    if (!connection.ok())
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection.get(), xcb_get_geometry(connection.get(), window), nullptr);
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(connection.get(),
                                        xcb_translate_coordinates(connection.get(), window, root, 0, 0), nullptr);
    const auto release = qScopeGuard([geometry, origin] {
        std::free(geometry);
        std::free(origin);
    });
    if (!geometry || !origin)
        return {};
    const QRect client(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    const QList<quint32> extents = property(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    if (extents.size() != 4)
        return client;
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

QString VirtualDisplay::start()
{
    if (const QString missing = MissingProgram(); !missing.isEmpty())
        return QStringLiteral("%1 is not installed").arg(missing);
    // Two servers starting in the same moment can both take a display number
    // that only one of them then listens on; the other gives up, and a new
    // start picks another number.
    QString problem;
    for (int attempt = 0; attempt < 3; ++attempt) {
        problem = startServer();
        if (problem.isEmpty())
            return startWindowManager();
        Stop(m_server);
    }
    return problem;
}

// -displayfd lets Xvfb take the first free display and tell us which, so no
// two servers ever try for the same one. -noreset: a server that resets when
// its last client leaves refuses the next one for a moment.
QString VirtualDisplay::startServer()
{
    Pipe displayNumber;
    if (!displayNumber.opened())
        return QStringLiteral("no pipe for Xvfb's display number: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    const int writeEnd = displayNumber.writeEnd();
    m_server.setChildProcessModifier([writeEnd] {
        fcntl(writeEnd, F_SETFD, 0);
        EndWithParent();
    });
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QString::number(writeEnd), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server.waitForStarted())
        return QStringLiteral("Xvfb could not be started: %1").arg(m_server.errorString());
    displayNumber.closeWriteEnd();
    const QString number = ReadLine(displayNumber.readEnd(), QDeadlineTimer(StartTimeoutMs));
    if (number.isEmpty()) {
        m_server.waitForFinished(1000);
        return QStringLiteral("Xvfb did not start a display: %1").arg(ErrorOutput(m_server));
    }
    m_display = QLatin1Char(':') + number;
    return {};
}

QString VirtualDisplay::startWindowManager()
{
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.setChildProcessModifier(EndWithParent);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted())
        return QStringLiteral("openbox could not be started: %1").arg(m_windowManager.errorString());
    ProbeWindow probe(m_display);
    if (!probe.connected())
        return QStringLiteral("cannot connect to Xvfb on %1").arg(m_display);
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!probe.framedWithin(2000)) {
        if (Ended(m_windowManager))
            return QStringLiteral("openbox on %1 ended: %2").arg(m_display, ErrorOutput(m_windowManager));
        if (deadline.hasExpired())
            return QStringLiteral("openbox on %1 does not manage windows").arg(m_display);
    }
    return {};
}

}  // namespace scatterwright
