// Reads the text back from a printed sheet rendered at 300 dpi (binary PGM or PPM), for the
// printing tests. The 640x960 printer page is expected where a printed page belongs: inside
// the printable area of the media and at least 5 mm from every edge of the sheet, as large
// as fits with its proportions kept, centred across and at the top; a sheet of the page's
// own size (a kept copy, 640x960 pixels) holds it whole. Each page pixel is sampled at the
// centre of the device pixels it covers and each 8x16 cell compared with the built-in
// glyphs.
//
//   e2e_page_text SHEET.pgm|SHEET.ppm WIDTH LENGTH LEFT TOP RIGHT BOTTOM [--all-glyphs]
//                 [--page-box LEFT TOP RIGHT BOTTOM]
//
// Cells are matched against the printable ASCII glyphs and the full block; with
// --all-glyphs also against the code-page-437 glyphs 128-255, printed as their bytes.
// --page-box reads the page from the given device pixels (inclusive) instead, for a page
// whose place was measured.
//
// Media size and margins in hundredths of millimetres, as the printing service takes
// them. Prints the 60 rows, trailing blanks removed; a full block shows as '#', a cell
// that matches no glyph as '?'. Then "ink LEFT RIGHT TOP BOTTOM" (device pixels), "greys
// N" (distinct grey levels on the sheet) and "coloured N" (pixels that are not grey).
#include "runtime/screen/font.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct sheet {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
    size_t coloured = 0;
    bool ink(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        return grey[size_t(y) * size_t(width) + size_t(x)] < 128;
    }
};

bool read_pgm(const char* path, sheet& out) {
    std::ifstream file(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    std::vector<std::string> fields;
    while (fields.size() < 4 && pos < data.size()) {
        while (pos < data.size() && std::isspace(uint8_t(data[pos])))
            ++pos;
        if (pos < data.size() && data[pos] == '#') {
            pos = data.find('\n', pos);
            continue;
        }
        size_t end = pos;
        while (end < data.size() && !std::isspace(uint8_t(data[end])))
            ++end;
        fields.push_back(data.substr(pos, end - pos));
        pos = end;
    }
    if (fields.size() < 4 || (fields[0] != "P5" && fields[0] != "P6")) return false;
    size_t channels = fields[0] == "P6" ? 3 : 1;
    out.width = std::atoi(fields[1].c_str());
    out.height = std::atoi(fields[2].c_str());
    ++pos;
    size_t count = size_t(out.width) * size_t(out.height);
    if (data.size() < pos + count * channels) return false;
    out.grey.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(data.data()) + pos + i * channels;
        if (channels == 1) {
            out.grey[i] = p[0];
            continue;
        }
        out.grey[i] = uint8_t((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
        if (p[0] != p[1] || p[1] != p[2]) ++out.coloured;
    }
    return true;
}

int device_pixels(int hundredths_of_mm) {
    return int(int64_t(hundredths_of_mm) * 300 / 2540);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
        std::fprintf(stderr,
                     "usage: %s SHEET.pgm WIDTH LENGTH LEFT TOP RIGHT BOTTOM [--all-glyphs] "
                     "[--page-box LEFT TOP RIGHT BOTTOM]\n",
                     argv[0]);
        return 2;
    }
    bool all_glyphs = false;
    int box[4] = {0, 0, -1, -1};
    for (int i = 8; i < argc; ++i) {
        if (std::string(argv[i]) == "--all-glyphs") all_glyphs = true;
        if (std::string(argv[i]) == "--page-box" && i + 4 < argc)
            for (int k = 0; k < 4; ++k)
                box[k] = std::atoi(argv[++i]);
    }
    sheet page;
    if (!read_pgm(argv[1], page)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    int media_width = std::atoi(argv[2]), media_length = std::atoi(argv[3]);
    int left = std::atoi(argv[4]), top = std::atoi(argv[5]);
    int right = std::atoi(argv[6]), bottom = std::atoi(argv[7]);
    int area_left = device_pixels(left), area_top = device_pixels(top);
    int area_width = device_pixels(media_width - left - right);
    int area_height = device_pixels(media_length - top - bottom);
    if (box[2] >= box[0] && box[3] >= box[1]) {
        area_left = box[0];
        area_top = box[1];
        area_width = box[2] - box[0] + 1;
        area_height = box[3] - box[1] + 1;
    } else if (page.width != 640 || page.height != 960) {
        // Margins of at least 5 mm (500 hundredths) on each side, then the largest 2:3
        // rectangle, across in the middle and at the top.
        const int edge = device_pixels(500) + 1;
        const int free_left = std::max(area_left, edge);
        const int free_top = std::max(area_top, edge);
        const int free_right = std::min(area_left + area_width, device_pixels(media_width) - edge);
        const int free_bottom =
            std::min(area_top + area_height, device_pixels(media_length) - edge);
        int width = free_right - free_left, height = free_bottom - free_top;
        if (width * 3 > height * 2)
            width = height * 2 / 3;
        else
            height = width * 3 / 2;
        area_left = free_left + (free_right - free_left - width) / 2;
        area_top = free_top;
        area_width = width;
        area_height = height;
    }
    init_glyph_tables();

    auto page_ink = [&](int px, int py) {
        int x = area_left + int((int64_t(px) * 2 + 1) * area_width / (2 * 640));
        int y = area_top + int((int64_t(py) * 2 + 1) * area_height / (2 * 960));
        return page.ink(x, y);
    };
    for (int row = 1; row <= 60; ++row) {
        std::string text;
        for (int column = 1; column <= 80; ++column) {
            char shown = '?';
            for (int c = 32; c < 256 && shown == '?'; ++c) {
                if (c == 127 || (c > 127 && !all_glyphs && c != 219)) continue;
                bool same = true;
                for (int y = 0; y < 16 && same; ++y)
                    for (int x = 0; x < 8 && same; ++x)
                        same = (font_8x16[c * 128 + y * 8 + x] != 0) ==
                               page_ink((column - 1) * 8 + x, (row - 1) * 16 + y);
                if (same) shown = c == 219 && !all_glyphs ? '#' : char(c);
            }
            text += shown;
        }
        text.erase(text.find_last_not_of(' ') + 1);
        std::printf("%s\n", text.c_str());
    }
    int ink_left = page.width, ink_right = -1, ink_top = page.height, ink_bottom = -1;
    std::set<uint8_t> greys;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            greys.insert(page.grey[size_t(y) * size_t(page.width) + size_t(x)]);
            if (!page.ink(x, y)) continue;
            ink_left = std::min(ink_left, x);
            ink_right = std::max(ink_right, x);
            ink_top = std::min(ink_top, y);
            ink_bottom = std::max(ink_bottom, y);
        }
    std::printf("ink %d %d %d %d\n", ink_left, ink_right, ink_top, ink_bottom);
    std::printf("greys %zu\n", greys.size());
    std::printf("coloured %zu\n", page.coloured);
    return 0;
}
