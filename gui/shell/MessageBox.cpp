#include "gui/shell/MessageBox.h"

#include "gui/shell/ProgramEnd.h"

#include <QMessageBox>
#include <QPushButton>

#include <deque>

namespace scatterwright {

namespace {

struct Seam {
    bool active = false;
    std::deque<int> answers;
    std::vector<ShownMessage> shown;
};

Seam& seam()
{
    static Seam s;
    return s;
}

constexpr int kButtonSetBits = 7;
constexpr int kIconBits = 0x70;

int buttonSet(int style) { return style & kButtonSetBits; }
bool secondIsDefault(int style) { return (style & MsgBoxStyle::SecondIsDefault) != 0; }

int defaultAnswer(int style)
{
    switch (buttonSet(style)) {
    case MsgBoxStyle::OkCancel: return secondIsDefault(style) ? AnswerCancel : AnswerOK;
    case MsgBoxStyle::YesNo: return secondIsDefault(style) ? AnswerNo : AnswerYes;
    default: return AnswerOK;
    }
}

// What a box closed without a button answers.
int closedAnswer(int style) { return buttonSet(style) == MsgBoxStyle::YesNo ? AnswerNo : AnswerCancel; }

QMessageBox::Icon iconFor(int style)
{
    switch (style & kIconBits) {
    case MsgBoxStyle::Stop: return QMessageBox::Critical;
    case MsgBoxStyle::Question: return QMessageBox::Question;
    case MsgBoxStyle::Exclamation: return QMessageBox::Warning;
    case MsgBoxStyle::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

int MsgBox(const QString& text, int style, const QString& title)
{
    if (seam().active) {
        seam().shown.push_back({text, style, title});
        if (seam().answers.empty())
            return defaultAnswer(style);
        const int answer = seam().answers.front();
        seam().answers.pop_front();
        return answer;
    }
    // A box the program would open while it ends is answered as one closed at once.
    if (ProgramEnding())
        return closedAnswer(style);

    QMessageBox box(iconFor(style), title, QString(text).replace(QStringLiteral("\n\r"), QStringLiteral("\n")));
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    switch (buttonSet(style)) {
    case MsgBoxStyle::OkCancel:
        first = box.addButton(QMessageBox::Ok);
        second = box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(second);
        break;
    case MsgBoxStyle::YesNo:
        first = box.addButton(QMessageBox::Yes);
        second = box.addButton(QMessageBox::No);
        box.setEscapeButton(second);
        break;
    default:
        first = box.addButton(QMessageBox::Ok);
        box.setEscapeButton(first);
        break;
    }
    box.setDefaultButton(second && secondIsDefault(style) ? second : first);
    box.exec();

    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return AnswerOK;
    case QMessageBox::Yes: return AnswerYes;
    case QMessageBox::No: return AnswerNo;
    default: return closedAnswer(style);
    }
}

namespace MsgBoxSeam {

void activate()
{
    seam() = Seam{};
    seam().active = true;
}

void deactivate() { seam() = Seam{}; }

void queueAnswer(int answer) { seam().answers.push_back(answer); }

const std::vector<ShownMessage>& shown() { return seam().shown; }

}  // namespace MsgBoxSeam

}  // namespace scatterwright
