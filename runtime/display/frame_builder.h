// Turns the display page into 32-bit frames in three slots, handed to the renderer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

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

struct frame_builder_record {
    frame_slot frame_slots[3];
    std::mutex frame_slot_lock; // guards slot states: acquire vs. renderer take-over
    std::atomic<int64_t> last_finished_frame{0};
    std::atomic<int32_t> build_count{0}; // paces blinking
    std::atomic<int32_t> force_frame_rebuild{0};
    std::atomic<int32_t> frame_pass_done{0};
    std::atomic<int32_t> retrace_latch{0};
    std::atomic<int32_t> retrace_active{0};
    std::atomic<int32_t> external_command_running{0};
    // Called on the display thread each time a new frame is ready (not for an unchanged
    // page), so that the window can show it at once; null when nobody listens.
    std::atomic<void (*)()> frame_ready_hook{nullptr};
    // The builder's own copies of what it last built from, owned by the thread that
    // builds frames: a page that still equals them costs only a comparison.
    int64_t next_frame_number = 1;
    std::vector<uint8_t> text_cell_copy;
    std::vector<uint8_t> page_cells; // the text page's cells as this pass read them
    uint32_t palette_copy[256] = {};
    std::vector<uint8_t> pixel_copy;
    int32_t last_text_phase = 0;
    int32_t last_cursor_phase = 0;
    int32_t last_cursor_column = -1;
    int32_t last_cursor_row = -1;
};
extern frame_builder_record frames;

// Rows of a text cell covered by the cursor, from cursor_start and cursor_stop, in a cell
// `height` pixels high; empty when first > last.
struct cursor_rows {
    int32_t first = 1;
    int32_t last = 0;
};
cursor_rows cursor_shape_rows(int32_t start, int32_t stop, int32_t height);

void reset_frame_slots(); // start-up step 1: every slot free and empty
// reset_frame_slots and everything else in `frames` back to its start value, the
// builder's copies of the last page included (the next frame is built whole).
void reset_frame_builder();
// The renderer's hand-over: the newest ready frame newer than the shown one becomes shown
// and every older ready or shown slot is freed. Returns the slot to draw (null before the
// first frame) and tells whether it is another slot than the one shown before.
frame_slot* take_newest_frame(bool& slot_changed);
void build_frame();
