// An independent rendering of the drill's micrometer, written from the drawing rules alone:
// it shares no code with the runtime's graphics, only the 8x8 glyph table. It models the
// mode-9 page (640x350, 4 bits per pixel) with the drill's logical window, and follows the
// drawing step by step, so the program's picture can be compared with it byte for byte.
#pragma once

#include <cstdint>
#include <vector>

constexpr int reference_page_width = 640;
constexpr int reference_page_height = 350;

struct reference_picture {
    // Palette indexes, rows from the top, reference_page_width bytes per row.
    std::vector<uint8_t> pixels;
    // Block placements that fell off the page (each one is an error 5, nothing drawn).
    int off_page_placements = 0;
    // Lines cut at an edge of the page but partly drawn.
    int clipped_lines = 0;
};

// x of the thimble's left edge for a setting, as the readings compute it (single and
// double precision, stored as single).
float reference_thimble_x(float setting_mm, float setting_hundredths);

// The picture that one redraw leaves on a cleared page for the setting.
reference_picture render_reference_micrometer(float setting_mm, float setting_hundredths);
