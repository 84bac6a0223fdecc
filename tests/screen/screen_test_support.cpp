#include "tests/screen/screen_test_support.h"

#include "runtime/screen/screen_state.h"
#include "runtime/screen/screen_statements.h"

void restore_startup_screen() {
    clear_runtime_errors();
    // A pending size forces the rebuild even when the screen is already in text mode.
    screen.text_size_pending = {80, 25, 16};
    set_screen_mode(0, 0, 0, 0, 0, 1);
    screen.text_size_pending = {};
    screen.screen_untouched = 1;
}
