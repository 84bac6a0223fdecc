#include "platform/linux/x11_connection.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<bool> lost{false};
std::atomic<Display*> window_display{nullptr};
std::atomic<void (*)()> window_lost_handler{nullptr};

// Called first by Xlib on a broken connection; the exit handler below decides what then.
int note_lost_connection(Display*) {
    lost = true;
    return 0;
}

// Replaces Xlib's exit(1). For the window's connection it hands the end to the runtime
// and never returns into freeglut or the GL driver; for others it returns, and Xlib then
// lets their calls fail.
void after_lost_connection(Display* display, void*) {
    lost = true;
    if (display != window_display.load()) return;
    if (void (*handler)() = window_lost_handler.load(); handler != nullptr) handler();
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void install_io_error_handler() {
    static std::atomic<bool> installed{false};
    if (!installed.exchange(true)) XSetIOErrorHandler(note_lost_connection);
}

} // namespace

void x11_watch_window_connection(Display* display, void (*on_lost)()) {
    install_io_error_handler();
    window_lost_handler = on_lost;
    window_display = display;
    XSetIOErrorExitHandler(display, after_lost_connection, nullptr);
}

void x11_watch_connection(Display* display) {
    install_io_error_handler();
    XSetIOErrorExitHandler(display, after_lost_connection, nullptr);
}

bool x11_connection_lost() {
    return lost.load();
}
