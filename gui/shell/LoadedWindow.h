#pragma once
// The windows the program keeps loaded at most once: made when first wanted,
// found again by every later call, and unloaded when the event loop ends, or
// with the application object when no event loop ran.

#include <QCoreApplication>
#include <QPointer>

namespace scatterwright {

template <typename Window>
class LoadedWindow final {
public:
    LoadedWindow() = delete;

    // The loaded window, or null when none is loaded.
    static Window* find() { return loaded(); }

    // The loaded window; when none is loaded, the window `load()` makes, which
    // is loaded from then on.
    template <typename Load>
    static Window* findOrLoad(Load load)
    {
        if (!loaded()) {
            loaded() = load();
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, loaded().data(), &QObject::deleteLater);
            static const bool unloadsWithTheApplication = (qAddPostRoutine(unload), true);
            Q_UNUSED(unloadsWithTheApplication);
        }
        return loaded();
    }

    // Destroys the loaded window at once, if there is one.
    static void unload() { delete loaded().data(); }

private:
    static QPointer<Window>& loaded()
    {
        static QPointer<Window> window;
        return window;
    }
};

}  // namespace scatterwright
