/*
 * Finds a mode's defaults by scanning a constant table, so the returned pointer stays valid
 * throughout the run; image creation treats null as an unsupported mode.
 */
#include "runtime/screen/mode_table.h"

namespace {

// Mode 9, for example, is 640x350, 4 bits in 1 byte, font 14, foreground 15.
const mode_defaults mode_table[] = {
    {0, 0, 0, 16, 2, 16, 7},     {1, 320, 200, 2, 1, 8, 3},   {2, 640, 200, 1, 1, 8, 1},
    {7, 320, 200, 4, 1, 8, 15},  {8, 640, 200, 4, 1, 8, 15},  {9, 640, 350, 4, 1, 14, 15},
    {10, 640, 350, 2, 1, 14, 3}, {11, 640, 480, 1, 1, 16, 1}, {12, 640, 480, 4, 1, 16, 15},
    {13, 320, 200, 8, 1, 8, 15}, {256, 0, 0, 8, 1, 16, 15},   {32, 0, 0, 32, 4, 16, 0xFFFFFFFFu},
};

} // namespace

const mode_defaults* find_mode_defaults(int32_t mode) {
    for (const mode_defaults& entry : mode_table)
        if (entry.mode == mode) return &entry;
    return nullptr;
}
