// Composes the drill's printed report for given readings, as the program does on "S" at the
// print question, and writes the page the runtime hands to the printer as a PNG file: the
// reference for a kept copy of a report whose measurements were random.
//   report_page_reference OUT.png NAME COUNT ITEM...
// Each ITEM is R:SETTING:TARGET (a right reading) or W:SETTING:TARGET (a wrong one), in the
// order played, SETTING and TARGET in hundredths of a millimetre (1232 for 12.32 mm).
#include "drill/drill.h"
#include "drill/drill_state.h"
#include "platform/platform.h"
#include "platform/png_encoder.h"
#include "runtime/core/error_record.h"
#include "runtime/core/number_text.h"
#include "runtime/core/rt_string.h"
#include "runtime/printer/print_queue.h"
#include "runtime/printer/printer.h"
#include "runtime/process/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::shared_ptr<const queued_page> sent_page;

void take_page(std::shared_ptr<const queued_page> page) {
    if (!sent_page) sent_page = std::move(page);
}

bool whole_number(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == 0 && value >= low && value <= high;
}

// The texts the drill stores for a reading: the setting as the single-precision sum of its
// millimetres and hundredths, the measurement as made from its parts in extended precision.
void store(array_descriptor* answers, array_descriptor* targets, int index, long setting,
           long target) {
    const float setting_mm = float(setting / 100), setting_hundredths = float(setting % 100);
    str_assign(string_element(answers, index),
               str_from_single(setting_mm + setting_hundredths / 100));
    str_assign(string_element(targets, index),
               str_from_single(float(static_cast<long double>(target / 100) +
                                     static_cast<long double>(target % 100) / 100)));
}

} // namespace

int main(int argc, char** argv) {
    long count = 0;
    bool usable = argc >= 4 && whole_number(argv[3], 10, 50, count) && argc - 4 <= count;
    if (!usable) {
        std::fprintf(stderr, "usage: %s OUT.png NAME COUNT R|W:SETTING:TARGET...\n", argv[0]);
        return 2;
    }
    static char name[] = "micrometro";
    static char* arguments[] = {name, nullptr};
    launch.start_up_waits_for_second = false; // no clock is read here
    build_runtime_state(1, arguments);
    create_drill_variables();
    str_assign(drill.student_name, str_from_cstr(argv[2]));
    drill.reading_count = int16_t(count);
    for (int i = 4; i < argc; ++i) {
        const std::string item = argv[i];
        const size_t colon = item.find(':', 2);
        long setting = 0, target = 0;
        if (item.size() < 5 || (item[0] != 'R' && item[0] != 'W') || item[1] != ':' ||
            colon == std::string::npos ||
            !whole_number(item.substr(2, colon - 2).c_str(), 0, 2499, setting) ||
            !whole_number(item.substr(colon + 1).c_str(), 0, 2499, target)) {
            std::fprintf(stderr, "not an item: %s\n", argv[i]);
            return 2;
        }
        if (item[0] == 'R') {
            drill.right_count += 1;
            store(drill.right_answers, drill.right_targets, int(drill.right_count), setting,
                  target);
        } else {
            drill.wrong_count = int16_t(drill.wrong_count + 1);
            store(drill.wrong_answers, drill.wrong_targets, drill.wrong_count, setting, target);
        }
    }
    print_report();
    if (error_is_pending()) {
        std::fprintf(stderr, "the report raised error %d\n", int(error_state.pending_error));
        return 1;
    }
    // The page as the runtime sends it, taken where a kept copy is taken.
    set_printed_page_keeper(take_page);
    send_printer_page(printer.printer_page);
    if (!sent_page) {
        std::fprintf(stderr, "no page was sent\n");
        return 1;
    }
    std::string failure;
    if (!write_file_whole(argv[1],
                          encode_png(sent_page->words.data(), sent_page->width, sent_page->height),
                          failure)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], failure.c_str());
        return 1;
    }
    // The printing thread may be sending the page: end without waiting for it.
    platform_exit_process(0);
}
