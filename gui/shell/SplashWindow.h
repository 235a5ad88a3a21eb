#pragma once
// Telling the window manager that a window is a splash screen.

class QWidget;

namespace scatterwright {

// Marks the window, before it is first shown, as a splash screen to EWMH
// window managers on X11, which then neither frame, move nor minimise it.
// Nothing on other platforms, which have no such hint.
void MarkAsSplashScreen(QWidget* window);

}  // namespace scatterwright
