// Tells whether a message box shows given lines of text: each line is drawn with the
// boxes' font ("fixed", black) into a pixmap, and its ink is looked for, pixel for pixel,
// anywhere in the box window as the X server holds it. Prints "found: LINE" or
// "missing: LINE" per line; the status is 0 only when every line was found.
// Usage: box_text WINDOW_ID LINE...
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int on_x_error(Display*, XErrorEvent*) {
    std::fprintf(stderr, "box_text: the window cannot be read\n");
    std::exit(1);
}

struct ink_mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink; // 1 where the pixel is the text colour
    bool at(int x, int y) const { return ink[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

ink_mask mask_of(XImage* image, int width, int height, unsigned long text_pixel) {
    ink_mask mask;
    mask.width = width;
    mask.height = height;
    mask.ink.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            mask.ink[size_t(y) * size_t(width) + size_t(x)] = XGetPixel(image, x, y) == text_pixel;
    return mask;
}

// The line as the box draws it: text pixels on a background of another colour.
ink_mask render_line(Display* display, XFontStruct* font, const char* line,
                     unsigned long text_pixel, unsigned long other_pixel) {
    const int length = int(std::strlen(line));
    const int width = XTextWidth(font, line, length);
    const int height = font->ascent + font->descent;
    if (width <= 0 || height <= 0) return {};
    const int screen = DefaultScreen(display);
    Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), unsigned(width),
                                  unsigned(height), unsigned(DefaultDepth(display, screen)));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, other_pixel);
    XFillRectangle(display, pixmap, gc, 0, 0, unsigned(width), unsigned(height));
    XSetForeground(display, gc, text_pixel);
    XDrawString(display, pixmap, gc, 0, font->ascent, line, length);
    XImage* image =
        XGetImage(display, pixmap, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    ink_mask mask = mask_of(image, width, height, text_pixel);
    XDestroyImage(image);
    XFreeGC(display, gc);
    XFreePixmap(display, pixmap);
    return mask;
}

bool contains(const ink_mask& box, const ink_mask& line) {
    if (line.width == 0 || line.width > box.width || line.height > box.height) return false;
    for (int top = 0; top + line.height <= box.height; top++)
        for (int left = 0; left + line.width <= box.width; left++) {
            bool same = true;
            for (int y = 0; y < line.height && same; y++)
                for (int x = 0; x < line.width && same; x++)
                    same = box.at(left + x, top + y) == line.at(x, y);
            if (same) return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s WINDOW_ID LINE...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "box_text: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(on_x_error);
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    if (font == nullptr) {
        std::fprintf(stderr, "box_text: no font \"fixed\"\n");
        return 1;
    }
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    const int screen = DefaultScreen(display);
    const unsigned long text_pixel = BlackPixel(display, screen);
    const unsigned long other_pixel = WhitePixel(display, screen);
    const ink_mask box = mask_of(image, attributes.width, attributes.height, text_pixel);
    XDestroyImage(image);

    int missing = 0;
    for (int i = 2; i < argc; i++) {
        bool found = contains(box, render_line(display, font, argv[i], text_pixel, other_pixel));
        std::printf("%s: %s\n", found ? "found" : "missing", argv[i]);
        missing += found ? 0 : 1;
    }
    XFreeFont(display, font);
    XCloseDisplay(display);
    return missing == 0 ? 0 : 1;
}
