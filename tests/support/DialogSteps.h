#pragma once
// Steps taken inside a dialog that the test's own call shows modally.

#include "tests/support/ModalAnswer.h"

#include <QDialog>

#include <functional>
#include <source_location>

namespace scatterwright::testing {

// Runs the steps once dialog is shown modally. Steps stopped by a failed check
// leave it open; it is then cancelled, so that the test fails instead of
// waiting. A window whose first Cancel ends work it is running (the placement
// window's measurement) is closed by the second.
inline void WhenDialogShown(QDialog& dialog, std::function<void()> steps,
                            const std::source_location where = std::source_location::current())
{
    WhenModalShown(
        FirstLook::AtOnce,
        [&dialog, steps = std::move(steps)](QWidget* modal) {
            if (modal != &dialog)
                qFatal("the %s window is not shown modally", qPrintable(dialog.windowTitle()));
            steps();
            for (int i = 0; i < 2 && dialog.isVisible(); ++i)
                dialog.reject();
        },
        where);
}

}  // namespace scatterwright::testing
