// Independent rendering of the micrometer. Everything here is re-derived from the drawing
// rules: the mode-9 window mapping, line stepping and clipping, filled boxes, the graphics
// cursor, block capture and placement, and the drill's own steps. Only the glyph table is
// shared with the program. Arithmetic keeps the program's precisions: single precision for
// its variables and coordinates, double precision for sin, cos and floor.
#include "tests/drill/reference_micrometer.h"

#include "runtime/screen/font.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr int page_width = reference_page_width;
constexpr int page_height = reference_page_height;
constexpr int colour_mask = 15; // 4 bits per pixel

// The view is the whole page.
constexpr int view_x1 = 0, view_y1 = 0, view_x2 = page_width - 1, view_y2 = page_height - 1;

// The drill's drawing values in display configuration 9.
constexpr float pi_value = 3.1415f;
constexpr float bevel_length = 20;
constexpr float sleeve_radius = 80;
constexpr float thimble_radius = 95;
constexpr float thimble_length = 300;
constexpr float sleeve_length = 280;
constexpr float outline_width = 2;
constexpr float band_offset = 150;
constexpr float band_width = 75;
constexpr float tick_length = 15;
constexpr float tick_shift = -1;
constexpr float digit_rise = -4;
constexpr int scale_colour = 2;
constexpr int outline_colour = 4;
constexpr int band_colour = 7;
constexpr int digit_x = 4, digit_y = 0, digit_w = 10, digit_h = 10;

struct pixel_block {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // palette indexes, rows from the top
};

struct drawing_page {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(page_width) * page_height, 0);
    // Window-to-pixel mapping; identity until the drill's window is set.
    float scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    // Graphics cursor in window units.
    float cursor_x = 0, cursor_y = 0;
    int off_page_placements = 0;
    int clipped_lines = 0;
};

enum class block_action { pset, exclusive_or };

// Halves to the even neighbour.
int round_half_even(double v) {
    return int(std::nearbyint(v));
}

// Window (0, 110)-(640, -240) in screen orientation: after ordering y runs from -240 down
// to 110; x1 maps to the first pixel of the view and x2 to the last.
void set_drill_window(drawing_page& page) {
    const float x1 = 0, x2 = 640, y1 = -240, y2 = 110;
    page.scale_x = float(view_x2 - view_x1) / (x2 - x1);
    page.scale_y = float(view_y2 - view_y1) / (y2 - y1);
    page.offset_x = -x1 * page.scale_x;
    page.offset_y = -y1 * page.scale_y;
}

struct pixel_point {
    int x = 0;
    int y = 0;
};

// Each step stored as a single, as the runtime's single-precision fields are.
pixel_point map_point(const drawing_page& page, float x, float y) {
    const float scaled_x = page.scale_x * x;
    const float scaled_y = page.scale_y * y;
    const float mapped_x = page.offset_x + scaled_x;
    const float mapped_y = page.offset_y + scaled_y;
    return {round_half_even(mapped_x), round_half_even(mapped_y)};
}

bool in_view(int x, int y) {
    return x >= view_x1 && x <= view_x2 && y >= view_y1 && y <= view_y2;
}

// Moves the outside end point (ax, ay) of the line towards (bx, by) onto the first edge,
// in the order right, left, top, bottom, whose rounded crossing lies within the view's
// span on the other axis. False when there is none.
bool move_onto_view(int& ax, int& ay, int bx, int by) {
    const int dx = bx - ax;
    const int dy = by - ay;
    const double y_per_x = dx != 0 ? double(dy) / std::abs(dx) : 0.0;
    const double x_per_y = dy != 0 ? double(dx) / std::abs(dy) : 0.0;
    if (ax > view_x2 && dx < 0) {
        int crossing = round_half_even(ay + y_per_x * (ax - view_x2));
        if (crossing >= view_y1 && crossing <= view_y2) {
            ax = view_x2;
            ay = crossing;
            return true;
        }
    }
    if (ax < view_x1 && dx > 0) {
        int crossing = round_half_even(ay + y_per_x * (view_x1 - ax));
        if (crossing >= view_y1 && crossing <= view_y2) {
            ax = view_x1;
            ay = crossing;
            return true;
        }
    }
    if (ay < view_y1 && dy > 0) {
        int crossing = round_half_even(ax + x_per_y * (view_y1 - ay));
        if (crossing >= view_x1 && crossing <= view_x2) {
            ay = view_y1;
            ax = crossing;
            return true;
        }
    }
    if (ay > view_y2 && dy < 0) {
        int crossing = round_half_even(ax + x_per_y * (ay - view_y2));
        if (crossing >= view_x1 && crossing <= view_x2) {
            ay = view_y2;
            ax = crossing;
            return true;
        }
    }
    return false;
}

// Clips the pixel segment to the view; `cut` is the number of pixels removed from its start.
bool clip_to_view(pixel_point& a, pixel_point& b, int& cut) {
    cut = 0;
    const bool a_inside = in_view(a.x, a.y);
    const bool b_inside = in_view(b.x, b.y);
    if (a_inside && b_inside) return true;
    if (a.x == b.x && a.y == b.y) return false;
    if ((a.x < view_x1 && b.x < view_x1) || (a.x > view_x2 && b.x > view_x2) ||
        (a.y < view_y1 && b.y < view_y1) || (a.y > view_y2 && b.y > view_y2))
        return false;
    if (!a_inside) {
        const pixel_point before = a;
        if (!move_onto_view(a.x, a.y, b.x, b.y)) return false;
        cut = std::max(std::abs(a.x - before.x), std::abs(a.y - before.y));
    }
    if (!b_inside && !move_onto_view(b.x, b.y, a.x, a.y)) return false;
    return true;
}

void write_pixel(drawing_page& page, int x, int y, int colour) {
    page.pixels[size_t(y) * page_width + x] = uint8_t(colour & colour_mask);
}

// The minor coordinate is a single-precision running sum, rounded half away from zero.
void draw_segment(drawing_page& page, float x1, float y1, float x2, float y2, int colour) {
    pixel_point a = map_point(page, x1, y1);
    pixel_point b = map_point(page, x2, y2);
    int cut = 0;
    const bool whole = in_view(a.x, a.y) && in_view(b.x, b.y);
    if (!clip_to_view(a, b, cut)) return;
    if (!whole) page.clipped_lines++;
    const uint32_t style = 0xFFFF; // the drill gives no style
    uint32_t pattern = std::rotl(style | (style << 16), cut & 15);
    const int dx = std::abs(b.x - a.x);
    const int dy = std::abs(b.y - a.y);
    if (dy < dx) {
        const int step_x = b.x > a.x ? 1 : -1;
        const float step_y = float(b.y - a.y) / float(dx);
        float y = float(a.y);
        for (int i = 0, x = a.x; i <= dx; i++, x += step_x, y += step_y) {
            pattern = std::rotl(pattern, 1);
            if (pattern & 1) write_pixel(page, x, int(std::lround(y)), colour);
        }
    } else {
        const int step_y = b.y > a.y ? 1 : -1;
        const float step_x = dy != 0 ? float(b.x - a.x) / float(dy) : 0.0f;
        float x = float(a.x);
        for (int i = 0, y = a.y; i <= dy; i++, y += step_y, x += step_x) {
            pattern = std::rotl(pattern, 1);
            if (pattern & 1) write_pixel(page, int(std::lround(x)), y, colour);
        }
    }
}

void fill_box(drawing_page& page, float x1, float y1, float x2, float y2, int colour) {
    pixel_point a = map_point(page, x1, y1);
    pixel_point b = map_point(page, x2, y2);
    const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    if (right < view_x1 || left > view_x2 || bottom < view_y1 || top > view_y2) return;
    for (int y = std::max(top, view_y1); y <= std::min(bottom, view_y2); y++)
        for (int x = std::max(left, view_x1); x <= std::min(right, view_x2); x++)
            write_pixel(page, x, y, colour);
}

enum class shape { line, filled_box };

// A line or filled box with both points absolute, or both relative (the first to the
// graphics cursor, the second to the first). The cursor ends on the second point.
void draw_shape(drawing_page& page, shape kind, float x1, float y1, float x2, float y2, int colour,
                bool relative) {
    if (relative) {
        x1 = page.cursor_x + x1;
        y1 = page.cursor_y + y1;
    }
    page.cursor_x = x1;
    page.cursor_y = y1;
    if (relative) {
        x2 = page.cursor_x + x2;
        y2 = page.cursor_y + y2;
    }
    page.cursor_x = x2;
    page.cursor_y = y2;
    if (kind == shape::line)
        draw_segment(page, x1, y1, x2, y2, colour);
    else
        fill_box(page, x1, y1, x2, y2, colour);
}

void line(drawing_page& page, float x1, float y1, float x2, float y2, int colour) {
    draw_shape(page, shape::line, x1, y1, x2, y2, colour, false);
}
void box(drawing_page& page, float x1, float y1, float x2, float y2, int colour) {
    draw_shape(page, shape::filled_box, x1, y1, x2, y2, colour, false);
}
void relative_line(drawing_page& page, float w, float h, int colour) {
    draw_shape(page, shape::line, 0, 0, w, h, colour, true);
}
void relative_box(drawing_page& page, float w, float h, int colour) {
    draw_shape(page, shape::filled_box, 0, 0, w, h, colour, true);
}

// The rectangle between the two mapped corners, inclusive.
pixel_block capture(const drawing_page& page, float x1, float y1, float x2, float y2) {
    pixel_point a = map_point(page, x1, y1);
    pixel_point b = map_point(page, x2, y2);
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    pixel_block block;
    block.width = std::abs(b.x - a.x) + 1;
    block.height = std::abs(b.y - a.y) + 1;
    for (int y = 0; y < block.height; y++)
        for (int x = 0; x < block.width; x++)
            block.pixels.push_back(page.pixels[size_t(top + y) * page_width + left + x]);
    return block;
}

// Top-left pixel at the mapped point; a block not wholly on the page is not drawn at all.
void place(drawing_page& page, const pixel_block& block, float x, float y, block_action action) {
    const pixel_point at = map_point(page, x, y);
    if (at.x < 0 || at.y < 0 || at.x + block.width - 1 >= page_width ||
        at.y + block.height - 1 >= page_height) {
        page.off_page_placements++;
        return;
    }
    for (int r = 0; r < block.height; r++) {
        for (int c = 0; c < block.width; c++) {
            const uint8_t v = block.pixels[size_t(r) * block.width + c];
            uint8_t& d = page.pixels[size_t(at.y + r) * page_width + at.x + c];
            d = action == block_action::pset ? v : uint8_t(d ^ v);
        }
    }
}

// Digit d printed as " d " at row 1, column 1 with the 8x8 font, white on black, then the
// 11x11 block from pixel (4, 0) captured (no window is in force yet).
pixel_block digit_image(int digit) {
    drawing_page page;
    const std::string printed = " " + std::to_string(digit) + " ";
    for (size_t column = 0; column < printed.size(); column++) {
        const uint8_t* glyph = &font_8x8_packed[size_t(uint8_t(printed[column])) * 8];
        for (int row = 0; row < 8; row++)
            for (int bit = 0; bit < 8; bit++)
                write_pixel(page, int(column) * 8 + bit, row,
                            (glyph[row] & (0x80 >> bit)) ? 15 : 0);
    }
    return capture(page, digit_x, digit_y, digit_x + digit_w, digit_y + digit_h);
}

// The ruled band as the start-up draws and captures it: 51 rules spaced by the sine and two
// side bars, taken from a page of its own.
pixel_block ruled_band_image() {
    drawing_page page;
    set_drill_window(page);
    for (float angle_step = -25; angle_step <= 25; angle_step += 1) {
        const float mark_angle = angle_step * (pi_value / 50);
        const float inner_y = float(std::sin(double(mark_angle)) * double(5 + thimble_radius));
        line(page, 0, inner_y, band_width, inner_y, band_colour);
    }
    box(page, 0, 5 + thimble_radius, 3, -thimble_radius - 5, band_colour);
    box(page, band_width, 5 + thimble_radius, band_width - 3, -thimble_radius - 5, band_colour);
    return capture(page, 0, 5 + thimble_radius, band_width, -thimble_radius - 5);
}

struct drawing_images {
    pixel_block digits[10];
    pixel_block band;
};

const drawing_images& images() {
    static const drawing_images made = [] {
        drawing_images result;
        for (int d = 0; d < 10; d++)
            result.digits[d] = digit_image(d);
        result.band = ruled_band_image();
        return result;
    }();
    return made;
}

std::string integer_text(int value) {
    return std::to_string(value);
}

// The numbers of the thimble's front marks at their angle; `digit_spacing` is the distance
// between the digits of one number.
void draw_marks(drawing_page& page, float thimble_x, float thimble_position, int digit_spacing) {
    for (float choice = 0; choice <= 50; choice += 5) {
        const float mark_angle = (choice + thimble_position) * (pi_value / 25);
        const float outer_y = float(std::sin(double(mark_angle)) * double(thimble_radius));
        const bool front = std::cos(double(mark_angle)) > 0;
        if (thimble_radius - 1 > std::fabs(outer_y) && front)
            line(page, bevel_length + thimble_x + 15, outer_y, thimble_x + bevel_length, outer_y,
                 scale_colour);
        if (thimble_radius - float(digit_h) > std::fabs(outer_y) && front) {
            int label_value = round_half_even(50 - choice);
            if (label_value == 50) label_value = 0;
            const std::string label = integer_text(label_value);
            for (float item = 1; item <= float(label.size()); item += 1) {
                const int digit = label[size_t(item) - 1] - '0';
                place(page, images().digits[digit],
                      float(digit_spacing) * item + (bevel_length + thimble_x + 15),
                      outer_y + digit_rise, block_action::pset);
            }
        }
    }
}

void draw_micrometer_reference(drawing_page& page, float thimble_x, float setting_hundredths) {
    const float body_x = thimble_x + bevel_length;

    // Sleeve outline.
    box(page, tick_shift + thimble_x, sleeve_radius - 2, tick_shift + thimble_x - sleeve_length,
        sleeve_radius - 2 - outline_width, outline_colour);
    box(page, tick_shift + thimble_x, 2 - sleeve_radius, tick_shift + thimble_x - sleeve_length,
        2 - sleeve_radius + outline_width, outline_colour);
    box(page, tick_shift + thimble_x - sleeve_length, sleeve_radius - 4,
        tick_shift + thimble_x - sleeve_length - 1, 4 - sleeve_radius, outline_colour);

    // Sleeve labels.
    const float label_y = tick_length * 2 + 2;
    const float sleeve_end = thimble_x - 1;
    for (float sleeve_x = 50; sleeve_x <= sleeve_end; sleeve_x += 50) {
        const int label_value = round_half_even(std::floor(double(sleeve_x - 50)) / 10);
        const std::string label = integer_text(label_value);
        const float length = float(label.size());
        if (label.size() == 1) {
            place(page, images().digits[label[0] - '0'], sleeve_x - 8, label_y, block_action::pset);
            continue;
        }
        for (float item = 1; item <= length; item += 1) {
            const int digit = label[size_t(item) - 1] - '0';
            const float x =
                sleeve_x - 35 + float(digit_w + 1) * item + float(int(label.size()) * digit_w) / 2;
            place(page, images().digits[digit], x, label_y, block_action::pset);
        }
    }

    // Datum line.
    box(page, tick_shift + thimble_x - sleeve_length + 1, 1, thimble_x + tick_shift, -1, 15);

    // Millimetre and half-millimetre ticks.
    const float tick_end = thimble_x - 1;
    for (float item = 50; item <= tick_end; item += 10) {
        const float x = item + tick_shift;
        if (round_half_even(item) % 50 != 0)
            line(page, x, 2, x, tick_length, 15);
        else
            line(page, x, tick_length * 2, x, 2, 15);
        if (thimble_x > item + tick_shift + 5)
            line(page, item + tick_shift + 5, -tick_length, item + tick_shift + 5, -2, 15);
    }

    // The thimble's area is cleared, then its outline drawn.
    box(page, thimble_x, -thimble_radius, 640, thimble_radius, 0);
    box(page, thimble_x, sleeve_radius, thimble_x + 1, -sleeve_radius, outline_colour);
    line(page, thimble_x, sleeve_radius, body_x, thimble_radius, outline_colour);
    relative_box(page, thimble_length, 1, outline_colour);
    relative_line(page, bevel_length, sleeve_radius - thimble_radius, outline_colour);
    relative_box(page, 1, -2 * sleeve_radius, outline_colour);
    box(page, body_x, thimble_radius, body_x - 2, -thimble_radius, outline_colour);
    box(page, thimble_length + body_x, thimble_radius, thimble_length + body_x - 1, -thimble_radius,
        outline_colour);
    line(page, thimble_x, -sleeve_radius, body_x, -thimble_radius, outline_colour);
    relative_box(page, thimble_length, -1, outline_colour);
    relative_line(page, bevel_length, thimble_radius - sleeve_radius + 1, outline_colour);

    // Ruled band, combined with what lies under it.
    place(page, images().band, band_offset + thimble_x, -thimble_radius - 5,
          block_action::exclusive_or);

    // Bevel lines.
    for (float angle_step = -12; angle_step <= 12; angle_step += 1) {
        const float bevel_angle = angle_step * (pi_value / 25);
        const float inner_y = float(std::sin(double(bevel_angle)) * double(sleeve_radius));
        const float outer_y = float(std::sin(double(bevel_angle)) * double(thimble_radius));
        line(page, thimble_x, inner_y, body_x, outer_y, scale_colour);
    }

    const float thimble_position =
        float(std::fmod(std::nearbyint(double(setting_hundredths)), 50.0));

    // First pass of the marks, then every mark erased (the back ones too) and the number
    // column cleared, then the second pass, whose digits stand one pixel further apart.
    draw_marks(page, thimble_x, thimble_position, digit_w + 1);
    for (float choice = 0; choice <= 50; choice += 5) {
        const float mark_angle = (choice + thimble_position) * (pi_value / 25);
        const float outer_y = float(std::sin(double(mark_angle)) * double(thimble_radius));
        if (thimble_radius - 1 > std::fabs(outer_y))
            line(page, bevel_length + thimble_x + 15, outer_y, thimble_x + bevel_length, outer_y,
                 0);
    }
    box(page, bevel_length + thimble_x + 15, thimble_radius - 1,
        bevel_length + thimble_x + 15 + float(4 * digit_w), 1 - thimble_radius, 0);
    draw_marks(page, thimble_x, thimble_position, digit_w + 2);
}

} // namespace

float reference_thimble_x(float setting_mm, float setting_hundredths) {
    const float millimetres = 10 * setting_mm;
    const float tenths = (10 + setting_hundredths) / 10;
    return float(double(millimetres) + std::floor(double(tenths)) + 50);
}

reference_picture render_reference_micrometer(float setting_mm, float setting_hundredths) {
    drawing_page page;
    set_drill_window(page);
    draw_micrometer_reference(page, reference_thimble_x(setting_mm, setting_hundredths),
                              setting_hundredths);
    reference_picture picture;
    picture.pixels = std::move(page.pixels);
    picture.off_page_placements = page.off_page_placements;
    picture.clipped_lines = page.clipped_lines;
    return picture;
}
