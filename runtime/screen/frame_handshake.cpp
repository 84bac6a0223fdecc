/*
 * Holds the shared pause and display words and restores each to its start value: automatic display
 * on, no pause.
 */
#include "runtime/screen/frame_handshake.h"

frame_handshake_record frame_handshake;

void reset_frame_handshake() {
    frame_handshake.frame_pause = 0;
    frame_handshake.auto_display = 1;
    frame_handshake.previous_frame_valid = 0;
    frame_handshake.display_thread_running = 0;
    frame_handshake.pause_depth = 0;
    frame_handshake.pause_taken = false;
}
