// Prints the text rows a window shows, read straight from the X server with the 8x8
// glyphs (every pixel that is not black counts as written): the same reading as a
// screenshot through screen_text, without an image file in between, so that the tests can
// poll the screen often. Usage: window_text WINDOW_ID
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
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
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    const unsigned long colour_bits = image->red_mask | image->green_mask | image->blue_mask;
    const int width = attributes.width, height = attributes.height;
    std::vector<uint8_t> lit(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            lit[size_t(y) * size_t(width) + size_t(x)] =
                (XGetPixel(image, x, y) & colour_bits) != 0;
    XDestroyImage(image);
    XCloseDisplay(display);
    for (const std::string& row : read_text_rows(lit, width, height))
        std::printf("%s\n", row.c_str());
    return 0;
}
