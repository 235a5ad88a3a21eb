// Positions are in twips from the top left of the client area, as in the main window.

#include "mainwindow/frmPlacing.h"

#include "shell/DialogControls.h"
#include "shell/FormLayout.h"

#include <QLabel>
#include <QPushButton>

namespace scatterwright {

namespace {

constexpr int kClientWidthTwips = 4212;
constexpr int kClientHeightTwips = 1152;

}  // namespace

frmPlacing::frmPlacing(QWidget* parent) : QDialog(parent)
{
    // Not modal: the main window stays in use meanwhile (File > Exit ends the
    // run with the program), and takes no second Replicate until this one is done.
    SetUpDialog(this, "frmPlacing", QStringLiteral("Replicate"), kClientWidthTwips, kClientHeightTwips, false);
    PlacingLabel =
        PlaceControl(new QLabel(QStringLiteral("POV-Ray is placing the copies. Nothing is written until it is done."),
                                this),
                     "PlacingLabel", 120, 120, 3972, 504);
    PlacingLabel->setWordWrap(true);
    cmdCancel = DialogButton(this, "cmdCancel", QStringLiteral("&Cancel"), 3000, 660, 1092, 372);
    cmdCancel->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPlacing::reject);
}

frmPlacing::~frmPlacing() = default;

void frmPlacing::finish() { hide(); }

void frmPlacing::reject()
{
    finish();
    Q_EMIT cancelRequested();
}

}  // namespace scatterwright
