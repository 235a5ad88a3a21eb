#pragma once
// The Instructions window: the whole instructions file in a scrollable text,
// for reading beside the main window.

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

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
    void placeFocusDiversion();

    QPlainTextEdit* m_Text1 = nullptr;
    QLineEdit* m_FocusDiversion = nullptr;
};

// The file's bytes as the text to show: UTF-8 when they are valid UTF-8,
// otherwise Latin-1; CR LF and lone CR end lines as LF does.
QString InstructionsText(const QByteArray& bytes);

// Shows the Instructions window without waiting for it. A loaded window is
// only activated; a window closed through the window system was destroyed and
// is loaded, and its file read, afresh.
void ShowInstructions();

}  // namespace scatterwright
