#include "gui/chooser/frmChooseFile.h"

#include "gui/chooser/ChooseFile.h"
#include "gui/chooser/DirectoryList.h"
#include "gui/chooser/DriveError.h"
#include "gui/chooser/DriveList.h"
#include "gui/chooser/FileList.h"
#include "gui/shell/Fonts.h"
#include "gui/shell/FormLayout.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/Palette.h"
#include "gui/chooser/SystemBeep.h"
#include "gui/shell/WindowGeometry.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace scatterwright {

namespace {

const QString kDefaultPattern = QStringLiteral("*.pov");
constexpr int kErrorBoxStyle = MsgBoxStyle::OkCancel + MsgBoxStyle::Stop;

struct Placement {
    const char* name;
    int left, top, width, height;  // twips within the client area
};

constexpr std::array<Placement, 15> kLayout = {{
    {"Label1", 240, 120, 5892, 252},
    {"Label5", 240, 600, 2892, 252},
    {"SelectedFile", 240, 840, 2892, 288},
    {"Label6", 3360, 600, 3012, 252},
    {"SelectedPath", 3360, 840, 2772, 288},
    {"FileNamesLabel", 240, 1320, 2892, 252},
    {"Files", 240, 1560, 2892, 1752},
    {"Label3", 3360, 1320, 2892, 252},
    {"Directory", 3360, 1560, 2772, 1752},
    {"Label2", 240, 3480, 2892, 252},
    {"SelectPattern", 240, 3720, 2892, 288},
    {"Label4", 3360, 3480, 2772, 252},
    {"Drives", 3360, 3720, 2772, 288},
    {"cmdCancel", 840, 4200, 1572, 372},
    {"cmdOK", 3960, 4200, 1572, 372},
}};

constexpr std::array<const char*, 8> kTabOrder = {"Drives", "Directory",     "Files",     "SelectedFile",
                                                  "cmdOK",  "SelectPattern", "cmdCancel", "SelectedPath"};

constexpr int kClientWidth = 6345;
constexpr int kClientHeight = 5070;

const QColor kLightYellow(255, 255, 128);

template <typename Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

}  // namespace

frmChooseFile::frmChooseFile(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmChooseFile"));
    setWindowTitle(QStringLiteral("File Selection"));
    setFixedSize(TwipsRect(0, 0, kClientWidth, kClientHeight).size());
    setFont(DialogFont());
    createControls();
    placeControls();
    colourControls();
    setTabOrder();

    // At creation the lists show the process's working drive and directory;
    // the path box stays empty until the first directory or drive change.
    m_directory->setPath(m_drives->currentDirectory());
    m_files->setPath(m_directory->path());
    m_files->setPattern(kDefaultPattern);
    m_selectPattern->setText(kDefaultPattern);
    m_lastGoodDrive = m_drives->currentDrive();
    m_drives->setFocus();

    connectHandlers();
    Form_Load();
}

QString frmChooseFile::currentDrive() const { return m_drives->currentDrive(); }

void frmChooseFile::setLastGoodDrive(const QString& drive)
{
    if (!m_driveChangeSucceeded)
        m_lastGoodDrive = drive;
}

void frmChooseFile::setPatternText(const QString& pattern)
{
    // The box reports only a real change, so the same pattern keeps the
    // listed files and the highlighted one.
    m_selectPattern->setText(pattern);
}

void frmChooseFile::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_closed = true;
    deleteLater();
}

void frmChooseFile::keyPressEvent(QKeyEvent* event)
{
    // Neither button is the default or the cancel button: Enter presses only
    // the button that has the focus, and Escape does nothing.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        return;
    case Qt::Key_Escape: return;
    default: QDialog::keyPressEvent(event);
    }
}

void frmChooseFile::createControls()
{
    m_prompt = Named(new QLabel(QStringLiteral("Please choose a file:"), this), "Label1");
    m_selectedFileLabel = Named(new QLabel(QStringLiteral("Selected File"), this), "Label5");
    m_selectedFile = Named(new QLineEdit(this), "SelectedFile");
    m_pathLabel = Named(new QLabel(QStringLiteral("Path"), this), "Label6");
    m_selectedPath = Named(new QLineEdit(this), "SelectedPath");
    m_fileNamesLabel = Named(new QLabel(QStringLiteral("Files"), this), "FileNamesLabel");
    m_files = Named(new FileList(this), "Files");
    m_directoriesLabel = Named(new QLabel(QStringLiteral("Directories"), this), "Label3");
    m_directory = Named(new DirectoryList(this), "Directory");
    m_patternLabel = Named(new QLabel(QStringLiteral("Search Pattern"), this), "Label2");
    m_selectPattern = Named(new QLineEdit(this), "SelectPattern");
    m_drivesLabel = Named(new QLabel(QStringLiteral("Drives"), this), "Label4");
    m_drives = Named(new DriveList(this), "Drives");
    m_cmdCancel = Named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    m_cmdOK = Named(new QPushButton(QStringLiteral("&OK"), this), "cmdOK");

    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->setFrameStyle(QFrame::Box | QFrame::Plain);
    for (QPushButton* button : {m_cmdCancel, m_cmdOK}) {
        // A dialog would otherwise make the first button its default.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void frmChooseFile::placeControls()
{
    for (const Placement& place : kLayout)
        findChild<QWidget*>(QLatin1String(place.name))
            ->setGeometry(TwipsRect(place.left, place.top, place.width, place.height));
}

void frmChooseFile::colourControls()
{
    SetPaletteColour(this, QPalette::Window, kWhite);
    for (QLabel* label :
         {m_selectedFileLabel, m_pathLabel, m_fileNamesLabel, m_directoriesLabel, m_patternLabel, m_drivesLabel}) {
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        SetPaletteColour(label, QPalette::Window, kWhite);
    }
    m_prompt->setAutoFillBackground(true);
    SetPaletteColour(m_prompt, QPalette::Window, kLightYellow);
    for (QWidget* box : std::initializer_list<QWidget*>{m_selectedFile, m_selectedPath, m_selectPattern, m_files,
                                                        m_directory, m_drives}) {
        SetPaletteColour(box, QPalette::Base, kWhite);
        SetPaletteColour(box, QPalette::Button, kWhite);
    }
}

void frmChooseFile::setTabOrder()
{
    for (size_t i = 1; i < kTabOrder.size(); ++i)
        QWidget::setTabOrder(findChild<QWidget*>(QLatin1String(kTabOrder[i - 1])),
                             findChild<QWidget*>(QLatin1String(kTabOrder[i])));
}

void frmChooseFile::connectHandlers()
{
    connect(m_selectPattern, &QLineEdit::textChanged, this, &frmChooseFile::SelectPattern_Change);
    connect(m_directory, &DirectoryList::pathChanged, this, &frmChooseFile::Directory_Change);
    connect(m_drives, &QComboBox::currentIndexChanged, this, &frmChooseFile::Drives_Change);
    connect(m_files, &QListWidget::itemDoubleClicked, this, &frmChooseFile::Files_DblClick);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmChooseFile::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmChooseFile::cmdCancel_Click);
}

void frmChooseFile::Form_Load() { CentreOnScreen(this); }

void frmChooseFile::reread()
{
    const QString before = m_directory->path();
    m_directory->reread();
    // A directory that has gone was left through Directory_Change, which lists the files.
    if (m_directory->path() == before)
        m_files->reread();
}

void frmChooseFile::SelectPattern_Change() { m_files->setPattern(m_selectPattern->text()); }

void frmChooseFile::Directory_Change()
{
    const QString path = m_directory->path();
    // Walking the directory list onto another mount shows that drive, which
    // then counts as applied without an error.
    if (m_drives->followDirectory(path))
        noteGoodDrive();
    m_files->setPath(path);
    m_selectedPath->setText(path);
    m_files->setFocus();
    m_files->highlightFirst();
}

void frmChooseFile::Drives_Change()
{
    m_driveChangeAbandoned = false;
    while (const int errorNumber = applyShownDrive()) {
        if (!recoverFromDriveError(errorNumber)) {
            m_driveChangeAbandoned = true;
            return;
        }
    }
    noteGoodDrive();
}

void frmChooseFile::Files_DblClick()
{
    if (const QString name = m_files->currentName(); !name.isEmpty())
        m_selectedFile->setText(JoinDirectoryAndName(m_directory->path(), name));
}

void frmChooseFile::cmdOK_Click()
{
    ChosenFile = m_selectedFile->text();
    done(QDialog::Accepted);
}

void frmChooseFile::cmdCancel_Click() { done(QDialog::Rejected); }

int frmChooseFile::applyShownDrive()
{
    const QString directory = m_drives->currentDirectory();
    if (const int systemError = DriveAccessError(m_drives->shownDrive(), directory))
        return DriveErrorNumber(systemError);
    m_directory->setPath(directory);
    m_files->setFocus();
    m_files->highlightFirst();
    return 0;
}

bool frmChooseFile::recoverFromDriveError(int errorNumber)
{
    SystemBeep();
    SystemBeep();
    if (MsgBox(DriveErrorMessage(errorNumber), kErrorBoxStyle, QStringLiteral("Error")) != AnswerCancel)
        return true;
    // Going back is a drive change of its own, with its own recovery. When the
    // last good drive is the one failing there is nowhere to go back to, and
    // trying again would hold the user in the error box for ever.
    if (!m_drives->showDrive(m_lastGoodDrive))
        return false;
    return !m_driveChangeAbandoned;
}

void frmChooseFile::noteGoodDrive()
{
    m_lastGoodDrive = m_drives->currentDrive();
    m_driveChangeSucceeded = true;
}

}  // namespace scatterwright
