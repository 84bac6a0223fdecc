// Counts the colours in a rectangle of a window as the X server holds it: prints the
// number of distinct colours and the number of pixels that are not black. A picture drawn
// with nearest-neighbour scaling keeps the few colours of its screen; a smoothed one
// blends them into many; a letterbox bar has no lit pixel.
// Usage: window_colours WINDOW_ID [LEFT TOP WIDTH HEIGHT]
#include "tests/e2e/tools/window_image.h"

#include <cstdio>
#include <unordered_set>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s WINDOW_ID [LEFT TOP WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    window_image read =
        read_window_image("window_colours", argv[1], argc == 6 ? argv + 2 : nullptr);
    std::unordered_set<unsigned long> colours;
    long lit = 0;
    for (int y = 0; y < read.image->height; y++)
        for (int x = 0; x < read.image->width; x++) {
            colours.insert(window_pixel_colour(read, x, y));
            lit += window_pixel_lit(read, x, y) ? 1 : 0;
        }
    close_window_image(read);
    std::printf("%zu %ld\n", colours.size(), lit);
    return 0;
}
