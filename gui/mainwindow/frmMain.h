#pragma once
// The program's working window: every parameter of a replication run, the
// Create and Append modes, the output file check and the Replicate command.

#include "engine/povray/MeasureCache.h"
#include "engine/povray/ObjectMeasure.h"
#include "gui/placement/frmPlacement.h"
#include "engine/placement/CopyPlan.h"
#include "engine/placement/PlacementOptions.h"
#include "engine/system/ProgramPaths.h"
#include "engine/run/RandomSource.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/VarietyOptions.h"
#include "engine/run/modCommon.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace scatterwright {

class AsyncTask;
class CancelToken;
class FilledOval;
class PreviewSession;
class frmPlacement;
class frmReplicating;
class frmVariety;
class frmCamera;
class frmClusters;

class frmMain final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmMain)
public:
    // Builds every control in its start state; the window stays hidden. The
    // paths say where the catalogue's reader, POV-Ray and the data files are.
    explicit frmMain(ProgramPaths paths);
    ~frmMain() override;

    // Centres the window, loads the file chooser hidden and reads the colour
    // catalogue into the colour table and the ObjectColor list. A catalogue
    // that cannot be read is reported in a message box and gives false.
    bool Form_Load();

    // A run on the window's thread holds up its event loop, and with it the
    // program's end: such a run watches stop, stops at once when it is
    // cancelled and is undone, without a word.
    void stopRunsBy(const CancelToken& stop) { m_runStop = &stop; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window (frmMainLayout.cpp).
    void createControls();
    void createFileGroup(QWidget* client);
    void createObjectGroup(QWidget* client);
    void createAreaGroup(QWidget* client);
    void createColorGroup(QWidget* client);
    void createSizeGroup(QWidget* client);
    void createCommand(QWidget* client);
    void createProgressDisplay(QWidget* client);
    void createMenus();
    void createScatterMenu();
    void arrangeTabOrder();
    void connectHandlers();

    // Handlers.
    void optCreate_Click();
    void optAppend_Click();
    void RandomObjectColors_Click();
    void RandomObjectSizes_Click();
    void IncludeFileName_DblClick();
    void OpenInclude_Click();
    void SelectedFile_DblClick();
    void OpenAppend_Click();
    void SelectedFile_LostFocus();
    void cmdReplicate_Click();
    void Preview_Click();
    PlacementOptions placementOfRun(const ReplicationForm& form) const;
    void Exit_Click();
    void Placement_Click();
    // The preview window says when the form or the placement is no longer what its picture shows.
    void watchPreviewedSettings();
    void showWhetherPreviewMatches();
    void OpenRecipe_Click();
    void SaveRecipe_Click();
    void Variety_Click();
    void Camera_Click();
    void Clusters_Click();
    void Info_Click();
    void About_Click();
    void Form_Resize();

    // The event filter's three jobs: arrow keys between the two modes, double
    // clicks that open the chooser, and Alt+R waiting for the output file check.
    // Those that give a bool give true when they have taken the event.
    bool switchModeByArrowKey(QRadioButton* mode, int key);
    void fileBoxDoubleClicked(QObject* box);
    bool checkOutputFileBeforeReplicateShortcut();

    DistanceMeasurement keepApartMeasurement(const ReplicationForm& form, const TurnAxes& turn, UpAxis up) const;
    // The Placement window, loaded on first use and kept, so that it remembers what it measured.
    frmPlacement* placementWindow();
    // Measures on a worker thread through the window's cache, so that an object
    // measured once costs no second start of POV-Ray while its files stay as they were.
    std::function<Measurement(const CancelToken&)> measuring(const MeasureRequest& request) const;
    RunPaths runPaths() const;
    // The cache on disk for measurements and the catalogue's listing; none while Scatter > No Cache is checked.
    std::string cacheFolder() const;
    std::shared_ptr<MeasureCache> measureCacheInUse() const;
    void placeOffThread(const ReplicationSettings& settings, const PlacementOptions& placement);
    void cancelPlacing();
    void writePlaced(const ReplicationSettings& settings, const std::variant<CopyPlan, RunError>& plan);
    // Recipes (frmMainRecipe.cpp).
    QString askRecipeFile(bool saving);
    // The folder of the scene file named in SelectedFile, where every file dialog opens.
    QString sceneFolder() const;
    void openRecipe(const std::string& path);
    void showForm(const ReplicationForm& form);
    void pickIncludeFile();
    void pickSceneFile();
    QString chooseFileFor(const QString& request);
    void keepOnlySelectedOptionAsTabStop();
    void focusMoved(QWidget* old, QWidget* now);
    void runPendingOutputFileCheck();
    void appendColorToList(const std::string& colorName);
    ReplicationForm readForm() const;
    void showProgressDisplay();
    void showCopyNumber(std::int16_t copy);
    void hideProgressDisplay();
    void endProgram();

    // Output file group.
    QRadioButton* optAppend = nullptr;
    QRadioButton* optCreate = nullptr;
    QLabel* AppendToLabel = nullptr;
    QLabel* CreateLabel = nullptr;
    QLineEdit* SelectedFile = nullptr;
    QLabel* IncludeFileNameLabel = nullptr;
    QLineEdit* IncludeFileName = nullptr;
    // Object group.
    QLineEdit* ObjectName = nullptr;
    QLineEdit* Replications = nullptr;
    QPlainTextEdit* Texture = nullptr;
    // Area limits group.
    QLineEdit* AreaX1 = nullptr;
    QLineEdit* AreaY1 = nullptr;
    QLineEdit* AreaZ1 = nullptr;
    QLineEdit* AreaX2 = nullptr;
    QLineEdit* AreaY2 = nullptr;
    QLineEdit* AreaZ2 = nullptr;
    // Colour group.
    QCheckBox* RandomObjectColors = nullptr;
    QLabel* LabelObjectColor = nullptr;
    QComboBox* ObjectColor = nullptr;
    // Size group.
    QCheckBox* RandomObjectSizes = nullptr;
    QLabel* LabelMinObjectSize = nullptr;
    QLineEdit* MinObjectSize = nullptr;
    QLabel* LabelMaxObjectSize = nullptr;
    QLineEdit* MaxObjectSize = nullptr;
    // Rotation and command.
    QCheckBox* RandomObjectRotation = nullptr;
    QPushButton* cmdReplicate = nullptr;
    // Progress display.
    QLabel* ObjectNoLabel = nullptr;
    FilledOval* ObjectNoCir = nullptr;
    QLabel* ObjectNo = nullptr;
    // Menus.
    QAction* OpenAppend = nullptr;
    QAction* OpenInclude = nullptr;
    QAction* Exit = nullptr;
    QAction* Placement = nullptr;
    QAction* Variety = nullptr;
    QAction* Camera = nullptr;
    QAction* Clusters = nullptr;
    QAction* Preview = nullptr;
    QAction* OpenRecipe = nullptr;
    QAction* SaveRecipe = nullptr;
    QAction* NoCache = nullptr;
    QAction* Info = nullptr;
    QAction* About = nullptr;

    PreviewSession* m_preview = nullptr;
    const ProgramPaths m_paths;
    std::shared_ptr<MeasureCache> m_measureCache;
    // A Replicate waiting for POV-Ray to measure and trace; ending it ends POV-Ray.
    std::unique_ptr<AsyncTask> m_runPlacing;
    frmReplicating* m_placing = nullptr;
    const CancelToken* m_runStop = nullptr;
    ColorTable m_colorTable;
    // Each with a sequence of its own, so that minimising the window never
    // changes what a run draws.
    ClockReseededSource m_runDraws;
    ClockReseededSource m_minimisedDrawingDraws;

    // How the runs place their copies, from the placement window; they last
    // until the program ends, as the fields of this window do.
    PlacementOptions m_placement;
    // Keep apart is the object's measured size, as a recipe's keep_apart = "auto"
    // asked for: saved as "auto" again while it holds the distance measured.
    bool m_apartMeasured = false;
    // How the copies vary, from the variety window, lasting as the placement does.
    VarietyOptions m_variety;
    // The scatter the preview showed, with the form and placement it was drawn
    // for: the Replicate right after it, with both unchanged, draws it again.
    struct PreviewedScatter {
        std::uint32_t seed;
        ReplicationForm form;
        PlacementOptions placement;
        VarietyOptions variety;
    };
    std::optional<PreviewedScatter> m_previewed;
    frmPlacement* m_placementWindow = nullptr;
    frmVariety* m_varietyWindow = nullptr;
    frmCamera* m_cameraWindow = nullptr;
    frmClusters* m_clustersWindow = nullptr;
    QMetaObject::Connection m_focusTracking;
    QElapsedTimer m_copyNumberPainted;
    std::int16_t m_lastCopy = 0;
    bool m_outputCheckPending = false;
    // The mode and the name in the file name box when the focus left it.
    bool m_leftInCreateMode = false;
    QString m_nameLeft;
    bool m_checkingOutputFile = false;
    bool m_programEnding = false;
};

}  // namespace scatterwright
