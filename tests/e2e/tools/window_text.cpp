// Prints the text rows a window shows, read straight from the X server with the 8x8
// glyphs (every pixel that is not black counts as written): the same reading as a
// screenshot through screen_text, without an image file in between, so that the tests can
// poll the screen often. With a rectangle, the picture drawn there at another size is
// first sampled back to the frame's size at the centres of its pixels (nearest
// neighbour), as a full-screen presentation shows a frame.
// Usage: window_text WINDOW_ID [LEFT TOP WIDTH HEIGHT FRAME_WIDTH FRAME_HEIGHT]
#include "tests/support/glyph_reader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// X errors (a window that went away) end the program with a failure, not an abort.
int on_x_error(Display*, XErrorEvent*) {
    std::fprintf(stderr, "window_text: the window cannot be read\n");
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 8) {
        std::fprintf(stderr,
                     "usage: %s WINDOW_ID [LEFT TOP WIDTH HEIGHT FRAME_WIDTH FRAME_HEIGHT]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_text: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(on_x_error);
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    int left = 0, top = 0, width = attributes.width, height = attributes.height;
    int frame_width = width, frame_height = height;
    if (argc == 8) {
        left = std::atoi(argv[2]);
        top = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
        frame_width = std::atoi(argv[6]);
        frame_height = std::atoi(argv[7]);
        if (left < 0 || top < 0 || width <= 0 || height <= 0 || frame_width <= 0 ||
            frame_height <= 0 || left + width > attributes.width ||
            top + height > attributes.height) {
            std::fprintf(stderr, "window_text: the rectangle is not inside the window\n");
            return 2;
        }
    }
    XImage* image = XGetImage(display, window, left, top, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    const unsigned long colour_bits = image->red_mask | image->green_mask | image->blue_mask;
    std::vector<uint8_t> lit(size_t(frame_width) * size_t(frame_height));
    for (int y = 0; y < frame_height; y++) {
        const int source_y = int((2 * int64_t(y) + 1) * height / (2 * int64_t(frame_height)));
        for (int x = 0; x < frame_width; x++) {
            const int source_x = int((2 * int64_t(x) + 1) * width / (2 * int64_t(frame_width)));
            lit[size_t(y) * size_t(frame_width) + size_t(x)] =
                (XGetPixel(image, source_x, source_y) & colour_bits) != 0;
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    for (const std::string& row : read_text_rows(lit, frame_width, frame_height))
        std::printf("%s\n", row.c_str());
    return 0;
}
