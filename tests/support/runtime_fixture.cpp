#include "tests/support/runtime_fixture.h"

#include "platform/headless/headless.h"
#include "runtime/core/error_record.h"
#include "runtime/core/process_flags.h"
#include "runtime/process/records.h"
#include "runtime/process/startup.h"

void fresh_runtime_state() {
    static char program_name[] = "micrometro_test";
    static char* argv[] = {program_name, nullptr};
    reset_headless_platform();
    reset_runtime_records();
    // Tests need no time base on a second boundary; skipping the wait saves up to a
    // second per test.
    launch.start_up_waits_for_second = false;
    build_runtime_state(1, argv);
}

void clear_runtime_errors() {
    error_state.pending_error = 0;
    process.event_pending = 0;
    std::lock_guard<std::mutex> guard(headless.lock);
    headless.boxes.clear();
}
