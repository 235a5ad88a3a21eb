// Positions are in twips from the top left of the client area, as in the main window.

#include "gui/camera/frmCamera.h"

#include "gui/shell/DialogControls.h"
#include "gui/shell/FieldNames.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/WindowGeometry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace scatterwright {

namespace {

constexpr int kClientWidthTwips = 4212;
constexpr int kClientHeightTwips = 2940;

}  // namespace

frmCamera::frmCamera(QWidget* parent) : QDialog(parent)
{
    createControls();
    arrangeTabOrder();
    connect(cmdOK, &QPushButton::clicked, this, &frmCamera::cmdOK_Click);
    // Escape and closing through the window frame cancel as well.
    connect(cmdCancel, &QPushButton::clicked, this, &frmCamera::reject);
    connect(InView, &QCheckBox::toggled, this, &frmCamera::enableMargin);
}

void frmCamera::createControls()
{
    SetUpDialog(this, "frmCamera", QStringLiteral("Camera"), kClientWidthTwips, kClientHeightTwips, true);

    Frame = DialogCheckBox(this, "Frame", QStringLiteral("&Frame the copies (Create mode)"), 120, 150, 3972);
    InView = DialogCheckBox(this, "InView", QStringLiteral("Only where it &sees, widened by"), 120, 600, 2772);
    ViewMargin = DialogTextBox(this, "ViewMargin", 3000, 570, 1092);
    ViewMargin->setPlaceholderText(QStringLiteral("0.1"));

    LabelThin = DialogLabel(this, "LabelThin", QStringLiteral("&Thin out from"), 120, 1050, 1392);
    ThinNear = DialogTextBox(this, "ThinNear", 1560, 1020, 900);
    LabelThin->setBuddy(ThinNear);
    LabelThinTo = DialogLabel(this, "LabelThinTo", QStringLiteral("t&o"), 2580, 1050, 372);
    ThinFar = DialogTextBox(this, "ThinFar", 3000, 1020, 1092);
    LabelThinTo->setBuddy(ThinFar);
    ThinNear->setPlaceholderText(QStringLiteral("none"));
    ThinFar->setPlaceholderText(QStringLiteral("none"));

    LabelCamera = DialogLabel(this, "LabelCamera", QStringLiteral("C&amera"), 120, 1500, 1392);
    Camera = DialogTextBox(this, "Camera", 1560, 1470, 2532);
    LabelCamera->setBuddy(Camera);
    Camera->setPlaceholderText(QStringLiteral("the scene's: X,Y,Z,LX,LY,LZ,ANGLE"));

    LabelAspect = DialogLabel(this, "LabelAspect", QStringLiteral("As&pect"), 120, 1950, 1392);
    Aspect = DialogTextBox(this, "Aspect", 1560, 1920, 900);
    LabelAspect->setBuddy(Aspect);

    cmdOK = DialogButton(this, "cmdOK", QStringLiteral("OK"), 1800, 2460, 1092, 372);
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", QStringLiteral("Cancel"), 3000, 2460, 1092, 372);
}

void frmCamera::arrangeTabOrder()
{
    QWidget* const order[] = {Frame, InView, ViewMargin, ThinNear, ThinFar, Camera, Aspect, cmdOK, cmdCancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

bool frmCamera::edit(ViewOptions& options)
{
    showForm(ViewFormOf(options));
    Frame->setFocus();
    CentreOnScreen(this);
    if (exec() != QDialog::Accepted)
        return false;
    options = m_accepted;
    return true;
}

ViewForm frmCamera::readForm() const
{
    ViewForm form;
    form.frame = Frame->isChecked();
    form.inView = InView->isChecked();
    form.inViewMargin = ViewMargin->text().toStdString();
    form.thinNear = ThinNear->text().toStdString();
    form.thinFar = ThinFar->text().toStdString();
    form.camera = Camera->text().toStdString();
    form.aspect = Aspect->text().toStdString();
    return form;
}

void frmCamera::showForm(const ViewForm& form)
{
    Frame->setChecked(form.frame);
    InView->setChecked(form.inView);
    ViewMargin->setText(QString::fromStdString(form.inViewMargin));
    ThinNear->setText(QString::fromStdString(form.thinNear));
    ThinFar->setText(QString::fromStdString(form.thinFar));
    Camera->setText(QString::fromStdString(form.camera));
    Aspect->setText(QString::fromStdString(form.aspect));
    enableMargin();
}

void frmCamera::enableMargin() { ViewMargin->setEnabled(InView->isChecked()); }

QWidget* frmCamera::controlFor(RunField field) const
{
    switch (field) {
    case RunField::InViewMargin: return ViewMargin;
    case RunField::ThinNear: return ThinNear;
    case RunField::ThinFar: return ThinFar;
    case RunField::Camera: return Camera;
    case RunField::Aspect: return Aspect;
    default: return Frame;
    }
}

void frmCamera::cmdOK_Click()
{
    if (auto refusal = ReadView(readForm(), m_accepted)) {
        MsgBox(QString::fromStdString(Describe(*refusal, PlacementWindowNamer())), MsgBoxStyle::Stop,
               QStringLiteral("Camera"));
        controlFor(refusal->field)->setFocus();
        return;
    }
    accept();
}

}  // namespace scatterwright
