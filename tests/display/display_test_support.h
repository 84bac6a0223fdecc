// Shared helpers of the display tests: a clean frame builder and renderer hand-over, and
// pages of our own shown as the display page.
#pragma once

#include "runtime/display/frame_builder.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"
#include "tests/support/runtime_fixture.h"

#include <cstdint>
#include <vector>

// Counts the slots in a state.
inline int slots_in_state(int32_t state) {
    int n = 0;
    for (const frame_slot& slot : frames.frame_slots)
        n += slot.state == state;
    return n;
}

// The newest finished frame, or null.
inline const frame_slot* newest_frame() {
    const frame_slot* newest = nullptr;
    for (const frame_slot& slot : frames.frame_slots)
        if ((slot.state == FRAME_READY || slot.state == FRAME_SHOWN) &&
            (newest == nullptr || slot.number > newest->number))
            newest = &slot;
    return newest;
}

inline uint32_t frame_pixel(const frame_slot& slot, int x, int y) {
    return slot.pixels[size_t(y) * slot.width + x];
}

// A page record owned by the test, shown instead of the runtime's display page.
struct test_page {
    image_record record;
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;

    // Text page of columns x rows cells, all (' ', 0x07), with the default 16 colours.
    static test_page text(int columns, int rows, uint32_t font) {
        test_page page;
        page.pixels.assign(size_t(columns) * rows * 2, 0);
        for (size_t i = 0; i < page.pixels.size(); i += 2) {
            page.pixels[i] = ' ';
            page.pixels[i + 1] = 0x07;
        }
        page.palette.assign(screen_tables.vga_palette, screen_tables.vga_palette + 256);
        page.record.mode = 0;
        page.record.is_text = 1;
        page.record.width = uint16_t(columns);
        page.record.height = uint16_t(rows);
        page.record.bits_per_pixel = 16;
        page.record.bytes_per_pixel = 2;
        page.record.font = font;
        page.record.cursor_x = 1;
        page.record.cursor_y = 1;
        return page;
    }

    // Palette page, one byte per pixel, all colour 0.
    static test_page indexed(int width, int height, uint16_t mode, uint8_t bits) {
        test_page page;
        page.pixels.assign(size_t(width) * height, 0);
        page.palette.assign(screen_tables.vga_palette, screen_tables.vga_palette + 256);
        page.record.mode = mode;
        page.record.width = uint16_t(width);
        page.record.height = uint16_t(height);
        page.record.bits_per_pixel = bits;
        page.record.bytes_per_pixel = 1;
        page.record.font = 14;
        return page;
    }

    void set_cell(int column, int row, uint8_t character, uint8_t attribute) {
        const size_t at = (size_t(row) * record.width + column) * 2;
        pixels[at] = character;
        pixels[at + 1] = attribute;
    }
};

// Fixture: frame builder state as at start-up, a test page as the display page; the
// runtime's own page is put back afterwards.
class frame_builder_test : public runtime_test {
  protected:
    image_record* saved_page = nullptr;
    test_page page;

    void SetUp() override {
        runtime_test::SetUp();
        saved_page = screen.display_page.load();
        reset_frame_slots();
        frame_handshake.previous_frame_valid = 0;
        frames.force_frame_rebuild = 0;
        frames.build_count = 0;
        frame_handshake.auto_display = 1;
        screen.blink_enabled = 1;
    }
    void TearDown() override {
        screen.display_page.store(saved_page);
        reset_frame_slots();
        frame_handshake.previous_frame_valid = 0;
        screen.blink_enabled = 1;
    }
    void show(test_page&& shown) {
        page = std::move(shown);
        page.record.pixels = page.pixels.data();
        page.record.palette = page.palette.data();
        screen.display_page.store(&page.record);
    }
    // One build with the blink phase of the given value (bit 3 of build_count).
    void build_at_phase(int phase) {
        frames.build_count = phase != 0 ? 8 : 0;
        build_frame();
    }
    // What the renderer does: show the newest ready frame and free the older ones.
    void render() {
        bool changed = false;
        take_newest_frame(changed);
    }
};
