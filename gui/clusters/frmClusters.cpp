// Positions are in twips from the top left of the client area, as in the main window.

#include "gui/clusters/frmClusters.h"

#include "engine/placement/PlacementOptions.h"
#include "engine/run/DecimalText.h"
#include "gui/shell/DialogControls.h"
#include "gui/shell/FieldNames.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/WindowGeometry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace scatterwright {

namespace {

constexpr int kClientWidthTwips = 4212;
constexpr int kClientHeightTwips = 2460;

}  // namespace

frmClusters::frmClusters(QWidget* parent) : QDialog(parent)
{
    createControls();
    setTabOrder(ClusterCount, ClusterRadius);
    setTabOrder(ClusterRadius, ClusterFalloff);
    setTabOrder(ClusterFalloff, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmClusters::cmdOK_Click);
    // Escape and closing through the window frame cancel as well.
    connect(cmdCancel, &QPushButton::clicked, this, &frmClusters::reject);
}

void frmClusters::createControls()
{
    SetUpDialog(this, "frmClusters", QStringLiteral("Clusters"), kClientWidthTwips, kClientHeightTwips, true);

    LabelClusterCount = DialogLabel(this, "LabelClusterCount", QStringLiteral("&Clusters"), 120, 150, 1392);
    ClusterCount = DialogTextBox(this, "ClusterCount", 1560, 120, 900);
    LabelClusterCount->setBuddy(ClusterCount);
    ClusterCount->setPlaceholderText(QStringLiteral("none"));
    LabelClusterRadius = DialogLabel(this, "LabelClusterRadius", QStringLiteral("&Radius"), 2580, 150, 612);
    ClusterRadius = DialogTextBox(this, "ClusterRadius", 3192, 120, 900);
    LabelClusterRadius->setBuddy(ClusterRadius);

    LabelClusterFalloff = DialogLabel(this, "LabelClusterFalloff", QStringLiteral("&Falloff"), 120, 570, 1392);
    ClusterFalloff = DialogTextBox(this, "ClusterFalloff", 1560, 540, 900);
    LabelClusterFalloff->setBuddy(ClusterFalloff);
    ClusterFalloff->setPlaceholderText(QStringLiteral("0"));

    ClusterNote = DialogLabel(this, "ClusterNote",
                              QStringLiteral("Both empty: the copies spread over the whole area. A falloff from 0 to "
                                             "1 shrinks them towards their cluster's edge."),
                              120, 1020, 3972);
    ClusterNote->setWordWrap(true);

    cmdOK = DialogButton(this, "cmdOK", QStringLiteral("OK"), 1800, 1920, 1092, 372);
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", QStringLiteral("Cancel"), 3000, 1920, 1092, 372);
}

bool frmClusters::edit(ClusterOptions& options)
{
    ClusterCount->setText(options.gathers() ? QString::number(options.count) : QString());
    ClusterRadius->setText(options.gathers() ? QString::fromStdString(ShortestDecimal(options.radius)) : QString());
    ClusterFalloff->setText(options.fallsOff() ? QString::fromStdString(ShortestDecimal(options.falloff)) : QString());
    ClusterCount->setFocus();
    CentreOnScreen(this);
    if (exec() != QDialog::Accepted)
        return false;
    options = m_accepted;
    return true;
}

void frmClusters::cmdOK_Click()
{
    if (auto refusal = ReadClusters(ClusterCount->text().toStdString(), ClusterRadius->text().toStdString(),
                                    ClusterFalloff->text().toStdString(), m_accepted)) {
        MsgBox(QString::fromStdString(Describe(*refusal, PlacementWindowNamer())), MsgBoxStyle::Stop,
               QStringLiteral("Clusters"));
        (refusal->field == RunField::ClusterRadius    ? ClusterRadius
         : refusal->field == RunField::ClusterFalloff ? ClusterFalloff
                                                       : ClusterCount)
            ->setFocus();
        return;
    }
    accept();
}

}  // namespace scatterwright
