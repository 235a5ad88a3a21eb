#pragma once
// Modal message boxes described by the platform's style values: a button
// set, an icon and the default button, added together.

#include <QString>

#include <vector>

namespace scatterwright {

// The parts of a style value; a box takes one of each group, e.g.
// MsgBoxStyle::OkCancel + MsgBoxStyle::Stop + MsgBoxStyle::SecondIsDefault.
namespace MsgBoxStyle {
// Buttons.
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int YesNo = 4;
// Icons; none when no icon is added.
constexpr int Stop = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
// The default button; the first when this is not added.
constexpr int SecondIsDefault = 256;
}  // namespace MsgBoxStyle

enum MsgBoxAnswer { AnswerOK = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// Shows the box and returns the button pressed: 1 OK, 2 Cancel, 6 Yes, 7 No.
// Closing a box otherwise answers Cancel or No. A line feed followed by a
// carriage return starts a second line.
int MsgBox(const QString& text, int style, const QString& title);

struct ShownMessage {
    QString text;
    int style;
    QString title;
};

// While active, MsgBox shows no window: it records each message and answers
// with the next queued answer, or the box's default button when none is queued.
namespace MsgBoxSeam {
void activate();
void deactivate();
void queueAnswer(int answer);
const std::vector<ShownMessage>& shown();
}  // namespace MsgBoxSeam

}  // namespace scatterwright
