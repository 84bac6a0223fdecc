// State of the screen statements besides the images themselves.
#pragma once

#include <cstdint>

// Columns, rows and font asked for the next text-mode rebuild; -1 = not asked.
struct text_size_request {
    int32_t columns = -1;
    int32_t rows = -1;
    int32_t font = -1;
};
extern text_size_request text_size_pending;
// Page selected as active last (0 after a mode change).
extern int32_t last_active_page;
// Page 0 is an image adopted by a negative mode rather than one the statement made.
extern int32_t page_zero_adopted;
