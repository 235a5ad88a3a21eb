#pragma once
// The "Variety" dialog: how many decimals a random size has, the range a
// copy's height is stretched by, how far copies lean, the objects mixed by
// weight and the palette random colours come from.

#include "engine/catalogue/ColorTable.h"
#include "engine/run/RunError.h"
#include "engine/run/VarietyOptions.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace scatterwright {

class frmVariety final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmVariety)

public:
    // The palette's matches are counted among these colours, which outlive the dialog.
    explicit frmVariety(const ColorTable& colors, QWidget* parent = nullptr);

    // Shows the dialog modally on these options, with mainObject, the main
    // window's Object to Replicate, heading the list of objects. OK with good
    // values puts the new values into options and gives true; Cancel leaves
    // them as they were.
    bool edit(VarietyOptions& options, const QString& mainObject);

private:
    void createControls();
    void createObjectList();
    void arrangeTabOrder();
    void connectHandlers();

    void cmdAddObject_Click();
    void cmdRemoveObject_Click();
    void Palette_Change();
    void cmdOK_Click();

    VarietyForm readForm() const;
    void showForm(const VarietyForm& form, const QString& mainObject);
    void addObjectRow(const QString& object, const QString& weight);
    std::optional<RunError> paletteRefusal(const VarietyOptions& options) const;
    QWidget* controlFor(RunField field) const;

    QLabel* LabelSizeDecimals = nullptr;
    QSpinBox* SizeDecimals = nullptr;
    QLabel* LabelStretch = nullptr;
    QLineEdit* StretchMin = nullptr;
    QLabel* LabelStretchTo = nullptr;
    QLineEdit* StretchMax = nullptr;
    QLabel* LabelLean = nullptr;
    QLineEdit* Lean = nullptr;
    QLabel* LabelLeanDegrees = nullptr;
    QLabel* LabelObjects = nullptr;
    QTableWidget* Objects = nullptr;
    QPushButton* cmdAddObject = nullptr;
    QPushButton* cmdRemoveObject = nullptr;
    QLabel* LabelPalette = nullptr;
    QLineEdit* Palette = nullptr;
    QLabel* PaletteCount = nullptr;
    QLabel* LabelTextures = nullptr;
    QLineEdit* Textures = nullptr;
    QCheckBox* KeepTexture = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    const ColorTable& m_colors;
    VarietyOptions m_accepted;
};

}  // namespace scatterwright
