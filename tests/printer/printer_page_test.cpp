// The printer page and the printer print statement: page set-up, column counting, line
// width, form feed, full pages and the comma's zones.
#include "platform/headless/headless.h"
#include "runtime/screen/screen_state.h"
#include "tests/printer/printer_test_support.h"

#include <string>

namespace {

// Drives the print statement through lprint and reads the result back as text, from the live page
// or from pages the headless printer received. Two positions are followed side by side: the cursor
// of the page image and printer_column, which decides where a line breaks. A page goes out by
// itself on a form feed or when its last row is finished, and the pending flag then tells whether
// anything printed since still has to be sent. Tables that need a clean page for each row call
// SetUp again.
std::string line_number(int n) {
    return "LINE " + std::to_string(n);
}

TEST_F(printer_test, first_output_makes_a_white_640x960_page_with_black_8x16_text) {
    lprint("Ciao");
    image_record* page = printer_record();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width, PAGE_WIDTH);
    EXPECT_EQ(page->height, PAGE_HEIGHT);
    EXPECT_EQ(page->bytes_per_pixel, 1);
    EXPECT_EQ(page->font, 16u);
    EXPECT_EQ(page->top_row, 1);
    // 960 pixels in rows of 16 give 60 rows, and 640 in glyphs of 8 give 80 columns.
    EXPECT_EQ(page->bottom_row, 60);
    EXPECT_EQ(page->fore_colour, 0u);
    EXPECT_EQ(page->back_colour, 15u);
    EXPECT_EQ(row_text(live_page_ink(), 1), "Ciao");
    EXPECT_EQ(row_text(live_page_ink(), 2), "");
    EXPECT_EQ(page->cursor_y, 2);
    EXPECT_EQ(page->cursor_x, 1);
    EXPECT_EQ(printer.printer_page_pending.load(), 1);
    // The idle flush measures its silence from this time stamp, so output must set it to the
    // present.
    EXPECT_NEAR(printer.last_printer_output.load(), timer_seconds(0.001, true), 1.0);
    EXPECT_TRUE(sent_pages().empty());
}

TEST_F(printer_test, the_page_is_made_once_and_kept) {
    lprint("A");
    // The handle is compared, not just the content, since a new page for each statement would lose
    // the rows before it.
    int32_t first = printer.printer_page;
    lprint("B");
    EXPECT_EQ(printer.printer_page, first);
    EXPECT_EQ(row_text(live_page_ink(), 2), "B");
}

TEST_F(printer_test, the_printer_column_counts_glyphs_and_cursor_codes) {
    struct step_case {
        std::string text;
        int32_t column;
    };
    // The column is where the next glyph goes, so ABC gives 4. Code 1C steps right, 1D left but
    // not below 1, and 0B, carriage return and line feed go back to 1. AB, two steps right and Z
    // run 3, 5, 6.
    const step_case cases[] = {
        {"ABC", 4},        {"ABC\x1c", 5}, {"ABC\x1d\x1d", 2}, {"\x1d\x1d", 1},
        {"ABC\x0b", 1},    {"ABC\rD", 2},  {"AB\nCD", 3},      {std::string(79, 'x'), 80},
        {"AB\x1c\x1cZ", 6}};
    for (const step_case& c : cases) {
        SetUp();
        lprint(c.text, true);
        EXPECT_EQ(printer.printer_column, c.column) << "after " << c.text.size() << " bytes";
    }
    printer.printer_column = 78;
    // 78 and three steps would make 81.
    lprint("\x1c\x1c\x1c", true);
    EXPECT_EQ(printer.printer_column, 80) << "cursor right stops at the line width";
}

TEST_F(printer_test, a_line_end_brings_the_column_back_to_one) {
    lprint("ABC");
    EXPECT_EQ(printer.printer_column, 1);
}

TEST_F(printer_test, a_line_over_80_characters_continues_on_the_next_row) {
    std::string text;
    // Repeating the alphabet makes the break visible: 80 characters stay on row 1 and the other
    // five, CDEFG, go to row 2.
    for (int i = 0; i < 85; ++i)
        text += char('A' + i % 26);
    lprint(text);
    lprint("NEXT");
    EXPECT_EQ(row_text(live_page_ink(), 1), text.substr(0, 80));
    EXPECT_EQ(row_text(live_page_ink(), 2), text.substr(80));
    EXPECT_EQ(row_text(live_page_ink(), 3), "NEXT");
}

TEST_F(printer_test, exactly_80_characters_and_a_line_end_leave_an_empty_row) {
    // The printer line ends with its 80th glyph; the statement's own line end follows.
    lprint(std::string(80, 'M'));
    lprint("NEXT");
    EXPECT_EQ(row_text(live_page_ink(), 1), std::string(80, 'M'));
    EXPECT_EQ(row_text(live_page_ink(), 2), "");
    EXPECT_EQ(row_text(live_page_ink(), 3), "NEXT");
}

TEST_F(printer_test, a_narrower_printer_width_breaks_lines_early) {
    // 25 characters at width 10 break into 10, 10 and 5, although the page itself has room for 80.
    printer.printer_width = 10;
    lprint("0123456789abcdefghijKLMNO");
    EXPECT_EQ(row_text(live_page_ink(), 1), "0123456789");
    EXPECT_EQ(row_text(live_page_ink(), 2), "abcdefghij");
    EXPECT_EQ(row_text(live_page_ink(), 3), "KLMNO");
    EXPECT_EQ(row_text(live_page_ink(), 4), "");
}

TEST_F(printer_test, a_form_feed_sends_the_page_and_starts_a_clean_one) {
    lprint("FIRST");
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // form feed's escape.
    lprint("ON\x0c"
           "AFTER");
    ASSERT_EQ(sent_pages().size(), 1u);
    ink_at sent = sent_page_ink(sent_pages()[0].pixels);
    EXPECT_EQ(row_text(sent, 1), "FIRST");
    EXPECT_EQ(row_text(sent, 2), "ON");
    EXPECT_EQ(row_text(live_page_ink(), 1), "AFTER");
    EXPECT_EQ(row_text(live_page_ink(), 2), "");
    EXPECT_EQ(printer.printer_page_pending.load(), 1) << "AFTER still has to go out";
}

TEST_F(printer_test, a_form_feed_at_the_end_leaves_nothing_pending) {
    lprint("ONLY\x0c", true);
    EXPECT_EQ(sent_pages().size(), 1u);
    // Nothing was printed after the form feed, so a pending flag left set would later send a blank
    // page.
    EXPECT_EQ(printer.printer_page_pending.load(), 0);
    EXPECT_EQ(printer.printer_column, 1);
    EXPECT_EQ(printer_record()->cursor_x, 1);
    EXPECT_EQ(printer_record()->cursor_y, 1);
}

TEST_F(printer_test, sixty_lines_fill_one_page_and_the_61st_starts_the_next) {
    for (int n = 1; n <= 60; ++n)
        lprint(line_number(n));
    ASSERT_EQ(sent_pages().size(), 1u) << "the 60th line end sends the page";
    // The statement's own line end closed the page, so there is nothing left over to send.
    EXPECT_EQ(printer.printer_page_pending.load(), 0);
    ink_at sent = sent_page_ink(sent_pages()[0].pixels);
    EXPECT_EQ(row_text(sent, 1), "LINE 1");
    EXPECT_EQ(row_text(sent, 60), "LINE 60");
    lprint(line_number(61));
    EXPECT_EQ(row_text(live_page_ink(), 1), "LINE 61");
    EXPECT_EQ(row_text(live_page_ink(), 2), "");
    EXPECT_EQ(printer.printer_page_pending.load(), 1);
    EXPECT_EQ(sent_pages().size(), 1u);
}

TEST_F(printer_test, text_after_a_page_break_inside_one_statement_stays_pending) {
    for (int n = 1; n <= 59; ++n)
        lprint(line_number(n));
    // Row 60 ends in a wrap; the rest of the same item lands on the fresh page.
    lprint(std::string(80, 'W') + "TAIL");
    // One statement both sends a page and leaves text on the next, so sending must not clear the
    // pending flag for what follows: TAIL would never go out.
    ASSERT_EQ(sent_pages().size(), 1u);
    EXPECT_EQ(row_text(live_page_ink(), 1), "TAIL");
    EXPECT_EQ(printer.printer_page_pending.load(), 1);
}

TEST_F(printer_test, a_comma_moves_to_the_next_14_column_zone_of_the_printer_page) {
    struct zone_case {
        int from;
        int to;
    };
    // Zones start at 1, 15, 29, 43 and 57, and a cursor already at a start moves on to the next,
    // as 15 to 29 shows. After 57 would come 71, where fewer than 14 of the 80 columns remain, so
    // the cursor goes to 80 instead.
    const zone_case cases[] = {{1, 15}, {2, 15}, {14, 15}, {15, 29}, {44, 57}, {57, 80}, {60, 80}};
    for (const zone_case& c : cases) {
        SetUp();
        image_record* shown = screen.write_page;
        // Kept to show that a comma in a printer list leaves the screen's cursor where it was.
        int16_t screen_x = shown->cursor_x, screen_y = shown->cursor_y;
        // One dot fewer than the column wanted: 14 dots put the cursor at 15.
        lprint(std::string(size_t(c.from - 1), '.'), true);
        printer.printer_list_active = 1;
        printer_next_zone();
        printer.printer_list_active = 0;
        EXPECT_EQ(printer_record()->cursor_x, c.to) << "from column " << c.from;
        EXPECT_EQ(printer.printer_column, c.to) << "from column " << c.from;
        EXPECT_EQ(shown->cursor_x, screen_x);
        EXPECT_EQ(shown->cursor_y, screen_y);
    }
}

TEST_F(printer_test, items_after_a_comma_print_in_the_zone) {
    lprint("AB", true);
    printer_next_zone();
    lprint("CD");
    // AB and 12 blanks fill the 14 columns of the first zone, so CD starts at 15.
    EXPECT_EQ(row_text(live_page_ink(), 1), "AB" + std::string(12, ' ') + "CD");
}

TEST_F(printer_test, a_tab_in_a_printer_list_counts_from_the_printer_page_cursor) {
    lprint("ABC", true);
    printer.printer_list_active = 1;
    // The blanks are a temporary string, so the length is checked before everything above the mark
    // is freed.
    uint32_t mark = temporaries_mark();
    rt_string* blanks = tab_string(10);
    // After ABC the cursor is at 4, and reaching column 10 takes 6 blanks.
    EXPECT_EQ(blanks->length, 6);
    free_temporaries_above(mark);
    printer.printer_list_active = 0;
}

TEST_F(printer_test, a_statement_waits_while_an_idle_flush_runs) {
    lprint("WARM"); // the page exists
    // Set by hand to stand for a flush in progress on another thread.
    printer.printer_flush_active = 1;
    std::atomic<bool> done{false};
    std::thread program([&] {
        lprint("WAITED");
        done = true;
    });
    // Gives the thread time to reach its wait; without the pause, done could be false merely
    // because the thread had not started.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done.load());
    // A waiting statement must not count as busy: a flush backs off from a busy one, so claiming
    // it early would get in the way of the very flush being waited for.
    EXPECT_EQ(printer.printer_busy.load(), 0);
    // Must come before the join, which would otherwise wait for a statement that cannot go on.
    printer.printer_flush_active = 0;
    program.join();
    EXPECT_EQ(row_text(live_page_ink(), 2), "WAITED");
}

TEST_F(printer_test, with_an_error_pending_nothing_is_printed) {
    lprint("BEFORE");
    raise_error(5);
    lprint("IGNORED");
    clear_runtime_errors();
    // Row 2 is where IGNORED would have landed, since BEFORE ended its line on row 1.
    EXPECT_EQ(row_text(live_page_ink(), 2), "");
}

} // namespace
