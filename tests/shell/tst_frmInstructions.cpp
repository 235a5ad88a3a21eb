// The Instructions window: what it shows of scatwrt.dat, when it reads the
// file again, and the focus diversion.

#include "gui/shell/frmInstructions.h"

#include "tests/support/NamedControl.h"
#include "tests/support/TemporaryWorkingDir.h"
#include "tests/support/Unprivileged.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace scatterwright;
using namespace scatterwright::testing;

namespace {

frmInstructions* LoadedWindow()
{
    // Looked up afresh at each call, so after a close and a new show it gives the new window. With
    // no such window the cast passes the null on.
    return qobject_cast<frmInstructions*>(topLevelNamed(QStringLiteral("frmInstructions")));
}

QPlainTextEdit* Text1Of(QWidget* window) { return window->findChild<QPlainTextEdit*>(QStringLiteral("Text1")); }
QLineEdit* FocusDiversionOf(QWidget* window) { return window->findChild<QLineEdit*>(QStringLiteral("FocusDiversion")); }

void WriteInstructions(const QByteArray& bytes)
{
    QFile file(QStringLiteral("scatwrt.dat"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Comparing the count catches a short write. The file is closed when it goes out of scope, so
    // the bytes are there for whoever reads it after this call.
    QCOMPARE(file.write(bytes), bytes.size());
}

// Closes the window through the window system and waits until it is gone.
void CloseThroughWindowSystem(QWidget* window)
{
    // An accepted close may leave the deletion to a later turn of the event loop. The guarded
    // pointer turns null on destruction, and QTRY_VERIFY keeps events running until it does.
    QPointer<QWidget> watched(window);
    QVERIFY(window->close());
    QTRY_VERIFY(watched.isNull());
}

// What the window shows of the file at `path` to a user who is not root, for
// whom file permissions count: the window is loaded in a child process that
// owns the folder and the file.
QString ShownWithoutRoot(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const std::string folder = QFile::encodeName(QFileInfo(path).absolutePath()).toStdString();
    if (!unprivileged::GiveAway(folder) || !unprivileged::GiveAway(file))
        return QStringLiteral("the test could not give the folder away");
    const unprivileged::Outcome run = unprivileged::Run([] {
        // The limit is set inside the child, so an open or read that blocks ends that process and
        // not the test.
        alarm(1);
        ShowInstructions();
        return LoadedWindow() ? Text1Of(LoadedWindow())->toPlainText().toStdString() : std::string("no window");
    });
    // A child that failed gives a text without the expected opening words, so the caller's check
    // fails and prints the reason.
    return QString::fromStdString(run.ran ? run.report : "the child could not show the window: " + run.report);
}

}  // namespace

class tst_frmInstructions final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheFileAsText_data();
    void showsTheFileAsText();
    void missingFileLeavesAnEmptyFile();
    void unreadableFileShowsWhy_data();
    void unreadableFileShowsWhy();
    void readAgainOnlyAfterClosing();
    void clickDivertsFocusAndTabBringsItBack();
    void focusDiversionStaysOutOfSight();
    void closedByEscapeTheButtonAndItsKey_data();
    void closedByEscapeTheButtonAndItsKey();

private:
    std::unique_ptr<TemporaryWorkingDir> m_folder;
};

void tst_frmInstructions::init()
{
    m_folder = std::make_unique<TemporaryWorkingDir>();
    QVERIFY(m_folder->entered());
}

void tst_frmInstructions::cleanup()
{
    // A window left loaded would keep its old text, since showing it again does not read the file.
    // It is closed while its folder still exists; a test that opened none skips this.
    if (QWidget* window = LoadedWindow())
        CloseThroughWindowSystem(window);
    m_folder.reset();
}

void tst_frmInstructions::showsTheFileAsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("CR LF lines") << QByteArray("Line one\r\nLine two\r\n") << QStringLiteral("Line one\nLine two\n");
    // The literal is split before the "e" because a hex escape takes every hex digit that follows,
    // and "e" is one.
    QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e \xe2\x86\x92 POV") << QStringLiteral("Größe → POV");
    // The bytes F6 DF are not valid UTF-8, so this row needs the text to be read as Latin-1
    // instead.
    QTest::newRow("Latin-1") << QByteArray("Gr\xf6\xdf" "e\r\n") << QStringLiteral("Größe\n");
    QTest::newRow("lone CR") << QByteArray("a\rb") << QStringLiteral("a\nb");
    // Both sides give the length 3, as a conversion from the bare literal would stop at the NUL
    // and leave just "a".
    QTest::newRow("NUL byte kept") << QByteArray("a\0b", 3) << QString::fromUtf8("a\0b", 3);
    // clang-format on
}

void tst_frmInstructions::showsTheFileAsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    WriteInstructions(bytes);

    ShowInstructions();
    frmInstructions* window = LoadedWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(Text1Of(window)->toPlainText(), shown);
    // The cursor stands at the start, so a long text opens at its first line.
    QCOMPARE(Text1Of(window)->textCursor().position(), 0);

    QFile file(QStringLiteral("scatwrt.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Showing must not rewrite the file: the CR LF pairs and Latin-1 bytes are still there,
    // although the window shows them converted.
    QCOMPARE(file.readAll(), bytes);
}

void tst_frmInstructions::missingFileLeavesAnEmptyFile()
{
    QVERIFY(!QFile::exists(QStringLiteral("scatwrt.dat")));
    ShowInstructions();
    QVERIFY(LoadedWindow());
    QCOMPARE(Text1Of(LoadedWindow())->toPlainText(), QString());
    // Showing the window is what creates the file, as the check at the top found none.
    QVERIFY(QFile::exists(QStringLiteral("scatwrt.dat")));
    QCOMPARE(QFile(QStringLiteral("scatwrt.dat")).size(), 0);
}

void tst_frmInstructions::unreadableFileShowsWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("directory") << "directory" << "directory";
    QTest::newRow("no access") << "no access" << "Permission denied";
    // The limit is 16 * 1024 * 1024 = 16777216 bytes; the file made for this row is one byte
    // longer, the smallest size refused.
    QTest::newRow("too large") << "too large" << "more than the 16777216";
    QTest::newRow("named pipe") << "named pipe" << "it is a named pipe, not a plain file";
    QTest::newRow("endless device") << "endless device" << "it is a character device, not a plain file";
    // clang-format on
}

void tst_frmInstructions::unreadableFileShowsWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("scatwrt.dat"));
    if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == QLatin1String("no access")) {
        WriteInstructions("secret");
        // The owner may write but not read. Root would read it regardless, which is why this row
        // goes through ShownWithoutRoot().
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("named pipe")) {
        // Opening a pipe for reading normally waits for a writer, and none ever comes here.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (kind == QLatin1String("endless device")) {
        // The name is a symbolic link, so the kind reported must be that of its target. Reading
        // the device would never reach an end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(16 * 1024 * 1024 + 1));
    }

    QString shown;
    if (kind == QLatin1String("no access")) {
        shown = ShownWithoutRoot(path);
    } else {
        // An open or read that blocks ends the test within a second instead of hanging it.
        alarm(1);
        ShowInstructions();
        // Cancels the pending alarm, which would otherwise end the whole test program during a
        // later check.
        alarm(0);
        QVERIFY(LoadedWindow());
        shown = Text1Of(LoadedWindow())->toPlainText();
    }
    QVERIFY2(shown.startsWith(QStringLiteral("The instructions file \"%1\" cannot be read: ").arg(path)),
             qPrintable(shown));
    QVERIFY2(shown.contains(reason), qPrintable(shown));
}

void tst_frmInstructions::readAgainOnlyAfterClosing()
{
    WriteInstructions("first text");
    ShowInstructions();
    QPointer<frmInstructions> first = LoadedWindow();
    QVERIFY(first);
    const QRect screen = first->screen()->geometry();
    // Centred by its frame, which the window system knows once the window is shown.
    const QSize outer = first->frameGeometry().size();
    // For example, a frame 455 wide on a screen 1920 wide gives 1465 / 2 = 732.5, rounded to 733.
    QCOMPARE(first->pos(),
             QPoint(qRound((screen.width() - outer.width()) / 2.0), qRound((screen.height() - outer.height()) / 2.0)));

    // While it is loaded, showing it again neither reloads nor re-centres it.
    first->move(first->pos() + QPoint(25, 35));
    const QPoint moved = first->pos();
    WriteInstructions("second text");
    // The edit and the changed file tell the outcomes apart: a reload would show "second text" and
    // lose " edited". Appending starts a new paragraph, hence the line break in the expected text.
    Text1Of(first)->appendPlainText(QStringLiteral(" edited"));
    ShowInstructions();
    QCOMPARE(LoadedWindow(), first.data());
    QCOMPARE(Text1Of(first)->toPlainText(), QStringLiteral("first text\n edited"));
    QCOMPARE(first->pos(), moved);

    CloseThroughWindowSystem(first);
    QVERIFY(!LoadedWindow());
    ShowInstructions();
    QVERIFY(LoadedWindow());
    QCOMPARE(Text1Of(LoadedWindow())->toPlainText(), QStringLiteral("second text"));
    // "second text" is 11 bytes, so the edit made in the window was not written back on closing.
    QCOMPARE(QFile(QStringLiteral("scatwrt.dat")).size(), qint64(11));
}

void tst_frmInstructions::clickDivertsFocusAndTabBringsItBack()
{
    WriteInstructions("Some instructions\r\nover two lines");
    ShowInstructions();
    frmInstructions* window = LoadedWindow();
    QVERIFY(window);
    // Without an active window the application has no focus widget, and the focus checks below
    // could not hold.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QPlainTextEdit* text = Text1Of(window);
    QLineEdit* diversion = FocusDiversionOf(window);
    QTRY_COMPARE(QApplication::focusWidget(), text);

    // The click goes to the viewport, the child of the text control that receives its mouse
    // events. The focus must end up on the diversion, not on the text clicked.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(60, 30));
    QCOMPARE(QApplication::focusWidget(), diversion);

    QTest::keyClick(diversion, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), text);
}

void tst_frmInstructions::focusDiversionStaysOutOfSight()
{
    ShowInstructions();
    frmInstructions* window = LoadedWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Instructions"));
    QCOMPARE(window->size(), QSize(449, 402));
    QPlainTextEdit* text = Text1Of(window);
    const QRect textPlace = text->geometry();
    auto* close = window->findChild<QPushButton*>(QStringLiteral("cmdClose"));
    QVERIFY(close);
    // The text fills the window's width from the top, and the Close button shows whole below it.
    QVERIFY(textPlace.contains(QRect(0, 0, window->width(), 1)));
    QVERIFY(window->rect().contains(close->geometry()));
    QVERIFY(textPlace.bottom() < close->y());
    QVERIFY(FocusDiversionOf(window)->y() >= window->height());

    window->resize(700, 600);
    QTRY_COMPARE(window->size(), QSize(700, 600));
    QCOMPARE(text->geometry(), textPlace);
    QVERIFY(FocusDiversionOf(window)->y() >= window->height());
}

void tst_frmInstructions::closedByEscapeTheButtonAndItsKey_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Escape in the text") << "Escape in the text";
    QTest::newRow("Escape on the button") << "Escape on the button";
    QTest::newRow("Alt+C") << "Alt+C";
    QTest::newRow("a click on Close") << "a click on Close";
}

void tst_frmInstructions::closedByEscapeTheButtonAndItsKey()
{
    QFETCH(QString, way);
    WriteInstructions("Read me");
    ShowInstructions();
    QPointer<frmInstructions> window = LoadedWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* close = window->findChild<QPushButton*>(QStringLiteral("cmdClose"));
    QVERIFY(close);
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    if (way == QLatin1String("Escape in the text")) {
        QTRY_COMPARE(QApplication::focusWidget(), Text1Of(window));
        QTest::keyClick(Text1Of(window), Qt::Key_Escape);
    } else if (way == QLatin1String("Escape on the button")) {
        close->setFocus();
        QTest::keyClick(close, Qt::Key_Escape);
    } else if (way == QLatin1String("Alt+C")) {
        QTest::keyClick(Text1Of(window), Qt::Key_C, Qt::AltModifier);
    } else {
        QTest::mouseClick(close, Qt::LeftButton);
    }
    QTRY_VERIFY(window.isNull());
    QVERIFY(!LoadedWindow());
}

QTEST_MAIN(tst_frmInstructions)
#include "tst_frmInstructions.moc"
