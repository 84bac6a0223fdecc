// Losing the X server (a logout with the program open): Xlib's own handling ends the
// process from inside whichever call noticed, behind the runtime's back. Every connection
// of ours is watched instead: a lost window connection asks the runtime to end through its
// own exit path and parks the window thread, which must never touch the window or the GL
// driver again; the other connections just fail their calls.
#pragma once

#include <X11/Xlib.h>

// The window's connection: on loss `on_lost` runs on the thread that noticed, and that
// thread then sleeps until the process ends.
void x11_watch_window_connection(Display* display, void (*on_lost)());
// A connection of our own (keyboard states, message boxes): on loss its calls fail.
void x11_watch_connection(Display* display);
// True once any connection to the server was lost.
bool x11_connection_lost();
