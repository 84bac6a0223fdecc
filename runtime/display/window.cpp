#include "runtime/display/window.h"

int64_t last_rendered_frame = 0;
int32_t presentation_mode = 0;
int32_t full_screen_mode = 0;
int32_t full_screen_request = -1;
int32_t full_screen_smooth = 0;
int32_t full_screen_only_mode = 0;
int32_t full_screen_smooth_rule = 0;

void display_callback() {}
void reshape_callback(int, int) {}
void timer_callback(int) {}
void mouse_callback(int, int, int, int) {}
void motion_callback(int, int) {}
void passive_motion_callback(int, int) {}
void mouse_wheel_callback(int, int, int, int) {}
void cycle_presentation() {}
