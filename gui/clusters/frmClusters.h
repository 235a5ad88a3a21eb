#pragma once
// The "Clusters" dialog: the copies gathered in a number of clusters, each
// copy about a centre at a distance whose offsets across the ground spread
// with the radius as their standard deviation, shrinking towards the
// cluster's edge by the falloff.

#include "engine/placement/Clusters.h"
#include "engine/run/RunError.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace scatterwright {

class frmClusters final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmClusters)

public:
    explicit frmClusters(QWidget* parent = nullptr);

    // Shows the dialog modally on these options. OK with good values puts the
    // new values into options and gives true; Cancel leaves them as they were.
    bool edit(ClusterOptions& options);

private:
    void createControls();
    void cmdOK_Click();

    QLabel* LabelClusterCount = nullptr;
    QLineEdit* ClusterCount = nullptr;
    QLabel* LabelClusterRadius = nullptr;
    QLineEdit* ClusterRadius = nullptr;
    QLabel* LabelClusterFalloff = nullptr;
    QLineEdit* ClusterFalloff = nullptr;
    QLabel* ClusterNote = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    ClusterOptions m_accepted;
};

}  // namespace scatterwright
