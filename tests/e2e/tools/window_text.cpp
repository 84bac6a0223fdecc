// Prints the text rows a window shows, read straight from the X server with the 8x8
// glyphs (every pixel that is not black counts as written): the same reading as a
// screenshot through screen_text, without an image file in between, so that the tests can
// poll the screen often. With a rectangle, the picture drawn there at another size is
// first sampled back to the frame's size at the centres of its pixels (nearest
// neighbour), as a full-screen presentation shows a frame.
// Usage: window_text WINDOW_ID [LEFT TOP WIDTH HEIGHT FRAME_WIDTH FRAME_HEIGHT]
#include "tests/e2e/tools/window_image.h"
#include "tests/support/glyph_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 8) {
        std::fprintf(stderr,
                     "usage: %s WINDOW_ID [LEFT TOP WIDTH HEIGHT FRAME_WIDTH FRAME_HEIGHT]\n",
                     argv[0]);
        return 2;
    }
    int frame_width = 0, frame_height = 0;
    if (argc == 8) {
        frame_width = std::atoi(argv[6]);
        frame_height = std::atoi(argv[7]);
        if (frame_width <= 0 || frame_height <= 0) {
            std::fprintf(stderr, "window_text: the frame size is not positive\n");
            return 2;
        }
    }
    window_image read = read_window_image("window_text", argv[1], argc == 8 ? argv + 2 : nullptr);
    const int width = read.image->width, height = read.image->height;
    if (argc == 2) {
        frame_width = width;
        frame_height = height;
    }
    std::vector<uint8_t> lit(size_t(frame_width) * size_t(frame_height));
    for (int y = 0; y < frame_height; y++) {
        const int source_y = int((2 * int64_t(y) + 1) * height / (2 * int64_t(frame_height)));
        for (int x = 0; x < frame_width; x++) {
            const int source_x = int((2 * int64_t(x) + 1) * width / (2 * int64_t(frame_width)));
            lit[size_t(y) * size_t(frame_width) + size_t(x)] =
                window_pixel_lit(read, source_x, source_y);
        }
    }
    close_window_image(read);
    for (const std::string& row : read_text_rows(lit, frame_width, frame_height))
        std::printf("%s\n", row.c_str());
    return 0;
}
