// The desktop implementations of the platform services.
#pragma once

#include "platform/platform.h"

// Own Xlib connection per box; falls back to standard error and the safe answer when no
// X display can be opened.
message_box_answer x11_message_box(const char* caption, const char* text,
                                   message_box_buttons buttons);
// Lock toggles from Xkb, held modifiers from the key map.
keyboard_snapshot x11_read_keyboard();
// One page on the default CUPS destination as PWG raster; false when there is none.
bool cups_print_page(const print_page_request& page);
