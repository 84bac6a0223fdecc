// Clipping of a pixel segment against the view rectangle (inclusive). An outside end point
// is moved along the line onto the edge where the line enters the view; the pixels cut
// before the first visible one are counted so that a styled line keeps its phase.
#include "runtime/graphics/lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct view_rect {
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

bool inside(const view_rect& v, int64_t x, int64_t y) {
    return x >= v.x1 && x <= v.x2 && y >= v.y1 && y <= v.y2;
}

// The crossing point itself is rounded (halves to the even pixel), not the distance moved:
// the two differ on a half when the start is odd.
int64_t round_crossing(double value) {
    return static_cast<int64_t>(std::nearbyint(value));
}

// Moves the outside point (x, y), heading in direction (dir_x, dir_y) along a line with the
// given slopes (y change per x pixel, x change per y pixel, signed for that heading), onto
// the first edge it crosses within the view's span. Returns false when there is none; the
// number of pixels moved goes to `moved`.
bool move_onto_view(const view_rect& v, int64_t& x, int64_t& y, int64_t dir_x, int64_t dir_y,
                    double y_per_x, double x_per_y, int64_t& moved) {
    if (x > v.x2 && dir_x < 0) {
        const int64_t cross_y = round_crossing(double(y) + double(x - v.x2) * y_per_x);
        if (cross_y >= v.y1 && cross_y <= v.y2) {
            moved = std::max<int64_t>(x - v.x2, std::abs(cross_y - y));
            x = v.x2;
            y = cross_y;
            return true;
        }
    }
    if (x < v.x1 && dir_x > 0) {
        const int64_t cross_y = round_crossing(double(y) + double(v.x1 - x) * y_per_x);
        if (cross_y >= v.y1 && cross_y <= v.y2) {
            moved = std::max<int64_t>(v.x1 - x, std::abs(cross_y - y));
            x = v.x1;
            y = cross_y;
            return true;
        }
    }
    if (y < v.y1 && dir_y > 0) {
        const int64_t cross_x = round_crossing(double(x) + double(v.y1 - y) * x_per_y);
        if (cross_x >= v.x1 && cross_x <= v.x2) {
            moved = std::max<int64_t>(v.y1 - y, std::abs(cross_x - x));
            x = cross_x;
            y = v.y1;
            return true;
        }
    }
    if (y > v.y2 && dir_y < 0) {
        const int64_t cross_x = round_crossing(double(x) + double(y - v.y2) * x_per_y);
        if (cross_x >= v.x1 && cross_x <= v.x2) {
            moved = std::max<int64_t>(y - v.y2, std::abs(cross_x - x));
            x = cross_x;
            y = v.y2;
            return true;
        }
    }
    return false;
}

int64_t sign_of(int64_t value) {
    return (value > 0) - (value < 0);
}

} // namespace

clip_result clip_segment(int32_t px1, int32_t py1, int32_t px2, int32_t py2, int32_t vx1,
                         int32_t vy1, int32_t vx2, int32_t vy2) {
    const view_rect v{vx1, vy1, vx2, vy2};
    int64_t x1 = px1, y1 = py1, x2 = px2, y2 = py2;
    const bool first_inside = inside(v, x1, y1);
    const bool second_inside = inside(v, x2, y2);
    if (first_inside && second_inside) return clip_result{true, px1, py1, px2, py2, 0};

    if (x1 == x2 && y1 == y2) return clip_result{}; // a single pixel outside
    if ((x1 < v.x1 && x2 < v.x1) || (x1 > v.x2 && x2 > v.x2) || (y1 < v.y1 && y2 < v.y1) ||
        (y1 > v.y2 && y2 > v.y2))
        return clip_result{};

    // Slopes of the whole line, for the heading from the first point to the second.
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const double y_per_x = dx != 0 ? double(dy) / double(std::abs(dx)) : 0.0;
    const double x_per_y = dy != 0 ? double(dx) / double(std::abs(dy)) : 0.0;

    int64_t cut = 0;
    if (!first_inside &&
        !move_onto_view(v, x1, y1, sign_of(dx), sign_of(dy), y_per_x, x_per_y, cut))
        return clip_result{};
    int64_t cut_at_end = 0;
    if (!second_inside &&
        !move_onto_view(v, x2, y2, -sign_of(dx), -sign_of(dy), -y_per_x, -x_per_y, cut_at_end))
        return clip_result{};
    return clip_result{true, int32_t(x1), int32_t(y1), int32_t(x2), int32_t(y2), int32_t(cut)};
}
