#include "runtime/display/frame_builder.h"

frame_slot frame_slots[3];
std::mutex frame_slot_lock;
std::atomic<int64_t> last_finished_frame{0};
std::atomic<int32_t> build_count{0};
std::atomic<int32_t> previous_frame_valid{0};
std::atomic<int32_t> force_frame_rebuild{0};
std::atomic<int32_t> auto_display{1};
std::atomic<int32_t> frame_pass_done{0};
std::atomic<int32_t> retrace_latch{0};
std::atomic<int32_t> retrace_active{0};
std::atomic<int32_t> external_command_running{0};

void reset_frame_slots() {
    std::lock_guard<std::mutex> guard(frame_slot_lock);
    for (frame_slot& slot : frame_slots) {
        delete[] slot.pixels;
        slot = frame_slot{};
    }
}

void build_frame() {
    frame_pass_done = 1;
}
