// The packed layout of an image block in a program array: a width word, a height word,
// then the pixel rows, top first, in a form that depends on the page's bits per pixel.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int64_t BLOCK_HEADER_BYTES = 4;

inline bool block_layout_known(uint32_t bits) {
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 32;
}

// Bytes of one pixel row of a block w pixels wide.
inline int64_t block_row_bytes(uint32_t bits, int64_t w) {
    switch (bits) {
    case 1:
        return (w + 7) / 8;
    case 2:
        return (2 * w + 7) / 8;
    case 4:
        return 4 * ((w + 7) / 8); // four planes
    case 8:
        return w;
    default:
        return 4 * w;
    }
}

inline int64_t block_bytes(uint32_t bits, int64_t w, int64_t h) {
    return BLOCK_HEADER_BYTES + h * block_row_bytes(bits, w);
}

// The header's width word counts bits of a row in units of four pixels' worth on the
// 2- and 8-bit layouts.
inline int64_t block_width_word(uint32_t bits, int64_t w) {
    if (bits == 2) return 2 * w;
    if (bits == 8) return 8 * w;
    return w;
}

inline uint16_t read_block_word(const uint8_t* at) {
    return uint16_t(at[0] | (at[1] << 8));
}

inline void write_block_word(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// Pixel `column` of a row that starts at `row`; plane_bytes = ceil(w / 8) for 4 bits.
inline uint32_t read_block_pixel(const uint8_t* row, uint32_t bits, int64_t plane_bytes,
                                 int64_t column) {
    switch (bits) {
    case 1:
        return (row[column / 8] >> (7 - column % 8)) & 1;
    case 2:
        return (row[column / 4] >> (6 - 2 * (column % 4))) & 3;
    case 4: {
        const int64_t byte = column / 8;
        const int shift = int(7 - column % 8);
        uint32_t value = 0;
        for (int plane = 0; plane < 4; ++plane)
            value |= uint32_t((row[plane * plane_bytes + byte] >> shift) & 1) << plane;
        return value;
    }
    case 8:
        return row[column];
    default: {
        uint32_t word = 0;
        std::memcpy(&word, row + 4 * column, 4);
        return word;
    }
    }
}

// Stores a pixel into a row whose bytes were cleared first (bits are only set).
inline void store_block_pixel(uint8_t* row, uint32_t bits, int64_t plane_bytes, int64_t column,
                              uint32_t value) {
    switch (bits) {
    case 1:
        row[column / 8] |= uint8_t((value & 1) << (7 - column % 8));
        break;
    case 2:
        row[column / 4] |= uint8_t((value & 3) << (6 - 2 * (column % 4)));
        break;
    case 4: {
        const int64_t byte = column / 8;
        const int shift = int(7 - column % 8);
        for (int plane = 0; plane < 4; ++plane)
            row[plane * plane_bytes + byte] |= uint8_t(((value >> plane) & 1) << shift);
        break;
    }
    case 8:
        row[column] = uint8_t(value);
        break;
    default:
        std::memcpy(row + 4 * column, &value, 4);
        break;
    }
}
