// The frame builder without a window: when frames are built, what text cells, blinking,
// the cursor and palette pages look like, and how slots are handed over.
#include "display_test_support.h"

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runtime/core/legacy_memory.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/display_thread.h"
#include "runtime/process/event_tables.h"

#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/screen_tables.h"

#include <gtest/gtest.h>

namespace {

// Painted over a finished frame as a mark. A cell that still shows it in the next frame was
// carried over from the earlier frame and not drawn again.
constexpr uint32_t MAGENTA = 0xFFFF00FF;

// Every pixel of a text cell equals the colour.
bool cell_is(const frame_slot& frame, int column, int row, int cell_w, int cell_h,
             uint32_t colour) {
    // Column and row count from 0 here, while cursor_x and cursor_y of a page record count from 1,
    // so a cursor at 5, 1 is looked for in column 4, row 0. With 8x16 cells, column 4 covers
    // pixels x = 32 to 39.
    for (int y = 0; y < cell_h; ++y)
        for (int x = 0; x < cell_w; ++x)
            if (frame_pixel(frame, column * cell_w + x, row * cell_h + y) != colour) return false;
    return true;
}

TEST_F(frame_builder_test, unchanged_text_page_gives_no_new_frame) {
    show(test_page::text(80, 25, 16));
    build_at_phase(0);
    ASSERT_EQ(slots_in_state(FRAME_READY), 1);
    const frame_slot* first = newest_frame();
    // 80 columns of 8 pixels and 25 rows of 16 pixels.
    EXPECT_EQ(first->width, 640);
    EXPECT_EQ(first->height, 400);
    EXPECT_EQ(frames.last_finished_frame.load(), first->number);
    render();

    // Cleared by hand so that the 1 expected at the end can only come from the second pass: a pass
    // that leaves no frame must still report that it is done.
    frames.frame_pass_done = 0;
    build_at_phase(0);
    // render() has moved the first frame from FRAME_READY to FRAME_SHOWN, so a ready slot here
    // could only be a frame of the second pass.
    EXPECT_EQ(slots_in_state(FRAME_READY), 0);
    EXPECT_EQ(slots_in_state(FRAME_SHOWN), 1);
    // The discarded pass still moves last_finished_frame on, so the window redraws.
    EXPECT_GT(frames.last_finished_frame.load(), first->number);
    EXPECT_EQ(frames.frame_pass_done.load(), 1);
}

TEST_F(frame_builder_test, unchanged_palette_page_gives_no_new_frame) {
    show(test_page::indexed(640, 350, 9, 4));
    build_frame();
    // Takes the first frame out of FRAME_READY. Without this step it would still be counted below,
    // and an unchanged page could not be told from a changed one.
    render();
    build_frame();
    EXPECT_EQ(slots_in_state(FRAME_READY), 0);
    // One changed byte must be enough for a new frame. Byte 1000 of a page 640 wide is x = 360, y
    // = 1, which the check below works out by remainder and division.
    page.pixels[1000] = 3;
    build_frame();
    ASSERT_EQ(slots_in_state(FRAME_READY), 1);
    EXPECT_EQ(frame_pixel(*newest_frame(), 1000 % 640, 1000 / 640), screen_tables.vga_palette[3]);
}

TEST_F(frame_builder_test, blink_phase_redraws_only_blinking_and_cursor_cells) {
    show(test_page::text(80, 25, 16));
    page.set_cell(0, 0, 'A', 0x87); // blinking light grey on black
    page.set_cell(2, 0, 'B', 0x07);
    // Counted from 1: this is column 4, row 0, a cell of its own, so the cursor and the blinking
    // 'A' in column 0 can be checked separately.
    page.record.cursor_x = 5;
    page.record.cursor_y = 1;
    page.record.cursor_visible = 1;
    page.record.cursor_start = 0;
    page.record.cursor_stop = 31; // whole cell
    build_at_phase(0);
    const frame_slot* first = newest_frame();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(cell_is(*first, 0, 0, 8, 16, screen_tables.vga_palette[0])); // 'A' visible
    EXPECT_TRUE(cell_is(*first, 4, 0, 8, 16, screen_tables.vga_palette[0])); // no cursor in phase 0
    // Mark the finished frame: cells the next frame does not redraw keep the mark.
    std::fill_n(first->pixels, 640 * 400, MAGENTA);

    // The first frame was not rendered, so it is still ready and the second build has to use
    // another slot. Its unchanged cells come from the marked first frame, which is why magenta can
    // turn up in it.
    build_at_phase(1);
    const frame_slot* second = newest_frame();
    ASSERT_NE(second, first);
    EXPECT_TRUE(cell_is(*second, 0, 0, 8, 16, screen_tables.vga_palette[0])); // blinked away
    // The cursor is drawn in the cell's foreground colour, 7 for attribute 0x07. It shows in phase
    // 1, the phase in which blinking characters are hidden.
    EXPECT_TRUE(cell_is(*second, 4, 0, 8, 16, screen_tables.vga_palette[7])); // cursor drawn
    EXPECT_TRUE(cell_is(*second, 2, 0, 8, 16, MAGENTA));                      // untouched
    EXPECT_TRUE(cell_is(*second, 79, 24, 8, 16, MAGENTA));
}

// With blinking off, the top bit of the attribute belongs to the background: 0x87 is colour 7 on
// colour 8, and not blinking 7 on 0. Both phases must therefore look the same.
TEST_F(frame_builder_test, blink_attribute_without_blinking_is_background_8) {
    screen.blink_enabled = 0;
    show(test_page::text(80, 25, 16));
    page.set_cell(0, 0, 0xDB, 0x87); // full block: every pixel is the foreground
    page.set_cell(1, 0, ' ', 0x87);
    for (int phase : {0, 1}) {
        // Makes the builder draw the page afresh in each phase. Otherwise the second build could
        // find nothing changed, and newest_frame() would return the frame checked in the first
        // round.
        frame_handshake.previous_frame_valid = 0;
        build_at_phase(phase);
        const frame_slot* frame = newest_frame();
        EXPECT_TRUE(cell_is(*frame, 0, 0, 8, 16, screen_tables.vga_palette[7])) << phase;
        EXPECT_TRUE(cell_is(*frame, 1, 0, 8, 16, screen_tables.vga_palette[8])) << phase;
        render();
    }
}

// One row of the table below: the start and stop lines as set, the font height, and the first and
// last pixel row expected, counted from 0 at the top of the cell.
struct cursor_case {
    int start, stop, height, first, last; // first > last: no line
};

TEST(cursor_shape, table_of_start_and_stop_lines) {
    const cursor_case cases[] = {
        {0, 0, 16, 0, 0},   {4, 0, 16, 1, 0},   {6, 2, 16, 2, 15},  {12, 10, 8, 1, 0},
        {2, 2, 16, 2, 2},   {7, 7, 14, 13, 13}, {7, 7, 16, 14, 14}, {7, 7, 8, 7, 7},
        {0, 3, 16, 0, 3},   {1, 7, 16, 1, 15},  {0, 31, 16, 0, 15}, {2, 3, 16, 2, 3},
        {2, 4, 16, 12, 14}, {2, 4, 14, 11, 13}, {2, 6, 8, 2, 7},    {3, 4, 16, 13, 14},
        {3, 5, 16, 12, 14}, {3, 6, 16, 8, 15},  {5, 7, 8, 5, 7},    {6, 13, 14, 7, 13},
    };
    for (const cursor_case& c : cases) {
        const cursor_rows rows = cursor_shape_rows(c.start, c.stop, c.height);
        // For an invisible cursor just the order of the two rows counts, so the 1, 0 in the table
        // is not compared number by number.
        const bool none = c.first > c.last;
        if (none) {
            EXPECT_GT(rows.first, rows.last) << c.start << "," << c.stop << " h" << c.height;
        } else {
            EXPECT_EQ(rows.first, c.first) << c.start << "," << c.stop << " h" << c.height;
            EXPECT_EQ(rows.last, c.last) << c.start << "," << c.stop << " h" << c.height;
        }
    }
}

TEST_F(frame_builder_test, cursor_line_7_in_a_14_row_font_is_row_13) {
    show(test_page::text(80, 25, 14));
    page.record.cursor_x = 3;
    page.record.cursor_y = 2;
    page.record.cursor_visible = 1;
    page.record.cursor_start = 7;
    page.record.cursor_stop = 7;
    // Phase 1, because the cursor is not drawn in phase 0.
    build_at_phase(1);
    const frame_slot* frame = newest_frame();
    ASSERT_EQ(frame->height, 350);
    // Cursor position 3, 2 is column 2, row 1 counted from 0, so the cell's top left pixel is 16,
    // 14.
    const int x0 = 2 * 8, y0 = 1 * 14;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(frame_pixel(*frame, x0 + x, y0 + y),
                      y == 13 ? screen_tables.vga_palette[7] : screen_tables.vga_palette[0])
                << x << "," << y;
}

TEST_F(frame_builder_test, hold_cursor_2_shows_the_cursor_at_the_next_row_start) {
    show(test_page::text(80, 25, 16));
    page.record.cursor_visible = 1;
    page.record.cursor_start = 0;
    page.record.cursor_stop = 31;
    page.record.hold_cursor = 2;
    page.record.cursor_x = 10;
    page.record.cursor_y = 5;
    // Position 10, 5 is column 9, row 4 counted from 0. With hold_cursor at 2 the cursor must
    // appear in column 0 of row 5 instead, and its own cell must stay empty.
    build_at_phase(1);
    EXPECT_TRUE(cell_is(*newest_frame(), 0, 5, 8, 16, screen_tables.vga_palette[7]));
    EXPECT_TRUE(cell_is(*newest_frame(), 9, 4, 8, 16, screen_tables.vga_palette[0]));
    render();

    page.record.cursor_y = 25; // last row: the cursor stays where it is
    build_at_phase(1);
    EXPECT_TRUE(cell_is(*newest_frame(), 9, 24, 8, 16, screen_tables.vga_palette[7]));
    // The cell of the earlier cursor must be cleared too, although nothing was written to it in
    // between.
    EXPECT_TRUE(cell_is(*newest_frame(), 0, 5, 8, 16, screen_tables.vga_palette[0]));
}

TEST_F(frame_builder_test, moving_the_cursor_erases_it_in_the_same_frame) {
    show(test_page::text(40, 25, 8));
    page.record.cursor_visible = 1;
    page.record.cursor_start = 0;
    page.record.cursor_stop = 31;
    page.record.cursor_x = 1;
    page.record.cursor_y = 1;
    build_at_phase(1);
    render();
    // Only the cursor position changes; page cells and blink phase stay as they were. The builder
    // therefore has to redraw two cells by itself: the one the cursor left and the one it entered.
    page.record.cursor_x = 2;
    build_at_phase(1);
    const frame_slot* frame = newest_frame();
    EXPECT_EQ(frame->width, 320);
    EXPECT_TRUE(cell_is(*frame, 0, 0, 8, 8, screen_tables.vga_palette[0]));
    EXPECT_TRUE(cell_is(*frame, 1, 0, 8, 8, screen_tables.vga_palette[7]));
}

TEST_F(frame_builder_test, palette_change_without_pixel_change_makes_a_frame) {
    show(test_page::indexed(640, 350, 9, 4));
    // Gives one pixel colour 1, so that a change of palette entry 1 can be seen in the picture.
    page.pixels[0] = 1;
    build_frame();
    render();
    build_frame();
    // Shows that the page counts as unchanged at this point, so the frame expected below can only
    // be due to the palette.
    ASSERT_EQ(slots_in_state(FRAME_READY), 0);
    page.palette[1] = 0xFF123456;
    build_frame();
    ASSERT_EQ(slots_in_state(FRAME_READY), 1);
    EXPECT_EQ(frame_pixel(*newest_frame(), 0, 0), 0xFF123456u);
}

TEST_F(frame_builder_test, changed_32_bit_page_makes_a_frame) {
    test_page colour = test_page::indexed(64, 32, 32, 32);
    // indexed() reserves one byte per pixel, and this page needs four. The vector must get its
    // final size before show(), which stores the address of its data in the record; a later
    // reallocation would leave that address dangling.
    colour.pixels.assign(64 * 32 * 4, 0);
    show(std::move(colour));
    build_frame();
    render();
    build_frame();
    ASSERT_EQ(slots_in_state(FRAME_READY), 0);
    // Element 65 of a page 64 wide is x = 1, y = 1. The write goes through `page`, since show()
    // has moved the vector there.
    reinterpret_cast<uint32_t*>(page.pixels.data())[65] = 0xFF00FF00;
    build_frame();
    ASSERT_EQ(slots_in_state(FRAME_READY), 1);
    EXPECT_EQ(frame_pixel(*newest_frame(), 1, 1), 0xFF00FF00u);
}

TEST_F(frame_builder_test, hand_over_never_blocks_and_reuses_the_oldest_ready_frame) {
    show(test_page::indexed(320, 200, 13, 8));
    // A different pixel value each time makes each build leave a new frame. As nothing renders in
    // between, the three frames take up all the slots.
    for (int i = 1; i <= 3; ++i) {
        page.pixels[0] = uint8_t(i);
        build_frame();
    }
    ASSERT_EQ(slots_in_state(FRAME_READY), 3);
    // Frame numbers grow with each finished frame, so the lowest number marks the oldest one.
    const frame_slot* oldest = &frames.frame_slots[0];
    for (const frame_slot& slot : frames.frame_slots)
        if (slot.number < oldest->number) oldest = &slot;
    const int64_t oldest_number = oldest->number;

    page.pixels[0] = 4;
    build_frame(); // no free slot: the oldest unshown frame is overwritten
    // Running out of free slots is a normal case and must not put up a message box.
    EXPECT_TRUE(headless.boxes.empty());
    EXPECT_EQ(slots_in_state(FRAME_READY), 3);
    EXPECT_GT(oldest->number, oldest_number);
    // The reused slot carries a new number, so the same address is now the newest frame.
    EXPECT_EQ(newest_frame(), oldest);
    EXPECT_EQ(frame_pixel(*oldest, 0, 0), screen_tables.vga_palette[4]);

    bool changed = false;
    const frame_slot* shown = take_newest_frame(changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(shown, oldest);
    EXPECT_EQ(slots_in_state(FRAME_SHOWN), 1);
    EXPECT_EQ(slots_in_state(FRAME_FREE), 2);
    // Nothing was built since the last call, so this one must set `changed` back to false; the
    // true from before is still in the variable.
    take_newest_frame(changed);
    EXPECT_FALSE(changed);

    // With a frame shown, the builder takes the free slot with the highest index and
    // never the shown one.
    int highest_free = -1;
    for (int i = 0; i < 3; ++i)
        if (frames.frame_slots[i].state == FRAME_FREE) highest_free = i;
    page.pixels[0] = 5;
    build_frame();
    EXPECT_EQ(shown->state, FRAME_SHOWN);
    EXPECT_EQ(frames.frame_slots[highest_free].state, FRAME_READY);
}

TEST_F(frame_builder_test, first_frame_after_a_mode_change_is_full_size) {
    build_frame(); // the runtime's 80x25 start-up page
    ASSERT_EQ(newest_frame()->width, 640);
    ASSERT_EQ(newest_frame()->height, 400);
    render();

    set_screen_mode(9, 0, 0, 0, 0, 1);
    ASSERT_FALSE(error_is_pending());
    // The mode change has to invalidate the previous frame: a 640x400 text picture is no basis for
    // comparing or filling a 640x350 one.
    EXPECT_EQ(frame_handshake.previous_frame_valid.load(), 0);
    build_frame();
    const frame_slot* frame = newest_frame();
    // newest_frame() also returns frames already shown, so the state check makes sure that this is
    // not the text frame rendered above.
    ASSERT_EQ(frame->state, FRAME_READY);
    EXPECT_EQ(frame->width, 640);
    EXPECT_EQ(frame->height, 350);
    const uint32_t background = screen.display_page.load()->palette[0];
    for (int i = 0; i < 640 * 350; ++i)
        ASSERT_EQ(frame->pixels[i], background) << i;

    set_screen_mode(0, 0, 0, 0, 0, 1);
    // TearDown puts saved_page back as the display page. The two mode changes may have replaced
    // the page noted in SetUp, so the current one is noted instead.
    saved_page = screen.display_page.load();
}

TEST_F(frame_builder_test, pause_request_is_answered_and_nothing_is_built) {
    show(test_page::text(80, 25, 16));
    // 1 asks the builder to pause. It answers by setting 2 and builds nothing until the value is
    // back at 0.
    frame_handshake.frame_pause = 1;
    build_frame();
    EXPECT_EQ(frame_handshake.frame_pause.load(), 2);
    EXPECT_EQ(slots_in_state(FRAME_READY), 0);
    frame_handshake.frame_pause = 0;
    build_frame();
    EXPECT_EQ(slots_in_state(FRAME_READY), 1);
}

TEST_F(frame_builder_test, build_pass_counts_and_writes_the_tick_count) {
    show(test_page::text(80, 25, 16));
    display_pass_work(0);
    EXPECT_EQ(frames.build_count.load(), 1);
    EXPECT_EQ(slots_in_state(FRAME_READY), 1);
    const int64_t day_ms = 86400000;
    // Works out the milliseconds since midnight independently of the builder: time elapsed since
    // the start plus the time of day at the start. Adding a day and taking the remainder again
    // keeps a negative value in range, so -1 becomes 86399999.
    const int64_t t = ((int64_t(ms_clock()) - clocks.time_base.clock_at_start +
                        clocks.time_base.day_ms_at_start) %
                           day_ms +
                       day_ms) %
                      day_ms;
    // 0.0182 ticks a millisecond are 18.2 a second, so noon, 43200000 ms, is tick 786240. The mask
    // keeps the three bytes that are read back below, lowest byte first.
    const auto expected = uint32_t(double(t) * 0.0182) & 0xFFFFFF;
    const uint32_t stored = memory.legacy_memory[BIOS_TICKS] |
                            memory.legacy_memory[BIOS_TICKS + 1] << 8 |
                            memory.legacy_memory[BIOS_TICKS + 2] << 16;
    // The test reads the clock after the pass, so its value may be one tick ahead. The subtraction
    // is unsigned: a stored count ahead of the expected one would wrap to a huge number and fail.
    EXPECT_LE(expected - stored, 1u);

    frame_handshake.auto_display = 0; // frames only on request: the pass builds nothing
    // The page does change here, so a ready count that stays at 1 shows that the build was
    // skipped, and not that there was nothing new. The pass itself is still counted.
    page.set_cell(0, 0, 'X', 0x07);
    display_pass_work(2);
    EXPECT_EQ(frames.build_count.load(), 2);
    EXPECT_EQ(slots_in_state(FRAME_READY), 1);
}

} // namespace
