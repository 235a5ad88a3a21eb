#include "gui/shell/ProgramEnd.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace scatterwright {

namespace {

bool g_ending = false;

// Cancels the dialog as its own Cancel would, so that it stops what it is
// doing (the Placement window's measuring first), then closes it for good.
void PutAway(QWidget* modal)
{
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
    modal->hide();
}

}  // namespace

void BeginProgramEnd()
{
    g_ending = true;
    // Each window put away leaves the next one out as the active modal window;
    // one that will not go is not asked twice.
    QWidget* last = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == last)
            break;
        PutAway(modal);
        last = modal;
    }
}

bool ProgramEnding() { return g_ending; }

}  // namespace scatterwright
