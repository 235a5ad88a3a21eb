#pragma once
// The "Camera" dialog: a camera after the basic scene text that frames the
// copies, copies only where the scene's camera sees them, fewer of them far
// from it, and the camera and picture aspect those options work with.

#include "engine/placement/ViewOptions.h"
#include "engine/run/RunError.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace scatterwright {

class frmCamera final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmCamera)

public:
    explicit frmCamera(QWidget* parent = nullptr);

    // Shows the dialog modally on these options. OK with good values puts the
    // new values into options and gives true; Cancel leaves them as they were.
    bool edit(ViewOptions& options);

private:
    void createControls();
    void arrangeTabOrder();
    void cmdOK_Click();
    void enableMargin();

    ViewForm readForm() const;
    void showForm(const ViewForm& form);
    QWidget* controlFor(RunField field) const;

    QCheckBox* Frame = nullptr;
    QCheckBox* InView = nullptr;
    QLineEdit* ViewMargin = nullptr;
    QLabel* LabelThin = nullptr;
    QLineEdit* ThinNear = nullptr;
    QLabel* LabelThinTo = nullptr;
    QLineEdit* ThinFar = nullptr;
    QLabel* LabelCamera = nullptr;
    QLineEdit* Camera = nullptr;
    QLabel* LabelAspect = nullptr;
    QLineEdit* Aspect = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    ViewOptions m_accepted;
};

}  // namespace scatterwright
