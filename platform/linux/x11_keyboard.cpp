// The keyboard's lock toggles (Xkb indicators) and held modifier keys (the server's key
// map), read on a connection of our own so that any thread may ask.
#include "platform/linux/x11_connection.h"
#include "platform/platform.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <mutex>

namespace {

struct keyboard_connection {
    Display* display = nullptr;
    bool tried = false;
    Atom caps_lock = None;
    Atom num_lock = None;
    Atom scroll_lock = None;
};

std::mutex keyboard_connection_lock;
keyboard_connection connection;

// Opened on first use; without a display every state reads as off.
Display* open_connection() {
    if (!connection.tried) {
        connection.tried = true;
        connection.display = XOpenDisplay(nullptr);
        if (connection.display != nullptr) {
            x11_watch_connection(connection.display);
            // Indicator names the server does not know stay None and read as off.
            connection.caps_lock = XInternAtom(connection.display, "Caps Lock", True);
            connection.num_lock = XInternAtom(connection.display, "Num Lock", True);
            connection.scroll_lock = XInternAtom(connection.display, "Scroll Lock", True);
        }
    }
    return connection.display;
}

// Mapping changes reach every client; keep the key-code lookup current with them.
void follow_mapping_changes(Display* display) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
    }
}

bool indicator_on(Display* display, Atom name) {
    if (name == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr)) return false;
    return on != False;
}

bool key_held(Display* display, const char keys[32], KeySym symbol) {
    KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0) return false;
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

} // namespace

platform_keyboard_state platform_read_keyboard() {
    std::lock_guard<std::mutex> guard(keyboard_connection_lock);
    platform_keyboard_state snapshot;
    Display* display = open_connection();
    if (display == nullptr || x11_connection_lost()) return snapshot;
    follow_mapping_changes(display);

    snapshot.caps_lock_on = indicator_on(display, connection.caps_lock);
    snapshot.num_lock_on = indicator_on(display, connection.num_lock);
    snapshot.scroll_lock_on = indicator_on(display, connection.scroll_lock);

    char keys[32] = {};
    XQueryKeymap(display, keys);
    snapshot.left_shift_held = key_held(display, keys, XK_Shift_L);
    snapshot.right_shift_held = key_held(display, keys, XK_Shift_R);
    snapshot.left_ctrl_held = key_held(display, keys, XK_Control_L);
    snapshot.right_ctrl_held = key_held(display, keys, XK_Control_R);
    snapshot.left_alt_held = key_held(display, keys, XK_Alt_L);
    snapshot.right_alt_held = key_held(display, keys, XK_Alt_R);
    snapshot.scroll_lock_key_held = key_held(display, keys, XK_Scroll_Lock);
    return snapshot;
}
