// The single orderly way the process ends: taken by the display thread after a close
// request or exit_requested.
#include "runtime/process/exit_path.h"

#include "platform/platform.h"
#include "runtime/core/process_flags.h"
#include "runtime/display/key_buffer.h"
#include "runtime/printer/printer.h"
#include "runtime/process/data_folder.h"

#include <chrono>
#include <thread>

namespace {

constexpr int EXIT_PRINT_LIMIT_MS = 15000;
// Files of the data folder are written beside the printing, so they are mostly done by
// the time the printer is; a folder that does not answer holds the end 5 s more at most.
constexpr int EXIT_DATA_LIMIT_MS = 5000;

} // namespace

void window_close_hook() {
    process.close_requests.fetch_or(1);
}

void exit_path() {
    // stop_requested first, so that the hook woken by event_pending parks the thread.
    process.stop_requested = 1;
    process.event_pending = 1;
    notify_key_waiters(); // a key wait notices the stop at once
    while (process.threads_finished.load() != 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    // A pending page goes out; a stalled printing service holds the end for 15 s at most.
    flush_printer_at_exit(EXIT_PRINT_LIMIT_MS);
    wait_for_data_writes(EXIT_DATA_LIMIT_MS);
    platform_exit_process(process.exit_code);
}
