#pragma once
// The "File Selection" dialog: drive, directory and file lists, the chosen
// file's path, the current directory's path, the search pattern, OK and Cancel.
// It is created once and afterwards hidden and shown, so its drive, directory
// and texts last from one opening to the next.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace scatterwright {

class DirectoryList;
class DriveList;
class FileList;

class frmChooseFile final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmChooseFile)

public:
    explicit frmChooseFile(QWidget* parent = nullptr);

    // The drive list's current drive, as the list shows it.
    QString currentDrive() const;
    // The drive to go back to after a drive error, until a drive change succeeds.
    void setLastGoodDrive(const QString& drive);
    // Sets the search pattern's text; the file list follows when it changes.
    void setPatternText(const QString& pattern);
    // Reads the current directory's subdirectories and files again, keeping
    // the directory, the pattern and the highlighted entries where they are
    // still there: a file made since the last opening is listed.
    void reread();
    // Closed through its window menu: it is about to be destroyed.
    bool closedThroughWindowMenu() const { return m_closed; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void placeControls();
    void colourControls();
    void setTabOrder();
    void connectHandlers();

    void Form_Load();
    void SelectPattern_Change();
    void Directory_Change();
    void Drives_Change();
    void Files_DblClick();
    void cmdOK_Click();
    void cmdCancel_Click();

    // The error number when the shown drive cannot be applied, else 0.
    int applyShownDrive();
    // Tells the user; true when the step that failed is to be tried again.
    bool recoverFromDriveError(int errorNumber);
    void noteGoodDrive();

    QLabel* m_prompt = nullptr;
    QLabel* m_selectedFileLabel = nullptr;
    QLineEdit* m_selectedFile = nullptr;
    QLabel* m_pathLabel = nullptr;
    QLineEdit* m_selectedPath = nullptr;
    QLabel* m_fileNamesLabel = nullptr;
    FileList* m_files = nullptr;
    QLabel* m_directoriesLabel = nullptr;
    DirectoryList* m_directory = nullptr;
    QLabel* m_patternLabel = nullptr;
    QLineEdit* m_selectPattern = nullptr;
    QLabel* m_drivesLabel = nullptr;
    DriveList* m_drives = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    QPushButton* m_cmdOK = nullptr;

    QString m_lastGoodDrive;
    bool m_driveChangeSucceeded = false;
    bool m_driveChangeAbandoned = false;
    bool m_closed = false;
};

}  // namespace scatterwright
