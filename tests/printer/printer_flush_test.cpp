// Sending the printer page: the idle flush's ten-second rule, its exclusion of a running
// print statement, and the conversion of the page to colour words.
#include "platform/headless/headless.h"
#include "tests/printer/printer_test_support.h"

namespace {

// Prints through lprint, sets the age of the last output with pretend_silence, runs
// printer_idle_flush by hand and then looks at what the headless printer received. Three things
// decide a pass: whether a page is pending, whether a print statement is busy, and whether the
// silence is long enough or the page was asked for. Other tests call send_printer_page directly,
// which skips those conditions. The tests share the global printer and error state, so they put
// flags and errors back as they go.
TEST_F(printer_test, the_idle_flush_sends_after_ten_seconds_of_silence) {
    struct silence_case {
        double seconds;
        bool sent;
    };
    // The rows at 9.5 and 10.5 stand either side of the limit. A negative silence means output
    // stamped later than the clock; -10.5 sends too, so such a page need not wait for the clock to
    // catch up.
    const silence_case cases[] = {
        {0.0, false}, {9.5, false}, {10.5, true}, {3600.0, true}, {-10.5, true}};
    for (const silence_case& c : cases) {
        // Run again for each row, since the count of sent pages must start from zero.
        SetUp();
        for (int n = 1; n <= 12; ++n)
            lprint("REPORT LINE " + std::to_string(n));
        pretend_silence(c.seconds);
        printer_idle_flush();
        EXPECT_EQ(sent_pages().size(), c.sent ? 1u : 0u) << c.seconds << " s";
        EXPECT_EQ(printer.printer_page_pending.load(), c.sent ? 0 : 1) << c.seconds << " s";
    }
}

TEST_F(printer_test, a_flushed_page_holds_the_report_and_the_page_starts_afresh) {
    for (int n = 1; n <= 12; ++n)
        lprint("REPORT LINE " + std::to_string(n));
    // With true the statement gives no line end, so the flush meets a line still open, with the
    // column at 5.
    lprint("OPEN", true);
    pretend_silence(11);
    printer_idle_flush();
    ASSERT_EQ(sent_pages().size(), 1u);
    EXPECT_EQ(sent_pages()[0].width, PAGE_WIDTH);
    EXPECT_EQ(sent_pages()[0].height, PAGE_HEIGHT);
    ink_at sent = sent_page_ink(sent_pages()[0].pixels);
    EXPECT_EQ(row_text(sent, 1), "REPORT LINE 1");
    EXPECT_EQ(row_text(sent, 12), "REPORT LINE 12");
    EXPECT_EQ(row_text(sent, 13), "OPEN");
    // Black on white and nothing else.
    for (uint32_t word : sent_pages()[0].pixels)
        ASSERT_TRUE(word == BLACK || word == WHITE);
    // The page is clean, its cursor home, and a new line starts at column 1.
    EXPECT_EQ(row_text(live_page_ink(), 1), "");
    EXPECT_EQ(printer_record()->cursor_x, 1);
    EXPECT_EQ(printer_record()->cursor_y, 1);
    // The open line had left the column at 5; keeping that would make the next line wrap too early
    // on the clean page.
    EXPECT_EQ(printer.printer_column, 1);
    lprint("NEW");
    pretend_silence(20);
    printer_idle_flush();
    ASSERT_EQ(sent_pages().size(), 2u);
    EXPECT_EQ(row_text(sent_page_ink(sent_pages()[1].pixels), 1), "NEW");
    // Nothing pending any more: later passes send nothing.
    printer_idle_flush();
    EXPECT_EQ(sent_pages().size(), 2u);
}

TEST_F(printer_test, a_page_asked_for_goes_at_once_and_the_request_is_used_up) {
    lprint("REPORT");
    pretend_silence(1);
    printer_idle_flush();
    EXPECT_TRUE(sent_pages().empty()); // one second of silence: the page waits
    request_printer_page_now();
    // The request must outlast a pass that backs off, or the page asked for would go back to
    // waiting for silence.
    printer.printer_busy = 1; // a print statement running keeps the request for later
    printer_idle_flush();
    EXPECT_TRUE(sent_pages().empty());
    printer.printer_busy = 0;
    printer_idle_flush();
    ASSERT_EQ(sent_pages().size(), 1u);
    EXPECT_EQ(row_text(sent_page_ink(sent_pages()[0].pixels), 1), "REPORT");
    EXPECT_EQ(printer.printer_page_pending.load(), 0);
    // A request with nothing pending is gone: the next page waits its ten seconds.
    request_printer_page_now();
    // This pass finds nothing to send but still uses up the request. Otherwise NEXT would go out
    // after one second.
    printer_idle_flush();
    lprint("NEXT");
    pretend_silence(1);
    printer_idle_flush();
    EXPECT_EQ(sent_pages().size(), 1u);
}

TEST_F(printer_test, nothing_pending_means_nothing_sent) {
    lprint("X");
    // The page still has its X on it: the pending flag decides, not the ink.
    printer.printer_page_pending = 0;
    pretend_silence(30);
    printer_idle_flush();
    EXPECT_TRUE(sent_pages().empty());
}

TEST_F(printer_test, the_idle_flush_leaves_a_busy_print_statement_alone) {
    lprint("IN PROGRESS");
    pretend_silence(30);
    printer.printer_busy = 1;
    printer_idle_flush();
    EXPECT_TRUE(sent_pages().empty());
    // A pass that backs off must clear its own flag too, since a print statement waits for as long
    // as it is set.
    EXPECT_EQ(printer.printer_flush_active.load(), 0);
    EXPECT_EQ(printer.printer_page_pending.load(), 1);
    printer.printer_busy = 0;
    printer_idle_flush();
    EXPECT_EQ(sent_pages().size(), 1u);
}

TEST_F(printer_test, flushes_and_statements_running_together_lose_no_line) {
    // The display thread flushes as fast as it can, every page counted as silent; the
    // program prints 300 numbered lines. Every line must arrive on exactly one page.
    std::atomic<bool> stop{false};
    // Setting the silence before each pass makes every pending page due at once, so flushes fall
    // between as many statements as possible.
    std::thread display([&] {
        while (!stop.load()) {
            pretend_silence(20);
            printer_idle_flush();
        }
    });
    for (int n = 1; n <= 300; ++n)
        lprint("L" + std::to_string(n));
    stop = true;
    // Joined before the last flush, so from here one thread alone touches the list of sent pages.
    display.join();
    pretend_silence(20);
    // Picks up lines printed after the display thread's last successful pass.
    printer_idle_flush();
    std::vector<std::string> lines;
    for (const headless_printed_page& printed : sent_pages()) {
        const std::vector<uint32_t>& page = printed.pixels;
        ink_at ink = sent_page_ink(page);
        // Empty rows are skipped, because a page may go out with just a few lines on it.
        for (int row = 1; row <= 60; ++row) {
            std::string text = row_text(ink, row);
            if (!text.empty()) lines.push_back(text);
        }
    }
    ASSERT_EQ(lines.size(), 300u);
    // Pages are read in the order sent and rows from the top, so L1 must be at index 0 and L300 at
    // 299. This catches lines out of order as well as lost or doubled ones.
    for (int n = 1; n <= 300; ++n)
        EXPECT_EQ(lines[size_t(n - 1)], "L" + std::to_string(n));
}

TEST_F(printer_test, pages_go_out_through_their_palette) {
    lprint("X");
    image_record* page = printer_record();
    // The page stores palette numbers, one byte a pixel, and the sent page must hold the colours
    // they stand for. Pixel 2 is left alone and shows the white background.
    page->pixels[0] = 4;
    page->pixels[1] = 14;
    send_printer_page(printer.printer_page);
    ASSERT_EQ(sent_pages().size(), 1u);
    EXPECT_EQ(sent_pages()[0].pixels[0], page->palette[4]);
    EXPECT_EQ(sent_pages()[0].pixels[1], page->palette[14]);
    EXPECT_EQ(sent_pages()[0].pixels[2], WHITE);
    EXPECT_FALSE(error_is_pending());
}

TEST_F(printer_test, an_invalid_handle_is_error_258_and_prints_nothing) {
    send_printer_page(-4000);
    EXPECT_EQ(error_state.pending_error.load(), 258u);
    EXPECT_TRUE(sent_pages().empty());
    // Takes back the expected error, because a pending one makes later print statements print
    // nothing.
    clear_runtime_errors();
}

TEST_F(printer_test, without_a_printer_everything_behaves_the_same_silently) {
    headless.printer_available = false;
    for (int n = 1; n <= 61; ++n)
        lprint("L" + std::to_string(n));
    EXPECT_EQ(row_text(live_page_ink(), 1), "L61") << "the full page was cleared all the same";
    pretend_silence(11);
    printer_idle_flush();
    EXPECT_EQ(printer.printer_page_pending.load(), 0);
    EXPECT_EQ(row_text(live_page_ink(), 1), "");
    EXPECT_TRUE(sent_pages().empty());
    EXPECT_FALSE(error_is_pending());
}

// A pending error stops lprint but not send_printer_page, so LAST WORDS has to be printed before
// the error is raised. Sending leaves error 5 pending as it was.
TEST_F(printer_test, the_exit_flush_sends_even_while_an_error_is_shown) {
    lprint("LAST WORDS");
    raise_error(5);
    send_printer_page(printer.printer_page);
    EXPECT_EQ(sent_pages().size(), 1u);
    EXPECT_EQ(error_state.pending_error.load(), 5u);
    clear_runtime_errors();
}

// The silence is not changed here, so it is close to zero and the page must wait, dialog or not.
TEST_F(printer_test, an_error_dialog_does_not_make_the_idle_flush_send_early) {
    lprint("JUST PRINTED");
    raise_error(5); // the program thread's error dialog is open
    printer_idle_flush();
    EXPECT_TRUE(sent_pages().empty());
    EXPECT_EQ(printer.printer_page_pending.load(), 1);
    clear_runtime_errors();
}

} // namespace
