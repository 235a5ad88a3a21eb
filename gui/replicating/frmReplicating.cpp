// Positions are in twips from the top left of the client area, as in the main window.

#include "gui/replicating/frmReplicating.h"

#include "gui/shell/DialogControls.h"
#include "gui/shell/FormLayout.h"

#include <QLabel>
#include <QPushButton>

namespace scatterwright {

namespace {

constexpr int kClientWidthTwips = 4212;
constexpr int kClientHeightTwips = 1152;

}  // namespace

frmReplicating::frmReplicating(QWidget* parent) : QDialog(parent)
{
    // Not modal: the main window stays in use meanwhile (File > Exit ends the
    // run with the program), and takes no second Replicate until this one is done.
    SetUpDialog(this, "frmReplicating", QStringLiteral("Replicate"), kClientWidthTwips, kClientHeightTwips, false);
    PlacingLabel =
        PlaceControl(new QLabel(QStringLiteral(
                                    "The copies are being placed. Nothing is written until every one has its place."),
                                this),
                     "PlacingLabel", 120, 120, 3972, 504);
    PlacingLabel->setWordWrap(true);
    cmdCancel = DialogButton(this, "cmdCancel", QStringLiteral("&Cancel"), 3000, 660, 1092, 372);
    cmdCancel->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReplicating::reject);
}

frmReplicating::~frmReplicating() = default;

void frmReplicating::finish() { hide(); }

void frmReplicating::reject()
{
    finish();
    Q_EMIT cancelRequested();
}

}  // namespace scatterwright
