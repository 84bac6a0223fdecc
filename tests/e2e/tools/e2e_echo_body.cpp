// A test program on the real runtime and desktop platform: shows a line of text, echoes
// every typed key on the screen and on standard output ("key N", and the whole stored
// pair as "pair CHARACTER SCAN"), and has F1 trapped by a handler that prints "F1 TRAPPED". A few
// keys are commands instead of being echoed:
//   '9'  switches to screen mode 9 and prints a line there
//   ','  hides the text cursor (so that a capture does not depend on the blink phase)
//   '.'  writes the display page as a PNG to the file named by E2E_DUMP
//   '_'  prints the millisecond clock on standard output ("clock N") and echoes a block
#include "platform/platform.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/display/key_buffer.h"
#include "runtime/errors/errors.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/startup.h"
#include "runtime/process/statement_hook.h"
#include "runtime/screen/image.h"
#include "runtime/screen/png_export.h"
#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/text_output.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

void say(const char* format, int value = 0) {
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

void print_text(const char* text, int32_t end_line) {
    const uint32_t mark = temporaries_mark();
    print_string(str_from_cstr(text), end_line);
    free_temporaries_above(mark);
}

void f1_handler() {
    print_text("F1 TRAPPED", 1);
    say("trap F1");
}

void echo_body() {
    bind_key_trap(1, f1_handler);
    set_key_trap(1, 1);
    print_text("E2E ECHO READY", 1);
    after_statement(1);
    say("ready");
    for (;;) {
        const uint32_t mark = temporaries_mark();
        // The key buffer itself, so that the scan code of every pair can be shown.
        uint8_t c = 0, scan = 0;
        if (!key_buffer_take(c, scan)) {
            after_statement(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        rt_string* key = str_literal(reinterpret_cast<const char*>(&c), 1);
        {
            say("key %d", c);
            std::printf("pair %d %d\n", c, scan);
            std::fflush(stdout);
            if (c == '9') {
                set_screen_mode(9, 0, 0, 0, 0, 1);
                print_text("MODE 9 E2E", 1);
                say("mode 9");
            } else if (c == ',') {
                locate_cursor(0, 0, 0, 0, 0, 4);
                say("cursor hidden");
            } else if (c == '.') {
                const char* path = std::getenv("E2E_DUMP");
                const bool written =
                    path != nullptr && write_page_png(screen.display_page.load(), path);
                say(written ? "dumped" : "dump failed");
            } else if (c == '_') {
                say("clock %d", ms_clock());
                print_text("\xDB", 0);
            } else {
                print_string(key, 0);
            }
        }
        free_temporaries_above(mark);
        after_statement(3);
    }
}

} // namespace

int main(int argc, char** argv) {
    launch.program_body = echo_body;
    return runtime_main(argc, argv);
}
