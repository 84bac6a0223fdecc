// Test support for the text-output tests: a private page made the write page for one
// test, strings from literals, and reading cells and pixels back.
#pragma once

#include "runtime/core/rt_string.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "tests/support/runtime_fixture.h"

#include <string>

class text_page_test : public runtime_test {
  protected:
    void TearDown() override;

    // An 80x25 text image (font 16, viewport 1-24) as the write page.
    void use_text_page(int columns = 80, int rows = 25);
    // A 640x350 mode-9 image with the 8x8 font (80x43, viewport 1-42) as the write page.
    void use_graphics_page();

    static image_record* page() { return screen.write_page; }
    // A runtime string holding the bytes of `text`.
    static rt_string* str(const std::string& text);
    static void print(const std::string& text, int end_line = 0);

    // Text page cells, columns and rows from 1.
    static char char_at(int column, int row);
    static uint8_t attribute_at(int column, int row);
    static std::string row_text(int row);
    // Graphics page pixel.
    static uint8_t pixel_at(int x, int y);

    void expect_cursor(int column, int row, int hold = 0) const;

    int32_t handle = 0;
    int32_t noted_write_page = 0;
};
