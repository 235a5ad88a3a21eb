#include "shell/DialogControls.h"

#include "shell/FormLayout.h"
#include "shell/Palette.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace scatterwright {

QLabel* DialogLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    // 252 twips are 12.6 points, a twip being a twentieth of a point.
    auto* control = PlaceControl(new QLabel(caption, parent), name, left, top, width, 252);
    FillBackground(control, kCyan);
    return control;
}

QLineEdit* DialogTextBox(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* control = PlaceControl(new QLineEdit(parent), name, left, top, width, 288);
    // A line edit paints Base, not Window, behind its text.
    SetPaletteColour(control, QPalette::Base, kWhite);
    return control;
}

QCheckBox* DialogCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* control = PlaceControl(new QCheckBox(caption, parent), name, left, top, width, 252);
    FillBackground(control, kCyan);
    return control;
}

QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                          int height)
{
    return PlaceControl(new QPushButton(caption, parent), name, left, top, width, height);
}

}  // namespace scatterwright
