// Measures the program as a person sees it, through the X server: how long it takes to
// show its first picture, and how long a key takes to change the window.
//
//   frame_probe start OUT PROGRAM [ARGS...]
//       Starts PROGRAM (its output in OUT) and waits for its window and its first picture.
//       Prints "pid P window W mapped_ms M first_frame_ms F", times from the moment just
//       before the process was started. The first picture is the first capture of the
//       mapped window in which some pixel differs from the screen's background: before
//       its first frame the window shows the background under it, which the probe makes
//       white first (the program's first frame may well be black).
//       The program keeps running when the probe ends.
//   frame_probe latency WINDOW COUNT
//       Types "+" and "-" in turn (real key events through the server to the focused
//       window), each at a random point of the display loop's period, and times each key
//       to the first change of the window's pixels. Prints every time, then
//       "median_ms X p95_ms Y max_ms Z samples N". The window must show nothing else that
//       changes (the drill's reading screen has no blinking cursor).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// A window may vanish or change size between two calls: errors are not fatal here.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

struct capture {
    bool ok = false;
    int width = 0; // the window's size
    int height = 0;
    int visible_width = 0; // the part on the screen, which is what `pixels` holds
    int bytes_per_pixel = 0;
    int bytes_per_line = 0;
    std::vector<char> pixels;
};

capture read_pixels(Display* display, Drawable drawable, int x, int y, int width, int height) {
    capture result;
    XImage* image =
        XGetImage(display, drawable, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return result;
    result.ok = true;
    result.width = result.visible_width = width;
    result.height = height;
    result.bytes_per_pixel = image->bits_per_pixel / 8;
    result.bytes_per_line = image->bytes_per_line;
    result.pixels.assign(image->data, image->data + size_t(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return result;
}

capture window_pixels(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    // Only the part on the screen can be read: a window placed without a window manager
    // sits at (-1,-1).
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const int left = std::max(0, -x), top = std::max(0, -y);
    const int width = std::min(attributes.width, DisplayWidth(display, 0) - x) - left;
    const int height = std::min(attributes.height, DisplayHeight(display, 0) - y) - top;
    if (width <= 0 || height <= 0) return {};
    capture result = read_pixels(display, window, left, top, width, height);
    result.width = attributes.width;
    result.height = attributes.height;
    return result;
}

bool differs(const capture& a, const capture& b) {
    return a.width != b.width || a.height != b.height || a.pixels != b.pixels;
}

// True when some pixel is not the background's: the program has drawn a frame.
bool shows_frame(const capture& c, const std::vector<char>& background) {
    if (!c.ok || c.bytes_per_pixel != int(background.size())) return false;
    for (int row = 0; row < c.height && size_t(row + 1) * c.bytes_per_line <= c.pixels.size();
         ++row) {
        const char* line = c.pixels.data() + size_t(row) * c.bytes_per_line;
        for (int column = 0; column < c.visible_width; ++column)
            if (!std::equal(background.begin(), background.end(),
                            line + column * c.bytes_per_pixel))
                return true;
    }
    return false;
}

std::set<Window> top_level_windows(Display* display) {
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::set<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) {
        windows.insert(children, children + count);
        XFree(children);
    }
    return windows;
}

int start_program(Display* display, int argc, char** argv) {
    if (argc < 4) return 2;
    // A window shows the background under it until the program draws its first frame:
    // white, so that a black frame counts too. The background's pixel in the captures'
    // format is read from the screen's last pixel, where no window will be.
    const Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, WhitePixel(display, 0));
    XClearWindow(display, root);
    const capture corner = read_pixels(display, root, DisplayWidth(display, 0) - 1,
                                       DisplayHeight(display, 0) - 1, 1, 1);
    if (!corner.ok) return 1;
    const std::vector<char> background(corner.pixels.begin(),
                                       corner.pixels.begin() + corner.bytes_per_pixel);
    const std::set<Window> before = top_level_windows(display);
    XSync(display, False);

    const auto started = clock_type::now();
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
            close(out);
        }
        execv(argv[3], argv + 3);
        _exit(127);
    }

    Window window = 0;
    double mapped_ms = -1, first_frame_ms = -1;
    while (ms_since(started) < 20000) {
        if (window == 0) {
            for (Window w : top_level_windows(display)) {
                if (before.count(w)) continue;
                XWindowAttributes attributes{};
                if (XGetWindowAttributes(display, w, &attributes) &&
                    attributes.map_state == IsViewable && attributes.width > 1) {
                    window = w;
                    mapped_ms = ms_since(started);
                    break;
                }
            }
        }
        if (window != 0 && shows_frame(window_pixels(display, window), background)) {
            first_frame_ms = ms_since(started);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("pid %d window 0x%lx mapped_ms %.1f first_frame_ms %.1f\n", int(pid),
                static_cast<unsigned long>(window), mapped_ms, first_frame_ms);
    return first_frame_ms < 0 ? 1 : 0;
}

// Presses and releases the key that types `keysym`, with Shift held when the keysym sits
// on the key's second level.
void type_keysym(Display* display, KeySym keysym, clock_type::time_point& pressed) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shifted) {
        XTestFakeKeyEvent(display, shift, True, 0);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pressed = clock_type::now();
    XTestFakeKeyEvent(display, code, True, 0);
    XFlush(display);
    XTestFakeKeyEvent(display, code, False, 0);
    if (shifted) XTestFakeKeyEvent(display, shift, False, 0);
    XFlush(display);
}

int measure_latency(Display* display, int argc, char** argv) {
    if (argc < 4) return 2;
    const Window window = Window(std::strtoul(argv[2], nullptr, 0));
    const int rounds = std::atoi(argv[3]);
    std::mt19937 random(12345);
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(80 + random() % 64));
        const capture before = window_pixels(display, window);
        if (!before.ok) {
            std::printf("window gone\n");
            return 1;
        }
        clock_type::time_point pressed;
        type_keysym(display, round % 2 == 0 ? XK_plus : XK_minus, pressed);
        bool seen = false;
        while (ms_since(pressed) < 2000) {
            if (differs(window_pixels(display, window), before)) {
                seen = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (!seen) {
            std::printf("round %d: no change within 2 s\n", round);
            return 1;
        }
        times.push_back(ms_since(pressed));
        std::printf("key %d: %.1f ms\n", round, times.back());
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    const double p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    std::printf("median_ms %.1f p95_ms %.1f max_ms %.1f samples %zu\n", median, p95, sorted.back(),
                sorted.size());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "frame_probe: no display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);
    int result = 2;
    if (argc >= 2 && std::strcmp(argv[1], "start") == 0)
        result = start_program(display, argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "latency") == 0)
        result = measure_latency(display, argc, argv);
    if (result == 2)
        std::fprintf(stderr, "usage: frame_probe start OUT PROGRAM [ARGS...] | "
                             "frame_probe latency WINDOW COUNT\n");
    XCloseDisplay(display);
    return result;
}
