// The hands on the micrometer: the mouse wheel and drags on the drawn thimble become the
// keys the keyboard would give for them, through the keyboard's own path, so that the
// program cannot tell them from typed keys.
//   wheel: one notch (120 units) up "+", down "-"; with Shift "*" and "/"; parts of a
//          notch add up;
//   drag:  pressed on the thimble, every 6 pixels of the picture up "+", down "-";
//          pressed anywhere else, nothing.
// The keys wait in a queue of their own and go into the key buffer one at a time, at most
// one per display pass and only into an empty buffer: a fast spin never overflows the
// buffer, and the picture follows every step.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <mutex>

// Wheel units of one notch, and picture pixels of one drag step.
constexpr int32_t WHEEL_NOTCH = 120;
constexpr float DRAG_STEP_PIXELS = 6.0f;

// Where the drawn thimble stands on the picture, in picture pixels (inclusive); nothing
// while no micrometer is shown.
struct thimble_area {
    bool shown = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A run of the same key waiting for the key buffer.
struct gesture_key_run {
    uint8_t character = 0;
    int32_t count = 0;
};
constexpr int GESTURE_KEY_RUNS = 64;

struct gesture_record {
    // Guards every field below: events come on the window thread, the feeding on the
    // display thread, the thimble's place from the program thread.
    std::mutex lock;
    thimble_area thimble;
    // Wheel units turned and not yet a whole notch (the sign is the direction).
    int32_t wheel_remainder = 0;
    // A drag that began on the thimble, and the picture row of its last step.
    bool dragging = false;
    float drag_anchor_y = 0;
    // Keys waiting, oldest run first.
    std::array<gesture_key_run, GESTURE_KEY_RUNS> runs{};
    int32_t first_run = 0;
    int32_t run_count = 0;
    bool fed_this_pass = false; // a key went into the buffer since the last display pass
};
extern gesture_record gestures;

// Nothing shown, turned, dragged or waiting.
void reset_gestures();

// Window thread: one pointer event of the window.
void handle_pointer_event(const platform_pointer_event& event);

// Display thread, once a pass: the next waiting key into the key buffer, if it is empty.
void feed_gesture_key();

// Program thread: where the drawn thimble stands on the picture, in picture pixels
// (corners in any order), or that none is shown; what was named last, to be named again
// when a screen that covered it is put back. None of them draws anything.
void show_thimble_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void hide_thimble_area();
thimble_area named_thimble_area();
void name_thimble_area(const thimble_area& area);

// Keys waiting for the key buffer.
int32_t gesture_keys_waiting();
