// A small X window that takes the keyboard focus away from the program under test, so
// that keys can be pressed and released where the program does not see them.
// Usage: focus_sink   (prints the window id, then waits until killed)
#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "focus_sink: no display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 700, 0, 120, 80, 0,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "focus_sink");
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask);
    XMapWindow(display, window);
    XFlush(display);
    std::printf("%lu\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event); // keys are taken and dropped
    }
}
