#include "tests/support/runtime_fixture.h"

#include "platform/platform.h"
#include "runtime/core/startup.h"
#include "runtime/errors/errors.h"

void ensure_runtime_state() {
    static bool built = false;
    if (built) return;
    built = true;
    static char program_name[] = "micrometro_test";
    static char* argv[] = {program_name, nullptr};
    // Tests need no time base on a second boundary; skipping the wait saves up to a
    // second per test program.
    start_up_waits_for_second = false;
    build_runtime_state(1, argv);
}

void clear_runtime_errors() {
    pending_error = 0;
    event_pending = 0;
    headless.boxes.clear();
}
