// Wheel notches and thimble drags -> the keys "+", "-", "*" and "/", queued and fed to the
// key buffer one at a time through the central key handlers.
#include "runtime/display/gestures.h"

#include "runtime/display/key_buffer.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/presentation.h"

#include <algorithm>
#include <cmath>

gesture_record gestures;

namespace {

using guard = std::lock_guard<std::mutex>;

void queue_keys(gesture_record& g, uint8_t character, int32_t count) {
    if (count <= 0) return;
    if (g.run_count > 0) {
        gesture_key_run& last = g.runs[size_t((g.first_run + g.run_count - 1) % GESTURE_KEY_RUNS)];
        if (last.character == character) {
            last.count += count;
            return;
        }
    }
    // Only a program that takes no keys while the hands change direction 64 times fills
    // the queue; then, as with a full key buffer, the newest keys are lost.
    if (g.run_count == GESTURE_KEY_RUNS) return;
    g.runs[size_t((g.first_run + g.run_count) % GESTURE_KEY_RUNS)] = {character, count};
    ++g.run_count;
}

// The oldest waiting key, taken off the queue; 0 when none waits.
uint8_t take_key(gesture_record& g) {
    if (g.run_count == 0) return 0;
    gesture_key_run& run = g.runs[size_t(g.first_run)];
    const uint8_t character = run.character;
    if (--run.count == 0) {
        g.first_run = (g.first_run + 1) % GESTURE_KEY_RUNS;
        --g.run_count;
    }
    return character;
}

// One waiting key into the key buffer, as a press and a release of that key, unless one
// went in since the last display pass or the program has not taken the last key yet.
void feed_if_due(gesture_record& g) {
    if (g.fed_this_pass || g.run_count == 0 || key_buffer_count() != 0) return;
    const uint8_t character = take_key(g);
    g.fed_this_pass = true;
    on_key_down(character);
    on_key_up(character);
}

void turn_wheel(gesture_record& g, const platform_pointer_event& event) {
    if (event.wheel_delta == 0) return;
    // A part of a notch left over in the other direction does not eat into this turn.
    if ((g.wheel_remainder > 0) != (event.wheel_delta > 0)) g.wheel_remainder = 0;
    g.wheel_remainder += event.wheel_delta;
    const int32_t notches = g.wheel_remainder / WHEEL_NOTCH;
    g.wheel_remainder -= notches * WHEEL_NOTCH;
    const bool shift = event.modifiers.shift;
    if (notches > 0) queue_keys(g, shift ? '*' : '+', notches);
    if (notches < 0) queue_keys(g, shift ? '/' : '-', -notches);
}

bool on_thimble(const thimble_area& area, float picture_x, float picture_y) {
    if (!area.shown) return false;
    const float x = std::floor(picture_x);
    const float y = std::floor(picture_y);
    return x >= float(area.left) && x <= float(area.right) && y >= float(area.top) &&
           y <= float(area.bottom);
}

// Every whole step between the last step's row and the pointer's is a key: up "+", which
// turns the drawn marks upwards, so that the thimble follows the hand.
void follow_drag(gesture_record& g, float picture_y) {
    const auto steps = int32_t((g.drag_anchor_y - picture_y) / DRAG_STEP_PIXELS);
    if (steps == 0) return;
    g.drag_anchor_y -= float(steps) * DRAG_STEP_PIXELS;
    if (steps > 0) queue_keys(g, '+', steps);
    if (steps < 0) queue_keys(g, '-', -steps);
}

} // namespace

void reset_gestures() {
    gesture_record& g = gestures;
    const guard hold(g.lock);
    g.thimble = thimble_area{};
    g.wheel_remainder = 0;
    g.dragging = false;
    g.drag_anchor_y = 0;
    g.runs.fill({});
    g.first_run = 0;
    g.run_count = 0;
    g.fed_this_pass = false;
}

void handle_pointer_event(const platform_pointer_event& event) {
    gesture_record& g = gestures;
    const guard hold(g.lock);
    float x = 0;
    float y = 0;
    const bool on_picture = window_point_to_picture(event.x, event.y, x, y);
    switch (event.action) {
    case platform_pointer_action::wheel:
        turn_wheel(g, event);
        break;
    case platform_pointer_action::press:
        g.dragging = on_picture && on_thimble(g.thimble, x, y);
        g.drag_anchor_y = y;
        break;
    case platform_pointer_action::move:
    case platform_pointer_action::release:
        if (g.dragging && on_picture) follow_drag(g, y);
        if (event.action == platform_pointer_action::release) g.dragging = false;
        break;
    case platform_pointer_action::cancel:
        g.dragging = false;
        break;
    }
    feed_if_due(g);
}

void feed_gesture_key() {
    gesture_record& g = gestures;
    const guard hold(g.lock);
    g.fed_this_pass = false;
    feed_if_due(g);
}

void show_thimble_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    name_thimble_area(
        {true, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
}

void hide_thimble_area() {
    const guard hold(gestures.lock);
    gestures.thimble = thimble_area{};
    // A drag under way ends with the thimble it turned.
    gestures.dragging = false;
}

thimble_area named_thimble_area() {
    const guard hold(gestures.lock);
    return gestures.thimble;
}

void name_thimble_area(const thimble_area& area) {
    const guard hold(gestures.lock);
    gestures.thimble = area;
}

int32_t gesture_keys_waiting() {
    gesture_record& g = gestures;
    const guard hold(g.lock);
    int32_t total = 0;
    for (int32_t i = 0; i < g.run_count; ++i)
        total += g.runs[size_t((g.first_run + i) % GESTURE_KEY_RUNS)].count;
    return total;
}
