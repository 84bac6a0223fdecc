// PNG files of pages: palette pages through their palette, text pages drawn with the
// built-in fonts, 32-bit pages as they are.
#include "runtime/screen/image.h"
#include "runtime/screen/png_export.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/text_output.h"
#include "tests/screen/text_output_support.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using png_export_test = text_page_test;

// A failed read leaves both sizes at 0 and the pixels empty, so a test that asserts the width
// first stops before it indexes pixels that aren't there.
struct read_image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB
};

// Reads in the two steps of libpng's simplified API: the header gives the size, then the pixels
// are decoded into a buffer made for it. A failure in either step returns the empty result.
read_image read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    read_image result;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
    image.format = PNG_FORMAT_BGRA; // little-endian words read as 0xAARRGGBB
    // The row stride of 0 passed to png_image_finish_read asks for tightly packed rows, so pixel
    // (x, y) is at y * width + x.
    std::vector<uint32_t> pixels(size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return result;
    result.width = int(image.width);
    result.height = int(image.height);
    result.pixels = std::move(pixels);
    return result;
}

std::string temp_path(const char* name) {
    return ::testing::TempDir() + name;
}

// The colours include a half-transparent and a fully transparent one, so a lost alpha or swapped
// channels would show. The 3x2 shape would reveal swapped sides.
TEST_F(png_export_test, RgbaBufferRoundTrips) {
    const std::vector<uint32_t> pixels = {0xFF102030, 0x80FFFFFF, 0xFF000000,
                                          0xFFAA5500, 0x00000000, 0xFF0000FF};
    const std::string path = temp_path("rgba.png");
    ASSERT_TRUE(write_rgba_png(pixels.data(), 3, 2, path.c_str()));
    const read_image back = read_png(path);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, pixels);
    std::remove(path.c_str());
}

TEST_F(png_export_test, BadArgumentsWriteNothing) {
    const uint32_t pixel = 0;
    EXPECT_FALSE(write_rgba_png(nullptr, 1, 1, temp_path("none.png").c_str()));
    EXPECT_FALSE(write_rgba_png(&pixel, 0, 1, temp_path("none.png").c_str()));
    EXPECT_FALSE(write_rgba_png(&pixel, 1, 1, "/nonexistent-folder/x.png"));
    EXPECT_FALSE(write_page_png(nullptr, temp_path("none.png").c_str()));
}

TEST_F(png_export_test, PalettePageGoesThroughItsPalette) {
    use_graphics_page();
    page()->pixels[0] = 14;
    // On a page 640 pixels wide, index 641 is column 1 of row 1, which also checks that rows
    // follow each other without a gap.
    page()->pixels[641] = 1;
    const std::string path = temp_path("mode9.png");
    ASSERT_TRUE(write_page_png(page(), path.c_str()));
    const read_image back = read_png(path);
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, 350);
    EXPECT_EQ(back.pixels[0], 0xFFFFFF55u);
    EXPECT_EQ(back.pixels[641], 0xFF0000AAu);
    EXPECT_EQ(back.pixels[2], 0xFF000000u);
    std::remove(path.c_str());
}

TEST_F(png_export_test, TextPageIsDrawnWithItsFont) {
    use_text_page(80, 25);
    page()->fore_colour = 14;
    page()->back_colour = 1;
    // Character 0xDB is the solid block and fills its 8x16 cell with the foreground; the blank
    // after it shows just the background. That gives x 0-7 in colour 14 and x 8-15 in colour 1.
    print("\xDB ");
    const std::string path = temp_path("text.png");
    ASSERT_TRUE(write_page_png(page(), path.c_str()));
    const read_image back = read_png(path);
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, 400);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(back.pixels[size_t(y) * 640 + x], x < 8 ? 0xFFFFFF55u : 0xFF0000AAu)
                << x << "," << y;
    // Pixel (20, 20) lies in the third cell of the second text row, where nothing was printed, so
    // it stays black instead of taking colour 1.
    EXPECT_EQ(back.pixels[size_t(20) * 640 + 20], 0xFF000000u);
    std::remove(path.c_str());
}

TEST_F(png_export_test, ThirtyTwoBitPageIsWrittenOpaque) {
    noted_write_page = get_write_page();
    handle = create_image(4, 3, 32, 1);
    ASSERT_LT(handle, -1);
    image_record* image = &screen.image_table[size_t(-handle)];
    auto* words = reinterpret_cast<uint32_t*>(image->pixels);
    // The top byte is 0 here, yet the file must hold 0xFF there. Word 11 is the last of the 4 * 3
    // pixels.
    words[0] = 0x00123456;
    words[11] = 0xFFABCDEF;
    const std::string path = temp_path("rgb32.png");
    ASSERT_TRUE(write_page_png(image, path.c_str()));
    const read_image back = read_png(path);
    ASSERT_EQ(back.width, 4);
    EXPECT_EQ(back.pixels[0], 0xFF123456u);
    EXPECT_EQ(back.pixels[11], 0xFFABCDEFu);
    std::remove(path.c_str());
}

} // namespace
