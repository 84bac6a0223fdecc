// Counts the colours in a rectangle of a window as the X server holds it: prints the
// number of distinct colours and the number of pixels that are not black. A picture drawn
// with nearest-neighbour scaling keeps the few colours of its screen; a smoothed one
// blends them into many; a letterbox bar has no lit pixel.
// Usage: window_colours WINDOW_ID [LEFT TOP WIDTH HEIGHT]
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace {

int on_x_error(Display*, XErrorEvent*) {
    std::fprintf(stderr, "window_colours: the window cannot be read\n");
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s WINDOW_ID [LEFT TOP WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_colours: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(on_x_error);
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    int left = 0, top = 0, width = attributes.width, height = attributes.height;
    if (argc == 6) {
        left = std::atoi(argv[2]);
        top = std::atoi(argv[3]);
        width = std::atoi(argv[4]);
        height = std::atoi(argv[5]);
        if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > attributes.width ||
            top + height > attributes.height) {
            std::fprintf(stderr, "window_colours: the rectangle is not inside the window\n");
            return 2;
        }
    }
    XImage* image = XGetImage(display, window, left, top, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    const unsigned long colour_bits = image->red_mask | image->green_mask | image->blue_mask;
    std::unordered_set<unsigned long> colours;
    long lit = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const unsigned long pixel = XGetPixel(image, x, y) & colour_bits;
            colours.insert(pixel);
            lit += pixel != 0 ? 1 : 0;
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    std::printf("%zu %ld\n", colours.size(), lit);
    return 0;
}
