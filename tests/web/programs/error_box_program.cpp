// The runtime with a body that raises runtime error 5 ("Illegal function call") twice,
// each time followed by the statement check, so that the runtime's own error box asks
// whether to go on: Yes goes on to the next line, No ends the program. What happened is
// written on the screen (mode 9, 8x8 cells, no cursor, like the drill's screens).
#include "runtime/core/error_numbers.h"
#include "runtime/core/error_record.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "runtime/process/statement_hook.h"
#include "runtime/screen/screen_statements.h"
#include "runtime/screen/text_output.h"

namespace {

void print_line(const char* text) {
    const uint32_t mark = temporaries_mark();
    print_string(str_from_cstr(text), 1);
    free_temporaries_above(mark);
}

void body() {
    set_screen_mode(9, 0, 0, 0, 0, 1);
    set_text_size(0, 80, 43, 0, 0, 3);
    print_line("PRIMO ERRORE");
    raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
    after_statement(10);
    print_line("DOPO IL PRIMO ERRORE");
    raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
    after_statement(20);
    print_line("DOPO IL SECONDO ERRORE");
}

} // namespace

int main(int argc, char** argv) {
    launch.program_body = body;
    return runtime_main(argc, argv);
}
