#pragma once
// The "Placement" dialog: the seed that repeats a scatter, the axes the random
// rotation turns about, the distance that keeps copies apart (typed or
// measured from the object), standing on the floor and the density map.

#include "engine/povray/ObjectMeasure.h"
#include "engine/placement/PlacementOptions.h"

#include <QDialog>

#include <functional>
#include <variant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace scatterwright {

// Measures the object the main window names and gives the keep-apart distance
// for copies turned about these axes, or why it cannot.
using DistanceMeasurer = std::function<std::variant<double, MeasureFailure>(const TurnAxes& turn)>;

class frmPlacement final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPlacement)

public:
    explicit frmPlacement(DistanceMeasurer measure, QWidget* parent = nullptr);

    // Shows the dialog modally on these options. OK with good values puts the
    // new values into options and gives true; Cancel leaves them as they were.
    bool edit(PlacementOptions& options);

private:
    void createControls();
    void arrangeTabOrder();
    void connectHandlers();

    void cmdNewSeed_Click();
    void cmdMeasure_Click();
    void cmdChooseDensityMap_Click();
    void cmdOK_Click();

    PlacementForm readForm() const;
    void showForm(const PlacementForm& form);
    QWidget* controlFor(PlacementField field) const;

    QLabel* LabelSeed = nullptr;
    QLineEdit* Seed = nullptr;
    QPushButton* cmdNewSeed = nullptr;
    QLabel* LabelTurnAbout = nullptr;
    QCheckBox* TurnX = nullptr;
    QCheckBox* TurnY = nullptr;
    QCheckBox* TurnZ = nullptr;
    QLabel* LabelKeepApart = nullptr;
    QLineEdit* KeepApart = nullptr;
    QPushButton* cmdMeasure = nullptr;
    QCheckBox* StandOnFloor = nullptr;
    QLabel* LabelDensityMap = nullptr;
    QLineEdit* DensityMap = nullptr;
    QPushButton* cmdChooseDensityMap = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    DistanceMeasurer m_measure;
    PlacementOptions m_accepted;
};

}  // namespace scatterwright
