// Capture of a rectangle of the read page into an array, and placement back with the
// put actions (PSET, PRESET, AND, OR, XOR).
#pragma once

#include "runtime/core/variables.h"

#include <cstdint>

enum put_action : int32_t {
    PUT_DEFAULT_XOR = 0,
    PUT_PSET = 1,
    PUT_PRESET = 2,
    PUT_AND = 3,
    PUT_OR = 4,
    PUT_XOR = 5,
};

void get_block(float x1, float y1, float x2, float y2, array_view_record* view,
               uint32_t off_page_colour, uint32_t mask);
void put_block(float x, float y, array_view_record* view, int32_t action, uint32_t key_colour,
               uint32_t mask);
