// Prints the text rows of a screenshot (PNG), read back with the 8x8 glyphs: every pixel
// that is not black counts as written. Usage: screen_text FILE.png
#include "tests/support/glyph_reader.h"

#include <png.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
        return 1;
    }
    int width = int(image.width), height = int(image.height);
    std::vector<uint8_t> lit(size_t(width) * size_t(height));
    for (size_t i = 0; i < lit.size(); i++)
        lit[i] = (rgb[3 * i] | rgb[3 * i + 1] | rgb[3 * i + 2]) != 0;
    for (const std::string& row : read_text_rows(lit, width, height))
        std::printf("%s\n", row.c_str());
    return 0;
}
