// The window's key and focus events, in the platform's neutral form, turned into runtime
// key codes for the central handlers.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// One key press or release from the window (window thread).
void handle_key_event(const platform_key_event& event);
// The window gained or lost the keyboard (window thread).
void handle_focus_change(bool focused);

// The code-page-437 character for a Unicode character typed on the keyboard: the same
// character where 437 has it; an upper-case accented letter that 437 lacks becomes its
// unaccented letter; 0 for any other character 437 lacks.
uint8_t cp437_from_typed(uint32_t character);
