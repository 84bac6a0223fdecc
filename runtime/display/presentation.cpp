// Presentation of the newest finished frame: takes it from the frame slots, keeps a
// windowed window at the frame's size, applies full-screen requests and tells the platform
// where to draw it.
#include "runtime/display/presentation.h"

#include "runtime/core/time_base.h"
#include "runtime/display/frame_builder.h"
#include "runtime/display/keyboard.h"

#include <algorithm>

presentation_record presentation;

namespace {

// A window size asked for and not reported back within this time was refused.
constexpr int32_t RESIZE_ANSWER_MS = 1000;
constexpr int32_t REFUSALS_BEFORE_GIVING_UP = 2;
// Far beyond any screen's scaling: a wrong value cannot ask for an absurd window.
constexpr int32_t MOST_WINDOW_SCALE = 8;

// A windowed window is put back to the frame's size whenever it differs, unless the
// window system keeps refusing that size.
void reshape_window_to(int32_t width, int32_t height) {
    presentation_record& p = presentation;
    const bool same_request = width == p.requested_width && height == p.requested_height;
    if (!same_request) p.refused_resizes = 0;
    if (same_request && p.refused_resizes >= REFUSALS_BEFORE_GIVING_UP) return;
    platform_window_resize(width, height);
    p.reshape_pending = 1;
    p.requested_width = width;
    p.requested_height = height;
    p.request_time_ms = ms_clock();
}

// A request the window system has not answered in time counts as refused.
void notice_unanswered_resize() {
    presentation_record& p = presentation;
    if (p.reshape_pending == 0 || ms_clock() - p.request_time_ms < RESIZE_ANSWER_MS) return;
    p.reshape_pending = 0;
    ++p.refused_resizes;
    p.window_reshaped = 1; // draw again, now fitted into the size the window kept
}

// The client size of a windowed window: the frame at the screen's whole factor.
int32_t windowed_width() {
    return presentation.render_width * presentation.window_scale;
}

int32_t windowed_height() {
    return presentation.render_height * presentation.window_scale;
}

// A scaled window keeps the frame's proportions after the user resized it.
void keep_window_proportions(bool frame_size_changed, bool user_resized) {
    presentation_record& p = presentation;
    if (frame_size_changed) {
        reshape_window_to(windowed_width(), windowed_height());
        return;
    }
    if (!user_resized || p.reshape_pending != 0 || p.render_width <= 0) return;
    const auto height =
        int32_t(float(p.window_width) * float(p.render_height) / float(p.render_width) + 0.5f);
    if (height != p.window_height && height > 0) reshape_window_to(p.window_width, height);
}

void keep_window_at_frame_size(bool user_resized) {
    presentation_record& p = presentation;
    if (p.full_screen_mode != 0 || p.full_screen_request != -1) return;
    const bool frame_size_changed =
        p.render_width != p.last_frame_width || p.render_height != p.last_frame_height;
    p.last_frame_width = p.render_width;
    p.last_frame_height = p.render_height;
    p.window_scale = whole_window_scale(p.screen_scale, p.render_width, p.render_height,
                                        p.screen_largest_width, p.screen_largest_height);
    if (p.resize_mode != 0) {
        keep_window_proportions(frame_size_changed, user_resized);
        return;
    }
    const bool differs = p.window_width != windowed_width() || p.window_height != windowed_height();
    if (differs && (p.snap_window_to_frame != 0 || frame_size_changed))
        reshape_window_to(windowed_width(), windowed_height());
}

void apply_full_screen_request() {
    presentation_record& p = presentation;
    if (p.reshape_pending != 0 || p.full_screen_request == -1) return;
    if (p.full_screen_request == 0) {
        if (p.full_screen_mode != 0) {
            reshape_window_to(windowed_width(), windowed_height()); // also leaves full screen
            p.full_screen_mode = 0;
        }
    } else {
        if (p.full_screen_mode == 0) platform_window_enter_full_screen();
        p.full_screen_mode = p.full_screen_request;
    }
    p.full_screen_request = -1;
}

platform_frame_placement current_placement() {
    const presentation_record& p = presentation;
    const bool windowed =
        p.full_screen_mode == 0 && p.full_screen_request == -1 && p.resize_mode == 0;
    const bool at_windowed_size =
        p.window_width == windowed_width() && p.window_height == windowed_height();
    // A window at the frame's whole factor shows every frame pixel as a square of window
    // pixels.
    if (windowed && at_windowed_size && p.window_scale > 1) {
        platform_frame_placement map;
        map.x2 = p.window_width - 1;
        map.y2 = p.window_height - 1;
        map.scale_x = float(p.window_scale);
        map.scale_y = float(p.window_scale);
        return map;
    }
    // A window that kept another size than the frame's (no request of ours on its way)
    // shows the frame fitted and centred, as the proportional full screen does, rather
    // than a small picture in a corner.
    const bool kept_other_size =
        windowed && p.reshape_pending == 0 && p.refused_resizes > 0 && !at_windowed_size;
    return map_frame_to_window(p.render_width, p.render_height, p.window_width, p.window_height,
                               kept_other_size ? 2 : p.full_screen_mode, p.full_screen_smooth,
                               p.resize_mode);
}

// While the user has paused the program the window keeps its picture: no newer frame is
// taken, but a picture the window system lost is drawn again.
void redraw_while_paused() {
    if (presentation.window_exposed == 0 && presentation.window_reshaped == 0) return;
    presentation.window_exposed = 0;
    presentation.window_reshaped = 0;
    if (!presentation.picture_shown) return;
    platform_frame again;
    again.width = presentation.render_width;
    again.height = presentation.render_height;
    again.new_pixels = false;
    platform_window_show(again, current_placement());
}

} // namespace

void reset_presentation() {
    presentation = presentation_record{};
}

int32_t whole_window_scale(float screen_scale, int32_t fw, int32_t fh, int32_t largest_width,
                           int32_t largest_height) {
    if (!(screen_scale >= 1.0f)) return 1; // also no number at all
    // A scaling a quarter or more past a whole number asks for the next one (120 to 168
    // DPI: twice, as the frame would otherwise stay small on a screen that enlarges
    // everything else); the screen's size may then take it back down.
    auto factor = int32_t(std::min(screen_scale, float(MOST_WINDOW_SCALE)) + 0.751f);
    while (factor > 1 && ((largest_width > 0 && fw * factor > largest_width) ||
                          (largest_height > 0 && fh * factor > largest_height)))
        --factor;
    return factor;
}

void set_screen_scaling(const platform_screen_scaling& screen) {
    presentation.screen_scale = screen.scale;
    presentation.screen_largest_width = screen.largest_width;
    presentation.screen_largest_height = screen.largest_height;
}

platform_frame_placement map_frame_to_window(int32_t fw, int32_t fh, int32_t ww, int32_t wh,
                                             int32_t full_screen, int32_t smooth_in_full_screen,
                                             int32_t resize) {
    platform_frame_placement map;
    bool scaling = false;
    bool keep_proportions = false;
    if (full_screen == 1 || full_screen == 2) {
        scaling = true;
        keep_proportions = full_screen == 2;
        map.smooth = smooth_in_full_screen != 0;
    } else {
        scaling = resize == 1 || resize == 2;
        map.smooth = resize == 2;
    }
    map.x2 = fw - 1;
    map.y2 = fh - 1;
    if (fw == ww && fh == wh) {
        map.smooth = false;
        return map;
    }
    if (!scaling || fw <= 0 || fh <= 0 || ww <= 0 || wh <= 0) return map;
    const float window_ratio = float(ww) / float(wh);
    const float frame_ratio = float(fw) / float(fh);
    if (keep_proportions && window_ratio != frame_ratio) {
        if (window_ratio > frame_ratio) {
            const auto d = int32_t(frame_ratio * float(wh));
            map = {ww / 2 - d / 2, 0, ww / 2 - d / 2 + d - 1, wh - 1, 1.0f, 1.0f, map.smooth, 1};
        } else {
            const auto d = int32_t(float(ww) / frame_ratio);
            map = {0, wh / 2 - d / 2, ww - 1, wh / 2 - d / 2 + d - 1, 1.0f, 1.0f, map.smooth, 2};
        }
    } else {
        map.x1 = 0;
        map.y1 = 0;
        map.x2 = ww - 1;
        map.y2 = wh - 1;
    }
    map.scale_x = float(map.x2 - map.x1 + 1) / float(fw);
    map.scale_y = float(map.y2 - map.y1 + 1) / float(fh);
    return map;
}

bool window_point_to_picture(float window_x, float window_y, float& picture_x, float& picture_y) {
    const presentation_record& p = presentation;
    if (!p.picture_shown || p.render_width <= 0 || p.render_height <= 0) return false;
    const platform_frame_placement map = current_placement();
    if (map.scale_x <= 0 || map.scale_y <= 0) return false;
    picture_x = (window_x - float(map.x1)) / map.scale_x;
    picture_y = (window_y - float(map.y1)) / map.scale_y;
    return true;
}

void draw_window() {
    presentation_record& p = presentation;
    if (p.drawing) return;
    p.drawing = true;
    notice_unanswered_resize();
    if ((keyboard.program_paused.load() & 1) != 0) {
        redraw_while_paused();
        p.drawing = false;
        return;
    }
    bool slot_changed = false;
    const frame_slot* slot = take_newest_frame(slot_changed);
    const int64_t finished = frames.last_finished_frame.load();
    // Only a new picture, a new window size or a lost picture is drawn: an unchanged page
    // costs nothing here, which matters with a software GL driver.
    if (slot == nullptr || !(slot_changed || !p.picture_shown || p.full_screen_request != -1 ||
                             p.window_reshaped != 0 || p.window_exposed != 0)) {
        p.drawing = false;
        return;
    }
    p.window_exposed = 0;
    p.render_width = slot->width;
    p.render_height = slot->height;
    const bool user_resized = p.window_reshaped != 0;
    p.window_reshaped = 0;
    keep_window_at_frame_size(user_resized);
    apply_full_screen_request();

    platform_frame frame;
    frame.pixels = slot->pixels;
    frame.width = slot->width;
    frame.height = slot->height;
    frame.new_pixels = slot_changed || !p.picture_shown;
    platform_window_show(frame, current_placement());
    p.picture_shown = true;
    p.last_rendered_frame = finished;
    p.drawing = false;
}

void window_resized(int32_t width, int32_t height) {
    presentation_record& p = presentation;
    if (p.reshape_pending != 0) {
        if (width == p.requested_width && height == p.requested_height)
            p.refused_resizes = 0;
        else
            ++p.refused_resizes;
    }
    p.window_width = width;
    p.window_height = height;
    p.reshape_pending = 0;
    p.window_reshaped = 1;
}

void window_exposed() {
    presentation.window_exposed = 1;
}

void cycle_presentation() {
    presentation_record& p = presentation;
    // 0 windowed, 1 stretched sharp, 2 stretched smooth, 3 proportional sharp, 4 smooth.
    const int32_t current =
        p.full_screen_request != -1 ? p.full_screen_request : p.full_screen_mode;
    int32_t step = current == 0 ? 0 : (current == 1 ? 1 : 3) + (p.full_screen_smooth != 0);
    int32_t mode = 0;
    for (int tries = 0; tries < 5; ++tries) {
        step = (step + 1) % 5;
        mode = step == 0 ? 0 : (step <= 2 ? 1 : 2);
        const bool smooth = step == 2 || step == 4;
        p.full_screen_smooth = smooth ? 1 : 0;
        if (step == 0) break;
        if (p.full_screen_only_mode > 0 && p.full_screen_only_mode != mode) continue;
        if (p.full_screen_smooth_rule == 1 && !smooth) continue;
        if (p.full_screen_smooth_rule == -1 && smooth) continue;
        break;
    }
    // A step back to the mode in force cancels a request still pending.
    p.full_screen_request = mode != p.full_screen_mode ? mode : -1;
    p.presentation_mode = step;
    frames.force_frame_rebuild = 1;
}
