#pragma once
// Finding a window, or a window's control, by its object name, as every
// window test does.

#include <QApplication>
#include <QString>
#include <QWidget>

namespace scatterwright::testing {

// The window's control of that name and type; a test that asks for one the
// window does not have stops there, naming both.
template <typename Control = QWidget>
Control* control(const QWidget& window, const char* name)
{
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (!found)
        qFatal("%s has no control %s", qPrintable(window.objectName()), name);
    return found;
}

// The application's top-level window of that object name; null when it has none.
inline QWidget* topLevelNamed(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name)
            return window;
    return nullptr;
}

}  // namespace scatterwright::testing
