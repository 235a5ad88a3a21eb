#pragma once
// The Instructions window: the whole instructions file in a scrollable text,
// for reading beside the main window, and a Close button; Escape closes it too.

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace scatterwright {

class frmInstructions final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmInstructions)

public:
    explicit frmInstructions(QWidget* parent = nullptr);

    // Centres the window and reads the instructions file into Text1.
    void Form_Load();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Text1_Click();

    QPlainTextEdit* m_Text1 = nullptr;
    QPushButton* m_cmdClose = nullptr;
    QLineEdit* m_FocusDiversion = nullptr;
};

// Shows the Instructions window without waiting for it. A loaded window is
// only activated; a window closed through the window system was destroyed and
// is loaded, and its file read, afresh.
void ShowInstructions();

}  // namespace scatterwright
