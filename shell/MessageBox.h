#pragma once
// Modal message boxes described by the platform's style values:
// buttons (0 OK, 1 OK and Cancel, 4 Yes and No) + icon (16 stop, 32 question,
// 64 information) + default button (256 = the second).

#include <QString>

#include <vector>

namespace scatterwright {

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
