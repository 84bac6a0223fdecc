// Helpers shared by the text-output files: cell attributes and blanking of text rows.
#pragma once

#include <cstdint>

struct image_record;

// Attribute byte of printed text: foreground bits 0-3, blink bit 7 (foreground 16-31),
// background bits 4-6.
uint8_t print_attribute(const image_record* page);
// A text cell as stored: character in the low byte, attribute in the high byte.
inline uint16_t text_cell(uint8_t character, uint8_t attribute) {
    return uint16_t(character | (attribute << 8));
}
// Fills text rows first..last (from 1, clamped to the page) of a text page with a cell.
void fill_text_rows(image_record* page, int32_t first, int32_t last, uint16_t cell);
