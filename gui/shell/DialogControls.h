#pragma once
// The controls of the program's dialogs, each named and placed in twips at
// the dialogs' own heights, on the forms' cyan and white.

#include <QString>

class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace scatterwright {

// A fixed-size dialog on the forms' cyan with the dialogs' font and a title
// bar with only a close button; modal or not.
void SetUpDialog(QDialog* dialog, const char* name, const QString& title, int widthTwips, int heightTwips, bool modal);

QLabel* DialogLabel(QWidget* parent, const char* name, const QString& caption, int left, int top, int width);
QLineEdit* DialogTextBox(QWidget* parent, const char* name, int left, int top, int width);
QCheckBox* DialogCheckBox(QWidget* parent, const char* name, const QString& caption, int left, int top, int width);
QPushButton* DialogButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                          int height);

}  // namespace scatterwright
