// The program's windows as openbox manages them on a real X server: where
// their frames lie, and what the window manager may do to the modal file
// chooser. What is checked is read from the server: window properties and the
// frame extents the window manager announces. Starts its own Xvfb and
// openbox, and skips without them.

#include "gui/chooser/ChooseFile.h"
#include "gui/chooser/frmChooseFile.h"
#include "gui/shell/frmAbout.h"
#include "gui/shell/frmInstructions.h"
#include "tests/mainwindow/MainWindowTesting.h"
#include "tests/support/TestXServer.h"

#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QtTest>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

QString Xdotool(const QStringList& arguments)
{
    QProcess client;
    client.start(QStringLiteral("xdotool"), arguments);
    client.waitForFinished(10000);
    return QString::fromLocal8Bit(client.readAllStandardOutput()).trimmed();
}

QString Id(const QWidget* window) { return QString::number(window->winId()); }

quint32 XWindow(const QWidget* window) { return static_cast<quint32>(window->winId()); }

}  // namespace

class tst_WindowsOnX final : public QObject {
    Q_OBJECT

public:
    explicit tst_WindowsOnX(const TestXServer& server) : m_server(server), m_display(server.display()) {}

private slots:
    void init();
    void cleanup();
    void windowsAreCentredByTheirFrames();
    void minimisedChooserComesBackWithTheMainWindow();
    void minimisedDrawingFillsTheProgramsIconSize();
    void aboutWindowIsASplashScreen();
    void previewOpensBesideTheMainWindow();
    void previewOpensOverTheMainWindowWhenNoSideHasRoom();

private:
    // The window's frame, as the window manager announces it, lies in the
    // middle of the screen (to a pixel, for the rounding of odd sizes).
    void verifyFrameCentred(const QWidget* window);
    std::unique_ptr<frmMain> loadedMainWindow();
    // Shows Scatter > Preview of a small scene and gives the preview window's frame once it is framed.
    QRect previewFrame(frmMain& window);

    const TestXServer& m_server;
    const VirtualDisplay* m_display;
    std::unique_ptr<TemporaryWorkingDir> m_folder;
};

void tst_WindowsOnX::init()
{
    if (!m_server.missingProgram().isEmpty())
        QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(m_server.missingProgram())));
    if (!m_server.problem().isEmpty())
        QFAIL(qPrintable(m_server.problem()));
    m_folder = std::make_unique<TemporaryWorkingDir>();
}

void tst_WindowsOnX::cleanup() { m_folder.reset(); }

std::unique_ptr<frmMain> tst_WindowsOnX::loadedMainWindow()
{
    const QString data = qEnvironmentVariable("SCATTERWRIGHT_SOURCE_DIR") + QStringLiteral("/data/");
    for (const char* name : {"Colors.mdb", "scatwrt.dat"})
        if (!QFile::copy(data + QLatin1String(name), m_folder->filePath(QLatin1String(name))))
            return nullptr;
    auto window = std::make_unique<frmMain>(FindProgramPaths());
    if (!window->Form_Load())
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowActive(window.get(), 20000))
        return nullptr;
    return window;
}

void tst_WindowsOnX::verifyFrameCentred(const QWidget* window)
{
    const QRect screen = window->screen()->geometry();
    QRect frame;
    // The frame is known once the window manager has announced its extents.
    QTRY_VERIFY((frame = m_display->frameGeometry(XWindow(window))) != window->geometry()
                && m_display->property(XWindow(window), "_NET_FRAME_EXTENTS").size() == 4);
    const QPoint offCentre = frame.center() - screen.center();
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            frame = m_display->frameGeometry(XWindow(window));
            const QPoint off = frame.center() - screen.center();
            return qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1;
        }(),
        qPrintable(QStringLiteral("%1: frame %2,%3 %4x%5, first %6,%7 off the centre")
                       .arg(window->objectName())
                       .arg(frame.x())
                       .arg(frame.y())
                       .arg(frame.width())
                       .arg(frame.height())
                       .arg(offCentre.x())
                       .arg(offCentre.y())),
        5000);
}

void tst_WindowsOnX::windowsAreCentredByTheirFrames()
{
    const std::unique_ptr<frmMain> window = loadedMainWindow();
    QVERIFY(window);
    verifyFrameCentred(window.get());

    ShowInstructions();
    QWidget* instructions = topLevelNamed(QStringLiteral("frmInstructions"));
    QVERIFY(instructions);
    const auto closeInstructions = qScopeGuard([instructions] { instructions->close(); });
    QVERIFY(QTest::qWaitForWindowExposed(instructions, 20000));
    verifyFrameCentred(instructions);

    bool checked = false;
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* modal) {
        frmChooseFile* chooser = LoadChooseFile();
        const auto cancel =
            qScopeGuard([chooser] { chooser->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
        QCOMPARE(modal, chooser);
        QVERIFY(QTest::qWaitForWindowExposed(chooser, 20000));
        verifyFrameCentred(chooser);
        checked = true;
    });
    ChooseFile(QStringLiteral("IncludeFileName"));
    QVERIFY(checked);
}

void tst_WindowsOnX::minimisedChooserComesBackWithTheMainWindow()
{
    const std::unique_ptr<frmMain> window = loadedMainWindow();
    QVERIFY(window);
    bool broughtBack = false;
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* modal) {
        frmChooseFile* chooser = LoadChooseFile();
        const auto cancel =
            qScopeGuard([chooser] { chooser->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
        QCOMPARE(modal, chooser);
        QVERIFY(QTest::qWaitForWindowActive(chooser, 20000));
        // Kept with the main window: transient for it, a modal dialog.
        QCOMPARE(m_display->property(XWindow(chooser), "WM_TRANSIENT_FOR"), QList<quint32>{XWindow(window.get())});
        QList<QByteArray> types;
        for (const quint32 atom : m_display->property(XWindow(chooser), "_NET_WM_WINDOW_TYPE"))
            types << m_display->atomName(atom);
        QCOMPARE(types.value(0), QByteArray("_NET_WM_WINDOW_TYPE_DIALOG"));

        // The window manager's minimise command, as its window menu gives it.
        Xdotool({QStringLiteral("windowminimize"), Id(chooser)});
        const auto hidden = [&](const QWidget* shown) {
            QList<QByteArray> states;
            for (const quint32 atom : m_display->property(XWindow(shown), "_NET_WM_STATE"))
                states << m_display->atomName(atom);
            return states.contains("_NET_WM_STATE_HIDDEN");
        };
        // Either the chooser stays, or it goes with the main window, which the user can bring back.
        if (QTest::qWaitFor([&] { return hidden(chooser); }, 3000)) {
            // openbox marks the windows one after the other.
            QTRY_VERIFY(hidden(window.get()));
            Xdotool({QStringLiteral("windowactivate"), Id(window.get())});
            QTRY_VERIFY_WITH_TIMEOUT(!hidden(chooser) && chooser->isVisible(), 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == chooser, 10000);
        broughtBack = true;
    });
    ChooseFile(QStringLiteral("IncludeFileName"));
    QVERIFY(broughtBack);
}

// The images of a _NET_WM_ICON property: width, height, then the pixels of each in turn.
QList<QImage> IconImages(const QList<quint32>& property)
{
    QList<QImage> images;
    for (qsizetype at = 0; at + 2 <= property.size();) {
        const int width = int(property[at]);
        const int height = int(property[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > property.size())
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, property[at++]);
        images << image;
    }
    return images;
}

void tst_WindowsOnX::minimisedDrawingFillsTheProgramsIconSize()
{
    const std::unique_ptr<frmMain> window = loadedMainWindow();
    QVERIFY(window);
    const QRgb background = window->centralWidget()->palette().color(QPalette::Window).rgb();
    QList<QImage> shown;
    // The drawing runs in the event loop for as long as the window is
    // minimised, so the icon is read from there and the window then restored.
    QTimer poll;
    connect(&poll, &QTimer::timeout, window.get(), [&] {
        const QList<QImage> images = IconImages(m_display->property(XWindow(window.get()), "_NET_WM_ICON"));
        // The largest disc reaches the corner opposite the drawing point.
        if (images.size() != 1 || images.front().pixel(29, 29) == background
            || qAlpha(images.front().pixel(29, 29)) == 0)
            return;
        // Restored as the user restores it, through the window manager, and
        // only once the window manager has done minimising: a showNormal()
        // that maps the window before openbox has unmapped it is lost, and
        // the window then stayed minimised with the drawing running on.
        QList<QByteArray> states;
        for (const quint32 atom : m_display->property(XWindow(window.get()), "_NET_WM_STATE"))
            states << m_display->atomName(atom);
        if (!states.contains("_NET_WM_STATE_HIDDEN"))
            return;
        shown = images;
        poll.stop();
        Xdotool({QStringLiteral("windowactivate"), Id(window.get())});
    });
    poll.start(20);
    Xdotool({QStringLiteral("windowminimize"), Id(window.get())});
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized(), 10000);

    const QImage icon = shown.front();
    QCOMPARE(icon.size(), QSize(32, 32));
    // The dot is centred at (200, 200) twips, 13.3 px: the disc covers the
    // surface's four sides, the far ones included.
    for (const QPoint point : {QPoint(13, 0), QPoint(0, 13), QPoint(13, 31), QPoint(31, 13), QPoint(13, 13)})
        QVERIFY2(icon.pixel(point) != background && qAlpha(icon.pixel(point)) == 255,
                 qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
}

void tst_WindowsOnX::aboutWindowIsASplashScreen()
{
    bool checked = false;
    WhenModalShown(FirstLook::AtOnce, [&](QWidget* about) {
        const auto putAway = qScopeGuard([about] { PressOK(about); });
        QCOMPARE(about->objectName(), QStringLiteral("frmAbout"));
        QVERIFY(QTest::qWaitForWindowExposed(about, 20000));
        const auto atoms = [&](const char* name) {
            QList<QByteArray> names;
            for (const quint32 atom : m_display->property(XWindow(about), name))
                names << m_display->atomName(atom);
            return names;
        };
        QCOMPARE(atoms("_NET_WM_WINDOW_TYPE"), QList<QByteArray>{"_NET_WM_WINDOW_TYPE_SPLASH"});
        // What the window manager lets the user do with it: neither move (Alt+drag) nor minimise.
        QTRY_VERIFY(!atoms("_NET_WM_ALLOWED_ACTIONS").isEmpty());
        QVERIFY2(!atoms("_NET_WM_ALLOWED_ACTIONS").contains("_NET_WM_ACTION_MOVE"),
                 atoms("_NET_WM_ALLOWED_ACTIONS").join(' ').constData());
        QVERIFY(!atoms("_NET_WM_ALLOWED_ACTIONS").contains("_NET_WM_ACTION_MINIMIZE"));

        // Asked to minimise all the same, it stays on screen or comes straight back.
        Xdotool({QStringLiteral("windowminimize"), Id(about)});
        if (QTest::qWaitFor([&] { return atoms("_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"); }, 3000))
            QTRY_VERIFY_WITH_TIMEOUT(!atoms("_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"), 10000);
        QVERIFY(about->isVisible() && !about->isMinimized());
        checked = true;
    });
    ShowAbout();
    QVERIFY(checked);
}

QRect tst_WindowsOnX::previewFrame(frmMain& window)
{
    QFile scene(m_folder->filePath(QStringLiteral("scene.pov")));
    if (!scene.open(QIODevice::WriteOnly)
        || scene.write("#include \"colors.inc\"\r\ncamera { location <50, 60, -90> look_at <50, 5, 50> }\r\n"
                       "light_source { <150, 250, -150> color White }\r\n#declare Ring = torus { 1, 0.25 }\r\n")
               <= 0)
        return {};
    scene.close();
    window.findChild<QLineEdit*>(QStringLiteral("SelectedFile"))->setText(QStringLiteral("scene.pov"));
    window.findChild<QLineEdit*>(QStringLiteral("ObjectName"))->setText(QStringLiteral("Ring"));
    window.findChild<QLineEdit*>(QStringLiteral("Replications"))->setText(QStringLiteral("3"));
    window.findChild<QAction*>(QStringLiteral("Preview"))->trigger();
    QWidget* preview = topLevelNamed("frmPreview");
    if (!preview || !QTest::qWaitForWindowExposed(preview, 10000))
        return {};
    QRect frame;
    // Framed once the window manager has announced its extents.
    const bool framed = QTest::qWaitFor(
        [&] {
            frame = m_display->frameGeometry(XWindow(preview));
            return m_display->property(XWindow(preview), "_NET_FRAME_EXTENTS").size() == 4;
        },
        5000);
    return framed ? frame : QRect();
}

// Beside the main window, whose frame it leaves uncovered, and on the screen.
void tst_WindowsOnX::previewOpensBesideTheMainWindow()
{
    const SeamedMessages messages;
    const std::unique_ptr<frmMain> window = loadedMainWindow();
    QVERIFY(window);
    window->move(0, 0);
    QTRY_COMPARE(m_display->frameGeometry(XWindow(window.get())).topLeft(), QPoint(0, 0));
    // The preview is placed by where Qt has heard the main window is, which may lag behind the X server.
    QTRY_COMPARE(window->frameGeometry().topLeft(), QPoint(0, 0));
    const QRect main = m_display->frameGeometry(XWindow(window.get()));
    const QRect preview = previewFrame(*window);
    QVERIFY(preview.isValid());
    const QRect screen = window->screen()->geometry();
    QVERIFY2(screen.contains(preview), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(preview.x())
                                                      .arg(preview.y())
                                                      .arg(preview.width())
                                                      .arg(preview.height())));
    QVERIFY(!preview.intersects(main));
    QVERIFY(qAbs(preview.left() - main.right() - 1) <= 2);
    QVERIFY(qAbs(preview.top() - main.top()) <= 2);
}

// The main window in the middle of the screen leaves no side room enough.
void tst_WindowsOnX::previewOpensOverTheMainWindowWhenNoSideHasRoom()
{
    const SeamedMessages messages;
    const std::unique_ptr<frmMain> window = loadedMainWindow();
    QVERIFY(window);
    verifyFrameCentred(window.get());
    const QRect main = m_display->frameGeometry(XWindow(window.get()));
    const QRect preview = previewFrame(*window);
    QVERIFY(preview.isValid());
    QVERIFY(window->screen()->geometry().contains(preview));
    const QPoint offCentre = preview.center() - main.center();
    QVERIFY2(qAbs(offCentre.x()) <= 2 && qAbs(offCentre.y()) <= 2,
             qPrintable(QStringLiteral("%1,%2 off the main window's centre").arg(offCentre.x()).arg(offCentre.y())));
}

int main(int argc, char* argv[])
{
    const TestXServer server({QStringLiteral("xdotool")});
    QApplication app(argc, argv);
    tst_WindowsOnX test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowsOnX.moc"
