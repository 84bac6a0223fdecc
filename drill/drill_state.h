// The drill's variables: one record, created at start-up and kept for the whole run.
// Types follow the program's own: single = float, int16 = int16_t, strings are permanent
// runtime strings, arrays are runtime arrays.
#pragma once

#include "drill/drill_options.h"
#include "drill/reading_parts.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/variables.h"

#include <array>
#include <cstdint>

// One reading as it was played, for the class results file.
struct played_reading {
    int32_t target_hundredths = 0;  // the measurement to set
    int32_t setting_hundredths = 0; // the setting the student confirmed
    bool right = false;             // the verdict the drill gave
    bool reading_item = false;      // the student read the value instead of setting it
};

// The most readings of one exercise.
constexpr int32_t MOST_READINGS = 50;

struct drill_state {
    // Drawing constants (configuration 9 values once start-up is done).
    float pi_value = 3.1415f;
    float bevel_length = 20;
    float sleeve_radius = 80;
    float thimble_radius = 95;
    float thimble_x = 300;
    float thimble_length = 300;
    float sleeve_length = 280;
    float outline_width = 2;
    float band_offset = 150;
    float band_width = 75;
    float tick_length = 15;
    float tick_shift = -1;
    float digit_rise = -4;
    int16_t scale_colour = 2;
    int16_t outline_colour = 4;
    int16_t band_colour = 7;
    float sleeve_x = 0;
    rt_string* blank30 = nullptr;

    // Screen layout of the name and count screens.
    int16_t base_row = 5;
    int16_t base_col = 16;
    int16_t display_mode = 9;

    // Captured digit images.
    int16_t digit_x = 4, digit_y = 0;
    int16_t digit_w = 10, digit_h = 10;
    float prompt_row = 7;
    int16_t digit_stride = 0;
    int16_t digit_array_top = 0;
    array_descriptor* digit_images = nullptr; // int16 elements
    array_descriptor* bevel_angle = nullptr;  // single elements, -15..15
    array_descriptor* band_image = nullptr;   // int16 elements

    // Results of the readings, from index 1.
    array_descriptor* right_answers = nullptr; // string elements, 0..51
    array_descriptor* right_targets = nullptr;
    array_descriptor* wrong_answers = nullptr;
    array_descriptor* wrong_targets = nullptr;

    // The readings of the exercise in the order played (the arrays above keep right and
    // wrong readings apart) and the exercises finished since start-up, for the class
    // results file; the screens and the printed page do not use them.
    std::array<played_reading, MOST_READINGS> played{};
    int32_t played_count = 0;
    int32_t exercises_finished = 0;

    // What the teacher chose at start-up (command line or environment).
    help_level help = help_level::none;
    exercise_kind exercise = exercise_kind::setting;
    // The current item: read (typed) instead of set; in a mixed exercise the kind of the
    // items just before it and how many of that kind came in a row.
    bool reading_item = false;
    bool last_item_reading = false;
    int32_t items_of_a_kind = 0;
    // What the student has typed in a reading item, and whether the range message shows.
    typed_reading typed{};
    bool typed_refused = false;

    // Work fields.
    float item = 0;
    int16_t digit = 0;
    rt_string* key = nullptr;
    rt_string* entry = nullptr;
    rt_string* reply = nullptr;
    rt_string* student_name = nullptr;
    float choice = 0;
    float previous_choice = 0;
    int16_t reading_count = 0;
    float right_count = 0;
    int16_t wrong_count = 0;
    float reading_number = 0;
    int16_t target_hundredths = 0;
    float setting_mm = 0;
    float setting_hundredths = 0;
    float target_value = 0;
    rt_string* target_text = nullptr;
    float body_x = 0;
    int16_t label_value = 0;
    rt_string* label_text = nullptr;
    float angle_step = 0;
    float inner_y = 0, outer_y = 0;
    float thimble_position = 0;
    float mark_angle = 0;
    float answer_value = 0;
    float list_rows = 0;
};

extern drill_state drill;

// View of an int16 array from element `index` to its end, for the block operations.
array_view_record* int16_array_view(array_descriptor* array, int64_t index);
// View of the digit image d (d = 10 is the blank block).
array_view_record* digit_image_view(int32_t digit);
// Element `index` of a string array, or null while an error is pending.
rt_string* string_element(array_descriptor* array, double index);

// Creates the string variables and the fixed arrays (the first time the body runs).
void create_drill_variables();
