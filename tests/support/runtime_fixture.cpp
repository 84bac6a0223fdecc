#include "tests/support/runtime_fixture.h"

#include "platform/headless/headless.h"
#include "runtime/core/error_record.h"
#include "runtime/core/process_flags.h"
#include "runtime/process/startup.h"

void ensure_runtime_state() {
    static bool built = false;
    if (built) return;
    built = true;
    static char program_name[] = "micrometro_test";
    static char* argv[] = {program_name, nullptr};
    // Tests need no time base on a second boundary; skipping the wait saves up to a
    // second per test program.
    launch.start_up_waits_for_second = false;
    build_runtime_state(1, argv);
}

void clear_runtime_errors() {
    error_state.pending_error = 0;
    process.event_pending = 0;
    std::lock_guard<std::mutex> guard(headless.lock);
    headless.boxes.clear();
}
