/*
 * Holds the shared flags; reset stores them singly because a record with atomic members cannot be
 * assigned whole.
 */
#include "runtime/core/process_flags.h"

process_flags_record process;

void reset_process_flags() {
    process.event_pending = 0;
    process.stop_requested = 0;
    process.exit_requested = 0;
    process.close_requests = 0;
    process.exit_intercept = 0;
    process.threads_finished = 0;
    process.window_created = 0;
    process.timer_pause = 0;
    process.exit_code = 0;
}
