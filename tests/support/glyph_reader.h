// Reads text back from pixels: every 8x8 cell is matched against the built-in 8x8 glyphs.
// Used by the drill's scenario tests (on pages) and by the end-to-end tools (on
// screenshots), so that what a screen says can be compared as text.
#pragma once

#include "runtime/screen/font.h"

#include <cstdint>
#include <string>
#include <vector>

// `lit` holds width x height bytes, non-zero where a pixel is not background; cells are
// 8 pixels wide and `cell_height` (8 or 16) high, matched against the glyph table of that
// height. Cells that match no glyph read as '?'; empty cells read as blanks.
inline std::vector<std::string> read_text_rows(const std::vector<uint8_t>& lit, int width,
                                               int height, int cell_height = 8) {
    const uint8_t* glyphs = cell_height == 16 ? font_8x16_packed : font_8x8_packed;
    std::vector<std::string> rows;
    for (int row = 0; row + cell_height <= height; row += cell_height) {
        std::string line;
        for (int col = 0; col + 8 <= width; col += 8) {
            uint8_t cell[16] = {};
            for (int y = 0; y < cell_height; y++)
                for (int x = 0; x < 8; x++)
                    if (lit[size_t(row + y) * width + col + x]) cell[y] |= uint8_t(0x80 >> x);
            char found = '?';
            bool blank = true;
            for (int y = 0; y < cell_height; y++)
                blank = blank && cell[y] == 0;
            if (blank) {
                found = ' ';
            } else {
                for (int c = 1; c < 256; c++) {
                    bool same = true;
                    for (int y = 0; y < cell_height && same; y++)
                        same = glyphs[c * cell_height + y] == cell[y];
                    if (same) {
                        found = char(c);
                        break;
                    }
                }
            }
            line += found;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        rows.push_back(line);
    }
    return rows;
}
