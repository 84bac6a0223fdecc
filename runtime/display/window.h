// The desktop window: callbacks, presentation of the newest frame, full-screen cycling.
#pragma once

#include <cstdint>

extern int64_t last_rendered_frame;
extern int32_t presentation_mode; // 0 windowed, 1-4 full-screen presentations

void display_callback();
void reshape_callback(int width, int height);
void timer_callback(int value);
void mouse_callback(int button, int state, int x, int y);
void motion_callback(int x, int y);
void passive_motion_callback(int x, int y);
void mouse_wheel_callback(int wheel, int direction, int x, int y);
// Alt+Enter: next presentation.
void cycle_presentation();

// Xlib hooks on the window library's connection: the close message goes to
// window_close_hook (the window is never destroyed by the library); Pause and Ctrl+Break
// reach the key handlers.
void install_window_event_hooks();
// With Ctrl held, Enter and Ctrl+M (Tab and Ctrl+I, Backspace and Ctrl+H) reach the
// character callbacks as the same control character; the hooks remember which physical
// key it was. True when the character callback now running came from Enter, Tab or
// Backspace. Main thread.
bool ctrl_character_from_named_key(unsigned char character, bool down);
// Runs the window event loop for ever, handling counted close requests.
[[noreturn]] void run_window_event_loop();
// Set by the event hooks when the window system lost part of the window's picture; the
// next display_callback draws it again. Main thread.
extern int32_t window_exposed;
// ms_clock() time at which the window timer fires next; the event loop sleeps until then
// when no event comes. Main thread.
extern int32_t window_timer_due;

// Full-screen state (main thread; the keyboard path reads and writes it on Alt+Enter).
extern int32_t full_screen_mode;        // 0 windowed, 1 stretched, 2 proportional
extern int32_t full_screen_request;     // mode asked for and not yet applied; -1 none
extern int32_t full_screen_smooth;      // linear filtering while full screen
extern int32_t full_screen_only_mode;   // 0 any, -1 never full screen, 1 or 2 only that
extern int32_t full_screen_smooth_rule; // 0 any, 1 smoothing only, -1 no smoothing

// Where a frame lands in the window: inclusive window pixels, scales, filtering, bars.
struct frame_mapping {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    float scale_x = 1.0f;
    float scale_y = 1.0f;
    int32_t smooth = 0;
    int32_t bar_sides = 0; // 0 none, 1 left and right, 2 top and bottom
};
frame_mapping map_frame_to_window(int32_t frame_width, int32_t frame_height, int32_t window_width,
                                  int32_t window_height, int32_t full_screen,
                                  int32_t smooth_in_full_screen, int32_t resize_mode);

// Window state of the main thread, readable by tests.
extern int32_t window_width;
extern int32_t window_height;
extern int32_t reshape_pending;
extern int32_t resize_mode;
extern double display_rate;
