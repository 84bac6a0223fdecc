// The words with which the screen statements keep the frame builder off a page they are
// changing, and tell it what to show. The frame builder (a layer above) reads and answers
// them; the screen layer never calls it.
#pragma once

#include <atomic>
#include <cstdint>

struct frame_handshake_record {
    // 0 frames are built; 1 a statement asks the builder to stop; 2 the builder stopped.
    std::atomic<int32_t> frame_pause{0};
    std::atomic<int32_t> auto_display{1};           // frames are built without being asked
    std::atomic<int32_t> previous_frame_valid{0};   // the builder may compare with its last frame
    std::atomic<int32_t> display_thread_running{0}; // someone answers frame_pause
};
extern frame_handshake_record frame_handshake;

void reset_frame_handshake();
