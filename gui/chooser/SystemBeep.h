#pragma once
// The system beep, which tests count instead of hearing.

#include <functional>

namespace scatterwright {

void SystemBeep();

// While active, SystemBeep makes no sound: it counts, then calls the listener.
namespace SystemBeepSeam {
void activate(std::function<void()> listener = {});
int count();
void deactivate();
}  // namespace SystemBeepSeam

}  // namespace scatterwright
