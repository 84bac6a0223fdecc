// X key events in the platform's neutral form.
#pragma once

#include "platform/platform.h"

#include <X11/Xlib.h>

// The neutral event of an X key press or release; `repeat` is the caller's to set.
platform_key_event neutral_key_event(Display* display, unsigned keycode, unsigned state, bool down);
// The Unicode character of a keysym; 0 for keysyms that type none.
uint32_t unicode_of_keysym(KeySym symbol);
