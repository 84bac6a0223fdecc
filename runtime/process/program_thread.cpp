// The program thread: runs the program body, ends it with the "Press any key to continue"
// prompt, and parks it while the display thread ends the process.
#include "runtime/process/program_thread.h"
#include "runtime/process/launch_record.h"
#include "runtime/process/statement_hook.h"

#include "platform/platform.h"
#include "runtime/core/error_record.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/display/key_buffer.h"
#include "runtime/screen/font.h"
#include "runtime/screen/frame_handshake.h"
#include "runtime/screen/image.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_tables.h"
#include "runtime/screen/text_output.h"

#include <chrono>
#include <thread>

namespace {

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool is_non_empty(const rt_string* s) {
    return s != nullptr && s->length > 0;
}

// Rows of the page: cells for a text page, pixel height over the font height otherwise.
int last_text_row(const image_record* page) {
    if (page == nullptr) return 1;
    if (page->is_text) return page->height;
    int height = 0;
    if (page->font < static_cast<uint32_t>(FONT_TABLE_SIZE))
        height = screen_tables.font_height[page->font];
    if (height <= 0) return 1;
    int rows = page->height / height;
    return rows < 1 ? 1 : rows;
}

} // namespace

namespace {

// A real division by zero in the program body is runtime error 11, which is fatal.
[[noreturn]] void division_by_zero() {
    raise_error(ERROR_DIVISION_BY_ZERO);
    platform_exit_process(0); // not reached: the error ends the process
}

} // namespace

void install_fpe_handler() {
    platform_trap_division_by_zero(division_by_zero);
}

void program_thread_entry() {
    install_fpe_handler();
    if (launch.program_body != nullptr) launch.program_body();
    end_program();
}

void end_program() {
    process.exit_intercept = 0;

    set_write_page(get_display_page());
    int row = last_text_row(screen.write_page);
    set_text_viewport(row, row, 1);

    uint32_t mark = temporaries_mark();
    print_string(strings.empty_string, 1);
    print_string(str_from_cstr("Press any key to continue"), 0);
    free_temporaries_above(mark);

    // Keys typed before the prompt was shown do not answer it.
    while (is_non_empty(inkey())) {
        free_temporaries_above(mark);
        std::this_thread::yield();
    }
    free_temporaries_above(mark);

    frame_handshake.auto_display = 1;

    for (;;) {
        sleep_ms(100);
        if (process.stop_requested) park_program_thread();
        bool pressed = is_non_empty(inkey());
        free_temporaries_above(mark);
        if (pressed) break;
    }

    process.exit_requested = 1;
    park_program_thread();
}

void park_program_thread() {
    process.threads_finished.fetch_or(1);
    while (process.stop_requested == 0)
        sleep_ms(16);
    for (;;)
        sleep_ms(16);
}
