#include "gui/shell/frmInstructions.h"

#include "engine/system/ChunkedCopy.h"
#include "engine/system/PlainFile.h"
#include "gui/shell/Fonts.h"
#include "gui/shell/LoadedWindow.h"
#include "gui/shell/WindowGeometry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace scatterwright {

namespace {

const QString kInstructionsFile = QStringLiteral("scatwrt.dat");

// Far more than any instructions text; a larger file is surely not one, and
// reading it whole would stall the program.
constexpr qint64 kMaxInstructionsBytes = 16 * 1024 * 1024;

const QRect kClientTwips{0, 0, 6735, 6030};
const QRect kText1Twips{0, 0, 6732, 5532};
const QRect kCloseTwips{5520, 5595, 1095, 345};
const QRect kFocusDiversionTwips{2760, 6150, 1932, 288};

// The file's bytes as the text to show: UTF-8 when they are valid UTF-8,
// otherwise Latin-1; CR LF and a lone CR end lines as LF does.
QString InstructionsText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString CannotRead(const QString& reason)
{
    return QStringLiteral("The instructions file \"%1\" cannot be read: %2.")
        .arg(QDir::toNativeSeparators(QFileInfo(kInstructionsFile).absoluteFilePath()), reason);
}

// Reads up to limit + 1 bytes, enough to tell that a file that grew since it
// was opened is too large; false with errno set on a read error.
bool ReadUpTo(int fd, qint64 limit, QByteArray& bytes)
{
    errno = CopyInChunks(fd, [&bytes, limit](std::string_view piece) {
        bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));
        return bytes.size() <= limit;
    });
    return errno == 0;
}

QString TooLarge(qint64 size)
{
    return CannotRead(QStringLiteral("it holds %1 bytes, more than the %2 an instructions text may have")
                          .arg(size)
                          .arg(kMaxInstructionsBytes));
}

// The text to show for the instructions file: its content, or why it cannot be
// shown. A missing file is left behind empty, as opening it for reading and
// writing always did; an existing one is opened for reading only, so that a
// read-only file still shows. Only a plain file is read: a named pipe or a
// device in its place would block the window or never end.
QString ReadInstructions()
{
    const std::string path = QFile::encodeName(kInstructionsFile).toStdString();
    PlainFile file = PlainFile::Open(path, O_RDONLY);
    if (!file.isOpen() && file.openError() == ENOENT)
        file = PlainFile::Open(path, O_RDWR | O_CREAT);
    if (!file.isOpen())
        return CannotRead(QString::fromLocal8Bit(file.reason()));
    if (file.status().st_size > kMaxInstructionsBytes)
        return TooLarge(file.status().st_size);
    QByteArray bytes;
    if (!ReadUpTo(file.descriptor(), kMaxInstructionsBytes, bytes))
        return CannotRead(QString::fromLocal8Bit(std::strerror(errno)));
    if (bytes.size() > kMaxInstructionsBytes)
        return TooLarge(bytes.size());
    return InstructionsText(bytes);
}

}  // namespace

frmInstructions::frmInstructions(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmInstructions"));
    setWindowTitle(QStringLiteral("Instructions"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Left open beside the main window, it must not keep the program running once that has gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(TwipsRect(kClientTwips).size());

    m_Text1 = new QPlainTextEdit(this);
    m_Text1->setObjectName(QStringLiteral("Text1"));
    m_Text1->setGeometry(TwipsRect(kText1Twips));
    m_Text1->setFont(TimesNewRoman(9, true));
    m_Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_Text1->setTabChangesFocus(true);
    m_Text1->viewport()->installEventFilter(this);

    m_cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setGeometry(TwipsRect(kCloseTwips));
    connect(m_cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Escape puts the window away wherever the focus is in it, as in a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    m_FocusDiversion = new QLineEdit(QStringLiteral("FocusDiversion"), this);
    m_FocusDiversion->setObjectName(QStringLiteral("FocusDiversion"));
    m_FocusDiversion->setGeometry(TwipsRect(kFocusDiversionTwips));

    setTabOrder(m_Text1, m_cmdClose);
    setTabOrder(m_cmdClose, m_FocusDiversion);
    m_Text1->setFocus();
}

void frmInstructions::Form_Load()
{
    CentreOnScreen(this);
    m_Text1->setPlainText(ReadInstructions());
}

void frmInstructions::Text1_Click() { m_FocusDiversion->setFocus(Qt::MouseFocusReason); }

bool frmInstructions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Text1->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Text1_Click();
    return QWidget::eventFilter(watched, event);
}

// The controls keep their places when the window is resized, except that the
// focus diversion stays below the bottom edge, where it is never seen.
void frmInstructions::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect start = TwipsRect(kFocusDiversionTwips);
    const int belowBottom = start.y() - TwipsRect(kClientTwips).height();
    m_FocusDiversion->move(start.x(), height() + belowBottom);
}

void ShowInstructions()
{
    if (frmInstructions* shown = LoadedWindow<frmInstructions>::find(); shown && shown->isVisible()) {
        if (shown->isMinimized())
            shown->showNormal();
        shown->raise();
        shown->activateWindow();
        return;
    }
    // A window closed a moment ago is hidden and waits only for its deletion.
    LoadedWindow<frmInstructions>::unload();
    frmInstructions* window = LoadedWindow<frmInstructions>::findOrLoad([] {
        auto* instructions = new frmInstructions;
        instructions->Form_Load();
        return instructions;
    });
    window->show();
}

}  // namespace scatterwright
