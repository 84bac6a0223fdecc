/*
 * Holds the drill's single shared record, creates its runtime strings and arrays, and gives typed
 * access to array elements. create_drill_variables must run before the accessors, which work
 * through the array pointers it fills in.
 */
#include "drill/drill_state.h"

#include <cmath>
#include <cstring>

drill_state drill;

namespace {

rt_string* new_string_variable() {
    return str_new(0, false);
}

} // namespace

void create_drill_variables() {
    // Resets every field to its default first, so anything that has to survive must be stored
    // after this call.
    drill = drill_state{};
    drill.blank30 = new_string_variable();
    drill.key = new_string_variable();
    drill.entry = new_string_variable();
    drill.reply = new_string_variable();
    drill.student_name = new_string_variable();
    drill.target_text = new_string_variable();
    drill.label_text = new_string_variable();

    drill.bevel_angle = create_fixed_array(-15, 15, sizeof(float), false);
    drill.right_answers = create_fixed_array(0, 51, sizeof(rt_string*), true);
    drill.right_targets = create_fixed_array(0, 51, sizeof(rt_string*), true);
    drill.wrong_answers = create_fixed_array(0, 51, sizeof(rt_string*), true);
    drill.wrong_targets = create_fixed_array(0, 51, sizeof(rt_string*), true);
    drill.digit_images = create_runtime_array();
    drill.band_image = create_runtime_array();
}

array_view_record* int16_array_view(array_descriptor* array, int64_t index) {
    // One static view serves all calls, digit_image_view's included: a result must be used before
    // the next call overwrites it.
    static array_view_record view;
    view = array_view_record{};
    uint8_t* element = array_element(array, index, 2);
    if (!element) return &view;
    int64_t available = (array->flags & ARRAY_ALLOCATED) ? int64_t(array->element_count) : 0;
    int64_t offset = index - array->lower_bound;
    return array_view(element, (available - offset) * 2, &view);
}

array_view_record* digit_image_view(int32_t digit) {
    // Images lie end to end, digit_stride elements apart, so digit 3 begins at element 3 *
    // digit_stride.
    return int16_array_view(drill.digit_images, int64_t(digit) * drill.digit_stride);
}

rt_string* string_element(array_descriptor* array, double index) {
    // A fractional index goes to the nearest integer, halves to the even one under the default
    // rounding mode: 2.5 gives 2.
    uint8_t* element = array_element(array, int64_t(std::nearbyint(index)), sizeof(rt_string*));
    if (!element) return nullptr;
    rt_string* s = nullptr;
    std::memcpy(&s, element, sizeof s);
    return s;
}
