#include "app/WindowStart.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace scatterwright {

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

std::vector<HeldMessage>& HeldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

// Qt ends the process with abort() when its display plugin cannot start, after
// a few lines about plugins. Those lines are held back while the application
// object is made, so that a missing display gives one line of our own instead.
void HoldWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        const std::string why = display && *display ? "DISPLAY=" + std::string(display) + " cannot be reached"
                                                    : std::string("DISPLAY is not set");
        std::fprintf(stderr,
                     "scatterwright: no display to open the window on (%s); for a run without a window use "
                     "--create or --append, see scatterwright --help\n",
                     why.c_str());
        std::_Exit(EXIT_FAILURE);
    }
    HeldMessages().push_back({type, context.category ? context.category : "", text});
}

}  // namespace

int RunWindow(int& argc, char** argv, const std::function<int()>& windows)
{
    const QtMessageHandler previous = qInstallMessageHandler(HoldWhileStarting);
    QApplication application(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& message : HeldMessages()) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        if (previous)
            previous(message.type, context, message.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message.text));
    }
    HeldMessages().clear();
    return windows();
}

}  // namespace scatterwright
