// The window over freeglut, GLEW and OpenGL that the desktop backends share: opening it,
// drawing a frame as one textured rectangle, resizing and full screen. The backend keeps
// the event loop and the keyboard, which differ per system.
#pragma once

#include "platform/platform.h"

// Opens the window and registers the drawing, reshape and timer callbacks; the handlers
// are called from inside the window library's event processing. With a frame period of 0
// no timer is registered: the backend asks for every draw itself.
platform_window_status glut_open_window(const platform_window_setup& setup,
                                        const platform_window_handlers& handlers);
const platform_window_handlers& glut_handlers();
// The ms_clock-like time (steady milliseconds) at which the window timer fires next; the
// event loop may sleep until then when nothing else happens.
long long glut_timer_due_ms();
long long glut_now_ms();
// Asks the window library to call `draw` at its next chance.
void glut_request_draw();
void glut_show(const platform_frame& frame, const platform_frame_placement& placement);
void glut_resize(int32_t width, int32_t height);
void glut_enter_full_screen();
