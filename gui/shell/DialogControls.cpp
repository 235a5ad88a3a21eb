#include "gui/shell/DialogControls.h"

#include "gui/shell/Fonts.h"
#include "gui/shell/FormLayout.h"
#include "gui/shell/Palette.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace scatterwright {

void SetUpDialog(QDialog* dialog, const char* name, const QString& title, int widthTwips, int heightTwips, bool modal)
{
    dialog->setObjectName(QString::fromUtf8(name));
    dialog->setWindowTitle(title);
    dialog->setModal(modal);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FillBackground(dialog, kCyan);
    dialog->setFont(DialogFont());
    dialog->setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

QLabel* DialogLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* control = PlaceControl(new QLabel(caption, parent), name, left, top, width, 252);
    FillBackground(control, kCyan);
    return control;
}

QLineEdit* DialogTextBox(QWidget* parent, const char* name, int left, int top, int width)
{
    auto* control = PlaceControl(new QLineEdit(parent), name, left, top, width, 288);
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
