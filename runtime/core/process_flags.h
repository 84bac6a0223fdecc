// The words the runtime's threads signal each other with. Each has one writer and is
// polled by the others with short sleeps; every layer may read them, the process layer
// drives them.
#pragma once

#include <atomic>
#include <cstdint>

struct process_flags_record {
    std::atomic<int> event_pending{0};      // the program body must call the statement hook
    std::atomic<uint8_t> stop_requested{0}; // set by the exit path only
    std::atomic<uint8_t> exit_requested{0}; // the display thread takes the exit path next pass
    std::atomic<int> close_requests{0};     // bit 0 window close, bit 1 break keys
    std::atomic<int> exit_intercept{0};     // never set by this system
    std::atomic<int> threads_finished{0};   // bit 0 program parked, bit 1 timer ended
    std::atomic<int> window_created{0};
    std::atomic<int> timer_pause{0}; // 0 running, 1 pause asked, 2 paused
    int exit_code = 0;               // always 0
};
extern process_flags_record process;

// Every flag back to its start value.
void reset_process_flags();
