#pragma once
// The About window: the product's embossed title, its description, version
// and credit over the sample picture. It is also the start-up splash screen.

#include <QDialog>

class QPushButton;

namespace scatterwright {

class frmAbout final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAbout)

public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Centres the window; runs once, when the window is first loaded.
    void Form_Load();

protected:
    void paintEvent(QPaintEvent* event) override;
    // OK is the only way offered to put the window away: Escape and the
    // window system's close request are ignored.
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void cmdOK_Click();
    void buildControls();

    QWidget* m_client = nullptr;
    QPushButton* m_cmdOK = nullptr;
};

// Shows the About window modally and returns once OK has hidden it. The
// window is loaded, and so centred, at the first call only; later calls show
// the same window at the same place.
void ShowAbout();

}  // namespace scatterwright
