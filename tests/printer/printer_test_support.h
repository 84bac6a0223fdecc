// Helpers of the printer tests: printer print statements as the program body makes them,
// a fresh printer page for every test, and reading text back from page pixels.
#pragma once

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runtime/core/random_time.h"
#include "runtime/core/rt_string.h"
#include "runtime/errors/errors.h"
#include "runtime/printer/print_queue.h"
#include "runtime/printer/printer.h"

#include "runtime/screen/font.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"
#include "runtime/screen/text_output.h"
#include "tests/support/runtime_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

constexpr int PAGE_WIDTH = 640;
constexpr int PAGE_HEIGHT = 960;
constexpr uint32_t BLACK = 0xFF000000u;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

// Pixel (x, y) is ink, for one page.
using ink_at = std::function<bool(int x, int y)>;

// The character in cell (row, column) of an 8x16 page, found by comparing the cell with
// every printable glyph; '?' when none matches.
inline char cell_character(const ink_at& ink, int row, int column) {
    for (int c = 32; c < 127; ++c) {
        bool same = true;
        for (int y = 0; y < 16 && same; ++y)
            for (int x = 0; x < 8 && same; ++x) {
                bool glyph = screen_tables.font_8x16[c * 128 + y * 8 + x] != 0;
                same = glyph == ink((column - 1) * 8 + x, (row - 1) * 16 + y);
            }
        if (same) return char(c);
    }
    return '?';
}

// The text of one row, trailing blanks removed.
inline std::string row_text(const ink_at& ink, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column)
        text += cell_character(ink, row, column);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The pages the printing thread has handed to the (headless) printer, once it has sent
// everything queued so far.
inline std::vector<headless_printed_page>& sent_pages() {
    wait_for_printing(10000);
    return headless.printed_pages;
}

inline ink_at sent_page_ink(const std::vector<uint32_t>& words) {
    return [&words](int x, int y) { return words[size_t(y) * PAGE_WIDTH + size_t(x)] != WHITE; };
}

inline image_record* printer_record() {
    return printer.printer_page < 0 ? &screen.image_table[size_t(-printer.printer_page)] : nullptr;
}

inline ink_at live_page_ink() {
    return [](int x, int y) {
        return printer_record()->pixels[size_t(y) * PAGE_WIDTH + size_t(x)] != 15;
    };
}

// One printer print statement of the program body; `stay` keeps the line open.
inline void lprint(const std::string& text, bool stay = false) {
    uint32_t mark = temporaries_mark();
    printer.printer_list_active = 1;
    printer_print_string(str_literal(text.data(), int32_t(text.size())), 0);
    if (!stay) printer_print_string(strings.empty_string, 1);
    printer.printer_list_active = 0;
    free_temporaries_above(mark);
}

// Time of day as the idle flush reads it, `seconds` after the last printer output.
inline void pretend_silence(double seconds) {
    printer.last_printer_output.store(timer_seconds(0.001, true) - seconds);
}

class printer_test : public runtime_test {
  protected:
    void SetUp() override {
        runtime_test::SetUp();
        headless.printer_available = true;
        printer.printer_width = 80;
        printer.printer_list_active = 0;
        // A fresh, empty page: the page made by an earlier test is kept, as in a run.
        if (printer.printer_page != 0) {
            int32_t saved = get_write_page();
            set_write_page(printer.printer_page);
            clear_screen(0, 15, 2);
            set_write_page(saved);
        }
        printer.printer_column = 1;
        printer.printer_page_pending = 0;
        wait_for_printing(10000); // nothing of an earlier test still on its way
        headless.printed_pages.clear();
        screen_page = get_write_page();
    }
    void TearDown() override {
        EXPECT_EQ(printer.printer_busy.load(), 0);
        EXPECT_EQ(printer.printer_flush_active.load(), 0);
        EXPECT_EQ(get_write_page(), screen_page) << "the program's write page must stay";
        EXPECT_TRUE(headless.boxes.empty()) << "printing shows no message";
    }
    int32_t screen_page = 0;
};
