// Shared by the graphics files: statement units to pixels, and pixel writes with the
// page's colour mask (1-byte pages) or alpha rule (32-bit pages).
#pragma once

#include "runtime/screen/image.h"

#include <cmath>
#include <cstdint>

// Far-off coordinates are held here so that pixel arithmetic cannot overflow; such points
// are clipped away anyway.
constexpr float FAR_PIXEL = 1.0e9f;

// Round to nearest, halves to the even neighbour (the default rounding mode).
inline int32_t round_to_pixel(float value) {
    float rounded = std::nearbyint(value);
    if (!(rounded >= -FAR_PIXEL)) rounded = -FAR_PIXEL; // also catches NaN
    if (rounded > FAR_PIXEL) rounded = FAR_PIXEL;
    return static_cast<int32_t>(rounded);
}

inline int32_t map_x(const image_record& page, float x) {
    if (page.coord_mode == 0) return round_to_pixel(x);
    if (page.coord_mode == 1) return round_to_pixel(x) + page.view_offset_x;
    const float mapped = page.offset_x + page.scale_x * x;
    return round_to_pixel(mapped) + page.view_offset_x;
}

inline int32_t map_y(const image_record& page, float y) {
    if (page.coord_mode == 0) return round_to_pixel(y);
    if (page.coord_mode == 1) return round_to_pixel(y) + page.view_offset_y;
    const float mapped = page.offset_y + page.scale_y * y;
    return round_to_pixel(mapped) + page.view_offset_y;
}

// Source-over blend of one 0xAARRGGBB colour onto another.
inline uint32_t blend_colour(uint32_t source, uint32_t dest) {
    const uint32_t alpha = source >> 24;
    const uint32_t keep = 255 - alpha;
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF;
        const uint32_t d = (dest >> shift) & 0xFF;
        result |= ((s * alpha + d * keep + 127) / 255) << shift;
    }
    const uint32_t dest_alpha = dest >> 24;
    const uint32_t out_alpha = alpha + (dest_alpha * keep + 127) / 255;
    return result | (out_alpha << 24);
}

// A colour word as drawn onto a 32-bit pixel: alpha 0 leaves it, full alpha (or a page
// that does not blend) replaces it, anything else blends.
inline void write_colour_word(const image_record& page, uint32_t* pixel, uint32_t colour) {
    const uint32_t alpha = colour >> 24;
    if (alpha == 0) return;
    if (alpha == 0xFF || page.no_blend) {
        *pixel = colour;
        return;
    }
    *pixel = blend_colour(colour, *pixel);
}

// One pixel at (x, y), which the caller has checked lies on the page.
inline void write_pixel(const image_record& page, int32_t x, int32_t y, uint32_t colour) {
    const size_t index = size_t(y) * page.width + size_t(x);
    if (page.bytes_per_pixel == 1) {
        page.pixels[index] = uint8_t(colour & page.colour_mask);
        return;
    }
    write_colour_word(page, reinterpret_cast<uint32_t*>(page.pixels) + index, colour);
}
