// Draws the drill's reading screen for given values, as the program shows it after a
// setting key, and writes the frame the display thread builds from it as a PNG file: the
// reference for a reading screen captured from a window, whose measurement is random.
//   reading_screen_reference OUT.png READING RIGHT WRONG TARGET SETTING
// TARGET and SETTING in hundredths of a millimetre (1232 for 12.32 mm).
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "platform/png_encoder.h"
#include "runtime/core/error_record.h"
#include "runtime/core/number_text.h"
#include "runtime/core/rt_string.h"
#include "runtime/display/frame_builder.h"
#include "runtime/process/startup.h"
#include "runtime/screen/frame_handshake.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool whole_number(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == 0 && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv) {
    long values[5] = {};
    constexpr long highest[5] = {50, 50, 50, 2499, 2499};
    bool usable = argc == 7;
    for (int i = 0; usable && i < 5; ++i)
        usable = whole_number(argv[2 + i], 0, highest[i], values[i]);
    if (!usable) {
        std::fprintf(stderr, "usage: %s OUT.png READING RIGHT WRONG TARGET SETTING\n", argv[0]);
        return 2;
    }
    static char name[] = "micrometro";
    static char* arguments[] = {name, nullptr};
    launch.start_up_waits_for_second = false; // no clock is read here
    build_runtime_state(1, arguments);
    drill_startup();

    drill.reading_number = float(values[0]);
    drill.right_count = float(values[1]);
    drill.wrong_count = int16_t(values[2]);
    // The measurement as the drill makes it from its whole millimetres and hundredths.
    drill.target_value = float(static_cast<long double>(values[3] / 100) +
                               static_cast<long double>(values[3] % 100) / 100);
    str_assign(drill.target_text, str_from_single(drill.target_value));
    drill.setting_mm = float(values[4] / 100);
    drill.setting_hundredths = float(values[4] % 100);
    draw_reading_screen();
    if (error_is_pending()) {
        std::fprintf(stderr, "the reading screen raised error %d\n",
                     int(error_state.pending_error));
        return 1;
    }

    frame_handshake.previous_frame_valid = 0;
    build_frame();
    bool changed = false;
    const frame_slot* frame = take_newest_frame(changed);
    if (frame == nullptr) {
        std::fprintf(stderr, "no frame was built\n");
        return 1;
    }
    std::string failure;
    if (!write_file_whole(argv[1], encode_png(frame->pixels, frame->width, frame->height),
                          failure)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], failure.c_str());
        return 1;
    }
    return 0;
}
