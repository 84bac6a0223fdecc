// The window's presentation of the frames: keeping a windowed window at the frame's size,
// the full-screen presentations of the Alt+Enter cycle, and the mapping of a frame onto
// the client area. The window itself is the platform's; this layer only decides.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct presentation_record {
    int32_t window_width = 640; // client size last reported by the window
    int32_t window_height = 400;
    int32_t render_width = 0; // size of the frame being drawn
    int32_t render_height = 0;
    int32_t reshape_pending = 1; // a size change was asked for and not reported back yet
    int32_t window_reshaped = 0; // the window reported a new size; forces the next draw
    int32_t window_exposed = 0;  // part of the picture was lost; forces the next draw
    int32_t snap_window_to_frame = 1;
    int32_t resize_mode = 0;             // windowed scaling: 0 none, 1 stretch, 2 smooth stretch
    int32_t full_screen_mode = 0;        // 0 windowed, 1 stretched, 2 proportional
    int32_t full_screen_request = -1;    // mode asked for and not yet applied; -1 none
    int32_t full_screen_smooth = 0;      // linear filtering while full screen
    int32_t full_screen_only_mode = 0;   // 0 any, -1 never full screen, 1 or 2 only that mode
    int32_t full_screen_smooth_rule = 0; // 0 any, 1 smoothing only, -1 no smoothing
    int32_t presentation_mode = 0;       // step of the Alt+Enter cycle, 0-4
    double display_rate = 60.0;          // draws asked for per second
    int64_t last_rendered_frame = 0;
    int32_t last_frame_width = 0; // frame size of the previous windowed draw
    int32_t last_frame_height = 0;
    // The last size asked of the window, when, and how often in a row the window system
    // kept another size (a maximised window under some window managers): after two
    // refusals the same size is not asked for again, and the frame is shown scaled to fit.
    int32_t requested_width = 0;
    int32_t requested_height = 0;
    int32_t request_time_ms = 0;
    int32_t refused_resizes = 0;
    bool picture_shown = false; // the window holds a frame it can draw again
    bool drawing = false;
    // The screen's scaling (told by the platform when the window opened): a windowed frame
    // is shown at a whole factor of it, `window_scale`, pixels staying sharp squares.
    float screen_scale = 1.0f;
    int32_t screen_largest_width = 0; // largest client area on the screen; 0: unknown
    int32_t screen_largest_height = 0;
    int32_t window_scale = 1;
};
extern presentation_record presentation;

// Start values (a 640x400 window, windowed, nothing shown).
void reset_presentation();

// Where a frame of fw x fh lands in a window of ww x wh.
platform_frame_placement map_frame_to_window(int32_t frame_width, int32_t frame_height,
                                             int32_t window_width, int32_t window_height,
                                             int32_t full_screen, int32_t smooth_in_full_screen,
                                             int32_t resize_mode);

// The whole factor a windowed frame of fw x fh is shown at on a screen whose scaling is
// `screen_scale`: the scaling rounded up from a quarter past a whole number (1 below 120
// DPI, 2 from 120 to 215 DPI, 3 from 216), then lowered until the window fits the largest
// client area (0: no limit), at least 1.
int32_t whole_window_scale(float screen_scale, int32_t frame_width, int32_t frame_height,
                           int32_t largest_width, int32_t largest_height);

// The screen's scaling as the platform tells it (window thread, once the window is open).
void set_screen_scaling(const platform_screen_scaling& screen);

// Where a point of the window's client area (window pixels, fractions allowed) falls on
// the picture shown, in the picture's own pixels (which may lie outside it); false while
// no picture is shown. Window thread.
bool window_point_to_picture(float window_x, float window_y, float& picture_x, float& picture_y);

// Alt+Enter: the next presentation (window thread).
void cycle_presentation();

// The window's handlers (window thread): draw the newest frame when anything changed, a
// new client size, a lost picture.
void draw_window();
void window_resized(int32_t width, int32_t height);
void window_exposed();
