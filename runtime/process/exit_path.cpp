// The single orderly way the process ends: taken by the display thread after a close
// request or exit_requested.
#include "runtime/process/startup.h"

#include "platform/platform.h"
#include "runtime/core/process_flags.h"
#include "runtime/printer/printer.h"

#include <chrono>
#include <thread>

void window_close_hook() {
    process.close_requests.fetch_or(1);
}

void exit_path() {
    // stop_requested first, so that the hook woken by event_pending parks the thread.
    process.stop_requested = 1;
    process.event_pending = 1;
    while (process.threads_finished.load() != 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    if (printer.printer_page_pending != 0) send_printer_page(printer.printer_page);
    platform_exit_process(process.exit_code);
}
