// LoadedWindow: a window kind loaded at most once, made on first use, found
// again until it is destroyed, and unloaded when the event loop ends.

#include "gui/shell/LoadedWindow.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtTest>

using namespace scatterwright;

namespace {

// Counts constructions and never goes down, so a test takes the count before it loads and compares
// the difference.
class Window final : public QWidget {
public:
    static int made;
    Window() { ++made; }
};
int Window::made = 0;

// The factory runs only when no window is loaded. A second call that returns the first pointer and
// leaves the count alone shows that it was not run again.
Window* Load()
{
    return LoadedWindow<Window>::findOrLoad([] { return new Window; });
}

}  // namespace

class tst_LoadedWindow final : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function, so a window left loaded by one test cannot be found by the
    // next.
    void cleanup() { LoadedWindow<Window>::unload(); }

    void loadedOnceAndFoundAgain()
    {
        QVERIFY(!LoadedWindow<Window>::find());
        const int before = Window::made;
        Window* first = Load();
        QCOMPARE(Load(), first);
        QCOMPARE(LoadedWindow<Window>::find(), first);
        QCOMPARE(Window::made, before + 1);
    }

    void aDestroyedWindowIsLoadedAfresh()
    {
        delete Load();
        QVERIFY(!LoadedWindow<Window>::find());
        const int before = Window::made;
        QVERIFY(Load());
        QCOMPARE(Window::made, before + 1);
    }

    void unloadDestroysAtOnce()
    {
        // QPointer turns null when its object is destroyed. No events are processed before the
        // check, so a deferred deletion would fail here.
        const QPointer<Window> loaded = Load();
        LoadedWindow<Window>::unload();
        QVERIFY(loaded.isNull());
        QVERIFY(!LoadedWindow<Window>::find());
    }

    void theEndOfTheEventLoopUnloads()
    {
        const QPointer<Window> loaded = Load();
        // The zero timer fires only once exec() is running; a quit() called before that would have
        // no effect on the loop.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QVERIFY(loaded.isNull());
    }
};

QTEST_MAIN(tst_LoadedWindow)
#include "tst_LoadedWindow.moc"
