// The keyboard's lock toggles (Xkb indicators) and held modifier keys (the server's key
// map), read on a connection of our own so that any thread may ask.
#include "platform/desktop_services.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <mutex>

namespace {

std::mutex keyboard_connection_lock;
Display* keyboard_display = nullptr;
bool keyboard_display_tried = false;

Display* keyboard_connection() {
    if (!keyboard_display_tried) {
        keyboard_display_tried = true;
        // Without Xkb on the server the lock states read as off; held keys still work.
        keyboard_display = XOpenDisplay(nullptr);
    }
    return keyboard_display;
}

bool indicator_on(Display* display, const char* name) {
    Atom atom = XInternAtom(display, name, True);
    if (atom == None) return false;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
    return on != False;
}

bool key_held(Display* display, const char keys[32], KeySym symbol) {
    KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0) return false;
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

} // namespace

keyboard_snapshot x11_read_keyboard() {
    std::lock_guard<std::mutex> guard(keyboard_connection_lock);
    keyboard_snapshot snapshot;
    Display* display = keyboard_connection();
    if (display == nullptr) return snapshot;

    snapshot.caps_lock_on = indicator_on(display, "Caps Lock");
    snapshot.num_lock_on = indicator_on(display, "Num Lock");
    snapshot.scroll_lock_on = indicator_on(display, "Scroll Lock");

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
