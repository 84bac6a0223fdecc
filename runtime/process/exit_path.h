// The single way the process ends.
#pragma once

// The window's close request (close button, Alt+F4 through the window system, logout).
void window_close_hook();
[[noreturn]] void exit_path();
