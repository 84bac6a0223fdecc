// The coordinate system shared by the graphics statements: the view rectangle and the
// logical window mapped onto it.
#include "runtime/screen/page_coords.h"

#include "runtime/errors/errors.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_fill.h"
#include "runtime/screen/page_pixels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t WINDOW_CORNERS_GIVEN = 1;
constexpr uint32_t WINDOW_SCREEN_ORIENTATION = 2;

constexpr uint32_t VIEW_CORNERS_GIVEN = 1;
constexpr uint32_t VIEW_SCREEN_FORM = 2;
constexpr uint32_t VIEW_FILL_GIVEN = 4;
constexpr uint32_t VIEW_BORDER_GIVEN = 8;

struct window_mapping {
    float scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
};

// Window corners as stored: x1 < x2 always; y1 > y2 when the larger y is the top.
window_mapping map_window_onto_view(const image_record& page, float x1, float y1, float x2,
                                    float y2) {
    window_mapping m;
    // Each scale is view extent over window extent, so the corners must differ on both axes. A
    // view from 0 to 319 with a window from -10 to 10 gives scale_x 15.95 and offset_x 159.5,
    // which puts -10 at pixel 0 and 10 at pixel 319.
    m.scale_x = float(page.view_x2 - page.view_x1) / (x2 - x1);
    m.scale_y = float(page.view_y2 - page.view_y1) / (y2 - y1);
    m.offset_x = -x1 * m.scale_x;
    // If the larger y is the top, scale_y is negative and the offset is taken from the bottom
    // edge. For a view 199 high with y1 = 1 and y2 = -1, the scale is -99.5 and the offset 99.5,
    // so 1 lands on pixel 0 and -1 on 199.
    const bool screen_orientation = y1 < y2;
    m.offset_y =
        screen_orientation ? -y1 * m.scale_y : float(page.view_y2 - page.view_y1) - y2 * m.scale_y;
    return m;
}

// A scale of zero arises when the view is one pixel wide or high. It must be refused because
// carrying the cursor over divides by the scale; extreme corners can also overflow a float.
bool finite_mapping(const window_mapping& m) {
    return std::isfinite(m.scale_x) && std::isfinite(m.scale_y) && std::isfinite(m.offset_x) &&
           std::isfinite(m.offset_y) && m.scale_x != 0 && m.scale_y != 0;
}

// The offsets are compared too, so a view counts as whole only if it also starts at the page
// origin.
bool whole_page_view(const image_record& page) {
    return page.view_x1 == 0 && page.view_y1 == 0 && page.view_x2 == page.width - 1 &&
           page.view_y2 == page.height - 1 && page.view_offset_x == 0 && page.view_offset_y == 0;
}

// One unit becomes one pixel, and the stored window is the page itself, such as 0 to 319 for a
// width of 320. coord_mode is left to the caller.
void set_pixel_units(image_record& page) {
    page.scale_x = page.scale_y = 1;
    page.offset_x = page.offset_y = 0;
    page.window_x1 = page.window_y1 = 0;
    page.window_x2 = float(page.width - 1);
    page.window_y2 = float(page.height - 1);
}

} // namespace

// Sets a logical window, or returns to pixel units when no corners are given. The new mapping is
// worked out and checked before the page is touched, so a refused call changes nothing.
void set_window_coords(float x1, float y1, float x2, float y2, uint32_t mask) {
    if (error_is_pending()) return;
    image_record* page = write_page;
    const bool corners = mask & WINDOW_CORNERS_GIVEN;
    const bool screen_orientation = mask & WINDOW_SCREEN_ORIENTATION;
    if (page == nullptr || page->is_text || (screen_orientation && !corners)) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }

    window_mapping mapping;
    if (corners) {
        // Equal corners would make the mapping divide by zero.
        if (x1 == x2 || y1 == y2 || !std::isfinite(x1) || !std::isfinite(y1) ||
            !std::isfinite(x2) || !std::isfinite(y2)) {
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            return;
        }
        // Corners may arrive in any order. Sorting them first and then swapping y for the default
        // orientation leaves x1 below x2 and the larger y at the top.
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        if (!screen_orientation) std::swap(y1, y2); // the larger y is the top
        mapping = map_window_onto_view(*page, x1, y1, x2, y2);
        if (!finite_mapping(mapping)) {
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            return;
        }
    }

    // The cursor in view pixels, to carry it over into the new units.
    float cursor_x = page->gfx_x, cursor_y = page->gfx_y;
    // In window mode the stored position is in window units and goes through the old mapping; in
    // the other modes it is already in pixels. This must happen before the scale and offset are
    // overwritten.
    if (page->coord_mode == 2) {
        cursor_x = page->offset_x + page->scale_x * page->gfx_x;
        cursor_y = page->offset_y + page->scale_y * page->gfx_y;
    }

    if (corners) {
        // A window equal to the page's own pixels needs no scaling and is treated as pixel units.
        // It takes the screen orientation to get here, since otherwise y1 is the larger y.
        const bool identity = x1 == 0 && y1 == 0 && x2 == float(page->width - 1) &&
                              y2 == float(page->height - 1) && mapping.scale_x == 1 &&
                              mapping.scale_y == 1 && mapping.offset_x == 0 &&
                              mapping.offset_y == 0;
        if (!identity) {
            page->scale_x = mapping.scale_x;
            page->scale_y = mapping.scale_y;
            page->offset_x = mapping.offset_x;
            page->offset_y = mapping.offset_y;
            page->window_x1 = x1;
            page->window_y1 = y1;
            page->window_x2 = x2;
            page->window_y2 = y2;
            page->coord_mode = 2;
            // This inverts the new mapping so the cursor stays on the same spot: with scale 15.95
            // and offset 159.5, pixel 159.5 becomes 0 in window units.
            page->gfx_x = (cursor_x - mapping.offset_x) / mapping.scale_x;
            page->gfx_y = (cursor_y - mapping.offset_y) / mapping.scale_y;
            return;
        }
    }
    // Reached without corners or with an identity window. The mode then depends on the view still
    // in force: 0 if it is the whole page, 1 if not.
    set_pixel_units(*page);
    page->coord_mode = whole_page_view(*page) ? 0 : 1;
    page->gfx_x = cursor_x;
    page->gfx_y = cursor_y;
}

// Sets the view rectangle, or restores the whole page when no corners are given, then brings the
// coordinate mapping in line with it. Fill and border are drawn last, from the stored corners.
void set_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
              uint32_t mask) {
    if (error_is_pending()) return;
    image_record* page = write_page;
    if (page == nullptr || page->is_text) {
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    const bool corners = mask & VIEW_CORNERS_GIVEN;
    if (corners) {
        const auto on_page = [page](int32_t x, int32_t y) {
            return x >= 0 && y >= 0 && x < page->width && y < page->height;
        };
        // Both corners must lie on the page, in whatever order they come; this keeps the sorted
        // rectangle inside the page as well.
        if (!on_page(x1, y1) || !on_page(x2, y2)) {
            raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
            return;
        }
    } else if (mask & (VIEW_SCREEN_FORM | VIEW_FILL_GIVEN | VIEW_BORDER_GIVEN)) {
        // The screen form, fill and border have no meaning without corners, so such a call is
        // refused.
        raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
        return;
    }

    if (corners) {
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        page->view_x1 = x1;
        page->view_y1 = y1;
        page->view_x2 = x2;
        page->view_y2 = y2;
        const bool screen_form = mask & VIEW_SCREEN_FORM;
        // The screen form keeps offsets of 0; otherwise the view's corner is stored, so a view
        // starting at (10, 20) has offsets 10 and 20.
        page->view_offset_x = screen_form ? 0 : x1;
        page->view_offset_y = screen_form ? 0 : y1;
        // A window in force, mode 2, is kept in both branches; just modes 0 and 1 change with the
        // view.
        if (page->coord_mode == 0) page->coord_mode = 1;
    } else {
        page->view_x1 = page->view_y1 = 0;
        page->view_x2 = page->width - 1;
        page->view_y2 = page->height - 1;
        page->view_offset_x = page->view_offset_y = 0;
        if (page->coord_mode == 1) page->coord_mode = 0;
    }
    if (page->coord_mode == 2) {
        // The window corners stay the same, but scale and offset depend on the size of the view,
        // so they are derived again from the stored corners.
        const window_mapping m = map_window_onto_view(*page, page->window_x1, page->window_y1,
                                                      page->window_x2, page->window_y2);
        page->scale_x = m.scale_x;
        page->scale_y = m.scale_y;
        page->offset_x = m.offset_x;
        page->offset_y = m.offset_y;
    } else {
        set_pixel_units(*page);
    }
    page->turn_angle = 0;
    page->draw_scale = 1.0;

    if (mask & VIEW_FILL_GIVEN)
        fill_pixel_box(page->view_x1, page->view_y1, page->view_x2, page->view_y2, fill);
    if (mask & VIEW_BORDER_GIVEN) {
        // A one-pixel frame just outside the view, where it lies on the page.
        const int32_t left = page->view_x1 - 1, right = page->view_x2 + 1;
        const int32_t top = page->view_y1 - 1, bottom = page->view_y2 + 1;
        const auto frame_pixel = [page, border](int32_t x, int32_t y) {
            // The frame is one pixel larger than the view on each side, so a view touching the
            // page edge has frame positions such as -1; those are skipped.
            if (x >= 0 && y >= 0 && x < page->width && y < page->height)
                write_pixel(*page, x, y, border);
        };
        for (int32_t x = left; x <= right; ++x) {
            frame_pixel(x, top);
            frame_pixel(x, bottom);
        }
        // The corners were written with the top and bottom lines, so the sides start one row below
        // and end one row above.
        for (int32_t y = top + 1; y < bottom; ++y) {
            frame_pixel(left, y);
            frame_pixel(right, y);
        }
    }
}

// Turns a point in the page's current units into a page pixel. Both results are zeroed first, so
// they are defined even when there is no write page or it is a text page.
void page_pixel_of_point(float x, float y, int32_t& pixel_x, int32_t& pixel_y) {
    pixel_x = 0;
    pixel_y = 0;
    const image_record* page = write_page;
    if (page == nullptr || page->is_text) return;
    pixel_x = map_x(*page, x);
    pixel_y = map_y(*page, y);
}
