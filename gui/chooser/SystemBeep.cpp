#include "gui/chooser/SystemBeep.h"

#include <QApplication>

namespace scatterwright {

namespace {

struct Seam {
    bool active = false;
    int count = 0;
    std::function<void()> listener;
};

Seam& seam()
{
    static Seam s;
    return s;
}

}  // namespace

void SystemBeep()
{
    if (!seam().active) {
        QApplication::beep();
        return;
    }
    ++seam().count;
    if (seam().listener)
        seam().listener();
}

namespace SystemBeepSeam {

void activate(std::function<void()> listener)
{
    seam() = Seam{};
    seam().active = true;
    seam().listener = std::move(listener);
}

int count() { return seam().count; }

void deactivate() { seam() = Seam{}; }

}  // namespace SystemBeepSeam

}  // namespace scatterwright
