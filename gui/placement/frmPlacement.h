#pragma once
// The "Placement" dialog: the seed that repeats a scatter, the axes the random
// rotation turns about, the distance that keeps copies apart (typed or
// measured from the object), where copies stand: in the area box, on its
// floor, or on an object of the scene, with the fields that go with that,
// the density map, the objects to avoid, the decimals of the positions, and
// whether a run writes as many copies as fit when not all of them do.

#include "engine/povray/ObjectMeasure.h"
#include "engine/placement/PlacementOptions.h"
#include "gui/shell/FileDialogs.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <variant>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace scatterwright {

class AsyncTask;
class CancelToken;

// A measurement the dialog can start: what it measures, in words shown beside
// the distance (the object, where it is declared, the axes), and the work,
// which runs off the window's thread and ends when the token is cancelled.
struct DistanceMeasurement {
    std::string subject;
    std::function<std::variant<double, MeasureFailure>(const CancelToken& cancel)> measure;
};

// A measuring whose work threw, told as a failure to measure.
std::variant<double, MeasureFailure> MeasuringThrew(const std::string& what);

// The measurement of the object the main window names now, for copies turned
// about these axes in a scene with this up axis.
using DistanceMeasurer = std::function<DistanceMeasurement(const TurnAxes& turn, UpAxis up)>;

class frmPlacement final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPlacement)

public:
    explicit frmPlacement(DistanceMeasurer measure, QWidget* parent = nullptr);
    ~frmPlacement() override;

    // Shows the dialog modally on these options. OK with good values puts the
    // new values into options and gives true; Cancel leaves them as they were.
    bool edit(PlacementOptions& options);

    // The same, measuring the distance at once as Measure does, and taking the
    // values by itself once it is measured; a measuring that fails or is
    // cancelled leaves the dialog open, for a distance typed or Cancel.
    bool editMeasuringApart(PlacementOptions& options);

    // Whether Keep apart holds the distance last measured, for the object the form names now.
    bool holdsMeasuredDistance() const;

    bool measuring() const { return m_measuring != nullptr; }

    // Where Browse... opens while the density map box is empty; the working folder until it is set.
    void setStartFolder(StartFolder folder) { m_startFolder = std::move(folder); }

    // Escape, Cancel and the window frame end a measurement first, and the dialog only when none runs.
    void reject() override;

private:
    void createControls();
    void arrangeTabOrder();
    void connectHandlers();

    bool showModally(PlacementOptions& options, void (frmPlacement::*onShown)());
    void cmdNewSeed_Click();
    void cmdMeasure_Click();
    void startMeasuring();
    DistanceMeasurement measurementOf(const PlacementForm& form) const;
    void measured(const std::string& subject, const std::variant<double, MeasureFailure>& result);
    void showMeasuring(bool measuring);
    void measureAgainWhenChanged();
    void cmdChooseDensityMap_Click();
    void cmdOK_Click();
    void StandOnFloor_Click(bool checked);
    void StandOnObject_Click(bool checked);
    void OverEverySide_Click(bool checked);
    void enableObjectFields();

    PlacementForm readForm() const;
    void showForm(const PlacementForm& form);
    QWidget* controlFor(RunField field) const;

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
    QLabel* MeasureStatus = nullptr;
    QCheckBox* StandOnFloor = nullptr;
    QLabel* LabelDensityMap = nullptr;
    QLineEdit* DensityMap = nullptr;
    QPushButton* cmdChooseDensityMap = nullptr;
    QCheckBox* StandOnObject = nullptr;
    QCheckBox* OverEverySide = nullptr;
    QLineEdit* StandOn = nullptr;
    QLabel* LabelAlign = nullptr;
    QLineEdit* Align = nullptr;
    QLabel* LabelMaxSlope = nullptr;
    QLineEdit* MaxSlope = nullptr;
    QLabel* LabelHeights = nullptr;
    QLineEdit* HeightFrom = nullptr;
    QLabel* LabelHeightTo = nullptr;
    QLineEdit* HeightTo = nullptr;
    QLabel* LabelAvoid = nullptr;
    QLineEdit* Avoid = nullptr;
    QLabel* LabelAvoidMargin = nullptr;
    QLineEdit* AvoidMargin = nullptr;
    QLabel* LabelPositionDecimals = nullptr;
    QLineEdit* PositionDecimals = nullptr;
    QLabel* LabelUpAxis = nullptr;
    QComboBox* UpAxis = nullptr;
    QCheckBox* AsManyAsFit = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    DistanceMeasurer m_measure;
    StartFolder m_startFolder = [] { return InWorkingFolder({}); };
    std::unique_ptr<AsyncTask> m_measuring;
    // What the distance in the box was measured for, and the text measured;
    // empty when the box holds no measured distance.
    std::string m_measuredFor;
    QString m_measuredText;
    // The measuring editMeasuringApart started: its distance is taken as OK takes it.
    bool m_acceptWhenMeasured = false;
    PlacementOptions m_accepted;
    ViewForm m_view;
    ClusterOptions m_clusters;
};

}  // namespace scatterwright
