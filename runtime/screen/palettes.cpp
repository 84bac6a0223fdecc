// Default palettes: the 256-colour table, the 64-colour table and the palette each screen
// mode starts with.
#include "runtime/screen/font.h"
#include "runtime/screen/image.h"
#include "runtime/screen/mode_table.h"
#include "runtime/screen/screen_tables.h"

#include <cstring>

namespace {

constexpr uint32_t OPAQUE = 0xFF000000u;

// Widened 6-bit components as stored in the program, alpha 0 until start-up.
uint32_t vga_entry_from_table(int index) {
    // Three bytes per entry, red first: entry 2 starts at byte 6.
    const uint8_t* rgb = vga_palette_rgb + 3 * index;
    return (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | uint32_t{rgb[2]};
}

// Bits 0 to 2 add 0xAA to blue, green and red; bits 3 to 5 add 0x55 in the same order. Index 20
// sets bits 2 and 4, giving red 0xAA and green 0x55, so 0xAA5500.
uint32_t ega_entry(int index) {
    auto bit = [index](int n) { return (index >> n) & 1u; };
    uint32_t red = 0xAA * bit(2) + 0x55 * bit(5);
    uint32_t green = 0xAA * bit(1) + 0x55 * bit(4);
    uint32_t blue = 0xAA * bit(0) + 0x55 * bit(3);
    return (red << 16) | (green << 8) | blue;
}

} // namespace

// Must run before reset_palette, which copies its colours from the tables filled here.
void init_palettes() {
    for (int i = 0; i < 256; ++i)
        screen_tables.vga_palette[i] = vga_entry_from_table(i) | OPAQUE;
    for (int i = 0; i < 64; ++i)
        screen_tables.ega_palette[i] = ega_entry(i) | OPAQUE;
    // Two blink phases of the monochrome attribute colours (mode 10 only).
    static const uint32_t mono[18] = {0,        0,        0,        0x808080, 0x808080, 0x808080,
                                      0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0,        0x808080, 0xFFFFFF,
                                      0,        0x808080, 0xFFFFFF, 0,        0x808080, 0xFFFFFF};
    std::memcpy(screen_tables.mono_blink_colours, mono, sizeof mono);
}

void reset_palette(image_record* image) {
    if (image == nullptr || image->palette == nullptr || image->mode == 32) return;
    uint32_t* palette = image->palette;
    // Entries the mode does not set below stay 0, alpha included.
    std::memset(palette, 0, 256 * sizeof(uint32_t));
    switch (image->mode) {
    case 0:
    case 7:
    case 8:
    case 12:
        std::memcpy(palette, screen_tables.vga_palette, 16 * sizeof(uint32_t));
        break;
    case 1: {
        static const int entries[4] = {0, 3, 5, 7};
        // Four colours picked from the 256-colour table: pixel value 2 shows its entry 5.
        for (int i = 0; i < 4; ++i)
            palette[i] = screen_tables.vga_palette[entries[i]];
        break;
    }
    case 2:
    case 11:
        palette[0] = OPAQUE;
        palette[1] = 0xFFFFFFFFu;
        break;
    case 9: {
        static const int entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
        // Colour 6 takes entry 20, which is 0xFFAA5500, and colour 8 takes entry 56, which is
        // 0xFF555555.
        for (int i = 0; i < 16; ++i)
            palette[i] = screen_tables.ega_palette[entries[i]];
        break;
    }
    case 10: {
        // Attribute numbers of colours 0-3; the frame builder turns them into colours.
        static const uint32_t attributes[4] = {0, 4, 6, 8};
        // These go in entries 4 to 7, so entries 0 to 3 keep the 0 from the clearing above. They
        // are small numbers without alpha, not colour words to draw with directly.
        for (int i = 0; i < 4; ++i)
            palette[4 + i] = attributes[i];
        break;
    }
    case 13:
    case 256:
        // The only modes here that fill all 256 entries.
        std::memcpy(palette, screen_tables.vga_palette, 256 * sizeof(uint32_t));
        break;
    default:
        break;
    }
}
