#include "gui/shell/SplashWindow.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace scatterwright {

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

}  // namespace

// Qt's own splash screen type is not used: it changes how Qt itself treats
// the window, and the modal About window then no longer took the key for its
// OK button. Only the window manager is told.
void MarkAsSplashScreen(QWidget* window)
{
    // The offscreen platform answers for X11 as well, with no connection of its own.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb") || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t type = InternAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t splash = InternAtom(connection, "_NET_WM_WINDOW_TYPE_SPLASH");
    if (type != XCB_ATOM_NONE && splash != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &splash);
    // Some window managers still let a splash screen be moved; the Motif hints
    // offer it no function at all and no decoration.
    const xcb_atom_t motif = InternAtom(connection, "_MOTIF_WM_HINTS");
    const uint32_t functionsAndDecorations = 1 | 2;
    const uint32_t hints[5] = {functionsAndDecorations, 0, 0, 0, 0};
    if (motif != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
    xcb_flush(connection);
}

}  // namespace scatterwright
