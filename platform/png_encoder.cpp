/*
 * Builds a PNG in memory and, separately, puts bytes on disk. encode_png lays the pixels out as
 * rows of bytes, deflate packs them into a zlib stream through a bit_writer, and put_chunk frames
 * each part with its length and checksum. write_file_whole knows nothing of PNG and takes any
 * bytes.
 */
#include "platform/png_encoder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Entry n is the CRC remainder of the single byte n, worked out bit by bit with the reflected
// polynomial, so that crc32_of can take a whole byte per step.
std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

uint32_t crc32_of(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = make_crc_table();
    // Inverted here and again on return, so an earlier result passed as `crc` carries on where
    // that run stopped.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG fields and the zlib checksum need, unlike the bit order in
// bit_writer.
void put_u32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_u32(out, uint32_t(data.size()));
    // Taken after the length is written: the checksum covers the type and the data but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32_of(out.data() + start, out.size() - start));
}

// Deflate bits, least significant first; Huffman codes go in most significant bit first.
struct bit_writer {
    std::vector<uint8_t>& out;
    uint32_t buffer = 0;
    int count = 0;

    // `value` must have no bits set above `length`, or they would spoil the bits that follow.
    // Fewer than 8 bits stay in the buffer between calls.
    void bits(uint32_t value, int length) {
        buffer |= value << count;
        count += length;
        while (count >= 8) {
            out.push_back(uint8_t(buffer));
            buffer >>= 8;
            count -= 8;
        }
    }
    void code(uint32_t value, int length) {
        // Reversed because bits() sends the lowest bit first: the 7-bit code 0000001 goes in as
        // 1000000.
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((value >> i) & 1) << (length - 1 - i);
        bits(reversed, length);
    }
    // Fills the last byte up with zero bits, so whatever follows starts on a byte boundary.
    void flush() {
        if (count > 0) out.push_back(uint8_t(buffer));
        buffer = 0;
        count = 0;
    }
};

// The fixed literal/length code of deflate.
void literal_or_length(bit_writer& w, uint32_t symbol) {
    if (symbol <= 143)
        w.code(0x30 + symbol, 8);
    else if (symbol <= 255)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol <= 279)
        w.code(symbol - 256, 7);
    else
        w.code(0xC0 + symbol - 280, 8);
}

constexpr uint16_t length_base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t length_extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distance_base[] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distance_extra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(bit_writer& w, uint32_t length, uint32_t distance) {
    // Searches down for the largest base not above the length, which must be 3 to 258 or the index
    // would run below zero. Length 20 stops at base 19, index 12: symbol 269, then 20 - 19 = 1 in
    // two extra bits.
    int l = 28;
    while (length_base[l] > length)
        --l;
    literal_or_length(w, 257 + uint32_t(l));
    w.bits(length - length_base[l], length_extra[l]);
    // The same search for the distance, which must be at least 1. Distance 401, the row above in a
    // picture 100 pixels wide, gives base 385, code 17 and 16 in seven extra bits.
    int d = 29;
    while (distance_base[d] > distance)
        --d;
    w.code(uint32_t(d), 5);
    w.bits(distance - distance_base[d], distance_extra[d]);
}

// One fixed-code block over the whole data: at each byte the longer of a match with the
// pixel before and one with the row above, else a literal.
std::vector<uint8_t> deflate(const std::vector<uint8_t>& data, size_t row_bytes) {
    // The zlib header, which PNG expects ahead of the deflate data.
    std::vector<uint8_t> out = {0x78, 0x01};
    bit_writer w{out};
    w.bits(1, 1); // last block
    w.bits(1, 2); // fixed codes
    const size_t distances[] = {4, row_bytes};
    size_t i = 0;
    while (i < data.size()) {
        size_t best_length = 0;
        size_t best_distance = 0;
        for (const size_t distance : distances) {
            // A match may not reach back before the start of the data or beyond deflate's window
            // of 32768 bytes. From a width of 8192 pixels the row above is too far away, and only
            // the pixel before is tried.
            if (distance == 0 || distance > i || distance > 32768) continue;
            size_t length = 0;
            const size_t limit = std::min<size_t>(258, data.size() - i);
            // The match may run into bytes it is itself producing, so one match at distance 4 can
            // cover a long run of equal pixels.
            while (length < limit && data[i + length] == data[i + length - distance])
                ++length;
            // On a tie the distance of 4 stays, as it is tried first; its code needs no extra
            // bits.
            if (length > best_length) {
                best_length = length;
                best_distance = distance;
            }
        }
        // Deflate has no code for a match shorter than 3 bytes.
        if (best_length >= 3) {
            match(w, uint32_t(best_length), uint32_t(best_distance));
            i += best_length;
        } else {
            literal_or_length(w, data[i]);
            ++i;
        }
    }
    // Symbol 256 ends the block; the flush must come before the checksum, which starts on a whole
    // byte.
    literal_or_length(w, 256);
    w.flush();
    // Adler-32 of the uncompressed bytes. Reducing at each step keeps both sums below 65521, so
    // they fit in 16 bits each.
    uint32_t a = 1, b = 0;
    for (const uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put_u32(out, (b << 16) | a);
    return out;
}

} // namespace

std::vector<uint8_t> encode_png(const uint32_t* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return {};
    // One filter byte, then four bytes per pixel; deflate takes this same figure as the distance
    // to the row above.
    const size_t row_bytes = 1 + size_t(width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve(row_bytes * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            // Alpha moves from the top of the word to the end: 0xFF102030 is stored as 10 20 30
            // FF.
            raw.push_back(uint8_t(row[x] >> 16));
            raw.push_back(uint8_t(row[x] >> 8));
            raw.push_back(uint8_t(row[x]));
            raw.push_back(uint8_t(row[x] >> 24));
        }
    }
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32(header, uint32_t(width));
    put_u32(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", deflate(raw, row_bytes));
    put_chunk(png, "IEND", {});
    return png;
}

bool write_file_whole(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& failure) {
    // Beside the target, so the rename normally stays within one file system.
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        failure = std::strerror(errno);
        return false;
    }
    // An empty file is written too (nothing to hand fwrite, whose buffer may not be null).
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Kept now, since fclose may change errno.
    const int write_error = errno;
    // fclose comes first in the test so that the file is closed even after a failed write. It can
    // fail itself, because buffered bytes may reach the system only then.
    if (std::fclose(file) != 0 || !written) {
        failure = std::strerror(written ? errno : write_error);
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code renamed;
    // Replaces a file already at `path`; if it fails, that file is left alone and the temporary
    // one is removed.
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        failure = renamed.message();
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
