// Measures the time from a key event sent to a window to the first change of the
// window's contents, as a person would see it. Usage: key_latency WINDOW_ID [COUNT]
// Each round types one letter (as a synthetic key event, which the window library takes
// like any other) and polls the window's pixels; the window must show nothing else that
// changes (hide a blinking cursor first). Prints every time and the median and 95th
// percentile in milliseconds; exits 1 when a key never showed within a second.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

std::vector<char> window_pixels(Display* display, Window window, int width, int height) {
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::vector<char> pixels(image->data, image->data + size_t(image->bytes_per_line) * height);
    XDestroyImage(image);
    return pixels;
}

void send_key(Display* display, Window window, KeyCode keycode, int type) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = keycode;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WINDOW_ID [COUNT]\n", argv[0]);
        return 2;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 40;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    const KeyCode keycode = XKeysymToKeycode(display, XK_x);

    std::vector<double> times;
    srand(12345);
    for (int round = 0; round < rounds; ++round) {
        // Start at a random point of the display loop's period.
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + rand() % 40));
        const std::vector<char> before =
            window_pixels(display, window, attributes.width, attributes.height);
        const auto sent = clock_type::now();
        send_key(display, window, keycode, KeyPress);
        send_key(display, window, keycode, KeyRelease);
        XFlush(display);
        bool seen = false;
        while (clock_type::now() - sent < std::chrono::seconds(1)) {
            if (window_pixels(display, window, attributes.width, attributes.height) != before) {
                seen = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!seen) {
            std::printf("round %d: no change within a second\n", round);
            return 1;
        }
        times.push_back(
            std::chrono::duration<double, std::milli>(clock_type::now() - sent).count());
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    std::printf("key to frame latency over %zu keys: median %.1f ms, 95th percentile %.1f ms, "
                "max %.1f ms\n",
                times.size(), median, p95, sorted.back());
    XCloseDisplay(display);
    return 0;
}
