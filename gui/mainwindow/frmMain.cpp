#include "gui/mainwindow/frmMain.h"

#include "gui/chooser/ChooseFile.h"
#include "engine/placement/CopyPlan.h"
#include "engine/catalogue/ColorCatalogue.h"
#include "gui/mainwindow/FileExists.h"
#include "gui/replicating/frmReplicating.h"
#include "gui/shell/FieldNames.h"
#include "gui/shell/FileDialogs.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/PathText.h"
#include "gui/shell/ProgramEnd.h"
#include "gui/mainwindow/MinimisedDrawing.h"
#include "engine/run/ReplicationRun.h"
#include "engine/run/ReplicationSettings.h"
#include "engine/run/modCommon.h"
#include "gui/mainwindow/Shapes.h"
#include "gui/preview/PreviewSession.h"
#include "gui/preview/frmPreview.h"
#include "engine/povray/ObjectSurface.h"
#include "engine/preview/PreviewScene.h"
#include "engine/system/DiskCache.h"
#include "gui/shell/AsyncTask.h"
#include "gui/shell/WindowGeometry.h"
#include "gui/shell/frmAbout.h"
#include "gui/chooser/frmChooseFile.h"
#include "gui/placement/frmPlacement.h"
#include "gui/variety/frmVariety.h"
#include "gui/camera/frmCamera.h"
#include "gui/clusters/frmClusters.h"
#include "gui/shell/frmInstructions.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace scatterwright {

namespace {

const QString kDefaultSceneFile = QStringLiteral("SCATWRT.POV");
const QString kSecondLine = QStringLiteral("\n\r");

constexpr int kErrorStyle = MsgBoxStyle::OkOnly + MsgBoxStyle::Stop;
constexpr int kInformationStyle = MsgBoxStyle::OkOnly + MsgBoxStyle::Information;
// Cancel is the default, so that Enter keeps the file.
constexpr int kOverwriteWarningStyle = MsgBoxStyle::OkCancel + MsgBoxStyle::Stop + MsgBoxStyle::SecondIsDefault;
constexpr int kDeleteQuestionStyle = MsgBoxStyle::YesNo + MsgBoxStyle::Question + MsgBoxStyle::SecondIsDefault;

constexpr int kStepsPerCycle = 50;
constexpr qint64 kFrameMs = 16;
// Long enough for each size of the growing disc to be seen, short enough to
// leave the processor idle most of the time.
constexpr std::chrono::milliseconds kStepPause{8};

// Removes exactly the named file; gives the system's reason when it cannot.
std::optional<QString> removeFile(const QString& fileName)
{
    if (::unlink(TextToPath(fileName).c_str()) == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

frmMain::frmMain(ProgramPaths paths) : m_paths(std::move(paths)), m_measureCache(std::make_shared<MeasureCache>())
{
    createControls();
    m_preview = new PreviewSession(this, m_paths.povray);
    m_preview->window()->setStartFolder([this] { return sceneFolder(); });
    connectHandlers();
}

frmMain::~frmMain()
{
    // The placing's worker draws from this window's sequence: it ends before anything of the window goes.
    cancelPlacing();
    // Destroying the controls moves the focus; this window must not hear of it any more.
    disconnect(m_focusTracking);
}

void frmMain::connectHandlers()
{
    connect(optCreate, &QRadioButton::toggled, this, [this](bool selected) {
        keepOnlySelectedOptionAsTabStop();
        if (selected)
            optCreate_Click();
    });
    connect(optAppend, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            optAppend_Click();
    });
    connect(RandomObjectColors, &QCheckBox::clicked, this, &frmMain::RandomObjectColors_Click);
    connect(RandomObjectSizes, &QCheckBox::clicked, this, &frmMain::RandomObjectSizes_Click);
    connect(cmdReplicate, &QPushButton::clicked, this, &frmMain::cmdReplicate_Click);
    connect(OpenAppend, &QAction::triggered, this, &frmMain::OpenAppend_Click);
    connect(OpenInclude, &QAction::triggered, this, &frmMain::OpenInclude_Click);
    connect(Exit, &QAction::triggered, this, &frmMain::Exit_Click);
    connect(Placement, &QAction::triggered, this, &frmMain::Placement_Click);
    connect(Variety, &QAction::triggered, this, &frmMain::Variety_Click);
    connect(Camera, &QAction::triggered, this, &frmMain::Camera_Click);
    connect(Clusters, &QAction::triggered, this, &frmMain::Clusters_Click);
    connect(Preview, &QAction::triggered, this, &frmMain::Preview_Click);
    connect(OpenRecipe, &QAction::triggered, this, &frmMain::OpenRecipe_Click);
    connect(SaveRecipe, &QAction::triggered, this, &frmMain::SaveRecipe_Click);
    connect(Info, &QAction::triggered, this, &frmMain::Info_Click);
    connect(About, &QAction::triggered, this, &frmMain::About_Click);
    m_focusTracking = connect(qApp, &QApplication::focusChanged, this, &frmMain::focusMoved);
    watchPreviewedSettings();
    optAppend->installEventFilter(this);
    optCreate->installEventFilter(this);
    SelectedFile->installEventFilter(this);
    IncludeFileName->installEventFilter(this);
    cmdReplicate->installEventFilter(this);
}

bool frmMain::Form_Load()
{
    CentreOnScreen(this);
    LoadChooseFile();
    LoadedCatalogue loaded = LoadUsableColorCatalogue(m_paths.lister, m_paths.catalogue, cacheFolder());
    if (loaded.error) {
        MsgBox(fromUtf8(*loaded.error), kErrorStyle, QStringLiteral("Scatterwright"));
        return false;
    }
    m_colorTable = std::move(loaded.table);
    for (const ColorRow& row : m_colorTable)
        appendColorToList(row.Color);
    return true;
}

void frmMain::appendColorToList(const std::string& colorName)
{
    // Filling an empty list would otherwise replace the text the box starts with.
    const QString shownText = ObjectColor->currentText();
    ObjectColor->addItem(fromUtf8(colorName));
    if (ObjectColor->count() == 1) {
        ObjectColor->setCurrentIndex(-1);
        ObjectColor->setEditText(shownText);
    }
}

void frmMain::optCreate_Click()
{
    AppendToLabel->hide();
    CreateLabel->show();
    SelectedFile->setText(kDefaultSceneFile);
    IncludeFileName->setEnabled(true);
    IncludeFileNameLabel->setEnabled(true);
    OpenInclude->setEnabled(true);
    SelectedFile->setFocus(Qt::OtherFocusReason);
}

void frmMain::optAppend_Click()
{
    AppendToLabel->show();
    CreateLabel->hide();
    IncludeFileName->setEnabled(false);
    IncludeFileNameLabel->setEnabled(false);
    OpenInclude->setEnabled(false);
    if (SelectedFile->text() == kDefaultSceneFile)
        SelectedFile->clear();
}

void frmMain::RandomObjectColors_Click()
{
    const bool fixedColour = RandomObjectColors->checkState() == Qt::Unchecked;
    LabelObjectColor->setEnabled(fixedColour);
    ObjectColor->setEnabled(fixedColour);
}

void frmMain::RandomObjectSizes_Click()
{
    const bool randomSizes = RandomObjectSizes->checkState() != Qt::Unchecked;
    LabelMinObjectSize->setEnabled(randomSizes);
    LabelMaxObjectSize->setEnabled(randomSizes);
    MinObjectSize->setEnabled(randomSizes);
    MaxObjectSize->setEnabled(randomSizes);
}

void frmMain::IncludeFileName_DblClick() { pickIncludeFile(); }

void frmMain::OpenInclude_Click() { pickIncludeFile(); }

void frmMain::SelectedFile_DblClick() { pickSceneFile(); }

void frmMain::OpenAppend_Click() { pickSceneFile(); }

void frmMain::pickIncludeFile()
{
    if (optCreate->isChecked())
        IncludeFileName->setText(chooseFileFor(QStringLiteral("IncludeFileName")));
}

void frmMain::pickSceneFile()
{
    if (optAppend->isChecked()) {
        SelectedFile->setText(chooseFileFor(QStringLiteral("SelectedFile")));
        return;
    }
    MsgBox(QStringLiteral("You must select the 'Append' option") + kSecondLine
               + QStringLiteral("to load an Append File."),
           kInformationStyle, QStringLiteral("Info"));
}

QString frmMain::chooseFileFor(const QString& request)
{
    // Gives the chooser a drive to fall back on before its first successful drive change.
    frmChooseFile* chooser = LoadChooseFile();
    chooser->setLastGoodDrive(chooser->currentDrive());
    return ChooseFile(request);
}

QString frmMain::sceneFolder() const { return SceneFolder(SelectedFile->text()); }

void frmMain::focusMoved(QWidget* old, QWidget* now)
{
    // Only a move to another control of this window counts: not a message box,
    // the chooser or another program taking the focus, and not the menu bar.
    if (old != SelectedFile || !now || now->window() != this || qobject_cast<QMenuBar*>(now))
        return;
    if (m_checkingOutputFile || m_outputCheckPending)
        return;
    // Runs once the event that moved the focus is complete, so that a message
    // box does not open in the middle of a mouse press on a button. A click on
    // an option button changes the mode and the name before then; the check is
    // of the box as the user left it.
    m_outputCheckPending = true;
    m_leftInCreateMode = optCreate->isChecked();
    m_nameLeft = SelectedFile->text();
    QMetaObject::invokeMethod(this, &frmMain::runPendingOutputFileCheck, Qt::QueuedConnection);
}

void frmMain::runPendingOutputFileCheck()
{
    if (!m_outputCheckPending)
        return;
    m_outputCheckPending = false;
    SelectedFile_LostFocus();
}

void frmMain::SelectedFile_LostFocus()
{
    if (!m_leftInCreateMode)
        return;
    // Moving the focus back from here must not start the check again.
    const QScopedValueRollback checking(m_checkingOutputFile, true);
    const QString fileName = m_nameLeft;
    if (!FileExists(fileName))
        return;

    const QString quoted = QLatin1Char('\'') + ShownPath(fileName) + QLatin1Char('\'');
    const int overwrite = MsgBox(QStringLiteral("The file to create: ") + quoted + QStringLiteral(" already Exists!")
                                     + kSecondLine + QStringLiteral("Select OK to Overwrite, or Cancel to Rename."),
                                 kOverwriteWarningStyle, QStringLiteral("Warning!"));
    if (overwrite != AnswerOK) {
        SelectedFile->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int confirmed = MsgBox(QStringLiteral("Are you sure you want to DELETE ") + quoted + QStringLiteral(" ?"),
                                 kDeleteQuestionStyle, QStringLiteral("File Will Be DELETED!"));
    if (confirmed != AnswerYes) {
        SelectedFile->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (const auto reason = removeFile(fileName)) {
        MsgBox(QStringLiteral("The file ") + quoted + QStringLiteral(" could not be deleted:") + kSecondLine + *reason,
               kErrorStyle, QStringLiteral("File Not Deleted"));
        SelectedFile->setFocus(Qt::OtherFocusReason);
        return;
    }
    MsgBox(QStringLiteral("File ") + quoted + QStringLiteral(" Deleted."), kInformationStyle, QStringLiteral("Status"));
}

ReplicationForm frmMain::readForm() const
{
    ReplicationForm form;
    form.CreateMode = optCreate->isChecked();
    // File names reach the run as the bytes the chooser read them as.
    form.SelectedFile = TextToPath(SelectedFile->text());
    form.IncludeFileName = TextToPath(IncludeFileName->text());
    form.ObjectName = ObjectName->text().toStdString();
    form.Replications = Replications->text().toStdString();
    form.RandomObjectColors = RandomObjectColors->checkState() == Qt::Checked;
    form.ObjectColor = ObjectColor->currentText().toStdString();
    form.Texture = Texture->toPlainText().toStdString();
    form.RandomObjectRotation = RandomObjectRotation->checkState() == Qt::Checked;
    form.RandomObjectSizes = RandomObjectSizes->checkState() == Qt::Checked;
    form.MinObjectSize = MinObjectSize->text().toStdString();
    form.MaxObjectSize = MaxObjectSize->text().toStdString();
    form.AreaX1 = AreaX1->text().toStdString();
    form.AreaY1 = AreaY1->text().toStdString();
    form.AreaZ1 = AreaZ1->text().toStdString();
    form.AreaX2 = AreaX2->text().toStdString();
    form.AreaY2 = AreaY2->text().toStdString();
    form.AreaZ2 = AreaZ2->text().toStdString();
    return form;
}

void frmMain::cmdReplicate_Click()
{
    // A run waiting for POV-Ray takes no second press.
    if (m_runPlacing)
        return;
    // A press that came in one batch of input with the move away from the file
    // name box waits for that box's check; a refused overwrite ends it here.
    if (m_outputCheckPending) {
        runPendingOutputFileCheck();
        if (ProgramEnding() || focusWidget() != cmdReplicate)
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReplicationForm form = readForm();
    // The preview's seed serves this run only, and only when nothing changed since.
    const PlacementOptions placement = placementOfRun(form);
    m_previewed.reset();
    ReplicationSettings settings;
    if (const auto invalid = ReadSettings(form, m_variety, settings)) {
        QApplication::restoreOverrideCursor();
        MsgBox(fromUtf8(Describe(*invalid, WindowNamer(form.CreateMode))), kErrorStyle, QStringLiteral("Replicate"));
        return;
    }
    placeOffThread(settings, placement);
}

RunPaths frmMain::runPaths() const
{
    return RunPaths{.basicScene = m_paths.basicScene,
                    .povray = m_paths.povray,
                    .cancel = m_runStop,
                    .catalogue = m_paths.catalogue,
                    .cacheFolder = cacheFolder()};
}

std::string frmMain::cacheFolder() const { return NoCache->isChecked() ? std::string() : UserCacheFolder(); }

std::shared_ptr<MeasureCache> frmMain::measureCacheInUse() const
{
    // Scatter > No Cache measures afresh, as --no-cache does, and keeps nothing.
    return NoCache->isChecked() ? nullptr : m_measureCache;
}

void frmMain::placeOffThread(const ReplicationSettings& settings, const PlacementOptions& placement)
{
    // Every run is planned off the window's thread, POV-Ray's measurements and
    // traces and the draws and redraws alike: the window repaints, keeps the
    // hourglass, offers Cancel, and nothing is written until every copy has
    // its place. The run's draws are taken on the worker meanwhile; no other
    // run can start until it is done.
    RunRequest request(settings, placement, m_colorTable, runPaths());
    request.source = &m_runDraws;
    request.measureCache = measureCacheInUse();
    m_runPlacing = AsyncTask::RunThenCallback(
        this,
        [request = std::move(request)](const CancelToken& cancel) -> std::variant<CopyPlan, RunError> {
            return PlanCopies(request, &cancel);
        },
        [this, settings](TaskOutcome<std::variant<CopyPlan, RunError>> plan) {
            m_placing->finish();
            m_runPlacing.reset();
            if (plan.threw()) {
                QApplication::restoreOverrideCursor();
                MsgBox(QStringLiteral("The copies could not be placed: %1. Nothing was written.")
                           .arg(fromUtf8(plan.whatWasThrown())),
                       kErrorStyle, QStringLiteral("Replicate"));
                return;
            }
            writePlaced(settings, plan.result());
        });
    if (!m_placing) {
        m_placing = new frmReplicating(this);
        connect(m_placing, &frmReplicating::cancelRequested, this, &frmMain::cancelPlacing);
    }
    // Shown at once, centred over this window: keys pressed from now on go to the one the user picks.
    m_placing->show();
}

void frmMain::cancelPlacing()
{
    if (!m_runPlacing)
        return;
    // Ending the task ends POV-Ray and waits for it; what it would have answered is dropped.
    m_runPlacing.reset();
    QApplication::restoreOverrideCursor();
}

void frmMain::writePlaced(const ReplicationSettings& settings, const std::variant<CopyPlan, RunError>& plan)
{
    if (const auto* refusal = std::get_if<RunError>(&plan)) {
        QApplication::restoreOverrideCursor();
        MsgBox(fromUtf8(DescribeRun(*refusal, WindowNamer(settings.CreateMode))), kErrorStyle,
               QStringLiteral("Replicate"));
        return;
    }
    // A run that writes as many as fit writes fewer copies than the form asked for.
    m_lastCopy = std::get<CopyPlan>(plan).settings.Replications;
    // The window offers no way to stop a run once it has started writing; the program's end stops it.
    class Progress final : public RunObserver {
    public:
        Progress(frmMain& window, const CancelToken* stop) : m_window(window), m_stop(stop) {}
        void headerWritten() override { m_window.showProgressDisplay(); }
        void copyStarted(std::int16_t i) override { m_window.showCopyNumber(i); }
        bool cancelled() override { return m_stop && m_stop->IsCancelled(); }

    private:
        frmMain& m_window;
        const CancelToken* m_stop;
    } progress(*this, m_runStop);
    const auto failure = WriteCopies(std::get<CopyPlan>(plan), progress);
    if (failure) {
        hideProgressDisplay();
        QApplication::restoreOverrideCursor();
        // Undone for the program's end, which comes next.
        if (progress.cancelled())
            return;
        MsgBox(fromUtf8(DescribeRun(*failure, WindowNamer(settings.CreateMode))), kErrorStyle,
               QStringLiteral("Replicate"));
        return;
    }
    QApplication::restoreOverrideCursor();
    // A run that wrote as many copies as fit says how many it wrote, and why no more.
    const std::string& shortfall = std::get<CopyPlan>(plan).shortfall;
    MsgBox(QStringLiteral("Finished Replicating.") + kSecondLine
               + (shortfall.empty() ? QString() : fromUtf8(shortfall) + QLatin1Char(' '))
               + QStringLiteral("Now render your scene!"),
           MsgBoxStyle::OkOnly, QStringLiteral("Status"));
    hideProgressDisplay();
}

std::function<Measurement(const CancelToken&)> frmMain::measuring(const MeasureRequest& request) const
{
    // Scatter > No Cache measures afresh, as --no-cache does, and keeps nothing.
    return [cache = measureCacheInUse(), request, povray = m_paths.povray,
            folder = cacheFolder()](const CancelToken& cancel) {
        MeasureTools tools;
        tools.povray = povray;
        tools.cancel = &cancel;
        tools.cacheFolder = folder;
        return cache ? cache->measure(request, tools) : MeasureStanding(request, tools);
    };
}

PlacementOptions frmMain::placementOfRun(const ReplicationForm& form) const
{
    PlacementOptions placement = m_placement;
    if (m_previewed && m_previewed->form == form && m_previewed->placement == m_placement
        && m_previewed->variety == m_variety)
        placement.seed = m_previewed->seed;
    return placement;
}

void frmMain::Preview_Click()
{
    m_previewed.reset();
    const ReplicationForm form = readForm();
    ReplicationSettings settings;
    if (const auto invalid = ReadSettings(form, m_variety, settings)) {
        MsgBox(fromUtf8(Describe(*invalid, WindowNamer(form.CreateMode))), kErrorStyle, QStringLiteral("Preview"));
        return;
    }
    // A seed of the preview's own when the placement sets none, so that the
    // Replicate after it can write the very scatter shown.
    PlacementOptions placement = m_placement;
    if (!placement.seed)
        placement.seed = SeedFromClock();
    m_previewed = PreviewedScatter{*placement.seed, form, m_placement, m_variety};
    m_preview->window()->showSeed(*placement.seed);
    // The preview shows the placement in use when it starts, whatever the placement window does meanwhile.
    m_preview->start(
        settings,
        // Run on the preview's worker: what it needs is copied, and the object is
        // measured for the user's own files, not for the preview's copies.
        [colors = m_colorTable, placement, povray = m_paths.povray, catalogue = m_paths.catalogue,
         cache = measureCacheInUse(),
         folder = cacheFolder()](const ReplicationSettings& previewed, const RunPaths& paths) {
            RunRequest request(previewed, placement, colors, paths);
            request.paths.povray = povray;
            request.paths.catalogue = catalogue;
            request.paths.cacheFolder = folder;
            // The object is measured for the user's own files, not for the preview's copies.
            request.measureCache = cache;
            RunObserver quiet;
            return RunReplication(request, quiet);
        },
        RunPaths{m_paths.basicScene}, AboveMarks{m_placement.avoid, m_placement.avoidMargin, m_placement.densityMap, m_placement.up});
}

frmPlacement* frmMain::placementWindow()
{
    if (!m_placementWindow) {
        m_placementWindow =
            new frmPlacement([this](const TurnAxes& turn, UpAxis up) { return keepApartMeasurement(readForm(), turn, up); },
                             this);
        m_placementWindow->setStartFolder([this] { return sceneFolder(); });
    }
    return m_placementWindow;
}

void frmMain::Placement_Click()
{
    if (placementWindow()->edit(m_placement))
        m_apartMeasured = m_apartMeasured && m_placementWindow->holdsMeasuredDistance();
    showWhetherPreviewMatches();
}

void frmMain::watchPreviewedSettings()
{
    const auto changed = [this] { showWhetherPreviewMatches(); };
    const QWidget* form = centralWidget();
    for (QLineEdit* box : form->findChildren<QLineEdit*>())
        connect(box, &QLineEdit::textChanged, this, changed);
    for (QAbstractButton* option : form->findChildren<QAbstractButton*>())
        if (option->isCheckable())
            connect(option, &QAbstractButton::toggled, this, changed);
    for (QComboBox* list : form->findChildren<QComboBox*>())
        connect(list, &QComboBox::currentTextChanged, this, changed);
    connect(Texture, &QPlainTextEdit::textChanged, this, changed);
}

void frmMain::showWhetherPreviewMatches()
{
    if (m_previewed)
        m_preview->window()->showSettingsChanged(m_previewed->form != readForm()
                                                 || m_previewed->placement != m_placement);
}

void frmMain::Variety_Click()
{
    if (!m_varietyWindow)
        m_varietyWindow = new frmVariety(m_colorTable, this);
    m_varietyWindow->edit(m_variety, ObjectName->text());
}

void frmMain::Camera_Click()
{
    if (!m_cameraWindow)
        m_cameraWindow = new frmCamera(this);
    m_cameraWindow->edit(m_placement.view);
    showWhetherPreviewMatches();
}

void frmMain::Clusters_Click()
{
    if (!m_clustersWindow)
        m_clustersWindow = new frmClusters(this);
    m_clustersWindow->edit(m_placement.clusters);
    showWhetherPreviewMatches();
}

DistanceMeasurement frmMain::keepApartMeasurement(const ReplicationForm& form, const TurnAxes& turn, UpAxis up) const
{
    MeasureRequest request = MeasureRequestFor(form, m_paths.basicScene);
    // Measured as the run places it, turned so that its up is y.
    request.up = up;
    // Leaning copies keep the upright distance, each by how far it reaches out as it leans.
    const bool upright = StaysUpright(form.RandomObjectRotation, turn, up);
    // What the distance depends on, in the words the dialog shows.
    const std::string declaredIn = request.createMode
                                       ? (request.includeFileName.empty() ? std::string(" in the basic scene text")
                                                                          : " in \"" + request.includeFileName + "\"")
                                       : " in \"" + request.sceneFile + "\"";
    std::string subject = "\"" + request.objectName + "\"" + declaredIn
                          + (upright ? std::string(", turned about ") + (up.z ? "Z" : "Y") + " alone" : ", turned about any axis");
    auto measure = [work = measuring(request),
                    upright](const CancelToken& cancel) -> std::variant<double, MeasureFailure> {
        const Measurement measured = work(cancel);
        if (const auto* failure = std::get_if<MeasureFailure>(&measured))
            return *failure;
        return MeasuredApartDistance(std::get<ObjectExtent>(measured), upright);
    };
    return {std::move(subject), std::move(measure)};
}

void frmMain::showProgressDisplay()
{
    ObjectNoCir->show();
    ObjectNoLabel->show();
    ObjectNo->show();
    // The run gives the event loop no chance to draw them. Each repaints
    // itself: a repaint of their region of the client area left the caption
    // off an X server's screen.
    ObjectNoCir->repaint();
    ObjectNoLabel->repaint();
}

void frmMain::showCopyNumber(std::int16_t copy)
{
    // A screen shows about one frame in 16 ms, and each repaint waits for the
    // X server: painting every number would only hold the run up. The first
    // and the last are always shown, so the display ends on the true count;
    // numbers no one could see are not even set.
    if (copy != 1 && copy != m_lastCopy && !m_copyNumberPainted.hasExpired(kFrameMs))
        return;
    ObjectNo->setText(QString::number(copy));
    ObjectNo->repaint();
    m_copyNumberPainted.start();
}

void frmMain::hideProgressDisplay()
{
    ObjectNo->hide();
    ObjectNoLabel->hide();
    ObjectNoCir->hide();
}

void frmMain::Info_Click() { ShowInstructions(); }

void frmMain::About_Click() { ShowAbout(); }

void frmMain::Exit_Click() { endProgram(); }

void frmMain::closeEvent(QCloseEvent* event)
{
    event->accept();
    endProgram();
}

void frmMain::endProgram()
{
    // Hidden windows must not keep the program alive, and an animation that is
    // letting events run must stop rather than keep the loop going.
    m_programEnding = true;
    // The end may come while modal windows run loops of their own (a signal
    // does not wait for them), and while POV-Ray measures for a run that has
    // written nothing yet: the run is dropped with its POV-Ray and folder.
    BeginProgramEnd();
    cancelPlacing();
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->hide();
    QCoreApplication::exit(0);
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Window managers that ignore the missing maximise button still offer the
    // command; the fixed layout has no use for a maximised window.
    if (isMaximized() || isFullScreen()) {
        QMetaObject::invokeMethod(this, &QWidget::showNormal, Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(this, &frmMain::Form_Resize, Qt::QueuedConnection);
}

void frmMain::Form_Resize()
{
    if (!isMinimized() || m_programEnding)
        return;
    setWindowIcon(EmptyIcon());
    MinimisedDrawing drawing(centralWidget()->palette().color(QPalette::Window));
    do {
        const QColor colour = DotColour(m_minimisedDrawingDraws);
        for (int width = 1; width <= kStepsPerCycle && !m_programEnding; ++width) {
            drawing.drawDot(colour, width);
            setWindowIcon(drawing.icon());
            std::this_thread::sleep_for(kStepPause);
            QCoreApplication::processEvents();
        }
    } while (isMinimized() && !m_programEnding);
    if (m_programEnding)
        return;
    setWindowIcon(EmptyIcon());
    repaint();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if ((watched == optAppend || watched == optCreate)
            && switchModeByArrowKey(static_cast<QRadioButton*>(watched), static_cast<QKeyEvent*>(event)->key()))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == SelectedFile || watched == IncludeFileName) {
            fileBoxDoubleClicked(watched);
            return true;
        }
        break;
    case QEvent::Shortcut:
        if (watched == cmdReplicate)
            return checkOutputFileBeforeReplicateShortcut();
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::switchModeByArrowKey(QRadioButton* mode, int key)
{
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // The focus moves first, so that entering Create mode can move it on to the file name box.
    QRadioButton* other = mode == optAppend ? optCreate : optAppend;
    other->setFocus(Qt::TabFocusReason);
    other->setChecked(true);
    return true;
}

void frmMain::fileBoxDoubleClicked(QObject* box)
{
    if (box == SelectedFile)
        SelectedFile_DblClick();
    else
        IncludeFileName_DblClick();
}

bool frmMain::checkOutputFileBeforeReplicateShortcut()
{
    // Alt+R moves the focus to the button first, so that leaving the file
    // name box checks it before anything is written; a refused overwrite
    // puts the user back in the box and the run does not start.
    cmdReplicate->setFocus(Qt::ShortcutFocusReason);
    runPendingOutputFileCheck();
    return ProgramEnding() || focusWidget() != cmdReplicate;
}

}  // namespace scatterwright
