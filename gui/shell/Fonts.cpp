#include "gui/shell/Fonts.h"

#include <QApplication>

namespace scatterwright {

QFont DialogFont()
{
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

QFont TimesNewRoman(int points, bool bold)
{
    QFont font(QStringLiteral("Times New Roman"), points, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::Serif);
    return font;
}

}  // namespace scatterwright
