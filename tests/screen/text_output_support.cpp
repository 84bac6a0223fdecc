/*
 * Puts a private image in place as the write page for one test and reads its cells and pixels
 * straight from the image's bytes. A test calls one of the use_ methods first, which notes the
 * current write page and keeps the new handle; teardown needs both to switch back and free the
 * image. Printing goes through the runtime's own print_string, so checks see what it stored.
 */
#include "tests/screen/text_output_support.h"

#include "runtime/errors/errors.h"

#include "runtime/screen/font.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/text_output.h"

void text_page_test::TearDown() {
    clear_runtime_errors();
    screen.control_codes_drawn = 0;
    // Zero means no page was made. The noted page is selected again before the image is freed, so
    // the write page isn't left on a freed image.
    if (handle != 0) {
        set_write_page(noted_write_page);
        free_image(handle, 1);
    }
    clear_runtime_errors();
}

void text_page_test::use_text_page(int columns, int rows) {
    noted_write_page = get_write_page();
    handle = create_image(columns, rows, 0, 1);
    ASSERT_LT(handle, -1);
    set_write_page(handle);
}

void text_page_test::use_graphics_page() {
    noted_write_page = get_write_page();
    handle = create_image(640, 350, 9, 1);
    ASSERT_LT(handle, -1);
    set_font(8, handle, 1);
    set_write_page(handle);
    ASSERT_EQ(page()->bottom_row, 42);
}

rt_string* text_page_test::str(const std::string& text) {
    rt_string* s = str_new(int32_t(text.size()), false);
    for (size_t i = 0; i < text.size(); ++i)
        s->data[i] = uint8_t(text[i]);
    return s;
}

void text_page_test::print(const std::string& text, int end_line) {
    print_string(str(text), end_line);
}

char text_page_test::char_at(int column, int row) {
    // Two bytes per cell, character then attribute: column 3, row 2 of an 80-wide page starts at
    // byte (80 + 2) * 2 = 164.
    return char(page()->pixels[((row - 1) * page()->width + column - 1) * 2]);
}

uint8_t text_page_test::attribute_at(int column, int row) {
    return page()->pixels[((row - 1) * page()->width + column - 1) * 2 + 1];
}

std::string text_page_test::row_text(int row) {
    std::string text;
    for (int column = 1; column <= page()->width; ++column)
        text += char_at(column, row);
    return text;
}

uint8_t text_page_test::pixel_at(int x, int y) {
    return page()->pixels[y * page()->width + x];
}

void text_page_test::expect_cursor(int column, int row, int hold) const {
    EXPECT_EQ(page()->cursor_x, column);
    EXPECT_EQ(page()->cursor_y, row);
    EXPECT_EQ(page()->hold_cursor, hold);
}
