// The packed layout of an image block in a program array: a width word, a height word,
// then the pixel rows, top first, in a form that depends on the page's bits per pixel.
#pragma once

#include <algorithm>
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

// Unpacks one row of w pixels into their values.
inline void decode_block_row(const uint8_t* row, uint32_t bits, int64_t w, uint32_t* values) {
    switch (bits) {
    case 1:
        for (int64_t c = 0; c < w; ++c)
            values[c] = (row[c / 8] >> (7 - c % 8)) & 1;
        break;
    case 2:
        for (int64_t c = 0; c < w; ++c)
            values[c] = (row[c / 4] >> (6 - 2 * (c % 4))) & 3;
        break;
    case 4: {
        const int64_t plane_bytes = (w + 7) / 8;
        for (int64_t byte = 0; byte < plane_bytes; ++byte) {
            const uint32_t p0 = row[byte], p1 = row[plane_bytes + byte];
            const uint32_t p2 = row[2 * plane_bytes + byte], p3 = row[3 * plane_bytes + byte];
            const int64_t end = std::min<int64_t>(8, w - 8 * byte);
            for (int64_t bit = 0; bit < end; ++bit) {
                const int shift = int(7 - bit);
                values[8 * byte + bit] = ((p0 >> shift) & 1) | (((p1 >> shift) & 1) << 1) |
                                         (((p2 >> shift) & 1) << 2) | (((p3 >> shift) & 1) << 3);
            }
        }
        break;
    }
    case 8:
        for (int64_t c = 0; c < w; ++c)
            values[c] = row[c];
        break;
    default:
        std::memcpy(values, row, size_t(4 * w));
        break;
    }
}

// Packs w pixel values (already masked to the bits) into one row; padding bits are 0.
inline void encode_block_row(const uint32_t* values, uint32_t bits, int64_t w, uint8_t* row) {
    if (w <= 0) return; // nothing to pack (and no negative size reaches memset)
    switch (bits) {
    case 1:
        std::memset(row, 0, size_t((w + 7) / 8));
        for (int64_t c = 0; c < w; ++c)
            row[c / 8] |= uint8_t((values[c] & 1) << (7 - c % 8));
        break;
    case 2:
        std::memset(row, 0, size_t((2 * w + 7) / 8));
        for (int64_t c = 0; c < w; ++c)
            row[c / 4] |= uint8_t((values[c] & 3) << (6 - 2 * (c % 4)));
        break;
    case 4: {
        const int64_t plane_bytes = (w + 7) / 8;
        for (int64_t byte = 0; byte < plane_bytes; ++byte) {
            uint32_t p0 = 0, p1 = 0, p2 = 0, p3 = 0;
            const int64_t end = std::min<int64_t>(8, w - 8 * byte);
            for (int64_t bit = 0; bit < end; ++bit) {
                const uint32_t v = values[8 * byte + bit];
                const int shift = int(7 - bit);
                p0 |= (v & 1) << shift;
                p1 |= ((v >> 1) & 1) << shift;
                p2 |= ((v >> 2) & 1) << shift;
                p3 |= ((v >> 3) & 1) << shift;
            }
            row[byte] = uint8_t(p0);
            row[plane_bytes + byte] = uint8_t(p1);
            row[2 * plane_bytes + byte] = uint8_t(p2);
            row[3 * plane_bytes + byte] = uint8_t(p3);
        }
        break;
    }
    case 8:
        for (int64_t c = 0; c < w; ++c)
            row[c] = uint8_t(values[c]);
        break;
    default:
        std::memcpy(row, values, size_t(4 * w));
        break;
    }
}
