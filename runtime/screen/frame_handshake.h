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
    // The program thread's side: nested pauses (a statement that pauses calling another
    // that pauses) share one handshake.
    int pause_depth = 0;
    bool pause_taken = false;
};
extern frame_handshake_record frame_handshake;

void reset_frame_handshake();
