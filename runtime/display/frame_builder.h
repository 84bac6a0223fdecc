// Turns the display page into 32-bit frames in three slots, handed to the renderer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

enum frame_state : int32_t {
    FRAME_FREE = 1,
    FRAME_BUILDING = 2,
    FRAME_READY = 3,
    FRAME_SHOWN = 4,
};

struct frame_slot {
    int32_t state = FRAME_FREE;
    int64_t number = 0;
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t capacity = 0; // bytes
};

extern frame_slot frame_slots[3];
extern std::mutex frame_slot_lock; // guards slot states: acquire vs. renderer take-over
extern std::atomic<int64_t> last_finished_frame;
extern std::atomic<int32_t> build_count;
extern std::atomic<int32_t> previous_frame_valid;
extern std::atomic<int32_t> force_frame_rebuild;
extern std::atomic<int32_t> auto_display;
extern std::atomic<int32_t> frame_pass_done;
extern std::atomic<int32_t> retrace_latch;
extern std::atomic<int32_t> retrace_active;
extern std::atomic<int32_t> external_command_running;
// Called on the display thread each time a new frame is ready (not for an unchanged page),
// so that the window can show it at once; null when nobody listens.
extern std::atomic<void (*)()> frame_ready_hook;

// Rows of a text cell covered by the cursor, from cursor_start and cursor_stop, in a cell
// `height` pixels high; empty when first > last.
struct cursor_rows {
    int32_t first = 1;
    int32_t last = 0;
};
cursor_rows cursor_shape_rows(int32_t start, int32_t stop, int32_t height);

void reset_frame_slots(); // start-up step 1
// The renderer's hand-over: the newest ready frame newer than the shown one becomes shown
// and every older ready or shown slot is freed. Returns the slot to draw (null before the
// first frame) and tells whether it is another slot than the one shown before.
frame_slot* take_newest_frame(bool& slot_changed);
void build_frame();
void display_thread_entry();
// One pass of the display loop (without the sleeps), for tests.
void display_pass_work(bool build_pass);
