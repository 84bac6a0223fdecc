// A test program on the real runtime and the Windows backend for the runtime's message
// boxes: it shows a line and waits for keys; each key is a command, reported on standard
// output:
//   'e'  raises error 5 (Illegal function call): the error box asks to continue; Yes goes
//        on ("continued"), No ends the program with status 0
//   'd'  divides a real number by zero, 'i' an integer: the division-by-zero box, then the
//        process ends
//   any other key is echoed as "key N"
#include "runtime/core/error_record.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/key_wait.h"
#include "runtime/process/startup.h"
#include "runtime/process/statement_hook.h"
#include "runtime/screen/text_output.h"

#include <cstdio>

namespace {

void say(const char* format, int value = 0) {
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

void print_text(const char* text) {
    const uint32_t mark = temporaries_mark();
    print_string(str_from_cstr(text), 1);
    free_temporaries_above(mark);
}

// Kept out of the optimiser's sight, so that the divisions happen at run time.
volatile double real_zero = 0.0;
volatile int integer_zero = 0;
volatile int integer_dividend = 7; // 1 / n would be compiled without a division
volatile double real_result = 0.0;
volatile int integer_result = 0;

void error_box_body() {
    print_text("E2E ERROR BOX READY");
    after_statement(1);
    say("ready");
    for (uint32_t line = 2;; line += 2) {
        const uint32_t mark = temporaries_mark();
        rt_string* key = input_chars(1, 0, 0);
        after_statement(line);
        const int c = key != nullptr && key->length == 1 ? key->data[0] : 0;
        free_temporaries_above(mark);
        if (c == 'e') {
            say("raising");
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            after_statement(line + 1);
            print_text("CONTINUED");
            say("continued");
        } else if (c == 'd') {
            say("dividing");
            real_result = 1.0 / real_zero;
            say("divided without a trap");
        } else if (c == 'i') {
            say("dividing");
            integer_result = integer_dividend / integer_zero;
            say("divided without a trap");
        } else if (c != 0) {
            say("key %d", c);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    launch.program_body = error_box_body;
    return runtime_main(argc, argv);
}
