// Reads a rectangle of a window straight from the X server, for the tools that look at
// the program's window without a screenshot file.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

struct window_image {
    Display* display = nullptr;
    XImage* image = nullptr;
    unsigned long colour_bits = 0; // the bits of a pixel that hold its colour
};

inline unsigned long window_pixel_colour(const window_image& read, int x, int y) {
    return XGetPixel(read.image, x, y) & read.colour_bits;
}

// Whether the pixel at x, y of the image read is other than black.
inline bool window_pixel_lit(const window_image& read, int x, int y) {
    return window_pixel_colour(read, x, y) != 0;
}

// Opens the display and reads the window WINDOW_ID, whole when rectangle is null, or else
// the rectangle LEFT TOP WIDTH HEIGHT given as four arguments. A failure is told on
// standard error under the tool's name and ends the tool: status 2 for a rectangle that
// is not inside the window, 1 for anything else (X errors included: a window that went
// away is a failure, not an abort).
inline window_image read_window_image(const char* tool, const char* window_id,
                                      char* const* rectangle) {
    static const char* tool_name = nullptr;
    tool_name = tool;
    window_image read;
    read.display = XOpenDisplay(nullptr);
    if (read.display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", tool);
        std::exit(1);
    }
    XSetErrorHandler([](Display*, XErrorEvent*) -> int {
        std::fprintf(stderr, "%s: the window cannot be read\n", tool_name);
        std::exit(1);
    });
    const Window window = Window(std::strtoul(window_id, nullptr, 0));
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(read.display, window, &attributes)) std::exit(1);
    int left = 0, top = 0, width = attributes.width, height = attributes.height;
    if (rectangle != nullptr) {
        left = std::atoi(rectangle[0]);
        top = std::atoi(rectangle[1]);
        width = std::atoi(rectangle[2]);
        height = std::atoi(rectangle[3]);
        if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > attributes.width ||
            top + height > attributes.height) {
            std::fprintf(stderr, "%s: the rectangle is not inside the window\n", tool);
            std::exit(2);
        }
    }
    read.image = XGetImage(read.display, window, left, top, unsigned(width), unsigned(height),
                           AllPlanes, ZPixmap);
    if (read.image == nullptr) std::exit(1);
    read.colour_bits = read.image->red_mask | read.image->green_mask | read.image->blue_mask;
    return read;
}

inline void close_window_image(window_image& read) {
    XDestroyImage(read.image);
    XCloseDisplay(read.display);
    read = window_image{};
}
