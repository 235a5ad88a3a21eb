#pragma once
// Laying out a form as the windows were designed: each control gets its name
// and its place in twips, and the forms share one cyan and one white.

#include "gui/shell/WindowGeometry.h"

#include <QColor>
#include <QString>

class QWidget;

namespace scatterwright {

inline const QColor kCyan(0, 255, 255);
inline const QColor kWhite(255, 255, 255);

// Names the control (its object name, by which tests and the tab order find
// it) and sets its geometry from twips; hands the control back for chaining.
template <typename Control>
Control* PlaceControl(Control* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(TwipsRect(left, top, width, height));
    return control;
}

// Set on each control, since platform themes may give some kinds of control a
// palette of their own; buttons fill their background with the button colour.
void FillBackground(QWidget* control, const QColor& colour);

}  // namespace scatterwright
