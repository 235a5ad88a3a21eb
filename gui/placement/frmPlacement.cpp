// Positions are in twips from the top left of the client area, as in the main window.

#include "gui/placement/frmPlacement.h"

#include "engine/run/DecimalText.h"
#include "gui/shell/FieldNames.h"
#include "gui/shell/DialogControls.h"
#include "gui/shell/FileDialogs.h"
#include "gui/shell/FormLayout.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/PathText.h"
#include "gui/shell/Palette.h"
#include "gui/shell/WindowGeometry.h"
#include "gui/shell/AsyncTask.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <random>

namespace scatterwright {

namespace {

constexpr int kClientWidthTwips = 4212;
constexpr int kClientHeightTwips = 7002;

}  // namespace

frmPlacement::frmPlacement(DistanceMeasurer measure, QWidget* parent) : QDialog(parent), m_measure(std::move(measure))
{
    createControls();
    arrangeTabOrder();
    connectHandlers();
}

frmPlacement::~frmPlacement() = default;

void frmPlacement::createControls()
{
    SetUpDialog(this, "frmPlacement", QStringLiteral("Placement"), kClientWidthTwips, kClientHeightTwips, true);

    LabelSeed = DialogLabel(this, "LabelSeed", QStringLiteral("&Seed"), 120, 150, 1092);
    Seed = DialogTextBox(this, "Seed", 1320, 120, 1812);
    LabelSeed->setBuddy(Seed);
    Seed->setPlaceholderText(QStringLiteral("new every run"));
    cmdNewSeed = DialogButton(this, "cmdNewSeed", QStringLiteral("&New"), 3240, 96, 852, 336);

    LabelTurnAbout = DialogLabel(this, "LabelTurnAbout", QStringLiteral("Turn about"), 120, 600, 1092);
    TurnX = DialogCheckBox(this, "TurnX", QStringLiteral("&X"), 1320, 600, 600);
    TurnY = DialogCheckBox(this, "TurnY", QStringLiteral("&Y"), 1920, 600, 600);
    TurnZ = DialogCheckBox(this, "TurnZ", QStringLiteral("&Z"), 2520, 600, 600);

    LabelKeepApart = DialogLabel(this, "LabelKeepApart", QStringLiteral("&Keep apart"), 120, 1050, 1092);
    KeepApart = DialogTextBox(this, "KeepApart", 1320, 1020, 1812);
    LabelKeepApart->setBuddy(KeepApart);
    cmdMeasure = DialogButton(this, "cmdMeasure", QStringLiteral("&Measure"), 3240, 996, 852, 336);

    // Neither box checked: the copies stand in the area box.
    StandOnFloor = DialogCheckBox(this, "StandOnFloor", QStringLiteral("Stand on the &floor"), 1320, 1500, 2772);
    StandOnObject = DialogCheckBox(this, "StandOnObject", QStringLiteral("Stand on an &object"), 120, 1950, 2160);
    StandOn = DialogTextBox(this, "StandOn", 2280, 1920, 1812);
    StandOn->setPlaceholderText(QStringLiteral("object declared in the scene"));

    LabelAlign = DialogLabel(this, "LabelAlign", QStringLiteral("Align to the s&urface"), 120, 2400, 1812);
    Align = DialogTextBox(this, "Align", 2040, 2370, 600);
    // Over every side instead of on the top: the copies turn to the surface and may face any way.
    OverEverySide = DialogCheckBox(this, "OverEverySide", QStringLiteral("&Every side"), 2700, 2400, 1452);
    LabelAlign->setBuddy(Align);
    LabelMaxSlope = DialogLabel(this, "LabelMaxSlope", QStringLiteral("Steepest slo&pe"), 120, 2850, 1812);
    MaxSlope = DialogTextBox(this, "MaxSlope", 2040, 2820, 780);
    LabelMaxSlope->setBuddy(MaxSlope);
    LabelHeights = DialogLabel(this, "LabelHeights", QStringLiteral("&Heights from"), 120, 3300, 1812);
    HeightFrom = DialogTextBox(this, "HeightFrom", 2040, 3270, 780);
    LabelHeights->setBuddy(HeightFrom);
    LabelHeightTo = DialogLabel(this, "LabelHeightTo", QStringLiteral("&to"), 2940, 3300, 372);
    HeightTo = DialogTextBox(this, "HeightTo", 3312, 3270, 780);
    LabelHeightTo->setBuddy(HeightTo);
    HeightFrom->setPlaceholderText(QStringLiteral("any"));
    HeightTo->setPlaceholderText(QStringLiteral("any"));

    LabelDensityMap = DialogLabel(this, "LabelDensityMap", QStringLiteral("&Density map"), 120, 3750, 1092);
    DensityMap = DialogTextBox(this, "DensityMap", 1320, 3720, 1812);
    LabelDensityMap->setBuddy(DensityMap);
    DensityMap->setPlaceholderText(QStringLiteral("none: even"));
    cmdChooseDensityMap = DialogButton(this, "cmdChooseDensityMap", QStringLiteral("&Browse..."), 3240, 3696, 852, 336);

    LabelAvoid = DialogLabel(this, "LabelAvoid", QStringLiteral("A&void"), 120, 4170, 1092);
    Avoid = DialogTextBox(this, "Avoid", 1320, 4140, 1392);
    LabelAvoid->setBuddy(Avoid);
    Avoid->setPlaceholderText(QStringLiteral("House, Path"));
    LabelAvoidMargin = DialogLabel(this, "LabelAvoidMargin", QStringLiteral("Mar&gin"), 2820, 4170, 612);
    AvoidMargin = DialogTextBox(this, "AvoidMargin", 3480, 4140, 612);
    LabelAvoidMargin->setBuddy(AvoidMargin);

    LabelPositionDecimals =
        DialogLabel(this, "LabelPositionDecimals", QStringLiteral("Position de&cimals"), 120, 4620, 1812);
    PositionDecimals = DialogTextBox(this, "PositionDecimals", 2040, 4590, 780);
    LabelPositionDecimals->setBuddy(PositionDecimals);
    // The scene's up axis, which the objects are modelled along too.
    LabelUpAxis = DialogLabel(this, "LabelUpAxis", QStringLiteral("Up ax&is"), 120, 5070, 1812);
    UpAxis = PlaceControl(new QComboBox(this), "UpAxis", 2040, 5040, 780, 312);
    UpAxis->addItems({QStringLiteral("Y"), QStringLiteral("Z")});
    LabelUpAxis->setBuddy(UpAxis);
    AsManyAsFit = DialogCheckBox(this, "AsManyAsFit", QStringLiteral("&Write as many as fit"), 1320, 5520, 2772);

    cmdOK = DialogButton(this, "cmdOK", QStringLiteral("OK"), 1800, 6090, 1092, 372);
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", QStringLiteral("Cancel"), 3000, 6090, 1092, 372);

    // What a measured distance is for, and that POV-Ray is measuring.
    MeasureStatus = PlaceControl(new QLabel(this), "MeasureStatus", 120, 6570, 3972, 372);
    MeasureStatus->setWordWrap(true);
    FillBackground(MeasureStatus, kCyan);
}

void frmPlacement::arrangeTabOrder()
{
    QWidget* const order[] = {Seed,
                              cmdNewSeed,
                              TurnX,
                              TurnY,
                              TurnZ,
                              KeepApart,
                              cmdMeasure,
                              StandOnFloor,
                              StandOnObject,
                              StandOn,
                              Align,
                              OverEverySide,
                              MaxSlope,
                              HeightFrom,
                              HeightTo,
                              DensityMap,
                              cmdChooseDensityMap,
                              Avoid,
                              AvoidMargin,
                              PositionDecimals,
                              UpAxis,
                              AsManyAsFit,
                              cmdOK,
                              cmdCancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmPlacement::connectHandlers()
{
    connect(cmdNewSeed, &QPushButton::clicked, this, &frmPlacement::cmdNewSeed_Click);
    connect(cmdMeasure, &QPushButton::clicked, this, &frmPlacement::cmdMeasure_Click);
    connect(cmdChooseDensityMap, &QPushButton::clicked, this, &frmPlacement::cmdChooseDensityMap_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmPlacement::cmdOK_Click);
    connect(StandOnFloor, &QCheckBox::clicked, this, &frmPlacement::StandOnFloor_Click);
    connect(StandOnObject, &QCheckBox::clicked, this, &frmPlacement::StandOnObject_Click);
    connect(StandOnObject, &QCheckBox::toggled, this, &frmPlacement::enableObjectFields);
    connect(OverEverySide, &QCheckBox::clicked, this, &frmPlacement::OverEverySide_Click);
    // Escape and closing through the window frame cancel as well.
    connect(cmdCancel, &QPushButton::clicked, this, &frmPlacement::reject);
    for (QCheckBox* axis : {TurnX, TurnY, TurnZ})
        connect(axis, &QCheckBox::toggled, this, &frmPlacement::measureAgainWhenChanged);
    // Upright copies keep apart by their radius about the up axis.
    connect(UpAxis, &QComboBox::currentIndexChanged, this, &frmPlacement::measureAgainWhenChanged);
}

bool frmPlacement::edit(PlacementOptions& options)
{
    return showModally(options, &frmPlacement::measureAgainWhenChanged);
}

bool frmPlacement::editMeasuringApart(PlacementOptions& options)
{
    m_acceptWhenMeasured = true;
    const bool accepted = showModally(options, &frmPlacement::startMeasuring);
    m_acceptWhenMeasured = false;
    return accepted;
}

bool frmPlacement::showModally(PlacementOptions& options, void (frmPlacement::*onShown)())
{
    showForm(FormOf(options));
    // The camera's options are the Camera window's, and pass through this one unchanged.
    m_view = ViewFormOf(options.view);
    // So are the Clusters window's.
    m_clusters = options.clusters;
    Seed->setFocus();
    CentreOnScreen(this);
    QMetaObject::invokeMethod(this, onShown, Qt::QueuedConnection);
    if (exec() != QDialog::Accepted)
        return false;
    options = m_accepted;
    return true;
}

bool frmPlacement::holdsMeasuredDistance() const
{
    return !m_measuredFor.empty() && KeepApart->text() == m_measuredText;
}

PlacementForm frmPlacement::readForm() const
{
    PlacementForm form;
    form.seed = Seed->text().toStdString();
    form.turn = {TurnX->isChecked(), TurnY->isChecked(), TurnZ->isChecked()};
    form.apart = KeepApart->text().toStdString();
    form.onFloor = StandOnFloor->isChecked();
    form.onObject = StandOnObject->isChecked();
    form.on = StandOn->text().toStdString();
    form.overEverySide = OverEverySide->isChecked();
    form.align = Align->text().toStdString();
    form.maxSlope = MaxSlope->text().toStdString();
    form.heightFrom = HeightFrom->text().toStdString();
    form.heightTo = HeightTo->text().toStdString();
    form.densityMap = TextToPath(DensityMap->text());
    form.avoid = Avoid->text().toStdString();
    form.avoidMargin = AvoidMargin->text().toStdString();
    form.view = m_view;
    if (m_clusters.gathers()) {
        form.clusterCount = std::to_string(m_clusters.count);
        form.clusterRadius = ShortestDecimal(m_clusters.radius);
        if (m_clusters.fallsOff())
            form.clusterFalloff = ShortestDecimal(m_clusters.falloff);
    }
    form.positionDecimals = PositionDecimals->text().toStdString();
    form.asManyAsFit = AsManyAsFit->isChecked();
    form.up.assign(1, UpAxis->currentIndex() == 1 ? 'z' : 'y');
    return form;
}

void frmPlacement::showForm(const PlacementForm& form)
{
    Seed->setText(QString::fromStdString(form.seed));
    TurnX->setChecked(form.turn.x);
    TurnY->setChecked(form.turn.y);
    TurnZ->setChecked(form.turn.z);
    KeepApart->setText(QString::fromStdString(form.apart));
    StandOnFloor->setChecked(form.onFloor);
    DensityMap->setText(PathToText(form.densityMap));
    StandOnObject->setChecked(form.onObject);
    StandOn->setText(QString::fromStdString(form.on));
    OverEverySide->setChecked(form.overEverySide);
    Align->setText(QString::fromStdString(form.align));
    MaxSlope->setText(QString::fromStdString(form.maxSlope));
    HeightFrom->setText(QString::fromStdString(form.heightFrom));
    HeightTo->setText(QString::fromStdString(form.heightTo));
    Avoid->setText(QString::fromStdString(form.avoid));
    AvoidMargin->setText(QString::fromStdString(form.avoidMargin));
    PositionDecimals->setText(QString::fromStdString(form.positionDecimals));
    AsManyAsFit->setChecked(form.asManyAsFit);
    const std::optional<scatterwright::UpAxis> up = ParseUpAxis(form.up);
    UpAxis->setCurrentIndex(up && up->z ? 1 : 0);
    enableObjectFields();
}

// The two places to stand exclude each other; neither stands copies in the area box.
void frmPlacement::StandOnFloor_Click(bool checked)
{
    if (checked)
        StandOnObject->setChecked(false);
}

// Align and the steepest slope follow the choice while they hold the other choice's defaults.
void frmPlacement::OverEverySide_Click(bool checked)
{
    const auto follow = [checked](QLineEdit* field, double standing, double covering) {
        const QString from = QString::fromStdString(ShortestDecimal(checked ? standing : covering));
        if (field->text().trimmed() == from)
            field->setText(QString::fromStdString(ShortestDecimal(checked ? covering : standing)));
    };
    follow(Align, 0, kOverAlign);
    follow(MaxSlope, 90, kOverMaxSlope);
}

void frmPlacement::StandOnObject_Click(bool checked)
{
    if (checked) {
        StandOnFloor->setChecked(false);
        StandOn->setFocus();
    }
}

void frmPlacement::enableObjectFields()
{
    const bool onObject = StandOnObject->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{StandOn, LabelAlign, Align, OverEverySide, LabelMaxSlope, MaxSlope,
                                                          LabelHeights, HeightFrom, LabelHeightTo, HeightTo})
        field->setEnabled(onObject);
}

QWidget* frmPlacement::controlFor(RunField field) const
{
    switch (field) {
    case RunField::TurnAbout: return TurnX;
    case RunField::KeepApart: return KeepApart;
    case RunField::OnFloor: return StandOnFloor;
    case RunField::StandOn:
    case RunField::StandOnName: return StandOn;
    case RunField::Align: return Align;
    case RunField::MaxSlope: return MaxSlope;
    case RunField::HeightFrom: return HeightFrom;
    case RunField::HeightTo: return HeightTo;
    case RunField::Avoid: return Avoid;
    case RunField::AvoidMargin: return AvoidMargin;
    case RunField::PositionDecimals: return PositionDecimals;
    default: return Seed;
    }
}

void frmPlacement::cmdNewSeed_Click()
{
    std::random_device device;
    Seed->setText(QString::number(static_cast<std::uint32_t>(device())));
}

std::variant<double, MeasureFailure> MeasuringThrew(const std::string& what)
{
    return MeasureFailure{MeasureFault::Failed, "The object could not be measured: " + what + "."};
}

void frmPlacement::cmdMeasure_Click() { startMeasuring(); }

DistanceMeasurement frmPlacement::measurementOf(const PlacementForm& form) const
{
    return m_measure(form.turn, ParseUpAxis(form.up).value_or(scatterwright::UpAxis{}));
}

void frmPlacement::startMeasuring()
{
    if (!m_measure)
        return;
    DistanceMeasurement measurement = measurementOf(readForm());
    const std::string subject = measurement.subject;
    m_measuring = AsyncTask::RunThenCallback(this, std::move(measurement.measure),
                                             [this, subject](TaskOutcome<std::variant<double, MeasureFailure>> result) {
                                                 measured(subject, result.resultOr(MeasuringThrew));
                                             });
    MeasureStatus->setText(QStringLiteral("Measuring ") + PathToText(subject)
                           + QStringLiteral(" with POV-Ray. Cancel or Escape stops it."));
    showMeasuring(true);
}

void frmPlacement::measured(const std::string& subject, const std::variant<double, MeasureFailure>& result)
{
    m_measuring.reset();
    showMeasuring(false);
    if (const auto* failure = std::get_if<MeasureFailure>(&result)) {
        m_acceptWhenMeasured = false;
        MeasureStatus->setText(
            m_measuredFor.empty() ? QString() : QStringLiteral("Measured for ") + PathToText(m_measuredFor) + '.');
        MsgBox(PathToText(failure->message), MsgBoxStyle::Stop, QStringLiteral("Measure"));
        return;
    }
    m_measuredText = QString::fromStdString(ShortestDecimal(std::get<double>(result)));
    m_measuredFor = subject;
    KeepApart->setText(m_measuredText);
    // A measured distance is longer than the box; its leading digits matter most.
    KeepApart->setCursorPosition(0);
    MeasureStatus->setText(QStringLiteral("Measured for ") + PathToText(subject) + '.');
    if (m_acceptWhenMeasured) {
        m_acceptWhenMeasured = false;
        cmdOK_Click();
    }
}

void frmPlacement::showMeasuring(bool measuring)
{
    cmdMeasure->setEnabled(!measuring);
    cmdOK->setEnabled(!measuring);
    KeepApart->setReadOnly(measuring);
}

// A distance measured for another object, include file or axes than the form's
// now is measured again, so that the box never shows a distance for the wrong object.
void frmPlacement::measureAgainWhenChanged()
{
    if (!isVisible() || m_measuring || m_measuredFor.empty() || !m_measure)
        return;
    if (KeepApart->text() != m_measuredText) {
        m_measuredFor.clear();
        MeasureStatus->clear();
        return;
    }
    if (measurementOf(readForm()).subject != m_measuredFor)
        startMeasuring();
}

void frmPlacement::reject()
{
    if (m_measuring) {
        m_acceptWhenMeasured = false;
        m_measuring.reset();
        showMeasuring(false);
        MeasureStatus->setText(QStringLiteral("Measuring was cancelled."));
        return;
    }
    QDialog::reject();
}

void frmPlacement::cmdChooseDensityMap_Click()
{
    FileQuestion question;
    question.title = QStringLiteral("Density map");
    // A map named already is shown where a run reads it from, the working folder.
    const QString named = DensityMap->text();
    question.start = named.isEmpty() ? m_startFolder() : InWorkingFolder(named);
    question.filters = {QStringLiteral("PNG pictures (*.png)"), QStringLiteral("All files (*)")};
    const QString chosen = AskForFile(this, question);
    if (!chosen.isEmpty())
        DensityMap->setText(chosen);
}

void frmPlacement::cmdOK_Click()
{
    if (auto refusal = ReadPlacement(readForm(), m_accepted)) {
        MsgBox(QString::fromStdString(Describe(*refusal, PlacementWindowNamer())), MsgBoxStyle::Stop,
               QStringLiteral("Placement"));
        controlFor(refusal->field)->setFocus();
        return;
    }
    accept();
}

}  // namespace scatterwright
