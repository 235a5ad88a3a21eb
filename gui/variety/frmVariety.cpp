// Positions are in twips from the top left of the client area, as in the placement window.

#include "gui/variety/frmVariety.h"

#include "engine/catalogue/ColorPalette.h"
#include "gui/shell/FieldNames.h"
#include "gui/shell/DialogControls.h"
#include "gui/shell/FormLayout.h"
#include "gui/shell/MessageBox.h"
#include "gui/shell/Palette.h"
#include "gui/shell/WindowGeometry.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace scatterwright {

namespace {

constexpr int kClientWidthTwips = 6024;
constexpr int kClientHeightTwips = 5664;
constexpr int kObjectColumn = 0;
constexpr int kWeightColumn = 1;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

frmVariety::frmVariety(const ColorTable& colors, QWidget* parent) : QDialog(parent), m_colors(colors)
{
    createControls();
    arrangeTabOrder();
    connectHandlers();
}

void frmVariety::createControls()
{
    SetUpDialog(this, "frmVariety", QStringLiteral("Variety"), kClientWidthTwips, kClientHeightTwips, true);

    LabelSizeDecimals = DialogLabel(this, "LabelSizeDecimals", QStringLiteral("Size &decimals"), 120, 150, 1692);
    SizeDecimals = PlaceControl(new QSpinBox(this), "SizeDecimals", 1920, 120, 852, 288);
    SizeDecimals->setRange(0, 4);
    SetPaletteColour(SizeDecimals, QPalette::Base, kWhite);
    LabelSizeDecimals->setBuddy(SizeDecimals);

    LabelStretch = DialogLabel(this, "LabelStretch", QStringLiteral("Stretch &height"), 120, 600, 1692);
    StretchMin = DialogTextBox(this, "StretchMin", 1920, 570, 852);
    StretchMin->setPlaceholderText(QStringLiteral("none"));
    LabelStretch->setBuddy(StretchMin);
    LabelStretchTo = DialogLabel(this, "LabelStretchTo", QStringLiteral("to"), 2880, 600, 372);
    StretchMax = DialogTextBox(this, "StretchMax", 3360, 570, 852);
    StretchMax->setPlaceholderText(QStringLiteral("none"));

    LabelLean = DialogLabel(this, "LabelLean", QStringLiteral("&Lean up to"), 120, 1050, 1692);
    Lean = DialogTextBox(this, "Lean", 1920, 1020, 852);
    LabelLean->setBuddy(Lean);
    LabelLeanDegrees = DialogLabel(this, "LabelLeanDegrees", QStringLiteral("degrees"), 2880, 1050, 1332);

    createObjectList();

    LabelPalette = DialogLabel(this, "LabelPalette", QStringLiteral("&Palette"), 120, 3150, 1692);
    Palette = DialogTextBox(this, "Palette", 1920, 3120, 2772);
    Palette->setPlaceholderText(QStringLiteral("every colour, or patterns such as *Green*, Olive*"));
    LabelPalette->setBuddy(Palette);
    // Two lines as wide as the window allows: the count, and the pattern that matches nothing.
    PaletteCount = DialogLabel(this, "PaletteCount", QString(), 1920, 3450, 3984);
    PaletteCount->resize(PaletteCount->width(), 2 * PaletteCount->height());
    PaletteCount->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Beside the palette, what takes the place of the copies' colours.
    LabelTextures = DialogLabel(this, "LabelTextures", QStringLiteral("&Textures"), 120, 4152, 1692);
    Textures = DialogTextBox(this, "Textures", 1920, 4122, 2772);
    Textures->setPlaceholderText(QStringLiteral("colours, or textures such as T_Stone*, T_Gold_3C:2"));
    LabelTextures->setBuddy(Textures);
    KeepTexture =
        DialogCheckBox(this, "KeepTexture", QStringLiteral("&Keep the object's own texture"), 1920, 4572, 2772);

    cmdOK = DialogButton(this, "cmdOK", QStringLiteral("OK"), 3600, 5148, 1092, 372);
    cmdOK->setDefault(true);
    cmdCancel = DialogButton(this, "cmdCancel", QStringLiteral("Cancel"), 4812, 5148, 1092, 372);
}

void frmVariety::createObjectList()
{
    LabelObjects = DialogLabel(this, "LabelObjects", QStringLiteral("O&bjects"), 120, 1500, 1692);
    Objects = PlaceControl(new QTableWidget(0, 2, this), "Objects", 1920, 1470, 2772, 1500);
    Objects->setHorizontalHeaderLabels({QStringLiteral("Object"), QStringLiteral("Weight")});
    Objects->verticalHeader()->hide();
    // Rows as high as a line of text and its frame, not the style's roomier default.
    Objects->verticalHeader()->setDefaultSectionSize(Objects->fontMetrics().height() + 6);
    Objects->horizontalHeader()->setSectionResizeMode(kObjectColumn, QHeaderView::Stretch);
    Objects->setSelectionMode(QAbstractItemView::SingleSelection);
    SetPaletteColour(Objects, QPalette::Base, kWhite);
    LabelObjects->setBuddy(Objects);
    cmdAddObject = DialogButton(this, "cmdAddObject", QStringLiteral("&Add"), 4812, 1470, 1092, 336);
    cmdRemoveObject = DialogButton(this, "cmdRemoveObject", QStringLiteral("&Remove"), 4812, 1890, 1092, 336);
}

void frmVariety::arrangeTabOrder()
{
    QWidget* const order[] = {SizeDecimals,    StretchMin, StretchMax, Lean,        Objects, cmdAddObject,
                              cmdRemoveObject, Palette,    Textures,   KeepTexture, cmdOK,   cmdCancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmVariety::connectHandlers()
{
    connect(cmdAddObject, &QPushButton::clicked, this, &frmVariety::cmdAddObject_Click);
    connect(cmdRemoveObject, &QPushButton::clicked, this, &frmVariety::cmdRemoveObject_Click);
    connect(Palette, &QLineEdit::textChanged, this, &frmVariety::Palette_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmVariety::cmdOK_Click);
    // Escape and closing through the window frame cancel as well.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmVariety::edit(VarietyOptions& options, const QString& mainObject)
{
    showForm(FormOf(options), mainObject);
    SizeDecimals->setFocus();
    CentreOnScreen(this);
    if (exec() != QDialog::Accepted)
        return false;
    options = m_accepted;
    return true;
}

void frmVariety::addObjectRow(const QString& object, const QString& weight)
{
    const int row = Objects->rowCount();
    Objects->insertRow(row);
    auto* name = new QTableWidgetItem(object);
    // The first object is the main window's Object to Replicate, named there.
    if (row == 0)
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    Objects->setItem(row, kObjectColumn, name);
    Objects->setItem(row, kWeightColumn, new QTableWidgetItem(weight));
}

void frmVariety::showForm(const VarietyForm& form, const QString& mainObject)
{
    SizeDecimals->setValue(QString::fromStdString(form.sizeDecimals).toInt());
    StretchMin->setText(FromUtf8(form.stretchMin));
    StretchMax->setText(FromUtf8(form.stretchMax));
    Lean->setText(FromUtf8(form.lean));
    Objects->setRowCount(0);
    addObjectRow(mainObject.trimmed(), form.mix.empty() ? QStringLiteral("1") : FromUtf8(form.mix.front().weight));
    for (std::size_t i = 1; i < form.mix.size(); ++i)
        addObjectRow(FromUtf8(form.mix[i].object), FromUtf8(form.mix[i].weight));
    Palette->setText(FromUtf8(form.colors));
    Palette_Change();
    Textures->setText(FromUtf8(form.textures));
    KeepTexture->setChecked(form.keepTexture);
}

VarietyForm frmVariety::readForm() const
{
    VarietyForm form;
    form.sizeDecimals = std::to_string(SizeDecimals->value());
    form.stretchMin = Utf8(StretchMin->text());
    form.stretchMax = Utf8(StretchMax->text());
    form.lean = Utf8(Lean->text());
    // The main object alone is no mix.
    if (Objects->rowCount() > 1)
        for (int row = 0; row < Objects->rowCount(); ++row)
            form.mix.push_back(
                {Utf8(Objects->item(row, kObjectColumn)->text()), Utf8(Objects->item(row, kWeightColumn)->text())});
    form.colors = Utf8(Palette->text());
    form.textures = Utf8(Textures->text());
    form.keepTexture = KeepTexture->isChecked();
    return form;
}

void frmVariety::cmdAddObject_Click()
{
    addObjectRow(QString(), QStringLiteral("1"));
    const int row = Objects->rowCount() - 1;
    Objects->setCurrentCell(row, kObjectColumn);
    Objects->editItem(Objects->item(row, kObjectColumn));
}

void frmVariety::cmdRemoveObject_Click()
{
    const int row = Objects->currentRow();
    if (row > 0)
        Objects->removeRow(row);
}

void frmVariety::Palette_Change()
{
    const std::vector<std::string> patterns = SplitPatterns(Utf8(Palette->text()));
    const auto all = m_colors.size();
    if (patterns.empty()) {
        PaletteCount->setText(QStringLiteral("all %1 colours").arg(all));
        return;
    }
    QString count = QStringLiteral("%1 of %2 colours match").arg(PaletteOf(m_colors, patterns).size()).arg(all);
    // Said as it is typed, not only at OK, which refuses it, on a line of its
    // own; a long pattern is shortened in its middle to fit that line.
    if (const auto nothing = PatternMatchingNothing(m_colors, patterns)) {
        const QString after = QStringLiteral("\" matches none");
        const QFontMetrics metrics = PaletteCount->fontMetrics();
        const int room = PaletteCount->width() - metrics.horizontalAdvance(QLatin1Char('"') + after);
        count += QStringLiteral(";\n\"") + metrics.elidedText(QString::fromStdString(*nothing), Qt::ElideMiddle, room)
                 + after;
    }
    PaletteCount->setText(count);
}

std::optional<RunError> frmVariety::paletteRefusal(const VarietyOptions& options) const
{
    const auto pattern = PatternMatchingNothing(m_colors, options.colors);
    if (!pattern)
        return std::nullopt;
    RunError error;
    error.field = RunField::Colors;
    error.problem = RunProblem::MatchesNoColor;
    error.text = *pattern;
    return error;
}

QWidget* frmVariety::controlFor(RunField field) const
{
    switch (field) {
    case RunField::StretchMin: return StretchMin;
    case RunField::StretchMax: return StretchMax;
    case RunField::Lean: return Lean;
    case RunField::MixObject:
    case RunField::MixWeight: return Objects;
    case RunField::Colors: return Palette;
    case RunField::Textures: return Textures;
    case RunField::KeepTexture: return KeepTexture;
    default: return SizeDecimals;
    }
}

void frmVariety::cmdOK_Click()
{
    VarietyOptions read;
    auto refusal = ReadVariety(readForm(), read);
    if (!refusal)
        refusal = paletteRefusal(read);
    if (refusal) {
        MsgBox(FromUtf8(Describe(*refusal, WindowNamer(false))), MsgBoxStyle::Stop, QStringLiteral("Variety"));
        controlFor(refusal->field)->setFocus();
        return;
    }
    m_accepted = std::move(read);
    accept();
}

}  // namespace scatterwright
