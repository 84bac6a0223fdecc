// Lines, box outlines and filled boxes on the write page, in statement units.
#include "runtime/graphics/lines.h"

#include "runtime/errors/errors.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_fill.h"
#include "runtime/screen/page_pixels.h"
#include "runtime/screen/screen_state.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t LINE_KIND = 0;
constexpr int32_t BOX_OUTLINE_KIND = 1;
constexpr int32_t FILLED_BOX_KIND = 2;

constexpr uint32_t LINE_FIRST_GIVEN = 1;
constexpr uint32_t LINE_SECOND_RELATIVE = 2;
constexpr uint32_t LINE_FIRST_RELATIVE = 4;
constexpr uint32_t LINE_COLOUR_GIVEN = 8;
constexpr uint32_t LINE_STYLE_GIVEN = 16;

constexpr uint32_t SOLID_STYLE = 0xFFFF;

// The minor coordinate of a pixel: the running value rounded half away from zero.
int32_t round_half_away(float running) {
    const double value = running;
    return static_cast<int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

} // namespace

void draw_segment(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style) {
    if (error_is_pending()) return;
    image_record* page = screen.write_page;
    if (!usable_graphics_page(page)) return;
    const clip_result clipped =
        clip_segment(map_x(*page, x1), map_y(*page, y1), map_x(*page, x2), map_y(*page, y2),
                     page->view_x1, page->view_y1, page->view_x2, page->view_y2);
    if (!clipped.visible) return;

    // The style in both halves, advanced past the pixels the clipping cut off.
    const uint32_t style16 = style & 0xFFFF;
    uint32_t pattern = std::rotl(style16 | (style16 << 16), clipped.cut_from_start & 15);

    const int32_t px1 = clipped.x1, py1 = clipped.y1, px2 = clipped.x2, py2 = clipped.y2;
    const int32_t dx = std::abs(px2 - px1), dy = std::abs(py2 - py1);
    const bool x_major = dy < dx;
    const int32_t count = (x_major ? dx : dy) + 1;
    const int32_t major_step = x_major ? (px2 >= px1 ? 1 : -1) : (py2 >= py1 ? 1 : -1);
    // A running single-precision sum, not start + i x step: the two round differently.
    const float minor_step = x_major   ? float(py2 - py1) / float(dx)
                             : dy != 0 ? float(px2 - px1) / float(dy)
                                       : 0.0f;
    int32_t major = x_major ? px1 : py1;
    float minor = float(x_major ? py1 : px1);
    // Over some thousands of pixels the running sum drifts past the end point; the end
    // points lie in the view, so holding the minor coordinate between them keeps every
    // write on the page. Shorter lines never drift that far and are unchanged.
    const int32_t minor_first = x_major ? std::min(py1, py2) : std::min(px1, px2);
    const int32_t minor_last = x_major ? std::max(py1, py2) : std::max(px1, px2);
    for (int32_t i = 0; i < count; ++i) {
        pattern = std::rotl(pattern, 1);
        if (pattern & 1) {
            const int32_t minor_pixel = std::clamp(round_half_away(minor), minor_first, minor_last);
            if (x_major)
                write_pixel(*page, major, minor_pixel, colour);
            else
                write_pixel(*page, minor_pixel, major, colour);
        }
        major += major_step;
        minor += minor_step;
    }
}

void fill_box(float x1, float y1, float x2, float y2, uint32_t colour) {
    if (error_is_pending()) return;
    image_record* page = screen.write_page;
    if (!usable_graphics_page(page)) return;
    int32_t px1 = map_x(*page, x1), py1 = map_y(*page, y1);
    int32_t px2 = map_x(*page, x2), py2 = map_y(*page, y2);
    if (px1 > px2) std::swap(px1, px2);
    if (py1 > py2) std::swap(py1, py2);
    if (px2 < page->view_x1 || px1 > page->view_x2 || py2 < page->view_y1 || py1 > page->view_y2)
        return;
    px1 = std::max(px1, page->view_x1);
    py1 = std::max(py1, page->view_y1);
    px2 = std::min(px2, page->view_x2);
    py2 = std::min(py2, page->view_y2);
    fill_rectangle(*page, px1, py1, px2, py2, colour);
}

void draw_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind,
               uint32_t style, uint32_t mask) {
    if (error_is_pending()) return;
    image_record* page = screen.write_page;
    if (page == nullptr || page->is_text || kind < LINE_KIND || kind > FILLED_BOX_KIND) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    if (mask & LINE_FIRST_GIVEN) {
        if (mask & LINE_FIRST_RELATIVE) {
            x1 += page->gfx_x;
            y1 += page->gfx_y;
        }
        page->gfx_x = x1;
        page->gfx_y = y1;
    } else {
        x1 = page->gfx_x;
        y1 = page->gfx_y;
    }
    if (mask & LINE_SECOND_RELATIVE) {
        x2 += page->gfx_x;
        y2 += page->gfx_y;
    }
    page->gfx_x = x2;
    page->gfx_y = y2;

    const uint32_t draw_colour = (mask & LINE_COLOUR_GIVEN) ? colour : page->fore_colour;
    page->draw_colour = draw_colour;
    const uint32_t line_style = (mask & LINE_STYLE_GIVEN) ? (style & 0xFFFF) : SOLID_STYLE;

    switch (kind) {
    case LINE_KIND:
        draw_segment(x1, y1, x2, y2, draw_colour, line_style);
        break;
    case BOX_OUTLINE_KIND:
        // Each side starts the style afresh.
        draw_segment(x1, y1, x2, y1, draw_colour, line_style);
        draw_segment(x2, y1, x2, y2, draw_colour, line_style);
        draw_segment(x2, y2, x1, y2, draw_colour, line_style);
        draw_segment(x1, y2, x1, y1, draw_colour, line_style);
        break;
    default:
        fill_box(x1, y1, x2, y2, draw_colour);
        break;
    }
}
