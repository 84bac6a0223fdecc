// Sends a WM_DELETE_WINDOW client message to a window, as a window manager does when
// the user clicks the close button. Usage: send_wm_delete WINDOW_ID [COUNT [PID]]
// With a PID it then watches that process end (for at most 5 s), checking all the while
// that the window still exists, and prints "ended after N ms" or "window gone while the
// process ran" or "still running"; the exit status is 0 only for the first.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool window_missing = false;

int note_missing_window(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow) window_missing = true;
    return 0;
}

// True while the process exists and has not ended (a zombie has ended).
bool process_running(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WINDOW_ID [COUNT [PID]]\n", argv[0]);
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const int count = argc > 2 ? std::atoi(argv[2]) : 1;
    const long pid = argc > 3 ? std::atol(argv[3]) : 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(note_missing_window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const auto sent = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    if (pid == 0) return 0;

    while (std::chrono::steady_clock::now() - sent < std::chrono::seconds(5)) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        XSync(display, False);
        const bool running = process_running(pid);
        if (!running) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - sent);
            std::printf("ended after %lld ms\n", static_cast<long long>(ms.count()));
            return 0;
        }
        if (window_missing) {
            // The server also removes the window when the ending process's connection
            // closes, a moment before the process counts as ended: allow for that.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (process_running(pid)) {
                std::printf("window gone while the process ran\n");
                return 1;
            }
            window_missing = false;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("still running\n");
    return 1;
}
